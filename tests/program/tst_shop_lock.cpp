// One program per shop folder: a later start in the same shop asks the first to come forward and ends; a
// start in another shop runs; a lock left by a program that died never blocks a start.

#include "shop_lock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestShopLock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_runtime;

    QString folder(const QString& name) const
    {
        const QString path = m_root.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // pipora started in `shop` on no display, with the test's own runtime folder and home.
    std::unique_ptr<QProcess> startPipora(const QString& shop)
    {
        auto pipora = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        environment.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
        pipora->setProcessEnvironment(environment);
        pipora->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pipora->start(QStringLiteral(PIPORA_EXECUTABLE), {shop});
        return pipora;
    }

    // The process that holds the lock of `shop`, or 0.
    qint64 holder(const QString& shop) const
    {
        qint64 pid = 0;
        QString host;
        QString application;
        QLockFile(ShopLock(shop, m_runtime).lockFile()).getLockInfo(&pid, &host, &application);
        return pid;
    }

    static void end(QProcess& pipora)
    {
        pipora.kill();
        pipora.waitForFinished(10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_runtime = folder(QStringLiteral("runtime"));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Which starts find the shop taken: the same folder by any path to it, never another folder.
    void sameShopByAnyPath_data()
    {
        QTest::addColumn<QString>("second"); // how the second start names its shop
        QTest::addColumn<ShopLock::Claim>("claim");
        QTest::newRow("the same path") << "shop" << ShopLock::Claim::AnotherProgram;
        QTest::newRow("a way round") << "shop/../shop/" << ShopLock::Claim::AnotherProgram;
        QTest::newRow("through a link") << "link" << ShopLock::Claim::AnotherProgram;
        QTest::newRow("another shop") << "other" << ShopLock::Claim::Ours;
    }
    void sameShopByAnyPath()
    {
        QFETCH(QString, second);
        const QString shop = folder(QStringLiteral("shop"));
        folder(QStringLiteral("other"));
        QFile::link(shop, m_root.filePath(QStringLiteral("link")));
        ShopLock first(shop, m_runtime);
        QCOMPARE(first.claim(), ShopLock::Claim::Ours);
        int comeForward = 0;
        first.listen([&comeForward] { ++comeForward; });

        ShopLock later(m_root.filePath(second), m_runtime);
        QTEST(later.claim(), "claim");
        if (later.lockFile() == first.lockFile())
            QTRY_COMPARE(comeForward, 1);
        else
            QTest::qWait(200);
        QCOMPARE(comeForward, later.lockFile() == first.lockFile() ? 1 : 0);
    }

    // A start that comes while the first is still opening its windows is answered once they are drawn.
    void askedWhileStarting()
    {
        const QString shop = folder(QStringLiteral("starting"));
        ShopLock first(shop, m_runtime);
        QCOMPARE(first.claim(), ShopLock::Claim::Ours);
        QCOMPARE(ShopLock(shop, m_runtime).claim(), ShopLock::Claim::AnotherProgram);
        int comeForward = 0;
        first.listen([&comeForward] { ++comeForward; });
        QCOMPARE(comeForward, 1);
    }

    // No runtime folder to keep locks in: the program runs unguarded, and never locks inside the shop.
    void noPlaceForLocks()
    {
        const QString shop = folder(QStringLiteral("unguarded"));
        QCOMPARE(ShopLock(shop, QString()).claim(), ShopLock::Claim::Unguarded);
        QCOMPARE(ShopLock(shop, m_root.filePath(QStringLiteral("no/such/folder"))).claim(),
                 ShopLock::Claim::Unguarded);
        QCOMPARE(QDir(shop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // Two real programs: the second start in the same shop ends at once and the first runs on; a start in
    // another shop runs beside it.
    void secondProgramInTheSameShop()
    {
        const QString shop = folder(QStringLiteral("programs/shop"));
        const QString other = folder(QStringLiteral("programs/other"));
        const std::unique_ptr<QProcess> first = startPipora(shop);
        QTRY_COMPARE_WITH_TIMEOUT(holder(shop), first->processId(), 30000);

        const std::unique_ptr<QProcess> second = startPipora(shop);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY(QString::fromUtf8(second->readAllStandardOutput())
                    .contains(QStringLiteral("もう ひらいています")));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(holder(shop), first->processId());

        const std::unique_ptr<QProcess> elsewhere = startPipora(other);
        QTRY_COMPARE_WITH_TIMEOUT(holder(other), elsewhere->processId(), 30000);
        QCOMPARE(first->state(), QProcess::Running);
        end(*first);
        end(*elsewhere);
    }

    // A program killed outright leaves its lock file behind; the next start takes the shop over.
    void lockOfAProgramThatDied()
    {
        const QString shop = folder(QStringLiteral("programs/crashed"));
        const std::unique_ptr<QProcess> crashed = startPipora(shop);
        QTRY_COMPARE_WITH_TIMEOUT(holder(shop), crashed->processId(), 30000);
        const qint64 crashedPid = crashed->processId();
        end(*crashed);
        QVERIFY(QFile::exists(ShopLock(shop, m_runtime).lockFile()));
        QCOMPARE(holder(shop), crashedPid);

        const std::unique_ptr<QProcess> next = startPipora(shop);
        QTRY_COMPARE_WITH_TIMEOUT(holder(shop), next->processId(), 30000);
        QCOMPARE(next->state(), QProcess::Running);
        end(*next);
    }
};

QTEST_GUILESS_MAIN(TestShopLock)
#include "tst_shop_lock.moc"
