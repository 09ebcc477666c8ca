/*
 * Checks the store of children, their levels and their attempts against a real SQLite file in a
 * temporary directory, the same file the catalogue store uses. Each test starts without that file,
 * builds its own children and attempts, and reads them back through the store, often through a
 * second store opened after the first is gone, so that the answer must come from the disk.
 * Refusals are checked by their kind and, in many tests, by a digest of the file taken before and
 * after. The helpers at the top build attempts, look into the file without the store, and read the
 * CSV export back.
 */
#include "catalogue_store.h"
#include "records_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Kind = Refusal::Kind;
using Records::Attempt;

// Two equal digests mean the file's bytes did not change, which shows that a refused write or a
// plain read left no trace. A file that can't be opened gives an empty array, so two missing files
// would also compare equal.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The zone comes from the text: a Z gives a UTC time and +09:00 a time with that offset. A text
// that is not an ISO date gives an invalid QDateTime and no error.
QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

// Builds an attempt whose amounts agree with each other, so that a test names just what it is
// about. The money laid out is not checked against the change; a wrong count is made by passing
// pieces that don't add up to it.
Attempt attempt(qint64 child, const QString& when, int change, QList<int> laid, int tries,
                const QString& lesson = QStringLiteral("おつり"), int level = 1)
{
    Attempt a;
    a.child = child;
    a.when = at(when);
    a.lesson = lesson;
    a.level = level;
    // The payment is fixed at 1000 yen and the total follows from the change: 230 gives 770. A
    // change above 1000 gives a negative total, as 6000 gives -5000, which the store still has to
    // take.
    a.total = 1000 - change;
    a.tendered = 1000;
    a.rightChange = change;
    a.laidOut = std::move(laid);
    a.tries = tries;
    a.durationMs = 4200;
    // Zero tries stands for a task the child did not solve and was shown the answer to, so the two
    // fields are set together.
    a.answerShown = tries == 0;
    return a;
}

