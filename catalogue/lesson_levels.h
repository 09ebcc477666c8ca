#pragma once

// The lessons' levels of whoever plays. A chosen child has levels of her own, kept in the records' table of
// levels (RecordsStore::level, under the lesson's id); with nobody chosen (the guest) the levels are the
// shop's, kept in the practice table (PracticeSettings) as they were before there were children. A child
// who never reached a level in a lesson starts it at level 1, whatever the shop's level is: the levels of
// one never leak into another's. Which lessons are on (counting, a customer comes) stays the shop's.

#include "catalogue_store.h"
#include "records_store.h"

#include <array>
#include <optional>

namespace LessonLevels {

using PracticeSettings::Lesson;
using Levels = std::array<int, PracticeSettings::LessonCount>; // in the order of Lesson, each 1..

// The id a lesson's level and attempts are kept under (Records::CountLesson …), and back (nothing for an
// id of no lesson of the menu).
QString idOf(Lesson lesson);
std::optional<Lesson> lessonOf(const QString& id);

// The levels of `child` (Records::Guest: the shop's). A stored level below 1, or none, reads as 1. Nothing
// is written; a file that cannot be read is refused as the stores refuse it.
Outcome<Levels> of(const QDir& folder, qint64 child);

// The levels of the guest (the shop's) and of each of `children`, in one read of the file, for a screen
// that holds them so that choosing another child reads nothing.
Outcome<QHash<qint64, Levels>> everyone(const QDir& folder, const QList<qint64>& children);

// Whoever is chosen now (Records::Guest when nobody is, or the chosen child was removed) and her levels.
struct Player
{
    qint64 child = Records::Guest;
    Levels levels{1, 1, 1};
};
Outcome<Player> chosen(const QDir& folder);

// Keeps `child`'s level of `lesson` (the guest's in the shop's practice table), in one transaction; refused
// as the stores' saves are, the file left as it was.
Outcome<void> save(const QDir& folder, qint64 child, Lesson lesson, int level);

} // namespace LessonLevels
