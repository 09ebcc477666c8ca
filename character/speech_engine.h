#pragma once

// Japanese speech for the character: text → spoken katakana → PCM.
//
// One engine per process, made on first use of instance(); warmUp() makes it early so the first
// announcement does not pay for loading. The pipeline: NFKC normalisation and MeCab pronunciations
// (KanaReader), numbers into kana (JapaneseNumbers), then espeak-ng's Japanese voice in synchronous mode.
// Nothing here fails: without espeak-ng data every clip is silent (empty), without the MeCab dictionary
// kana still speaks and kanji are skipped, without the shop-word dictionary the system dictionary reads
// alone. Each degradation is logged once under "pipora.speech".

#include "character_ids.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class KanaReader;

// Mono 16-bit PCM.
struct SpeechAudio
{
    std::vector<qint16> samples;
    int sampleRate = 22050;

    bool isEmpty() const { return samples.empty(); }
    qint64 durationMs() const { return sampleRate > 0 ? qint64(samples.size()) * 1000 / sampleRate : 0; }
};

class SpeechEngine
{
public:
    // Where the engine finds its data; empty members mean the usual places.
    struct Options
    {
        QString espeakDataPath;          // a folder holding espeak-ng-data, or that folder itself
        QStringList mecabDictionaryDirs; // tried in order; empty: KanaReader::defaultDictionaryDirs()
        QStringList shopDictionaries;    // tried in order; empty: KanaReader::defaultUserDictionaries()
    };

    // The speech mode identifier of the Japanese voice.
    static QString japaneseModeId() { return Agent::JapaneseSpeechMode; }

    static SpeechEngine& instance();
    // Makes the engine now. `readAhead` phrases are read as soon as the dictionary is open, before the voice
    // loads, so that the phrases of their shapes (KanaReader::reading) are known before they are first said.
    static void warmUp(const QStringList& readAhead = {});
    // Sets where the engine looks for its data; only before the first instance() (later calls are ignored).
    static void configure(const Options& options);

    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;
    ~SpeechEngine();

    bool canSpeak() const { return m_voiceReady; }
    bool canReadKanji() const;
    // The shop-word dictionary in use beside the system dictionary; empty without one.
    QString shopDictionary() const;

    // The spoken katakana of `text`, numbers still in digits ("代金は 380円です" → "ダイキンワ 380エンデス").
    QString reading(const QString& text) const;
    // What is handed to the voice: the reading with numbers in kana and everything the voice cannot say
    // (unread kanji, stray symbols) left out ("ダイキンワ サンビャクハチジューエンデス").
    QString spokenText(const QString& text) const;
    // `text` said by the voice that `modeId` selects; an unknown or empty id gives the Japanese voice.
    SpeechAudio synthesize(const QString& text, const QString& modeId = QString());

private:
    explicit SpeechEngine(const Options& options);
    void selectVoice(const QString& modeId);

    std::unique_ptr<KanaReader> m_reader;
    bool m_espeakReady = false;
    bool m_voiceReady = false;
    int m_sampleRate = 22050;
    QString m_voice;
    QStringList m_loggedModeIds;
};
