// The recording fake that the screens' tests install in place of the real characters.

#include "recording_characters.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestRecordingCharacters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { RecordingCharacters::clearLog(); }
    void cleanup() { RecordingCharacters::uninstall(); }
    void logsEveryRequestInOrder();
    void itemOfUnknownIdIsNull();
    void hostsShareOneLog();
    void uninstallRestoresRealCharacters();
};

void TestRecordingCharacters::logsEveryRequestInOrder()
{
    RecordingCharacters::install();
    auto characters = Agent::create(u"register"_s);
    characters->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    Character* mic = characters->Item(Agent::ShopCharacterId);
    QVERIFY(mic);
    mic->setTTSModeID(Agent::JapaneseSpeechMode);
    mic->MoveTo(205, 156);
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    mic->Hide();
    QCOMPARE(mic->TTSModeID(), Agent::JapaneseSpeechMode);
    QCOMPARE(RecordingCharacters::log(),
             QStringList({
                 u"register: Load "_s + Agent::ShopCharacterId + u" "_s + Agent::ShopCharacterFile,
                 u"register: TTSModeID "_s + Agent::JapaneseSpeechMode,
                 u"register: MoveTo 205 156"_s,
                 u"register: Show"_s,
                 u"register: Speak りんご 120円"_s,
                 u"register: Hide"_s,
             }));
    RecordingCharacters::clearLog();
    QVERIFY(RecordingCharacters::log().isEmpty());
}

void TestRecordingCharacters::itemOfUnknownIdIsNull()
{
    RecordingCharacters characters(u"register"_s);
    QCOMPARE(characters.Item(u"mic"_s), nullptr);
    characters.Load(u"mic"_s, u"mic.acs"_s);
    Character* mic = characters.Item(u"mic"_s);
    QVERIFY(mic);
    characters.Load(u"mic"_s, u"mic.acs"_s);
    QCOMPARE(characters.Item(u"mic"_s), mic);
    QCOMPARE(characters.Item(u"genie"_s), nullptr);
}

void TestRecordingCharacters::hostsShareOneLog()
{
    RecordingCharacters::install();
    auto register_ = Agent::create(u"register"_s);
    auto change = Agent::create(u"change"_s);
    register_->Load(u"mic"_s, u"f"_s);
    change->Load(u"mic"_s, u"f"_s);
    change->Item(u"mic"_s)->Speak(u" 500"_s);
    register_->Item(u"mic"_s)->Speak(u"りんご"_s);
    change.reset(); // a screen unloaded: the log keeps what it said
    QCOMPARE(RecordingCharacters::log(), QStringList({u"register: Load mic f"_s, u"change: Load mic f"_s,
                                                      u"change: Speak  500"_s, u"register: Speak りんご"_s}));
}

void TestRecordingCharacters::uninstallRestoresRealCharacters()
{
    RecordingCharacters::install();
    QVERIFY(dynamic_cast<RecordingCharacters*>(Agent::create(u"register"_s).get()));
    RecordingCharacters::uninstall();
    auto real = Agent::create(u"register"_s);
    QVERIFY(!dynamic_cast<RecordingCharacters*>(real.get()));
    real->Load(u"mic"_s, u"f"_s);
    QVERIFY(RecordingCharacters::log().isEmpty());
}

QTEST_MAIN(TestRecordingCharacters)
#include "tst_recording_characters.moc"
