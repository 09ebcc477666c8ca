// The recording fake that the screens' tests hand to the screens in place of the real characters.

#include "recording_characters.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the recording fake by driving it as a screen would and comparing the text log it leaves.
// Each test makes its own log, builds one or more named hosts on it, loads characters by id and
// sends them requests. Entries read "host: request arguments" in call order, so the tests compare
// whole lists, and a missing, extra or reordered entry fails them.
class TestRecordingCharacters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logsEveryRequestInOrder();
    void itemOfUnknownIdIsNull();
    void hostsShareOneLog();
    void factoriesKeepTheirOwnLogs();
};

void TestRecordingCharacters::logsEveryRequestInOrder()
{
    RecordingCharacters::Log log;
    // Two calls: the first binds the log and yields a factory, the second makes the host whose
    // name prefixes its entries.
    auto characters = RecordingCharacters::factory(log)(u"register"_s);
    characters->Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    Character* mic = characters->Item(Agent::ShopCharacterId);
    QVERIFY(mic);
    mic->setTTSModeID(Agent::JapaneseSpeechMode);
    mic->MoveTo(205, 156);
    mic->Show();
    mic->Speak(u"りんご 120円"_s);
    mic->Hide();
    // Item and this getter leave no entry of their own: the list below holds only Load, the mode
    // change and the three actions with their arguments.
    QCOMPARE(mic->TTSModeID(), Agent::JapaneseSpeechMode);
    QCOMPARE(log.entries(),
             QStringList({
                 u"register: Load "_s + Agent::ShopCharacterId + u" "_s + Agent::ShopCharacterFile,
                 u"register: TTSModeID "_s + Agent::JapaneseSpeechMode,
                 u"register: MoveTo 205 156"_s,
                 u"register: Show"_s,
                 u"register: Speak りんご 120円"_s,
                 u"register: Hide"_s,
             }));
    log.clear();
    QVERIFY(log.entries().isEmpty());
}

void TestRecordingCharacters::itemOfUnknownIdIsNull()
{
    RecordingCharacters::Log log;
    RecordingCharacters characters(u"register"_s, log);
    QCOMPARE(characters.Item(u"mic"_s), nullptr);
    characters.Load(u"mic"_s, u"mic.acs"_s);
    Character* mic = characters.Item(u"mic"_s);
    QVERIFY(mic);
    // Loading an id again must keep the same object, so a pointer fetched earlier still matches
    // what Item returns.
    characters.Load(u"mic"_s, u"mic.acs"_s);
    QCOMPARE(characters.Item(u"mic"_s), mic);
    QCOMPARE(characters.Item(u"genie"_s), nullptr);
}

void TestRecordingCharacters::hostsShareOneLog()
{
    RecordingCharacters::Log log;
    const Agent::Factory characters = RecordingCharacters::factory(log);
    // The trailing underscore is needed because register is a C++ keyword.
    auto register_ = characters(u"register"_s);
    auto change = characters(u"change"_s);
    register_->Load(u"mic"_s, u"f"_s);
    change->Load(u"mic"_s, u"f"_s);
    // The leading space must survive, hence the two spaces in the expected "Speak  500".
    change->Item(u"mic"_s)->Speak(u" 500"_s);
    register_->Item(u"mic"_s)->Speak(u"りんご"_s);
    change.reset(); // a screen unloaded: the log keeps what it said
    QCOMPARE(log.entries(), QStringList({u"register: Load mic f"_s, u"change: Load mic f"_s,
                                         u"change: Speak  500"_s, u"register: Speak りんご"_s}));
}

// Two programs in one process (two tests' fixtures, say) never see each other's requests.
void TestRecordingCharacters::factoriesKeepTheirOwnLogs()
{
    RecordingCharacters::Log first, second;
    auto one = RecordingCharacters::factory(first)(u"register"_s);
    // Both hosts have the same name, so only the separate logs can keep their entries apart.
    auto other = RecordingCharacters::factory(second)(u"register"_s);
    one->Load(u"mic"_s, u"f"_s);
    other->Load(u"mic"_s, u"g"_s);
    other->Item(u"mic"_s)->Speak(u"りんご"_s);
    QCOMPARE(first.entries(), QStringList({u"register: Load mic f"_s}));
    QCOMPARE(second.entries(), QStringList({u"register: Load mic g"_s, u"register: Speak りんご"_s}));
}

QTEST_MAIN(TestRecordingCharacters)
#include "tst_recording_characters.moc"