// The tables of the file, by name.
QStringList tablesOf(const QString& file)
{
    QStringList names;
    {
        // The connection and the query live in this inner block because both must be gone before
        // removeDatabase() below; Qt warns and the connection stops working properly if one is
        // still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(file);
        // Opened read-only, so that looking at the file can't create it or change the bytes a
        // digest is taken of. If it can't be opened, the list stays empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                        db);
            while (q.next())
                names << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return names;
}

// A CSV reader as a spreadsheet reads the export: quoted fields with doubled quotes, CRLF line ends.
QList<QStringList> parseCsv(const QString& text)
{
    // A row is added to the result just when its CRLF is reached, so a text without a last line
    // end would lose its last row. The export is checked to end with CRLF for this reader's sake
    // too.
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote has to be tried before the single one, or the first of the pair
            // would end the field. For "a,""b""" the comma is kept as text, each inner pair gives
            // one quote, and the last quote closes the field: a,"b" is the result.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += u'"', ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            // The shift binds tighter than the comma operator, so the field is appended first and
            // cleared afterwards. Clearing it is what keeps its text out of the next column.
            row << field, field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // Only the pair of CR and LF ends a row, and only outside quotes. A line feed inside a
            // quoted lesson id is caught by the branch above and stays part of the field.
            row << field, field.clear();
            rows << row, row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace

// The tests share one directory and one file name, but no data: init() clears the file between
// them. Stores are local to each test, and where a test opens a second one, an inner block closes
// the first before it.
class TestRecordsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path is made from the catalogue store's own file name, as both stores keep their tables
    // in one file. Tests use it to take digests, plant foreign files and change permissions behind
    // the store's back.
    QString file() const { return QDir(m_dir.path()).absoluteFilePath(CatalogueStore::FileName); }

private Q_SLOTS:
    // Qt Test calls this before every test function and before every data row, so each row starts
    // with no file and ids count from 1 again. The journal goes too, since SQLite could take one
    // left behind for the new database's own.
    void init()
    {
        QFile::remove(file());
        QFile::remove(file() + QStringLiteral("-journal"));
    }

    // The kept column is the stored form, in which half-width letters, kana and blanks have become
    // full width. For refused rows it stays empty and the refused column holds the refusal's kind
    // instead.
    void childNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("refused"); // -1: accepted

        QTest::newRow("full width") << "hana chan"
                                    << "ｈａｎａ　ｃｈａｎ" << -1;
        QTest::newRow("half-width kana") << "ﾀﾛｳ"
                                         << "タロウ" << -1;
        QTest::newRow("leading blanks go") << "　 さくら"
                                           << "さくら" << -1;
        QTest::newRow("12 characters") << "あいうえおかきくけこさし"
                                       << "あいうえおかきくけこさし" << -1;
        // One character over the twelve that the row above still gets accepted. The name is
        // refused, not cut to fit.
        QTest::newRow("13 characters") << "あいうえおかきくけこさしす"
                                       << "" << int(Kind::ChildNameTooLong);
        QTest::newRow("empty") << ""
                               << "" << int(Kind::ChildNameEmpty);
        QTest::newRow("blanks only") << "　 　"
                                     << "" << int(Kind::ChildNameEmpty);
        QTest::newRow("another child's") << "ゆい"
                                         << "" << int(Kind::ChildNameTaken);
        // The name is compared in its stored form: yui becomes ｙｕｉ, which the second child in
        // childNames() already has.
        QTest::newRow("another child's, half width") << "yui"
                                                     << "" << int(Kind::ChildNameTaken);
    }
    // Runs each typed name through both ways of giving one, addChild() and renameChild(). The two
    // children added first are the ones the "another child's" rows collide with.
    void childNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, refused);
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        QVERIFY(store.addChild(QStringLiteral("ゆい"), 0xff8800, QStringLiteral("rabbit")));
        QVERIFY(store.addChild(QStringLiteral("ｙｕｉ"), 0x0088ff, QStringLiteral("bear")));
        // Taken after the two children are saved, so that it covers a file with data in it and a
        // refused name can be shown to leave it alone.
        const QByteArray before = digest(file());

        const Outcome<Records::Child> added = store.addChild(typed, 0x123456, QStringLiteral("cat"));
        if (refused < 0) {
            QVERIFY(added);
            QCOMPARE(added->name, kept);
            QCOMPARE(store.child(added->id)->name, kept);
        } else {
            QVERIFY(!added);
            QCOMPARE(int(added.refusal().kind), refused);
            QCOMPARE(added.refusal().title, Refusal::InputError);
            QCOMPARE(digest(file()), before);
        }
        // Renaming is checked the same way, against the others and not against the child itself.
        const qint64 first = store.children()->first().id;
        // The first child is ゆい. An accepted name now belongs to the child just added and is
        // therefore taken; ゆい is its own name and goes through; yui still collides with the second
        // child; the too long and empty names are refused as they were for a new child.
        const Outcome<QString> renamed = store.renameChild(first, typed);
        if (refused < 0)
            QCOMPARE(renamed.refusal().kind, Kind::ChildNameTaken); // the child just added has it
        else if (typed == u"ゆい")
            QCOMPARE(*renamed, QStringLiteral("ゆい"));
        else
            QCOMPARE(int(renamed.refusal().kind), refused);
    }

    // Fills the store to its limit, changes one child, then opens the file again with a second
    // store to see what was kept.
    void childrenKeptAndChosen()
    {
        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QCOMPARE(*store.chosenChild(), Records::Guest);
            QCOMPARE(store.child(Records::Guest)->name, QStringLiteral("ゲスト"));
            // Exactly ChildLimit children must fit, and the next one is refused with the limit,
            // 40, named in the message. A change of the limit has to be followed in the check of
            // that message.
            for (int i = 0; i < RecordsStore::ChildLimit; ++i)
                QVERIFY(store.addChild(QStringLiteral("こ%1").arg(i), quint32(i), QStringLiteral("fox")));
            const QByteArray before = digest(file());
            const auto over = store.addChild(QStringLiteral("もうひとり"), 0, QStringLiteral("fox"));
            QCOMPARE(over.refusal().kind, Kind::TooManyChildren);
            QVERIFY(over.refusal().message.contains(u"40"));
            QCOMPARE(digest(file()), before);

            const QList<Records::Child> all = *store.children();
            QCOMPARE(all.size(), RecordsStore::ChildLimit);
            QVERIFY(store.choose(all.at(3).id));
            QVERIFY(store.setLook(all.at(3).id, 0xabcdef, QStringLiteral("panda")));
            // A colour has 24 bits: 0x1000000 is one more than the largest, 0xffffff. The next
            // check refuses a sticker id written in kana. Both leave the look set just before in
            // place, which the second store confirms with 0xabcdef and panda.
            QCOMPARE(store.setLook(all.at(3).id, 0x1000000, QStringLiteral("panda")).refusal().kind,
                     Kind::ChildLookInvalid);
            QCOMPARE(store.setLook(all.at(3).id, 1, QStringLiteral("パンダ")).refusal().kind,
                     Kind::ChildLookInvalid);
            // An id that no child has is refused as unknown, both for choosing and for removing,
            // instead of being passed over in silence.
            QCOMPARE(store.choose(9999).refusal().kind, Kind::ChildUnknown);
            QCOMPARE(store.removeChild(9999).refusal().kind, Kind::ChildUnknown);
        }
        // Kept from one run to the next.
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const QList<Records::Child> all = *store.children();
        QCOMPARE(*store.chosenChild(), all.at(3).id);
        QCOMPARE(all.at(3).colour, 0xabcdefu);
        QCOMPARE(all.at(3).sticker, QStringLiteral("panda"));
        // Removing the chosen child leaves the guest chosen; a new child never takes the removed one's id.
        QVERIFY(store.removeChild(all.at(3).id));
        QCOMPARE(*store.chosenChild(), Records::Guest);
        const auto added = store.addChild(QStringLiteral("あたらしい"), 0, QStringLiteral("fox"));
        QVERIFY(added);
        QVERIFY(added->id > all.last().id);
    }

    // A level belongs to a child and a lesson together, and the guest has levels like any child.
    // Three owners get different levels for the same lesson, so a mix-up between them would show.
    void levelsAreEachChildsOwn()
    {
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const qint64 a = store.addChild(QStringLiteral("あ"), 0, QStringLiteral("cat"))->id;
        const qint64 b = store.addChild(QStringLiteral("い"), 0, QStringLiteral("cat"))->id;
        QVERIFY(store.setLevel(a, QStringLiteral("coins"), 3));
        QVERIFY(store.setLevel(b, QStringLiteral("coins"), 1));
        QVERIFY(store.setLevel(Records::Guest, QStringLiteral("coins"), 2));
        // Setting a level again replaces the old one: the child goes from 3 to 4, and the other
        // two owners keep 1 and 2.
        QVERIFY(store.setLevel(a, QStringLiteral("coins"), 4));
        QCOMPARE(*store.level(a, QStringLiteral("coins")), 4);
        QCOMPARE(*store.level(b, QStringLiteral("coins")), 1);
        QCOMPARE(*store.level(Records::Guest, QStringLiteral("coins")), 2);
        // A lesson without a stored level reads as 0 and is not refused, so a caller can't tell it
        // from a level stored as 0.
        QCOMPARE(*store.level(a, QStringLiteral("bills")), 0);
        // What is refused here: a level below 0, an empty lesson id and a child that doesn't
        // exist, the last with a kind of its own.
        QCOMPARE(store.setLevel(a, QStringLiteral("coins"), -1).refusal().kind, Kind::LevelInvalid);
        QCOMPARE(store.setLevel(a, QString(), 1).refusal().kind, Kind::LevelInvalid);
        QCOMPARE(store.setLevel(777, QStringLiteral("coins"), 1).refusal().kind, Kind::ChildUnknown);
    }

    void attemptsKept_data()
    {
        QTest::addColumn<Attempt>("a");
        // Child 0 is the guest, who can have attempts without being added. The empty lesson and
        // level 0 must also be taken and come back unchanged.
        Attempt till = attempt(0, "2025-04-01T08:30:12Z", 230, {100, 100, 10, 10, 10}, 1, QString(), 0);
        QTest::newRow("the till's count, guest") << till;
        QTest::newRow("lesson task, second try")
            << attempt(1, "2025-04-02T23:59:59Z", 55, {50, 1, 1, 1, 1, 1}, 2, QStringLiteral("coins"), 3);
        QTest::newRow("answer shown, nothing laid") << attempt(1, "2025-04-03T00:00:00Z", 780, {}, 0);
        // 09:00 at +09:00 is 00:00 UTC. The store gives times back in UTC, and the attempt still
        // compares equal because it is the same moment.
        Attempt local = attempt(1, "2025-04-03T09:00:00+09:00", 0, {}, 1);
        QTest::newRow("local time, no change") << local;
        // 32767 and -32768 are the ends of a signed 16-bit number, and the duration is 24 hours in
        // milliseconds. The total is set by hand, as the helper would have made it 1000 - 32767 =
        // -31767.
        Attempt extreme = attempt(1, "2025-04-04T10:00:00Z", 32767, {1000, 1000}, 5);
        extreme.total = -32768;
        extreme.durationMs = 86'400'000;
        QTest::newRow("amounts at the ends of the range") << extreme;
    }
    void attemptsKept()
    {
        QFETCH(Attempt, a);
        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            // The data rows name child 1 before any child exists, so the first child added must
            // get exactly this id. Without it the rows for child 1 would be refused as unknown.
            QCOMPARE(store.addChild(QStringLiteral("はな"), 0, QStringLiteral("cat"))->id, 1);
            QVERIFY(store.record(a));
        }
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const QList<Attempt> back = *store.attempts();
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first(), a);
        QCOMPARE(back.first().when.timeSpec(), Qt::UTC);
        // Asking for one child gives just that child's attempts. The next id has none, and the
        // answer is an empty list even where no child has that id.
        QCOMPARE(store.attempts(a.child)->size(), 1);
        QCOMPARE(store.attempts(a.child + 1)->size(), 0);
    }

    // Each row starts again from the same good attempt and spoils one field, so the refusal can
    // have one cause only. Leaving out the reset to ok would carry the last fault into the next
    // row.
    void attemptsRefused_data()
    {
        QTest::addColumn<Attempt>("a");
        QTest::addColumn<int>("kind");
        const Attempt ok = attempt(0, "2025-04-01T08:30:12Z", 230, {100, 100, 10, 10, 10}, 1);
        Attempt a = ok;
        a.when = QDateTime();
        QTest::newRow("no time") << a << int(Kind::AttemptInvalid);
        a = ok;
        a.laidOut = {100, 20};
        QTest::newRow("a 20-yen piece") << a << int(Kind::AttemptInvalid);
        a = ok;
        // 40000 lies above 32767, the largest amount that attemptsKept_data() shows to be
        // accepted.
        a.tendered = 40000;
        QTest::newRow("money out of range") << a << int(Kind::AttemptInvalid);
        a = ok;
        a.tries = -1;
        QTest::newRow("negative tries") << a << int(Kind::AttemptInvalid);
        a = ok;
        a.durationMs = -5;
        QTest::newRow("negative time") << a << int(Kind::AttemptInvalid);
        a = ok;
        a.child = 42;
        QTest::newRow("no such child") << a << int(Kind::ChildUnknown);
    }
    void attemptsRefused()
    {
        QFETCH(Attempt, a);
        QFETCH(int, kind);
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        // A good attempt is saved first so that the file and its tables exist. The digest and the
        // count of 1 then show that the refused attempt neither changed the file nor replaced what
        // was there.
        QVERIFY(store.record(attempt(0, "2025-01-01T00:00:00Z", 5, {5}, 1)));
        const QByteArray before = digest(file());
        const Outcome<void> saved = store.record(a);
        QVERIFY(!saved);
        QCOMPARE(int(saved.refusal().kind), kind);
        QCOMPARE(digest(file()), before);
        QCOMPARE(store.attempts()->size(), 1);
    }

    // Two children and the guest get the same five attempts, so that removing one child by mistake
    // together with others' records would show in the counts.
    void removingAChildRemovesItsRecords()
    {
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const qint64 a = store.addChild(QStringLiteral("あ"), 0, QStringLiteral("cat"))->id;
        const qint64 b = store.addChild(QStringLiteral("い"), 0, QStringLiteral("cat"))->id;
        for (int i = 0; i < 5; ++i) {
            QVERIFY(store.record(attempt(a, "2025-04-01T08:00:00Z", 10, {10}, 1)));
            QVERIFY(store.record(attempt(b, "2025-04-01T08:00:00Z", 10, {10}, 1)));
            QVERIFY(store.record(attempt(Records::Guest, "2025-04-01T08:00:00Z", 10, {10}, 1)));
        }
        QVERIFY(store.setLevel(a, QStringLiteral("coins"), 2));
        QVERIFY(store.choose(a));
        QVERIFY(store.removeChild(a));
        // The lists and levels of a removed child read as empty and 0, while child() and record()
        // refuse the id as unknown. No new attempt can be saved under the id of a child that is
        // gone.
        QCOMPARE(store.attempts(a)->size(), 0);
        QCOMPARE(store.attempts(b)->size(), 5);
        QCOMPARE(store.attempts(Records::Guest)->size(), 5);
        QCOMPARE(*store.level(a, QStringLiteral("coins")), 0);
        QCOMPARE(*store.chosenChild(), Records::Guest);
        QCOMPARE(store.child(a).refusal().kind, Kind::ChildUnknown);
        QCOMPARE(store.record(attempt(a, "2025-04-02T08:00:00Z", 10, {10}, 1)).refusal().kind,
                 Kind::ChildUnknown);
    }

    // A fixture of one child's attempts over three days and the figures a report gives for it.
    // The fewest pieces a first try is compared with: the money the tray offered for that change (the
    // 5000-yen bill for a change of 6000円), the older till's kinds to the 1000-yen bill, every kind for a
    // payment.
    void mistakesPerLesson_data()
    {
        // A tally pairs an amount with how often it occurs: {1000, 4} is four 1000-yen bills. The
        // change is 6000 and five 1000-yen bills are laid, so against 5000 + 1000 one 5000 is
        // missing and four 1000s are too many.
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QList<Records::Tally>>("missing");
        QTest::addColumn<QList<Records::Tally>>("extra");
        // 6000 yen right, five 1000-yen bills laid.
        QTest::newRow("counting") << Records::CountLesson << QList<Records::Tally>{{5000, 1}}
                                  << QList<Records::Tally>{{1000, 4}};
        // With no bill above 1000 the right change is six 1000-yen bills. Five of them were laid,
        // so one is missing and none is extra.
        QTest::newRow("older counting")
            << QString() << QList<Records::Tally>{{1000, 1}} << QList<Records::Tally>{};
        QTest::newRow("paying") << Records::PayingLesson << QList<Records::Tally>{{5000, 1}}
                                << QList<Records::Tally>{{1000, 4}};
    }
    void mistakesPerLesson()
    {
        QFETCH(QString, lesson);
        QFETCH(QList<Records::Tally>, missing);
        QFETCH(QList<Records::Tally>, extra);
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        // Two tries make this a wrong first count. The pieces laid come to 5000 of 6000, so each
        // lesson reports one count too little, short by 1000; the pieces it is compared with are
        // what differ.
        Attempt a = attempt(0, "2025-04-01T08:00:00Z", 6000, {1000, 1000, 1000, 1000, 1000}, 2, lesson);
        QVERIFY(store.record(a));
        const Outcome<Records::ChildReport> report = store.report(Records::Guest);
        QVERIFY(report);
        QCOMPARE(report->mistakes.tooLittle, 1);
        QCOMPARE(report->mistakes.shortBy, (QList<Records::Tally>{{1000, 1}}));
        QCOMPARE(report->mistakes.missingPieces, missing);
        QCOMPARE(report->mistakes.extraPieces, extra);
    }

    // The lessons' names as an adult reads them in the report.
    void lessonNames_data()
    {
        // An empty lesson id and CountLesson share one name, and an id the program doesn't know is
        // shown as it stands, so old or foreign records still appear in a report.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("counting") << Records::CountLesson << "おつり";
        QTest::newRow("older counting") << QString() << "おつり";
        QTest::newRow("a customer comes") << Records::CustomerLesson << "おきゃくさん";
        QTest::newRow("paying") << Records::PayingLesson << "おかいもの";
        QTest::newRow("unknown") << "coins"
                                 << "coins";
    }
    void lessonNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QCOMPARE(Records::lessonName(id), name);
    }

    // Works out a whole report by hand from six attempts of one child. A second child's attempt is
    // saved too and must not appear in any figure.
    void reportFigures()
    {
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const qint64 c = store.addChild(QStringLiteral("れん"), 0, QStringLiteral("cat"))->id;
        const qint64 other = store.addChild(QStringLiteral("ほか"), 0, QStringLiteral("cat"))->id;
        // The two attempts of day 2 are deliberately out of order, the later one saved first. The
        // one at 23:59:59Z is expected under 2 April, which is its date in UTC.
        const QList<Attempt> fixture = {
            // Day 1: 3 attempts, 2 right first.
            attempt(c, "2025-04-01T08:00:00Z", 230, {100, 100, 10, 10, 10}, 1, QStringLiteral("coins"), 1),
            attempt(c, "2025-04-01T08:05:00Z", 230, {100, 100, 10, 10}, 2, QStringLiteral("coins"), 1),
            attempt(c, "2025-04-01T08:10:00Z", 60, {50, 10}, 1, QStringLiteral("coins"), 2),
            // Day 2: 2 attempts, none right first: too much by 100 (a 500 for 100+100+100+100), too little
            // by 10 and shown.
            attempt(c, "2025-04-02T23:59:59Z", 400, {500}, 3, QStringLiteral("coins"), 2),
            attempt(c, "2025-04-02T09:00:00Z", 15, {5}, 0, QStringLiteral("bills"), 1),
            // Day 3: one more too little by 10 (a 10 left out of 60).
            attempt(c, "2025-04-03T07:00:00Z", 60, {50}, 2, QStringLiteral("coins"), 3),
        };
        for (const Attempt& a : fixture)
            QVERIFY(store.record(a));
        QVERIFY(store.record(attempt(other, "2025-04-05T07:00:00Z", 5, {1}, 2, QStringLiteral("coins"), 9)));

        const Outcome<Records::ChildReport> report = store.report(c);
        QVERIFY(report);
        QCOMPARE(report->child.name, QStringLiteral("れん"));
        // Each entry is the date, the attempts of that day and how many were right at the first
        // try. An attempt with 2 or more tries, or with the answer shown, counts in the first
        // number only.
        const QList<Records::DayFigures> days = {
            {QDate(2025, 4, 1), 3, 2}, {QDate(2025, 4, 2), 2, 0}, {QDate(2025, 4, 3), 1, 0}};
        QCOMPARE(report->days, days);
        QCOMPARE(report->days.first().firstTryShare(), 2.0 / 3);
        // There is one point for each lesson played on a day. Day 1 had coins at levels 1, 1 and 2
        // and gives 2; day 2 had two lessons and gives two points, bills before coins although
        // coins was saved first.
        const QList<Records::LevelPoint> levels = {
            {QDate(2025, 4, 1), QStringLiteral("coins"), 2},
            {QDate(2025, 4, 2), QStringLiteral("bills"), 1},
            {QDate(2025, 4, 2), QStringLiteral("coins"), 2},
            {QDate(2025, 4, 3), QStringLiteral("coins"), 3},
        };
        QCOMPARE(report->levels, levels);

        const Records::Mistakes& m = report->mistakes;
        // Four of the six attempts were not right at the first try, and each falls under too
        // little or too much: 3 + 1.
        QCOMPARE(m.wrong, 4);
        QCOMPARE(m.tooLittle, 3);
        QCOMPARE(m.tooMuch, 1);
        // Three counts fall short by the same amount: 220 of 230, 5 of 15 and 50 of 60 are each 10
        // too little. They are gathered in one tally, as is the 500 laid for 400, 100 too much.
        QCOMPARE(m.shortBy, (QList<Records::Tally>{{10, 3}}));
        QCOMPARE(m.overBy, (QList<Records::Tally>{{100, 1}}));
        // Left out: 10 (of 230 and of 60), 100 x4 (of 400), 10 (of 15): 10 three times, 100 four times.
        QCOMPARE(m.missingPieces, (QList<Records::Tally>{{100, 4}, {10, 3}}));
        QCOMPARE(m.extraPieces, (QList<Records::Tally>{{500, 1}}));

        QCOMPARE(report->recent.size(), fixture.size());
        QCOMPARE(report->recent.first(), fixture.at(5));
        QCOMPARE(report->recent.at(1), fixture.at(3)); // by time, not by the order saved
        QCOMPARE(report->recent.last(), fixture.at(0));

        // The minutes are padded to two digits, 00 to 29, or the time would not be valid ISO text.
        // With the six from before there are 36 attempts, more than the recent list holds, so it
        // must drop the oldest.
        for (int i = 0; i < 30; ++i)
            QVERIFY(store.record(
                attempt(c, QStringLiteral("2025-05-01T08:%1:00Z").arg(i, 2, 10, QChar(u'0')), 1, {1}, 1)));
        const auto later = store.report(c);
        QCOMPARE(later->recent.size(), Records::RecentCount);
        QCOMPARE(later->recent.first().when, at("2025-05-01T08:29:00Z"));
        QCOMPARE(store.report(4242).refusal().kind, Kind::ChildUnknown);
    }

    void classOverview()
    {
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        // With no children and no attempts there are no rows at all; the guest gets a row once
        // there is an attempt by the guest, as the third row below shows.
        QVERIFY(store.overview()->isEmpty());
        const qint64 a = store.addChild(QStringLiteral("あ"), 0x111111, QStringLiteral("cat"))->id;
        const qint64 b = store.addChild(QStringLiteral("い"), 0x222222, QStringLiteral("dog"))->id;
        QVERIFY(store.record(attempt(a, "2025-04-01T08:00:00Z", 10, {10}, 1, QStringLiteral("coins"), 2)));
        QVERIFY(store.record(attempt(a, "2025-04-03T08:00:00Z", 10, {5}, 2, QStringLiteral("coins"), 4)));
        // Saved last but played before the one above. Taking the level from the attempt saved last
        // would give 3, while the right answer is 4, from 3 April.
        QVERIFY(store.record(attempt(a, "2025-04-02T08:00:00Z", 10, {10}, 1, QStringLiteral("coins"), 3)));
        QVERIFY(store.record(attempt(Records::Guest, "2025-04-04T08:00:00Z", 10, {5}, 0)));

        const QList<Records::OverviewRow> rows = *store.overview();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).child.id, a);
        QCOMPARE(rows.at(0).attempts, 3);
        QCOMPARE(rows.at(0).firstTry, 2);
        QCOMPARE(rows.at(0).level, 4); // the last attempt's, by time
        QCOMPARE(rows.at(0).lastPlayed, at("2025-04-03T08:00:00Z"));
        QCOMPARE(rows.at(1).child.id, b);
        // A child who hasn't played still gets a row, with 0 attempts. Its time is invalid, so a
        // caller has to test isValid() before showing a date.
        QCOMPARE(rows.at(1).attempts, 0);
        QVERIFY(!rows.at(1).lastPlayed.isValid());
        QCOMPARE(rows.at(2).child.name, QStringLiteral("ゲスト"));
        QCOMPARE(rows.at(2).attempts, 1);
        QCOMPARE(rows.at(2).firstTryShare(), 0.0);
    }

    // Saves values that are hard for CSV, exports them and reads them back with parseCsv(), which
    // knows nothing of the store's own writing code.
    void csvRoundTrips()
    {
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const qint64 c = store.addChild(QStringLiteral("ゆう、た"), 0, QStringLiteral("cat"))->id;
        // The first lesson id holds a comma and quotes and the second a line break, which come
        // back whole only if the export quotes them. The 、 in the child's name is another
        // character than the comma and separates nothing.
        const QList<Attempt> saved = {
            attempt(c, "2025-04-01T08:00:00Z", 230, {100, 100, 10, 10, 10}, 1, QStringLiteral("a,\"b\""), 2),
            attempt(Records::Guest, "2025-04-02T08:00:00Z", 15, {}, 0, QStringLiteral("line\nbreak"), 1),
        };
        for (const Attempt& a : saved)
            QVERIFY(store.record(a));
        const QByteArray csv = *store.exportCsv();
        // The export opens with the three bytes of the UTF-8 byte order mark, by which a
        // spreadsheet knows the encoding. They are cut off before parsing, or they would stick to
        // the first column's name.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.mid(3)));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), RecordsStore::csvHeader());
        QCOMPARE(rows.at(0).first(), QStringLiteral("子ども"));
        // The total is 1000 - 230 = 770. The pieces are one quoted field with commas inside, so
        // they don't spill into further columns. The last column says whether the answer was
        // shown.
        const QStringList first = {QStringLiteral("ゆう、た"),
                                   "2025-04-01T08:00:00Z",
                                   "a,\"b\"",
                                   "2",
                                   "770",
                                   "1000",
                                   "230",
                                   "100,100,10,10,10",
                                   "1",
                                   "はい",
                                   "4200",
                                   "いいえ"};
        QCOMPARE(rows.at(1), first);
        // Nothing was laid out, so the pieces are an empty field. It still has to be there, or the
        // columns after it would move.
        const QStringList second = {QStringLiteral("ゲスト"),
                                    "2025-04-02T08:00:00Z",
                                    "line\nbreak",
                                    "1",
                                    "985",
                                    "1000",
                                    "15",
                                    "",
                                    "0",
                                    "いいえ",
                                    "4200",
                                    "はい"};
        QCOMPARE(rows.at(2), second);
        // The quoting itself: a field with a quote doubles it inside quotes.
        QVERIFY(csv.contains(",\"a,\"\"b\"\"\","));
        QVERIFY(csv.endsWith("\r\n"));
    }

    // The lessons go out by the names the register's menu gives them, which an adult knows, and come back
    // to their ids; every other column comes back as it was saved.
    void csvLessonNames_data()
    {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("counting") << Records::CountLesson << "おつりを じぶんで かぞえる"
                                  << Records::CountLesson;
        // The one lesson that doesn't come back as it was saved: the empty id is written under the
        // same name as CountLesson, so reading gives CountLesson.
        QTest::newRow("older counting") << QString() << "おつりを じぶんで かぞえる" << Records::CountLesson;
        QTest::newRow("a customer comes")
            << Records::CustomerLesson << "おきゃくさんが くるよ" << Records::CustomerLesson;
        QTest::newRow("paying") << Records::PayingLesson << "おかいもの" << Records::PayingLesson;
        QTest::newRow("unknown") << "coins"
                                 << "coins"
                                 << "coins";
    }
    // Builds an attempt again from the text of one exported row and compares it with the one
    // saved, so a column that is moved, dropped or written differently shows up here.
    void csvLessonNames()
    {
        QFETCH(QString, lesson);
        QFETCH(QString, written);
        QFETCH(QString, readBack);
        RecordsStore store;
        QVERIFY(store.open(QDir(m_dir.path())));
        const qint64 c = store.addChild(QStringLiteral("はな"), 0, QStringLiteral("cat"))->id;
        const Attempt saved = attempt(c, "2025-04-01T08:00:00Z", 230, {100, 100, 10, 10}, 2, lesson, 3);
        QVERIFY(store.record(saved));
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(store.exportCsv()->mid(3)));
        QCOMPARE(rows.size(), 2);
        const QStringList& row = rows.at(1);
        QCOMPARE(row.at(2), written);

        Attempt back;
        // The file holds the child's name and not the id. A name that doesn't match gives -1, as
        // unreadable pieces do below, values the saved attempt doesn't have, so the comparison at
        // the end fails.
        back.child = row.at(0) == QStringLiteral("はな") ? c : -1;
        back.when = at(row.at(1));
        back.lesson = Records::lessonOfMenuName(row.at(2));
        back.level = row.at(3).toInt();
        back.total = row.at(4).toInt();
        back.tendered = row.at(5).toInt();
        back.rightChange = row.at(6).toInt();
        back.laidOut = Records::parsePieces(row.at(7)).value_or(QList<int>{-1});
        back.tries = row.at(8).toInt();
        // This column has no field of its own in an attempt, so it is checked as text: 220 laid
        // for 230 gives いいえ.
        QCOMPARE(row.at(9), QStringLiteral("いいえ"));
        back.durationMs = row.at(10).toLongLong();
        back.answerShown = row.at(11) == QStringLiteral("はい");
        Attempt expected = saved;
        expected.lesson = readBack;
        QCOMPARE(back, expected);
    }

    // An older shop's file: reading finds nothing and writes nothing; the first write adds the tables
    // beside 所属テーブル, which the catalogue store still opens as before.
    void olderFileAndTheCatalogue()
    {
        {
            // Saving one catalogue record through the catalogue store alone makes the older kind
            // of file, with 所属テーブル as its single table.
            CatalogueStore catalogue;
            QVERIFY(catalogue.open(QDir(m_dir.path())));
            CatalogueRecord r;
            r.name(1) = QStringLiteral("りんご");
            QVERIFY(catalogue.save(r));
        }
        const QByteArray before = digest(file());
        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QVERIFY(store.children()->isEmpty());
            QCOMPARE(*store.chosenChild(), Records::Guest);
            QVERIFY(store.attempts()->isEmpty());
            QVERIFY(store.overview()->isEmpty());
            QVERIFY(store.report(Records::Guest)->days.isEmpty());
            QCOMPARE(*store.level(Records::Guest, QStringLiteral("coins")), 0);
            // One line feed means the header line and no attempts: an export of an empty store is
            // still a valid file.
            QCOMPARE(store.exportCsv()->count('\n'), 1);
        }
        // Compared after the block has closed the store, so that anything written on closing would
        // be seen as well.
        QCOMPARE(digest(file()), before);
        QCOMPARE(tablesOf(file()), QStringList{CatalogueStore::TableName});

        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QVERIFY(store.addChild(QStringLiteral("はな"), 0, QStringLiteral("cat")));
        }
        // Adding a child is enough to make all the record tables, also those for levels and
        // attempts that hold nothing yet.
        for (const QString& t : Records::tableNames())
            QVERIFY2(tablesOf(file()).contains(t), qPrintable(t));
        CatalogueStore catalogue;
        QVERIFY(catalogue.open(QDir(m_dir.path())));
        QCOMPARE(catalogue.record().name(1), QStringLiteral("りんご"));
    }

    // The other order from the test before: the records come first and the catalogue's table is
    // not there. Both the catalogue store and the saving of a setting must accept such a file as
    // the shop's own.
    void fileWithOnlyRecordsIsStillTheShops()
    {
        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QVERIFY(!QFile::exists(file())); // opening makes no file
            QVERIFY(store.children()->isEmpty());
            QVERIFY(!QFile::exists(file())); // nor does reading
            QVERIFY(store.record(attempt(0, "2025-04-01T08:00:00Z", 10, {10}, 1)));
        }
        CatalogueStore catalogue;
        QVERIFY2(catalogue.open(QDir(m_dir.path())), "a file with the records only is not another program's");
        QVERIFY(PracticeSettings::saveCountChange(QDir(m_dir.path()), true));
    }

    void fileRefused()
    {
        // Another program's database.
        {
            // Makes the file with plain SQL under a connection name of its own. The block ends
            // before removeDatabase(), which must not be called while a QSqlDatabase still holds
            // the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery(QStringLiteral("CREATE TABLE invoices (id INTEGER)"), db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        const QByteArray foreign = digest(file());
        {
            RecordsStore store;
            const Outcome<void> opened = store.open(QDir(m_dir.path()));
            QVERIFY(!opened);
            QCOMPARE(opened.refusal().kind, Kind::CatalogueForeign);
            QCOMPARE(opened.refusal().title, CatalogueStore::Title);
            // The refusal names a table it found, so that an adult can tell whose file it is, and
            // begins with the children's records, the data that can't be opened.
            QVERIFY(opened.refusal().message.contains(u"invoices"));
            QVERIFY(opened.refusal().message.startsWith(QStringLiteral("子どもの記録")));
            // After a refused open the store stays closed: reading and writing are both refused as
            // not open. An empty list here would look like a shop without children.
            QCOMPARE(store.children().refusal().kind, Kind::CatalogueNotOpen);
            QCOMPARE(store.addChild(QStringLiteral("あ"), 0, QStringLiteral("cat")).refusal().kind,
                     Kind::CatalogueNotOpen);
        }
        QCOMPARE(digest(file()), foreign);

        // Not a database at all.
        QFile::remove(file());
        {
            // The block closes the text file, so its bytes are on the disk before the store tries
            // to open it.
            QFile f(file());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("hello, this is a text file\n");
        }
        RecordsStore store;
        QCOMPARE(store.open(QDir(m_dir.path())).refusal().kind, Kind::CatalogueNotADatabase);
        QFile::remove(file());
    }

    void readOnlyFileRefusedOnWrite()
    {
        {
            // The child has to be saved while the file can still be written, as reading it back is
            // what shows that a read-only file remains usable.
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QVERIFY(store.addChild(QStringLiteral("あ"), 0, QStringLiteral("cat")));
        }
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        const QByteArray before = digest(file());
        {
            RecordsStore store;
            QVERIFY(store.open(QDir(m_dir.path())));
            QCOMPARE(store.children()->size(), 1); // reading goes on
            // Opening and reading succeed, so the first write is where the caller learns that the
            // file is read-only.
            const Outcome<void> saved = store.record(attempt(0, "2025-04-01T08:00:00Z", 10, {10}, 1));
            QCOMPARE(saved.refusal().kind, Kind::CatalogueReadOnly);
            QVERIFY(saved.refusal().message.contains(QStringLiteral("保存できません")));
        }
        QCOMPARE(digest(file()), before);
        // Write permission is given back so that init() and the temporary directory can remove the
        // file; on Windows a read-only file can't be deleted.
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
    }

    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // An empty text is valid and means that no pieces were laid. A blank between two commas,
        // two rows from the end, is not.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("coins") << "100,100,10" << true;
        QTest::newRow("every kind") << "1000,500,100,50,10,5,1" << true;
        QTest::newRow("the lessons' bills") << "10000,5000" << true;
        // The kinds accepted are a fixed list, not any whole number: 10000 and 5000 pass in the
        // row above and 2000 is refused.
        QTest::newRow("a 2000-yen bill") << "2000" << false;
        QTest::newRow("a blank piece") << "100,,10" << false;
        QTest::newRow("a word") << "100,ten" << false;
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto parsed = Records::parsePieces(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(Records::piecesText(*parsed), text);
        // 1666 is 1000 + 500 + 100 + 50 + 10 + 5 + 1, one piece of each kind, so a kind left out
        // would show. Zero gives no pieces.
        QCOMPARE(Records::rightPieces(1666), (QList<int>{1000, 500, 100, 50, 10, 5, 1}));
        QCOMPARE(Records::rightPieces(0), QList<int>{});
    }

    // The right change a report compares a wrong count with is the fewest pieces of the money the tray
    // offered at the attempt's level: the two bills at the top levels, only 10-yen coins at the first.
    void rightPiecesAtTheLevel_data()
    {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("yen");
        QTest::addColumn<QList<int>>("right");
        const QString count = Records::CountLesson;
        const QString customer = Records::CustomerLesson;
        const QString paying = Records::PayingLesson;
        // 9630 is 5000 + 4 x 1000 + 500 + 100 + 3 x 10, largest piece first.
        QTest::newRow("top level, the 5000-yen bill")
            << count << 15 << 9630 << QList<int>{5000, 1000, 1000, 1000, 1000, 500, 100, 10, 10, 10};
        QTest::newRow("no level: the tray to the 1000-yen bill")
            << count << 0 << 6000 << QList<int>{1000, 1000, 1000, 1000, 1000, 1000};
        // At this level the answer is six 10-yen coins, although 50 + 10 would be fewer pieces;
        // the tray didn't offer the 50.
        QTest::newRow("10-yen coins only") << customer << 1 << 60 << QList<int>{10, 10, 10, 10, 10, 10};
        // 380 is more than the first level's coins are meant for, so larger kinds are used again:
        // 3 x 100 + 50 + 3 x 10.
        QTest::newRow("beyond the first level's money")
            << count << 1 << 380 << QList<int>{100, 100, 100, 50, 10, 10, 10};
        // A payment isn't bound to the level's tray, so even at level 1 the 5000-yen bill is used.
        QTest::newRow("paying: every kind") << paying << 1 << 6000 << QList<int>{5000, 1000};
        QTest::newRow("nothing") << count << 15 << 0 << QList<int>{};
    }
    void rightPiecesAtTheLevel()
    {
        QFETCH(QString, lesson);
        QFETCH(int, level);
        QFETCH(int, yen);
        QFETCH(QList<int>, right);
        QCOMPARE(Records::rightPieces(yen, lesson, level), right);
    }
};

// Makes an application object without a window system: Qt's SQL drivers are plugins and need a
// QCoreApplication to be loaded, but these tests show nothing on a screen.
QTEST_GUILESS_MAIN(TestRecordsStore)
#include "tst_records_store.moc"
