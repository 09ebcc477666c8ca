// Where the user's own shop and the sample shop lie, and making the user's shop from the sample: a fresh
// copy, a shop that is already there and stays untouched, and failures that leave nothing half-made.

#include "shop_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Outcome = ShopFolder::Preparation::Outcome;

namespace {

// Lays out files under `root`: "a/b.txt=text" is a file with that text, "a/" a folder, "a@" a symbolic link
// to nothing.
void lay(const QString& root, const QStringList& entries)
{
    const QDir dir(root);
    for (const QString& entry : entries) {
        // The last character decides the kind before any "=" is looked at, so a file's text must
        // not end in "/" or "@": "a.txt=x/" would be made as a folder.
        if (entry.endsWith(u'/')) {
            QVERIFY(dir.mkpath(entry));
        } else if (entry.endsWith(u'@')) {
            // The link dangles only as long as no entry is itself called "nowhere".
            const QString link = dir.filePath(entry.chopped(1));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), link));
        } else {
            // Only the first "=" separates: the path is what precedes it and the text is all that
            // follows, further "=" included. "coins/100e.gif=coin" gives the path "coins/100e.gif"
            // and the text "coin"; ".keep=" gives an empty file.
            const QString path = entry.section(u'=', 0, 0);
            // Opening a file for writing makes no folders, so the parent has to be there first.
            QVERIFY(dir.mkpath(QFileInfo(dir.filePath(path)).path()));
            QFile file(dir.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.section(u'=', 1).toUtf8());
        }
    }
}

// Everything under `root`, written as lay() takes it, sorted.
QStringList listing(const QString& root)
{
    QStringList entries;
    const QDir dir(root);
    // Hidden brings in names such as ".keep", and System brings in dangling links, which Qt
    // otherwise leaves out. A root that does not exist yields no entries, hence an empty list.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString relative = dir.relativeFilePath(entry.filePath());
        // exists() follows the link, so it is false for one that leads nowhere. Without this
        // branch such a link would reach the file branch below and end the listing as unreadable.
        if (entry.isSymLink() && !entry.exists())
            entries << relative + u'@';
        else if (entry.isDir())
            entries << relative + u'/';
        else {
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly))
                return {QStringLiteral("unreadable ") + relative};
            entries << relative + u'=' + QString::fromUtf8(file.readAll());
        }
    }
    // The iterator promises no order, while comparing string lists depends on it. The expected
    // lists in the test rows must therefore be written in sorted order too, with
    // "pipora/shop/.keep=" before "pipora/shop/coins/".
    entries.sort();
    return entries;
}

const QStringList Sample = {QStringLiteral("pipora.mdb=catalogue"), QStringLiteral("ringo.jpg=apple"),
                            QStringLiteral("coins/100e.gif=coin"), QStringLiteral(".keep=")};

} // namespace

class TestShopFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row states the folders before the call and the complete listing expected after it, so a
    // leftover file fails a row just as a missing one does.
    void prepare_data()
    {
        QTest::addColumn<QStringList>("sample"); // empty: there is no sample folder
        QTest::addColumn<QStringList>("before"); // under the data folder, where the shop is pipora/shop
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("after");

        QTest::newRow("fresh copy, folders made on the way")
            << Sample << QStringList{} << Outcome::Copied
            << QStringList{"pipora/",
                           "pipora/shop/",
                           "pipora/shop/.keep=",
                           "pipora/shop/coins/",
                           "pipora/shop/coins/100e.gif=coin",
                           "pipora/shop/pipora.mdb=catalogue",
                           "pipora/shop/ringo.jpg=apple"};
        QTest::newRow("fresh copy beside other data")
            << Sample << QStringList{"pipora/notes.txt=kept"} << Outcome::Copied
            << QStringList{"pipora/",
                           "pipora/notes.txt=kept",
                           "pipora/shop/",
                           "pipora/shop/.keep=",
                           "pipora/shop/coins/",
                           "pipora/shop/coins/100e.gif=coin",
                           "pipora/shop/pipora.mdb=catalogue",
                           "pipora/shop/ringo.jpg=apple"};
        QTest::newRow("existing shop kept as it is")
            << Sample << QStringList{"pipora/shop/pipora.mdb=mine"} << Outcome::Existing
            << QStringList{"pipora/", "pipora/shop/", "pipora/shop/pipora.mdb=mine"};
        QTest::newRow("existing empty shop kept empty")
            << Sample << QStringList{"pipora/shop/"} << Outcome::Existing
            << QStringList{"pipora/", "pipora/shop/"};
        QTest::newRow("a file where the shop belongs")
            << Sample << QStringList{"pipora/shop=file"} << Outcome::Failed
            << QStringList{"pipora/", "pipora/shop=file"};
        // An existence check that follows links reports nothing here, yet the name is taken. The
        // link has to survive as it was.
        QTest::newRow("a dangling link where the shop belongs")
            << Sample << QStringList{"pipora/", "pipora/shop@"} << Outcome::Failed
            << QStringList{"pipora/", "pipora/shop@"};
        // The expected listing is empty, so not even the parent folder "pipora/" may be made when
        // there is nothing to copy.
        QTest::newRow("no sample: nothing made")
            << QStringList{} << QStringList{} << Outcome::Failed << QStringList{};
        // The dangling link "m" cannot be opened whatever rights the test runs with, and its name
        // sorts between files that can be copied. The parent "pipora/" may stay, but no "shop" or
        // other partial copy beside it.
        QTest::newRow("unreadable sample file: no half-made shop")
            << QStringList{"a.jpg=a", "b.jpg=b", "m@", "pipora.mdb=catalogue", "z.jpg=z"} << QStringList{}
            << Outcome::Failed << QStringList{"pipora/"};
        QTest::newRow("a file where the data folder belongs")
            << Sample << QStringList{"pipora=file"} << Outcome::Failed << QStringList{"pipora=file"};
    }

    void prepare()
    {
        QFETCH(QStringList, sample);
        QFETCH(QStringList, before);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, after);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString sampleDir = root.filePath(QStringLiteral("sample"));
        const QString data = root.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        // An empty list leaves the sample folder itself unmade, which is different from an empty
        // sample folder.
        if (!sample.isEmpty()) {
            QVERIFY(QDir().mkpath(sampleDir));
            lay(sampleDir, sample);
        }
        lay(data, before);
        // Taken before the call and compared again at the end, to show that preparing a shop
        // leaves the sample's names and contents unchanged.
        const QStringList sampleBefore = listing(sampleDir);

        const ShopFolder::Preparation result =
            ShopFolder::prepare(sampleDir, QDir(data).filePath(QStringLiteral("pipora/shop")));

        QCOMPARE(result.outcome, outcome);
        // An error text must be present exactly when the outcome is Failed; Copied and Existing
        // come with none.
        QCOMPARE(result.error.isEmpty(), outcome != Outcome::Failed);
        QCOMPARE(listing(data), after);
        QCOMPARE(listing(sampleDir), sampleBefore);
    }

    // The installed sample is read-only; the user's copy of the catalogue must take their products.
    void copiesAreWritable()
    {
        QTemporaryDir root;
        const QString sample = root.filePath(QStringLiteral("sample"));
        QVERIFY(QDir().mkpath(sample));
        lay(sample, {QStringLiteral("pipora.mdb=catalogue")});
        // Done after lay(), which needs to write the file. QFile::copy() passes the source's
        // permissions on, so a plain copy would be read-only as well.
        QVERIFY(QFile::setPermissions(QDir(sample).filePath(QStringLiteral("pipora.mdb")),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Only the path is formed; were the folder made here, the outcome would be Existing
        // instead of Copied.
        const QString shop = root.filePath(QStringLiteral("shop"));

        QCOMPARE(ShopFolder::prepare(sample, shop).outcome, Outcome::Copied);
        QVERIFY(QFile::permissions(QDir(shop).filePath(QStringLiteral("pipora.mdb"))) & QFile::WriteOwner);
    }

    // The same executable folder is asked about twice, and the order matters: the fallback has to
    // be checked before the installed folder is made.
    void sampleShop()
    {
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));

        // Nothing installed beside the executable (the build tree): the sources' sample shop.
        QVERIFY(QFile::exists(QDir(ShopFolder::sampleShop(bin)).filePath(QStringLiteral("pipora.mdb"))));

        const QString installed = root.filePath(QStringLiteral("usr/share/pipora/shop"));
        QVERIFY(QDir().mkpath(installed));
        // The installed folder is still empty, so its presence alone decides. The strings are
        // compared, so a path still holding "usr/bin/.." would not match.
        QCOMPARE(ShopFolder::sampleShop(bin), installed);
    }

    void userShop_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QString>("expected"); // "~" is HOME
        QTest::newRow("XDG_DATA_HOME set")
            << QByteArray("/tmp/xdg-data") << QStringLiteral("/tmp/xdg-data/pipora/shop");
        // The empty array tells userShop() to unset the variable.
        QTest::newRow("XDG_DATA_HOME unset") << QByteArray() << QStringLiteral("~/.local/share/pipora/shop");
    }

    void userShop()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QString, expected);
        // qgetenv() gives an empty array both for an unset variable and for one set to nothing;
        // either is put back as unset.
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        if (dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        const QString shop = ShopFolder::userShop();
        if (previous.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previous);
        // Compared only after the environment is restored, since a failing QCOMPARE returns at
        // once and would leave the changed variable to whatever runs next. With the home folder
        // /home/a, "~/.local/share/pipora/shop" becomes "/home/a/.local/share/pipora/shop"; the
        // other row has no "~" and stays as written.
        QCOMPARE(shop, expected.replace(u'~', QDir::homePath()));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestShopFolder)
#include "tst_shop_folder.moc"
