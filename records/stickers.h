#pragma once

// The children's looks: the animal stickers (assets/stickers, built in as ":/stickers/<id>.svg") and the
// colours an adult chooses from, and the badge that shows a child by both: the sticker on a round of the
// child's colour.

#include "records_store.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

namespace Stickers {

struct Sticker
{
    QString id;   // as kept in the records: "cat"
    QString name; // as an adult reads it: "ねこ"
};

// Every sticker, in the order the children's screen offers them.
const QList<Sticker>& all();
// The sticker's name, or the id itself for one this build does not know.
QString nameOf(const QString& id);
// The colours offered, 0xRRGGBB; light enough for dark text on them.
const QList<quint32>& colours();

// A new child's look: the first colour and sticker that no child has yet, else in turn.
std::pair<quint32, QString> suggestedLook(const QList<Records::Child>& children);

// The sticker `id` on a round of `colour`, `size` pixels square (a sticker of an unknown id shows the
// round alone). The guest, child 0, is a grey round with a chick.
QPixmap badge(quint32 colour, const QString& id, int size);
QPixmap badge(const Records::Child& child, int size);
QIcon badgeIcon(const Records::Child& child, int size);

} // namespace Stickers
