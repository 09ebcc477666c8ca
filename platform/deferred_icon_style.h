#pragma once

// DeferredIconStyle: the application's own style, with the icon of a menu bar's overflow button read only
// when that button is drawn.
//
// Every QMenuBar makes, in its constructor, the hidden button that shows the menus that do not fit, and asks
// the style for its icon at once; reading that icon is the process's first image, which makes Qt index every
// image-format plugin: a few milliseconds before the first paint, for a button the register never shows (its
// menus always fit). The icon this style hands out holds no image until something draws it or asks its size,
// and then is exactly the base style's.

#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle
{
public:
    // Wraps the style named `baseKey` (as QStyleFactory knows it), or the style Qt would use by default.
    explicit DeferredIconStyle(const QString& baseKey = {});

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
