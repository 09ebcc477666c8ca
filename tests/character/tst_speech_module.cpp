// The speech stack is a module that the character loads once every window has been drawn: before that,
// nothing of Open JTalk, its dictionary, the voice or the audio output (PulseAudio, ALSA) is in the process.
// Then the dictionary is mapped from its file (shared with the page cache), never read into the heap.

#include "animated_character.h"
#include "character_host.h"
#include "speech_loader.h"

#include <QFile>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The speech stack's libraries and data files mapped into this process, by file name.
QStringList speechLibrariesMapped()
{
    static const QStringList speech = {u"libpipora-speech"_s, u"libmecab"_s,       u"libQt6Multimedia"_s,
                                       u"libpulse"_s,         u"libasound"_s,      u"sys.dic"_s,
                                       u"matrix.bin"_s,       u"pipora-shop.dic"_s};
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        return {u"(no /proc/self/maps)"_s};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const QString name = path.section(u'/', -1);
        for (const QString& library : speech)
            if (name.startsWith(library) && !found.contains(library))
                found << library;
    }
    return found;
}

} // namespace

class TestSpeechModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadedOnlyOnceWindowsAreDrawn();
};

void TestSpeechModule::loadedOnlyOnceWindowsAreDrawn()
{
    QCOMPARE(speechLibrariesMapped(), QStringList());

    // A screen that loads the character, as the register does while it is built.
    QWidget screen;
    screen.resize(300, 200);
    CharacterHost host(u"register"_s);
    host.Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    QVERIFY(host.Item(Agent::ShopCharacterId));
    screen.show();
    QCOMPARE(speechLibrariesMapped(), QStringList());
    QVERIFY(!speechModuleLoaded());

    // Once the screen is drawn, the warm-up loads the module and starts its engine (on the engine's thread)
    // and audio output. Open JTalk's MeCab is inside the module, never a library of its own.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_VERIFY_WITH_TIMEOUT(speechModuleLoaded(), 10000);
    for (const QString& file : {u"libpipora-speech"_s, u"sys.dic"_s, u"matrix.bin"_s, u"pipora-shop.dic"_s})
        QTRY_VERIFY2_WITH_TIMEOUT(
            speechLibrariesMapped().contains(file),
            qPrintable(file + u" not mapped: "_s + speechLibrariesMapped().join(u", "_s)), 10000);
    QVERIFY(!speechLibrariesMapped().contains(u"libmecab"_s));
}

QTEST_MAIN(TestSpeechModule)
#include "tst_speech_module.moc"
