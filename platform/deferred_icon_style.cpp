/*
 * Hands out toolbar extension icons that fetch their image on first use. standardIcon wraps the
 * base style and the icon's id in an engine; drawing and size queries on that engine go through
 * real(), which asks the style once and keeps the answer. Other icons come straight from the base
 * style.
 */
#include "deferred_icon_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace {

// Asks the style for the real icon the first time the icon is drawn or measured.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return real().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return real().availableSizes(mode, state);
    }
    // Even this test fetches the real icon, since only the style can tell whether there is one.
    bool isNull() override { return real().isNull(); }
    QString key() const override { return QStringLiteral("pipora-deferred"); }
    // A clone made after the first use takes the fetched icon along; an earlier one fetches its
    // own.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& real()
    {
        // The style may be destroyed before the icon is drawn; the QPointer is then null and an
        // empty icon is kept instead.
        if (!m_icon)
            m_icon = m_style ? m_style->standardIcon(m_which) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QIcon> m_icon;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // The engine gets baseStyle(), not this style, which would answer with another deferred icon.
    // The QIcon takes ownership of the engine.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredIconEngine(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}
