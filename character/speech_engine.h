#pragma once

// Japanese speech for the character: Open JTalk reads the text (its own MeCab with Debian's naist-jdic and
// our shop words, then accent phrases and full-context labels), hts_engine speaks it with the Mei voice.
//
// One engine per thread: Open JTalk and hts_engine keep their state in the engine's own structures, so two
// engines on two threads share nothing. The speech module keeps one on its worker thread; tests and
// pipora-say make their own.
//
// Synthesis is streamed: prepare() makes the whole utterance's states (its length and its gain are known
// then) and the parameters of its first breath group, up to its first pause, and the Utterance runs the
// vocoder a few frames at a time, each step's samples ready to play at once; the whole utterance's
// parameters are made when the group's frames have been vocoded, well before they are played. Of the
// ~0.3 s of silence every clip opens with, only the last few frames are vocoded.
//
// Nothing here fails: without the dictionary nothing is read (and nothing said), without the voice the
// readings still work and every clip is empty. Each degradation is logged once under "pipora.speech", and
// what Open JTalk prints itself goes there too.

#include "character_ids.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

// Mono 16-bit PCM.
struct SpeechAudio
{
    std::vector<qint16> samples;
    int sampleRate = 48000;

    bool isEmpty() const { return samples.empty(); }
    qint64 durationMs() const { return sampleRate > 0 ? qint64(samples.size()) * 1000 / sampleRate : 0; }
};

class SpeechEngine
{
public:
    // The voice's styles that pipora installs: happy (the character's) and normal.
    enum class Style
    {
        Happy,
        Normal,
    };

    // Where the engine finds its data; empty members mean the usual places.
    struct Options
    {
        QString voiceFile;            // empty: the installed voice of `style`
        Style style = Style::Happy;   // when no voice file is named
        QStringList dictionaryDirs;   // tried in order; empty: defaultDictionaryDirs()
        QStringList shopDictionaries; // tried in order; empty: defaultShopDictionaries()
        // A gentle correction (isCorrection()) is said with the installed normal voice, which is loaded when
        // the first one is said, while the rest is said with the installed happy voice: the character
        // corrects a child calmly and cheers happily. Only with no voice file named and the happy style;
        // false: every phrase with the one voice.
        bool normalForCorrections = true;
    };

    // Frames of the opening silence that are vocoded (5 ms each): enough for the filter to settle.
    static constexpr int kLeadingFramesKept = 4;

    // The voice's gain, in dB, against the loudness hts_engine gives Mei: at its own loudness 77 of the 196
    // shop words' announcements ("煮魚 120円") reach full scale and are clipped, and at −3 dB 19 still do;
    // at −7 dB the loudest sample of them all is −1.5 dB below full scale, room for a word no list holds.
    // Set before any sample is made, so a streamed clip is still the very clip hts_engine makes in one piece.
    static constexpr double kVoiceGainDb = -7.0;
    // Mei's phrases differ in loudness by 7 LU and more (「リセットします」 well below a product's price), so
    // each is given, besides that gain, what brings its loudness as estimated from its states (BS.1770's
    // K-weighted, gated loudness, worked out before any sample is made) to kTargetLoudness, in LUFS (the
    // median of the till's phrases at −7 dB), within a cut or raise of these many dB.
    static constexpr double kTargetLoudness = -24.5;
    static constexpr double kMostCutDb = 8.0;
    static constexpr double kMostRaiseDb = 6.0;

    // The longest a pause inside a phrase lasts (at a blank or a comma: between a name and its price), and
    // the silence a clip ends with, in ms. Mei's own durations make a pause of about 0.55 s and end every
    // clip with 0.35 s: a child waits for the price, and presses again before the clip is over. With the
    // fall and rise of the sounds either side, a pause of 100 ms is heard as 150–240 ms of silence, and a
    // clip ends 40–100 ms after its last sound. The words themselves keep their durations.
    static constexpr int kLongestPauseMs = 100;
    // Mei's normal voice falls and rises more steeply around a pause: its pauses are a little longer, to be
    // heard as long.
    static constexpr int kLongestNormalPauseMs = 120;
    static constexpr int kClosingSilenceMs = 25;

