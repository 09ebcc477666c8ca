// PicturesFolder: where the picture dialog opens the first time.

#include "dialogs.h"
#include "own_home.h"

#include <QTest>

class TestPicturesFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesFolder_data();
    void picturesFolder();
};

void TestPicturesFolder::picturesFolder_data()
{
    QTest::addColumn<QString>("userDirs"); // XDG_PICTURES_DIR, or empty for none
    QTest::addColumn<QString>("made");     // folder made in the home, or empty
    QTest::addColumn<QString>("expected"); // relative to the home ("" is the home itself)
    QTest::newRow("named and there") << u"$HOME/写真"_qs << u"写真"_qs << u"写真"_qs;
    QTest::newRow("the usual Pictures") << QString() << u"Pictures"_qs << u"Pictures"_qs;
    QTest::newRow("named but missing: home") << u"$HOME/写真"_qs << QString() << QString();
    QTest::newRow("nothing: home") << QString() << QString() << QString();
}

void TestPicturesFolder::picturesFolder()
{
    QFETCH(QString, userDirs);
    QFETCH(QString, made);
    QFETCH(QString, expected);
    const OwnHome home;
    QVERIFY(home.isValid());
    if (!userDirs.isEmpty())
        QVERIFY(home.setPictures(userDirs));
    if (!made.isEmpty())
        QVERIFY(QDir(home.path()).mkdir(made));
    QCOMPARE(PicturesFolder(), QDir(expected.isEmpty() ? home.path() : home.path(expected)));
}

QTEST_GUILESS_MAIN(TestPicturesFolder)
#include "tst_pictures_folder.moc"
