/*
 * Keeps the fixed lists of stickers and colours, proposes a look for a new child, and paints the
 * round badge. A badge is painted from a colour and a sticker id, the id leading to an SVG in the
 * program's resources. The overloads for a child end in that same painting, with the guest's fixed
 * look swapped in first.
 */
#include "stickers.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace Stickers {

namespace {

constexpr quint32 GuestColour = 0xE0E0E0;
const QString GuestSticker = QStringLiteral("chick");

QString resourceOf(const QString& id)
{
    return QStringLiteral(":/stickers/%1.svg").arg(id);
}

} // namespace

const QList<Sticker>& all()
{
    static const QList<Sticker> stickers = {
        {QStringLiteral("cat"), QStringLiteral("ねこ")},
        {QStringLiteral("dog"), QStringLiteral("いぬ")},
        {QStringLiteral("rabbit"), QStringLiteral("うさぎ")},
        {QStringLiteral("bear"), QStringLiteral("くま")},
        {QStringLiteral("panda"), QStringLiteral("パンダ")},
        {QStringLiteral("frog"), QStringLiteral("かえる")},
        {QStringLiteral("pig"), QStringLiteral("ぶた")},
        {QStringLiteral("chick"), QStringLiteral("ひよこ")},
    };
    return stickers;
}

QString nameOf(const QString& id)
{
    for (const Sticker& s : all())
        if (s.id == id)
            return s.name;
    return id;
}

const QList<quint32>& colours()
{
    static const QList<quint32> list = {0xFFB3BA, 0xFFD8A8, 0xFFF3A0, 0xC8EFA0,
                                        0xA8E6E0, 0xB3D4FF, 0xD4C2FF, 0xF5C2E7};
    return list;
}

// Colour and sticker are picked separately, each as the first one in its list that is still free.
// The values set at the start count if none is free: with 8 children holding all 8 colours, 8 % 8
// = 0 proposes the first colour again.
std::pair<quint32, QString> suggestedLook(const QList<Records::Child>& children)
{
    const qsizetype n = children.size();
    quint32 colour = colours().at(n % colours().size());
    QString sticker = all().at(n % all().size()).id;
    for (quint32 c : colours())
        if (std::none_of(children.begin(), children.end(),
                         [c](const Records::Child& k) { return k.colour == c; })) {
            colour = c;
            break;
        }
    for (const Sticker& s : all())
        if (std::none_of(children.begin(), children.end(),
                         [&s](const Records::Child& k) { return k.sticker == s.id; })) {
            sticker = s.id;
            break;
        }
    return {colour, sticker};
}

QPixmap badge(quint32 colour, const QString& id, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is 1 pixel up to size 24 and grows with it, 2 at 48. A pen draws half its width
    // outside the shape, so the circle is inset by half an edge to keep the ring from being cut.
    const qreal edge = qMax(1.0, size / 24.0);
    painter.setPen(QPen(QColor(0x7a4a24), edge));
    painter.setBrush(QColor(QRgb(colour)));
    painter.drawEllipse(QRectF(edge / 2, edge / 2, size - edge, size - edge));
    QSvgRenderer art(resourceOf(id));
    // An id without a drawing leaves the plain round.
    if (art.isValid())
        art.render(&painter, QRectF(size * 0.12, size * 0.1, size * 0.76, size * 0.76));
    return pixmap;
}

QPixmap badge(const Records::Child& child, int size)
{
    // The guest's own colour and sticker fields are ignored.
    if (child.id == Records::Guest)
        return badge(GuestColour, GuestSticker, size);
    return badge(child.colour, child.sticker, size);
}

QIcon badgeIcon(const Records::Child& child, int size)
{
    return QIcon(badge(child, size));
}

} // namespace Stickers
