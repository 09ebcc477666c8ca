// The pace of the voice as pipora-say writes it: a blank in a phrase is a short pause (between a product
// and its price, in the change screen's phrases), there is no pause where none is written, and a clip ends
// soon after its last sound. With --reading it says a product's name as a parent taught it.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWindowMs = 10;

struct Clip
{
    std::vector<qint16> samples;
    int sampleRate = 0;
};

// The clip of a 16-bit mono WAV file as pipora-say writes it (a 44-byte header, then the samples).
Clip readWav(const QByteArray& wav)
{
    Clip clip;
    if (wav.size() < 44 || wav.left(4) != "RIFF" || wav.mid(36, 4) != "data")
        return clip;
    clip.sampleRate = int(qFromLittleEndian<quint32>(wav.constData() + 24));
    const qsizetype count =
        std::min<qsizetype>(qFromLittleEndian<quint32>(wav.constData() + 40), wav.size() - 44) / 2;
    for (qsizetype i = 0; i < count; ++i)
        clip.samples.push_back(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i));
    return clip;
}

// Each 10 ms window of the clip: whether it holds sound, a sample within 40 dB of the clip's loudest.
std::vector<bool> soundWindows(const Clip& clip)
{
    int peak = 0;
    for (qint16 s : clip.samples)
        peak = std::max(peak, std::abs(int(s)));
    const size_t window = size_t(clip.sampleRate * kWindowMs / 1000);
    std::vector<bool> sound;
    for (size_t at = 0; window > 0 && at < clip.samples.size(); at += window) {
        const size_t end = std::min(at + window, clip.samples.size());
        sound.push_back(std::any_of(clip.samples.begin() + qsizetype(at),
                                    clip.samples.begin() + qsizetype(end),
                                    [&](qint16 s) { return std::abs(int(s)) * 100 > peak; }));
    }
    return sound;
}

} // namespace

class TestSpeechPace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pace_data();
    void pace();
    void reading_data();
    void reading();
};

void TestSpeechPace::pace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pauses"); // the blanks Open JTalk makes a pause of

    // As the screens write them.
    QTest::newRow("product and price") << u"りんご 120円"_s << 1;
    QTest::newRow("short name") << u"牛乳 200円"_s << 1;
    QTest::newRow("long name") << u"焼饅頭 1280円"_s << 1;
    QTest::newRow("total") << u"代金は 380円です"_s << 1;
    QTest::newRow("change") << u"おつりは 120円になります"_s << 1;
    QTest::newRow("too little") << u"あと 120円 たりないよ"_s << 2;
    QTest::newRow("too much") << u" 120円 おおいよ"_s << 1;
    QTest::newRow("comma") << u"りんご、みかん"_s << 1;
    // A closure (リセッ_ト) or a devoiced ending (ます) is no pause.
    QTest::newRow("step back") << u"ひとつもどります"_s << 0;
    QTest::newRow("reset") << u"リセットします"_s << 0;
    QTest::newRow("money handed over") << u" 1000円"_s << 0;
}

void TestSpeechPace::pace()
{
    QFETCH(QString, text);
    QFETCH(int, pauses);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"said.wav"_s);
    QProcess say;
    say.start(QStringLiteral(PIPORA_SAY), {text, u"-o"_s, file});
    QVERIFY(say.waitForFinished(30000));
    QVERIFY2(say.exitStatus() == QProcess::NormalExit && say.exitCode() == 0, say.readAllStandardError());
    QFile wav(file);
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const Clip clip = readWav(wav.readAll());
    QCOMPARE(clip.sampleRate, 48000);

    const std::vector<bool> sound = soundWindows(clip);
    const auto first = std::find(sound.begin(), sound.end(), true);
    QVERIFY(first != sound.end());
    const auto last = std::find(sound.rbegin(), sound.rend(), true).base();
    // The silent runs between the first and the last sound, longest first.
    std::vector<int> silences;
    int run = 0;
    for (auto window = first; window != last; ++window) {
        if (*window) {
            if (run > 0)
                silences.push_back(run * kWindowMs);
            run = 0;
        } else {
            ++run;
        }
    }
    std::sort(silences.begin(), silences.end(), std::greater<>());
    silences.resize(std::max(silences.size(), size_t(pauses + 1)));

    QString measured;
    for (int ms : silences)
        measured += u"%1 ms "_s.arg(ms);
    for (int i = 0; i < pauses; ++i)
        QVERIFY2(silences[size_t(i)] >= 150 && silences[size_t(i)] <= 250, qPrintable(measured));
    QVERIFY2(silences[size_t(pauses)] < 150, qPrintable(measured));

    const int trailingMs = int(sound.end() - last) * kWindowMs;
    QVERIFY2(trailingMs <= 100, qPrintable(u"%1 ms of silence at the end"_s.arg(trailingMs)));
}

void TestSpeechPace::reading_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("phrases"); // the first line printed, accents left out
    QTest::newRow("hiragana reading") << QStringList{u"特売品 120円"_s, u"--reading"_s, u"とくばいひん"_s}
                                      << 0 << u"トクバイヒン 、 ヒャクニジューエン"_s;
    QTest::newRow("katakana reading")
        << QStringList{u"綿飴"_s, u"--reading"_s, u"ワタアメ"_s} << 0 << u"ワタアメ"_s;
    QTest::newRow("empty reading") << QStringList{u"りんご 120円"_s, u"--reading"_s, QString()} << 0
                                   << u"リンゴ 、 ヒャクニジューエン"_s;
    QTest::newRow("not kana") << QStringList{u"りんご 120円"_s, u"--reading"_s, u"林檎"_s} << 2 << QString();
}

// pipora-say --reading says a product's name as a parent taught it, as the character does; a reading with
// anything but kana is refused and nothing is written.
void TestSpeechPace::reading()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, phrases);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"said.wav"_s);
    QProcess say;
    say.start(QStringLiteral(PIPORA_SAY), arguments + QStringList{u"-o"_s, file});
    QVERIFY(say.waitForFinished(30000));
    QCOMPARE(say.exitCode(), exitCode);
    QString printed = QString::fromUtf8(say.readAllStandardOutput()).section(u'\n', 0, 0);
    QCOMPARE(printed.remove(QRegularExpression(u"\\[\\d+/\\d+\\]"_s)), phrases);
    QCOMPARE(QFile::exists(file), exitCode == 0);
}

QTEST_GUILESS_MAIN(TestSpeechPace)
#include "tst_speech_pace.moc"