    // Whether `text` is a gentle correction of the child's counting or payment: "あと 100円 たりないよ",
    // "おかねが たりないよ", "50円 おおいよ".
    static bool isCorrection(const QString& text);
    // The normal voice the corrections are said with, once it is loaded; empty before the first correction
    // (or when the engine says them with its one voice).
    QString correctionVoiceFile() const;

    // The speech mode identifier of the Japanese voice.
    static QString japaneseModeId() { return Agent::JapaneseSpeechMode; }
    // Open JTalk's dictionary: Debian's open-jtalk-mecab-naist-jdic.
    static QStringList defaultDictionaryDirs();
    // The shop words compiled for that dictionary: share/pipora/voice/pipora-shop.dic beside the program's
    // bin folder, then the build tree the program was built in.
    static QStringList defaultShopDictionaries();
    // The voice file of `style`: share/pipora/voice/ beside the program's bin folder, then the build tree.
    static QString defaultVoiceFile(Style style);

    SpeechEngine();
    explicit SpeechEngine(const Options& options);
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    bool canRead() const;
    bool canSpeak() const;
    QString dictionaryDir() const;
    // The shop-word dictionary in use; empty without one.
    QString shopDictionary() const;
    QString voiceFile() const;
    int sampleRate() const;

    // The reading Open JTalk gives `text` (after speechText::forSpeech), in katakana as pronounced, its
    // accent phrases separated by blanks and its pauses as "、" ("りんご 120円" → "リンゴ
    // ヒャクニジューエン").
    QString reading(const QString& text);
    // The same with each accent phrase's accent type and length in morae ("リンゴ[0/3]
    // ヒャクニジューエン[...]").
    QString accentPhrases(const QString& text);
    // The full-context labels Open JTalk makes of `text` for the voice, one a phoneme, the silences at either
    // end included; empty when there is nothing to say or no voice.
    QStringList labels(const QString& text);

    class Utterance;
    // `text` analysed and its parameters made, ready to vocode; nullptr when there is nothing to say or no
    // voice. Only one utterance of an engine exists at a time: a new prepare() ends the one before. The
    // engine keeps the utterance's parameters until the Utterance is destroyed, then frees them.
    // `leadingFramesKept` < 0 vocodes the whole opening silence.
    std::unique_ptr<Utterance> prepare(const QString& text, int leadingFramesKept = kLeadingFramesKept);
    // The whole clip of `text` at once, made as the character's voice makes it (prepare() and vocode()).
    SpeechAudio synthesize(const QString& text);
    // The clip as hts_engine's own vocoder makes it in one piece, from the same parameters (the first breath
    // group's, then the whole utterance's), its opening silence whole: what a streamed clip is checked
    // against.
    SpeechAudio wholeClip(const QString& text);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// One utterance, vocoded step by step on the engine's thread.
class SpeechEngine::Utterance
{
public:
    ~Utterance();
    Utterance(const Utterance&) = delete;
    Utterance& operator=(const Utterance&) = delete;

    int sampleRate() const;
    // How many samples the whole clip has, known before any is made.
    qint64 sampleCount() const;
    qint64 durationMs() const;
    // Where the clip may be ended early without cutting a word, known before any sample is made: the times,
    // in ms from the clip's start and in order, between its accent phrases (Open JTalk's), each at the start
    // of the pause before a phrase where there is one. Empty for a clip of one phrase.
    QList<qint64> breaksMs() const;
    bool atEnd() const;
    // Vocodes up to `frames` further frames and appends their samples to `out`; returns how many it added.
    size_t vocode(size_t frames, std::vector<qint16>& out);

private:
    friend class SpeechEngine;
    struct Private;
    explicit Utterance(std::unique_ptr<Private> p);
    std::unique_ptr<Private> d;
};
