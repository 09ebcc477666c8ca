// Pictures made the shop's own: kept by their name inside the shop folder, or copied into its pictures/
// under a free name; a copy that fails leaves the shop folder as it was.

#include "shop_pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageWriter>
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

// A photograph-like JPEG (so that its coded data is long), written baseline or progressive.
QByteArray jpegBytes(bool progressive)
{
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return buffer.data();
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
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
            expected << kept << QStringLiteral("pictures/") + ShopPictures::RecordName;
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
                 QStringList({ShopPictures::RecordName, "MIKAN.JPG", "pan.jpg"}));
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

    // Copies left by saves killed before their commit all go at the next confirm; what the user put into
    // pictures/ stays, and so does the record of the copies still named.
    void copiesOfKilledSavesGo()
    {
        for (int kill = 0; kill < 60; ++kill) {
            ShopPictures killed(m_shop); // keeps, and is never taken back nor saved
            QVERIFY(killed.keep(m_elsewhere + QStringLiteral("/MIKAN.JPG")));
        }
        QCOMPARE(QDir(m_shop + QStringLiteral("/pictures")).entryList(QDir::Files).size(), 61);
        ShopPictures confirm(m_shop);
        const Outcome<QString> kept = confirm.keep(m_elsewhere + QStringLiteral("/cake"));
        QVERIFY(kept);
        confirm.removeUnused({*kept, QStringLiteral("ringo.jpg")});
        QCOMPARE(QDir(m_shop + QStringLiteral("/pictures")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({ShopPictures::RecordName, "cake", "pan.jpg"}));
        QCOMPARE(readFile(m_shop + QStringLiteral("/pictures/pan.jpg")), "pan");

        // Once no longer named, the last copy goes too, and the record with it.
        ShopPictures later(m_shop);
        later.removeUnused({});
        QCOMPARE(everything(m_shop), QStringList({"pictures", "pictures/pan.jpg", "ringo.jpg"}));
    }

    // One file in pictures/ at a confirm: removed only when the record names it as the program's copy,
    // still holding what was copied, and the catalogue no longer names it.
    void removeUnused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recorded"); // "copy", "changed since", "being written", "not recorded"
        QTest::addColumn<QString>("usedAs");   // the path the catalogue holds, or ""
        QTest::addColumn<bool>("removed");
        QTest::newRow("a copy no longer named") << "MIKAN.JPG"
                                                << "copy"
                                                << "" << true;
        QTest::newRow("a copy named") << "MIKAN.JPG"
                                      << "copy"
                                      << "pictures/MIKAN.JPG" << false;
        QTest::newRow("a copy named by its full path") << "MIKAN.JPG"
                                                       << "copy"
                                                       << "{shop}/pictures/MIKAN.JPG" << false;
        QTest::newRow("a copy named in a way round") << "MIKAN.JPG"
                                                     << "copy"
                                                     << "pictures/../pictures/MIKAN.JPG" << false;
        QTest::newRow("the user's own file") << "MIKAN.JPG"
                                             << "not recorded"
                                             << "" << false;
        QTest::newRow("a copy the user changed since") << "MIKAN.JPG"
                                                       << "changed since"
                                                       << "" << false;
        QTest::newRow("a copy broken off") << ".copying-AbC123"
                                           << "being written"
                                           << "" << true;
        QTest::newRow("a file of the user's under a temporary mark") << "mine.jpg"
                                                                     << "being written"
                                                                     << "" << false;
        QTest::newRow("a line naming a file outside") << "../ringo.jpg"
                                                      << "copy"
                                                      << "" << false;
    }
    void removeUnused()
    {
        QFETCH(QString, name);
        QFETCH(QString, recorded);
        QFETCH(QString, usedAs);
        QFETCH(bool, removed);
        const QString file = m_shop + QStringLiteral("/pictures/") + name;
        const QByteArray bytes = name == u"../ringo.jpg" ? QByteArray("ringo") : QByteArray("a picture");
        if (name != u"../ringo.jpg")
            writeFile(file, bytes);
        QByteArray line;
        if (recorded == u"copy")
            line = sha256(bytes);
        else if (recorded == u"changed since")
            line = sha256("what was copied");
        else if (recorded == u"being written")
            line = "-";
        if (!line.isEmpty())
            writeFile(m_shop + QStringLiteral("/pictures/") + ShopPictures::RecordName,
                      line + ' ' + name.toUtf8() + '\n');

        ShopPictures(m_shop).removeUnused(usedAs.isEmpty() ? QStringList() : QStringList{expand(usedAs)});
        QCOMPARE(!QFileInfo::exists(file), removed);
        QCOMPARE(readFile(m_shop + QStringLiteral("/pictures/pan.jpg")), "pan");
        QCOMPARE(readFile(m_shop + QStringLiteral("/ringo.jpg")), "ringo");
        // A file kept for the user is forgotten: it is never the program's to remove again.
        const QByteArray record = readFile(m_shop + QStringLiteral("/pictures/") + ShopPictures::RecordName);
        QCOMPARE(record.contains(name.toUtf8()), !removed && !usedAs.isEmpty());
    }

    // A picture file that decodes is refused all the same when its data ends early: a JPEG cut short would
    // be drawn with its missing part grey.
    void isComplete_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        const QByteArray baseline = jpegBytes(false);
        const QByteArray progressive = jpegBytes(true);
        QVERIFY(baseline.size() > 1000 && progressive != baseline);
        QTest::newRow("JPEG") << baseline << true;
        QTest::newRow("progressive JPEG") << progressive << true;
        QTest::newRow("JPEG with bytes after its end") << baseline + QByteArray(300, 'x') << true;
        QTest::newRow("JPEG without its end marker") << baseline.chopped(2) << false;
        QTest::newRow("JPEG cut near its end") << baseline.left(baseline.size() * 9 / 10) << false;
        QTest::newRow("JPEG cut in half") << baseline.left(baseline.size() / 2) << false;
        QTest::newRow("JPEG cut in its header") << baseline.left(40) << false;
        QTest::newRow("progressive JPEG cut in half") << progressive.left(progressive.size() / 2) << false;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        image.save(&png, "PNG");
        QTest::newRow("PNG") << png.data() << true;
    }
    void isComplete()
    {
        QFETCH(QByteArray, bytes);
        const QString file = m_elsewhere + QStringLiteral("/photo.jpg");
        writeFile(file, bytes);
        QTEST(ShopPictures::isComplete(file), "complete");
    }

    // Taking copies back never takes a folder that was there, or what was in it before.
    void undoKeepsWhatWasThere()
    {
        const QStringList before = everything(m_shop);
        ShopPictures pictures(m_shop);
        QVERIFY(pictures.keep(m_elsewhere + QStringLiteral("/MIKAN.JPG")));
        QVERIFY(pictures.keep(m_elsewhere + QStringLiteral("/cake")));
        QCOMPARE(everything(m_shop).size(), before.size() + 3); // and the record of the copies
        pictures.undo();
        QCOMPARE(everything(m_shop), before);
    }
};

QTEST_GUILESS_MAIN(TestShopPictures)
#include "tst_shop_pictures.moc"
