/*
 * Maps each lesson to the id its records are kept under, and reads or saves a player's level in it
 * from one of two places. The guest's levels go through PracticeSettings and a child's through a
 * RecordsStore opened for that one call, so no store stays open between calls. Reading a child's
 * levels passes through levelsIn or the bulk query in everyone, and both lift a missing or zero
 * level to 1. The first refusal met ends a call and is handed on.
 */
#include "lesson_levels.h"

#include <algorithm>

namespace LessonLevels {

QString idOf(Lesson lesson)
{
    switch (lesson) {
    case Lesson::CountChange:
        return Records::CountLesson;
    case Lesson::Customer:
        return Records::CustomerLesson;
    case Lesson::Paying:
        return Records::PayingLesson;
    }
    // The loops below cast every index under LessonCount to a Lesson, so a new lesson needs its
    // case here.
    Q_UNREACHABLE();
}

std::optional<Lesson> lessonOf(const QString& id)
{
    for (int i = 0; i < PracticeSettings::LessonCount; ++i)
        if (idOf(Lesson(i)) == id)
            return Lesson(i);
    return std::nullopt;
}

namespace {

Outcome<Levels> levelsIn(const RecordsStore& store, const QDir& folder, qint64 child)
{
    if (child == Records::Guest) {
        const Outcome<PracticeSettings::LessonSettings> shop = PracticeSettings::lessons(folder);
        if (!shop)
            return shop.refusal();
        return shop->levels;
    }
    Levels out{1, 1, 1};
    for (int i = 0; i < PracticeSettings::LessonCount; ++i) {
        const Outcome<int> level = store.level(child, idOf(Lesson(i)));
        if (!level)
            return level.refusal();
        // The store answers 0 for a lesson without a row, which becomes 1 here.
        out.at(std::size_t(i)) = std::max(*level, 1);
    }
    return out;
}

} // namespace

Outcome<Levels> of(const QDir& folder, qint64 child)
{
    if (child == Records::Guest)
        return levelsIn(RecordsStore(), folder, child);
    RecordsStore store;
    if (Outcome<void> opened = store.open(folder); !opened)
        return opened.refusal();
    return levelsIn(store, folder, child);
}

Outcome<QHash<qint64, Levels>> everyone(const QDir& folder, const QList<qint64>& children)
{
    QHash<qint64, Levels> out;
    // The unopened store only fills the parameter; the guest branch returns before using it.
    const Outcome<Levels> guest = levelsIn(RecordsStore(), folder, Records::Guest);
    if (!guest)
        return guest.refusal();
    out.insert(Records::Guest, *guest);
    if (children.isEmpty())
        return out;
    RecordsStore store;
    if (Outcome<void> opened = store.open(folder); !opened)
        return opened.refusal();
    const Outcome<QHash<qint64, QHash<QString, int>>> kept = store.levels();
    if (!kept)
        return kept.refusal();
    for (const qint64 child : children) {
        Levels levels{1, 1, 1};
        const QHash<QString, int> own = kept->value(child);
        for (int i = 0; i < PracticeSettings::LessonCount; ++i)
            levels.at(std::size_t(i)) = std::max(own.value(idOf(Lesson(i)), 1), 1);
        out.insert(child, levels);
    }
    return out;
}

Outcome<Player> chosen(const QDir& folder)
{
    RecordsStore store;
    if (Outcome<void> opened = store.open(folder); !opened)
        return opened.refusal();
    const Outcome<qint64> child = store.chosenChild();
    if (!child)
        return child.refusal();
    const Outcome<Levels> levels = levelsIn(store, folder, *child);
    if (!levels)
        return levels.refusal();
    return Player{*child, *levels};
}

Outcome<void> save(const QDir& folder, qint64 child, Lesson lesson, int level)
{
    if (child == Records::Guest)
        return PracticeSettings::saveLevel(folder, lesson, level);
    RecordsStore store;
    // setLevel looks the child up first, and an unopened store refuses that.
    if (Outcome<void> opened = store.open(folder); !opened)
        return opened;
    return store.setLevel(child, idOf(lesson), std::max(level, 1));
}

} // namespace LessonLevels
