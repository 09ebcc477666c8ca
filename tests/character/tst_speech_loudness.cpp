// The till's phrases at one loudness: each within 1.5 LU of the phrases' median (without the engine's
// gain for each phrase they span 7.7 LU, −28.8 to −21.1 LUFS; with it 2.5 LU, −25.9 to −23.4), measured as
// BS.1770 measures programme loudness (K-weighting, 400 ms blocks overlapping by 75 %, the absolute gate at
// −70 LUFS and the relative gate 10 LU below), on the clips the character plays.

#include "speech_engine.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One biquad of the K-weighting filter (its coefficients at 48 kHz, the voice's rate).
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double operator()(double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The loudness of `audio` in LUFS (full scale 32768); −70 for silence.
double loudness(const SpeechAudio& audio)
{
    Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
    Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    std::vector<double> power;
    power.reserve(audio.samples.size());
    for (qint16 s : audio.samples) {
        const double y = highPass(shelf(double(s) / 32768.0));
        power.push_back(y * y);
    }
    const size_t block = size_t(audio.sampleRate) * 400 / 1000;
    const size_t step = block / 4;
    std::vector<double> blocks;
    for (size_t from = 0; from + block <= power.size(); from += step)
        blocks.push_back(
            std::accumulate(power.begin() + qsizetype(from), power.begin() + qsizetype(from + block), 0.0) /
            double(block));
    auto lufs = [](double p) { return -0.691 + 10.0 * std::log10(std::max(p, 1e-20)); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int count = 0;
        for (double p : blocks) {
            if (lufs(p) > gate) {
                sum += p;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    const double ungated = gatedMean(-70.0);
    if (ungated <= 0)
        return -70.0;
    return lufs(gatedMean(lufs(ungated) - 10.0));
}

} // namespace

class TestSpeechLoudness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tillPhrasesAtOneLoudness();
};

// The register's announcements of a few shop words (the longest, the shortest and others) with prices short
// and long, and every phrase the screens say: 32 phrases, made on four engines at once.
void TestSpeechLoudness::tillPhrasesAtOneLoudness()
{
    SpeechEngine voice;
    QVERIFY2(voice.canSpeak(), "the Mei voice was not fetched into the build tree");
    QStringList phrases;
    const QStringList words{u"りんご"_s,         u"メロンパン"_s, u"ぎゅうにゅう"_s, u"特売品"_s,
                            u"おおきいりんご"_s, u"国産牛"_s,     u"煮魚"_s,         u"ジュース"_s,
                            u"たまご"_s,         u"バナナ"_s,     u"いちご"_s,       u"おにぎり"_s,
                            u"チョコレート"_s,   u"パン"_s,       u"みかん"_s,       u"やきそば"_s,
                            u"ようかん"_s,       u"アイス"_s,     u"とうふ"_s,       u"さかな"_s};
    const QStringList prices{u" 120円"_s, u" 5円"_s, u" 1,280円"_s, u"-50円"_s};
    for (qsizetype i = 0; i < words.size(); ++i)
        phrases << words[i] + prices[i % prices.size()];
    phrases << u"代金は 380円です"_s << u"代金は 32767円です"_s << u"おつりは 120円になります"_s
            << u"おつりは 0円になります"_s << u"あと 100円 たりないよ"_s << u"あと 5円 たりないよ"_s
            << u" 120円おおいよ"_s << u" 1000円"_s << u" 10円"_s << u"リセットします"_s
            << u"ひとつもどります"_s << u"ぎゅうにゅう 200円、 りんご 120円"_s;
    // The phrases shared among a few threads, an engine each (an engine is one thread's): the same clips as
    // one engine makes them one after another.
    constexpr qsizetype kThreads = 4;
    const size_t count = size_t(phrases.size());
    std::vector<double> levels(count);
    std::vector<qint64> durations(count);
    std::vector<char> fullScale(count);
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SpeechEngine engine;
            for (qsizetype i = t; i < phrases.size(); i += kThreads) {
                const SpeechAudio audio = engine.synthesize(phrases[i]);
                durations[size_t(i)] = audio.durationMs();
                levels[size_t(i)] = loudness(audio);
                fullScale[size_t(i)] = std::any_of(audio.samples.begin(), audio.samples.end(),
                                                   [](qint16 s) { return s == 32767 || s == -32768; });
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QStringList table;
    for (size_t i = 0; i < count; ++i) {
        const QString& text = phrases[qsizetype(i)];
        QVERIFY2(durations[i] > 300, qPrintable(text));
        table << u"%1 %2"_s.arg(text).arg(levels[i], 0, 'f', 1);
        // Raised to the one loudness, a quiet phrase still never reaches full scale.
        QVERIFY2(!fullScale[i], qPrintable(text + u" reaches full scale"_s));
    }
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    QStringList outside;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (std::abs(levels[i] - median) > 1.5)
            outside << table[qsizetype(i)];
    }
    qInfo().noquote() << u"loudness %1 .. %2 LUFS, median %3"_s.arg(sorted.front(), 0, 'f', 1)
                             .arg(sorted.back(), 0, 'f', 1)
                             .arg(median, 0, 'f', 1);
    if (qEnvironmentVariableIsSet("PIPORA_LOUDNESS_TABLE"))
        qInfo().noquote() << table.join(u'\n');
    QVERIFY2(outside.isEmpty(),
             qPrintable(u"more than 1.5 LU from %1 LUFS: "_s.arg(median, 0, 'f', 1) + outside.join(u", "_s)));
}

QTEST_GUILESS_MAIN(TestSpeechLoudness)
#include "tst_speech_loudness.moc"
