// Pictures made the shop's own: kept by their name inside the shop folder, or copied into its pictures/
// under a free name; a copy that fails leaves the shop folder as it was.

#include "shop_pictures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `folder`, hidden ones too, relative and sorted.
QStringList everything(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestShopPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_shop;
    QString m_elsewhere;

    // "{shop}/a.jpg", "{elsewhere}/b.jpg" with the test's folders put in.
    QString expand(QString path) const
    {
        return path.replace(QStringLiteral("{shop}"), m_shop)
            .replace(QStringLiteral("{elsewhere}"), m_elsewhere);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_root.isValid());
        m_shop = m_root.filePath(QStringLiteral("shop"));
        m_elsewhere = m_root.filePath(QStringLiteral("Pictures"));
        QDir(m_shop).removeRecursively();
        QDir(m_elsewhere).removeRecursively();
        writeFile(m_shop + QStringLiteral("/ringo.jpg"), "ringo");
        writeFile(m_shop + QStringLiteral("/pictures/pan.jpg"), "pan");
        writeFile(m_elsewhere + QStringLiteral("/MIKAN.JPG"), "mikan");
        writeFile(m_elsewhere + QStringLiteral("/cake"), "cake");
    }

    void keep_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("bytes"); // what the kept file holds

        QTest::newRow("none") << ""
                              << ""
                              << "";
        QTest::newRow("inside, relative") << "ringo.jpg"
                                          << "ringo.jpg"
                                          << "ringo";
        QTest::newRow("inside, full path") << "{shop}/ringo.jpg"
                                           << "ringo.jpg"
                                           << "ringo";
        QTest::newRow("inside, a way round") << "{shop}/pictures/../ringo.jpg"
                                             << "ringo.jpg"
                                             << "ringo";
        QTest::newRow("inside a subfolder") << "{shop}/pictures/pan.jpg"
                                            << "pictures/pan.jpg"
                                            << "pan";
        QTest::newRow("outside") << "{elsewhere}/MIKAN.JPG"
                                 << "pictures/MIKAN.JPG"
                                 << "mikan";
        QTest::newRow("outside, relative") << "../Pictures/MIKAN.JPG"
                                           << "pictures/MIKAN.JPG"
                                           << "mikan";
        QTest::newRow("outside, no suffix") << "{elsewhere}/cake"
                                            << "pictures/cake"
                                            << "cake";
    }
    void keep()
    {
        QFETCH(QString, path);
        QFETCH(QString, kept);
        QFETCH(QString, bytes);
        const QStringList before = everything(m_shop);
        ShopPictures pictures(m_shop);
        const Outcome<QString> answer = pictures.keep(expand(path));
        QVERIFY(answer);
        QCOMPARE(*answer, kept);
        if (!kept.isEmpty())
            QCOMPARE(readFile(QDir(m_shop).filePath(kept)), bytes.toUtf8());
        // Only the copy is new; the original is where it was, as it was.
        QStringList expected = before;
        if (kept.startsWith(QStringLiteral("pictures/")) && !before.contains(kept))
            expected << kept;
        expected.sort();
        QCOMPARE(everything(m_shop), expected);
        QCOMPARE(readFile(m_elsewhere + QStringLiteral("/MIKAN.JPG")), "mikan");
    }

    // A name taken in pictures/ is never written over: the copy takes the next free one.
    void nameThatClashes_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("kept");
        QTest::newRow("name taken") << QStringList{"MIKAN.JPG"} << "pictures/MIKAN-2.JPG";
        QTest::newRow("two names taken") << QStringList{"MIKAN.JPG", "MIKAN-2.JPG"} << "pictures/MIKAN-3.JPG";
        QTest::newRow("a folder of the name") << QStringList{"MIKAN.JPG/"} << "pictures/MIKAN-2.JPG";
    }
    void nameThatClashes()
    {
        QFETCH(QStringList, taken);
        for (const QString& name : taken) {
            const QString path = m_shop + QStringLiteral("/pictures/") + name;
            if (name.endsWith(u'/'))
                QVERIFY(QDir().mkpath(path));
            else
                writeFile(path, "another picture");
        }
        ShopPictures pictures(m_shop);
        const Outcome<QString> answer = pictures.keep(m_elsewhere + QStringLiteral("/MIKAN.JPG"));
        QVERIFY(answer);
        QTEST(*answer, "kept");
        QCOMPARE(readFile(QDir(m_shop).filePath(*answer)), "mikan");
        for (const QString& name : taken)
            if (!name.endsWith(u'/'))
                QCOMPARE(readFile(m_shop + QStringLiteral("/pictures/") + name), "another picture");
    }

    // Two slots with the same picture from elsewhere share one copy.
    void sameFileCopiedOnce()
    {
        ShopPictures pictures(m_shop);
        const Outcome<QString> first = pictures.keep(m_elsewhere + QStringLiteral("/MIKAN.JPG"));
        const Outcome<QString> second = pictures.keep(QStringLiteral("../Pictures/MIKAN.JPG"));
        QVERIFY(first && second);
        QCOMPARE(*second, *first);
        QCOMPARE(QDir(m_shop + QStringLiteral("/pictures")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"MIKAN.JPG", "pan.jpg"}));
    }

    // A shop reached through a link is the same folder as its real path: its pictures stay where they are.
    void shopThroughALink()
    {
        const QString link = m_root.filePath(QStringLiteral("shop-link"));
        QFile::remove(link);
        QVERIFY(QFile::link(m_shop, link));
        QCOMPARE(ShopPictures::relativeInside(link, m_shop + QStringLiteral("/ringo.jpg")), "ringo.jpg");
        QCOMPARE(ShopPictures::relativeInside(m_shop, link + QStringLiteral("/pictures/pan.jpg")),
                 "pictures/pan.jpg");
        QCOMPARE(ShopPictures::relativeInside(m_shop, m_elsewhere + QStringLiteral("/MIKAN.JPG")), QString());
        // A sibling whose name begins with the shop's is not inside it.
        QCOMPARE(ShopPictures::relativeInside(m_shop, m_shop + QStringLiteral("2/ringo.jpg")), QString());
    }

    // A copy that cannot be made is refused, naming the picture, and what was copied before it goes again.
    void copyThatFails_data()
    {
        QTest::addColumn<bool>("picturesIsAFile");
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("pictures/ is a file") << true << QStringList{"{elsewhere}/MIKAN.JPG"};
        QTest::newRow("the second of two is gone")
            << false << QStringList{"{elsewhere}/MIKAN.JPG", "{elsewhere}/gone.jpg"};
    }
    void copyThatFails()
    {
        QFETCH(bool, picturesIsAFile);
        QFETCH(QStringList, paths);
        QVERIFY(QDir(m_shop + QStringLiteral("/pictures")).removeRecursively());
        if (picturesIsAFile)
            writeFile(m_shop + QStringLiteral("/pictures"), "not a folder");
        const QStringList before = everything(m_shop);

        ShopPictures pictures(m_shop);
        std::optional<Refusal> refused;
        for (const QString& path : paths) {
            const Outcome<QString> answer = pictures.keep(expand(path));
            if (!answer) {
                refused = answer.refusal();
                break;
            }
        }
        QVERIFY(refused);
        QCOMPARE(refused->kind, Refusal::Kind::PictureNotCopied);
        QVERIFY2(refused->message.contains(QDir::toNativeSeparators(expand(paths.last()))),
                 qPrintable(refused->message));
        pictures.undo();
        QCOMPARE(everything(m_shop), before);
        QCOMPARE(readFile(m_elsewhere + QStringLiteral("/MIKAN.JPG")), "mikan");
    }

    // Taking copies back never takes a folder that was there, or what was in it before.
    void undoKeepsWhatWasThere()
    {
        const QStringList before = everything(m_shop);
        ShopPictures pictures(m_shop);
        QVERIFY(pictures.keep(m_elsewhere + QStringLiteral("/MIKAN.JPG")));
        QVERIFY(pictures.keep(m_elsewhere + QStringLiteral("/cake")));
        QCOMPARE(everything(m_shop).size(), before.size() + 2);
        pictures.undo();
        QCOMPARE(everything(m_shop), before);
    }
};

QTEST_GUILESS_MAIN(TestShopPictures)
#include "tst_shop_pictures.moc"
