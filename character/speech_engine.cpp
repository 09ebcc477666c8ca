#include "speech_engine.h"

#include "japanese_numbers.h"
#include "kana_reader.h"
#include "speech_log.h"

#include <QFile>

#include <espeak-ng/espeak_ng.h>

#include <optional>
#include <utility>

namespace {

// The engine and where it is to find its data, until it is made.
struct ProcessEngine
{
    std::optional<SpeechEngine::Options> options;
    QStringList readAhead;
    std::unique_ptr<SpeechEngine> engine;
};

ProcessEngine& processEngine()
{
    // Process-wide: espeak-ng keeps one engine per process (its voice, output mode and locale are globals).
    static ProcessEngine one;
    return one;
}

// espeak-ng hands over each chunk of PCM here; the clip being filled travels as the request's user data.
int collectSamples(short* wav, int count, espeak_EVENT* events)
{
    if (!wav || count <= 0 || !events)
        return 0;
    auto* target = static_cast<std::vector<qint16>*>(events->user_data);
    if (target)
        target->insert(target->end(), wav, wav + count);
    return 0;
}

QString statusMessage(espeak_ng_STATUS status)
{
    char buffer[256] = {};
    espeak_ng_GetStatusCodeMessage(status, buffer, sizeof buffer);
    return QString::fromLocal8Bit(buffer);
}

// Katakana, the long-vowel mark, Latin letters (the voice reads them in English), blanks and the
// punctuation that makes a pause; anything else would be spelt out as a symbol name or skipped anyway.
bool isSpeakable(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x30A1 && u <= 0x30FC && u != 0x30FB) // katakana and ー, without the middle dot ・
        return true;
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u' ')
        return true;
    return QStringView(u"、。,.!?").contains(c);
}

// Speaking rate (words a minute) and pitch (0..100) of the character's voice: a little slower and
// brighter than espeak-ng's defaults, for young listeners.
constexpr int kRate = 150;
constexpr int kPitch = 62;

} // namespace

void SpeechEngine::configure(const Options& options)
{
    ProcessEngine& process = processEngine();
    if (process.engine) {
        qCWarning(lcSpeech) << "speech engine already running; new data locations ignored";
        return;
    }
    process.options = options;
}

void SpeechEngine::warmUp(const QStringList& readAhead)
{
    ProcessEngine& process = processEngine();
    if (!process.engine)
        process.readAhead = readAhead;
    instance();
}

SpeechEngine& SpeechEngine::instance()
{
    ProcessEngine& process = processEngine();
    if (!process.engine)
        process.engine.reset(new SpeechEngine(process.options.value_or(Options{})));
    return *process.engine;
}

SpeechEngine::SpeechEngine(const Options& options)
{
    const QStringList shopDictionaries =
        options.shopDictionaries.isEmpty() ? KanaReader::defaultUserDictionaries() : options.shopDictionaries;
    m_reader = std::make_unique<KanaReader>(options.mecabDictionaryDirs.isEmpty()
                                                ? KanaReader::defaultDictionaryDirs()
                                                : options.mecabDictionaryDirs,
                                            shopDictionaries);
    // While the process is at its smallest: the dictionary's pages these bring in go back before the voice's
    // data is loaded.
    for (const QString& phrase : std::exchange(processEngine().readAhead, {}))
        m_reader->reading(phrase);
    if (!m_reader->hasDictionary())
        qCWarning(lcSpeech) << "no UTF-8 MeCab dictionary found; kanji will not be spoken";
    else if (m_reader->userDictionary().isEmpty())
        qCInfo(lcSpeech) << "no shop-word dictionary that fits" << m_reader->dictionaryDir() << "in"
                         << shopDictionaries << "- the system dictionary reads shop words alone";

    const QByteArray dataPath = QFile::encodeName(options.espeakDataPath);
    espeak_ng_InitializePath(dataPath.isEmpty() ? nullptr : dataPath.constData());
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        qCWarning(lcSpeech) << "espeak-ng could not start; speech stays silent:" << statusMessage(status);
        return;
    }
    m_espeakReady = true;
    espeak_SetSynthCallback(collectSamples);
    m_sampleRate = espeak_ng_GetSampleRate();
    selectVoice(QString());
}

SpeechEngine::~SpeechEngine()
{
    if (m_espeakReady)
        espeak_ng_Terminate();
}

bool SpeechEngine::canReadKanji() const
{
    return m_reader->hasDictionary();
}

QString SpeechEngine::shopDictionary() const
{
    return m_reader->userDictionary();
}

void SpeechEngine::selectVoice(const QString& modeId)
{
    // Only the Japanese mode is known; any other mode keeps the Japanese voice rather than going quiet.
    if (!modeId.isEmpty() && modeId.compare(japaneseModeId(), Qt::CaseInsensitive) != 0 &&
        !m_loggedModeIds.contains(modeId)) {
        m_loggedModeIds << modeId;
        qCInfo(lcSpeech) << "unknown speech mode" << modeId << "- using the Japanese voice";
    }
    const QString voice = QStringLiteral("ja");
    if (!m_espeakReady || voice == m_voice)
        return;
    m_voice = voice;
    const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.toLatin1().constData());
    m_voiceReady = status == ENS_OK;
    if (!m_voiceReady) {
        qCWarning(lcSpeech) << "espeak-ng has no Japanese voice; speech stays silent:"
                            << statusMessage(status);
        return;
    }
    espeak_ng_SetParameter(espeakRATE, kRate, 0);
    espeak_ng_SetParameter(espeakPITCH, kPitch, 0);
}

QString SpeechEngine::reading(const QString& text) const
{
    return m_reader->reading(text);
}

QString SpeechEngine::spokenText(const QString& text) const
{
    QString spoken = JapaneseNumbers::numbersToKana(reading(text));
    for (QChar& c : spoken) {
        if (!isSpeakable(c))
            c = u' ';
    }
    return spoken.simplified();
}

SpeechAudio SpeechEngine::synthesize(const QString& text, const QString& modeId)
{
    SpeechAudio audio;
    audio.sampleRate = m_sampleRate;
    selectVoice(modeId);
    if (!m_voiceReady)
        return audio;
    const QByteArray utf8 = spokenText(text).toUtf8();
    if (utf8.isEmpty())
        return audio;
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                             nullptr, &audio.samples);
    if (status != ENS_OK) {
        qCWarning(lcSpeech) << "espeak-ng could not say" << text << ":" << statusMessage(status);
        audio.samples.clear();
    }
    return audio;
}
