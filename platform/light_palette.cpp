/*
 * Builds a palette from a constant table with one row per colour role and sets it on a window.
 * Each row gives two colours as 0xAARRGGBB: the first serves the active and inactive groups, the
 * second the disabled group.
 */
#include "light_palette.h"

#include <QWidget>

namespace form {

QPalette lightPalette()
{
    struct Role
    {
        QPalette::ColorRole role;
        QRgb normal;
        QRgb disabled;
    };
    // Grey faces, white boxes, black text, a blue selection; disabled text grey on the same faces.
    static constexpr Role Roles[] = {
        {QPalette::WindowText, 0xFF000000, 0xFFBEBEBE},
        {QPalette::Button, 0xFFEFEFEF, 0xFFEFEFEF},
        {QPalette::Light, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::Midlight, 0xFFCACACA, 0xFFCACACA},
        {QPalette::Dark, 0xFF9F9F9F, 0xFFBEBEBE},
        {QPalette::Mid, 0xFFB8B8B8, 0xFFB8B8B8},
        {QPalette::Text, 0xFF000000, 0xFFBEBEBE},
        {QPalette::BrightText, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::ButtonText, 0xFF000000, 0xFFBEBEBE},
        {QPalette::Base, 0xFFFFFFFF, 0xFFEFEFEF},
        {QPalette::Window, 0xFFEFEFEF, 0xFFEFEFEF},
        {QPalette::Shadow, 0xFF767676, 0xFFB1B1B1},
        {QPalette::Highlight, 0xFF308CC6, 0xFF919191},
        {QPalette::HighlightedText, 0xFFFFFFFF, 0xFFFFFFFF},
        {QPalette::Link, 0xFF0000FF, 0xFF0000FF},
        {QPalette::LinkVisited, 0xFFFF00FF, 0xFFFF00FF},
        {QPalette::AlternateBase, 0xFFF7F7F7, 0xFFF7F7F7},
        {QPalette::NoRole, 0xFF000000, 0xFF000000},
        {QPalette::ToolTipBase, 0xFFFFFFDC, 0xFFFFFFDC},
        {QPalette::ToolTipText, 0xFF000000, 0xFF000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000},
    };
    // Ties the number of rows to the Qt compiled against: a Qt with more roles stops the build
    // here. Only the count is compared, so a new row must name a role not listed yet.
    static_assert(std::size(Roles) == QPalette::NColorRoles);
    QPalette palette;
    for (const Role& r : Roles) {
        // fromRgba keeps the alpha byte, which QColor's plain QRgb constructor ignores: 0x80000000
        // stays half-transparent black (128 of 255).
        palette.setColor(QPalette::Active, r.role, QColor::fromRgba(r.normal));
        palette.setColor(QPalette::Inactive, r.role, QColor::fromRgba(r.normal));
        palette.setColor(QPalette::Disabled, r.role, QColor::fromRgba(r.disabled));
    }
    return palette;
}

void useLightPalette(QWidget& window)
{
    window.setPalette(lightPalette());
}

} // namespace form
