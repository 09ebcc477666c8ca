#include "speech_engine.h"

#include "open_jtalk_log.h"
#include "speech_log.h"
#include "speech_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mecab.h>
extern "C" {
// Open JTalk's headers lean on each other: NJD and JPCommon first.
#include <HTS_engine.h>
#include <HTS_hidden.h>
#include <jpcommon.h>
#include <njd.h>
// clang-format off
#include <mecab2njd.h>
#include <njd2jpcommon.h>
// clang-format on
#include <njd_set_accent_phrase.h>
#include <njd_set_accent_type.h>
#include <njd_set_digit.h>
#include <njd_set_long_vowel.h>
#include <njd_set_pronunciation.h>
#include <njd_set_unvoiced_vowel.h>
#include <text2mecab.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numeric>
#include <utility>

namespace {

// Empty without an application object, which applicationDirPath() needs; callers test for that.
// The ".." is folded as text: /opt/x/bin/../share becomes /opt/x/share.
QString besideProgram(const QString& relative)
{
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + relative);
}

QString styleName(SpeechEngine::Style style)
{
    return style == SpeechEngine::Style::Normal ? QStringLiteral("normal") : QStringLiteral("happy");
}

// hts_engine's conversion of a vocoded sample to 16 bits (clipped, then cut towards zero), so that the
// streamed clip is the very clip the engine would make in one piece.
qint16 toSample(double x)
{
    // The bounds come before the cast because converting a double outside the range of qint16 is
    // undefined. 40000.0 gives 32767, and -1.9 gives -1.
    if (x > 32767.0)
        return 32767;
    if (x < -32768.0)
        return -32768;
    return qint16(x);
}

// The marks Open JTalk puts into a pronunciation that are not spoken sounds: ’ marks a devoiced vowel.
QString withoutMarks(QString pron)
{
    pron.remove(QChar(0x2019));
    return pron;
}

bool hasPosGroup1(NJDNode* node, const char* group)
{
    const char* own = NJDNode_get_pos_group1(node);
    return own && qstrcmp(own, group) == 0;
}

// Open JTalk's digit rules break a number into accent phrases at its powers of ten (ヒャク | ニジューエン,
// セン | ニヒャク | ハチジューエン), so an amount sounds chopped into pieces. Said as Tokyo speech says it,
// an amount is one phrase, ヒャクニジュ\ーエン: here each numeral part of a number that ends in 円, and the
// 円, are chained to the part before, after the accent phrases are set and before their accents are, so that
// Open JTalk's accent rules give the whole amount one accent. A sign before the number (マイナス) stays a
// phrase of its own, and a number that is not an amount keeps Open JTalk's phrasing.
void amountsAsOnePhrase(NJD* njd)
{
    static const char* const kNumeral = "数";
    static const char* const kYen = "円";
    static const char* const kMinus = "マイナス";
    NJDNode* node = njd->head;
    while (node) {
        if (!hasPosGroup1(node, kNumeral)) {
            node = node->next;
            continue;
        }
        NJDNode* last = node;
        while (last->next && hasPosGroup1(last->next, kNumeral))
            last = last->next;
        NJDNode* after = last->next;
        const bool amount = after && qstrcmp(NJDNode_get_string(after), kYen) == 0;
        if (amount) {
            for (NJDNode* part = node->next; part != after->next; part = part->next)
                NJDNode_set_chain_flag(part, 1);
            // Open JTalk's digit rules chain a number that begins with 千 to the word before it
            // (マイナスセン | キューヒャク…) and not others: the sign is always a phrase of its own.
            if (node->prev && qstrcmp(NJDNode_get_string(node->prev), kMinus) == 0)
                NJDNode_set_chain_flag(node, 0);
        }
        node = after;
    }
}

// A full-context label's phoneme: it begins "p1^p2-p3+p4=".
QByteArray phonemeOf(const QByteArray& label)
{
    const qsizetype from = label.indexOf('-');
    const qsizetype to = label.indexOf('+', from);
    return from >= 0 && to > from ? label.sliced(from + 1, to - from - 1) : QByteArray();
}

// The field `name` ("/F:") of a label, up to the next field.
QByteArray fieldOf(const QByteArray& label, const char* name)
{
    const qsizetype from = label.indexOf(name);
    if (from < 0)
        return {};
    const qsizetype to = label.indexOf('/', from + 1);
    return to < 0 ? label.sliced(from) : label.sliced(from, to - from);
}

} // namespace

struct SpeechEngine::Private
{
    Mecab mecab{};
    NJD njd{};
    JPCommon jpcommon{};
    // The voice of every phrase, and the normal voice of the gentle corrections, loaded when the first is
    // said; `engine` is the one the phrase being made uses.
    HTS_Engine mainVoice{};
    HTS_Engine correctionVoice{};
    HTS_Engine* engine = &mainVoice;
    bool dictionaryLoaded = false;
    bool voiceLoaded = false;
    bool normalForCorrections = false;
    bool mainIsNormal = false; // the installed normal voice says everything
    bool correctionTried = false;
    bool correctionLoaded = false;
    QString dictionaryDir;
    QString shopDictionary;
    QString voiceFile;
    QString correctionFile;
    // Counts the analyses: an Utterance made before the latest one is over.
    quint64 generation = 0;
    // The first breath group's parameters (up to the phrase's first pause), made on their own so that its
    // first samples need not wait for the whole phrase's: of them, the frames before `firstGroupEnd` are
    // played (0: no group of its own, the whole phrase's parameters from the start). The whole phrase's
    // (`engine->pss`) are made once the group's frames have been vocoded; `restMade` from then on.
    HTS_PStreamSet firstGroup{};
    size_t firstGroupEnd = 0;
    bool restMade = false;
    bool restFailed = false;

    Private()
    {
        Mecab_initialize(&mecab);
        NJD_initialize(&njd);
        JPCommon_initialize(&jpcommon);
        HTS_Engine_initialize(&mainVoice);
        HTS_Engine_initialize(&correctionVoice);
        HTS_PStreamSet_initialize(&firstGroup);
    }
    ~Private()
    {
        // hts_engine's clear frees the voice but not the last utterance's labels and parameters.
        refresh();
        HTS_Engine_clear(&mainVoice);
        HTS_Engine_clear(&correctionVoice);
        JPCommon_clear(&jpcommon);
        NJD_clear(&njd);
        Mecab_clear(&mecab);
        flushOpenJTalkLog();
    }

    bool loadDictionary(const QString& dir, const QString& userDictionary);
    // Loads `file` into `voice` at the voice's gain; false, `voice` left empty, when it is no Japanese voice.
    static bool loadVoice(HTS_Engine& voice, const QString& file);
    bool saysNormally() const { return engine == &correctionVoice || mainIsNormal; }
    // Makes `engine` the voice `text` is said with.
    void chooseVoice(const QString& text);
    void refresh();
    // `text` through the front end into the NJD nodes; false when there is nothing to read.
    bool analyse(const QString& text);
    QString phrases(const QString& text, bool withAccents);
    // `text` analysed into the full-context labels of the voice; false when there is nothing to say.
    bool makeLabels(const QString& text);
    // The labels of makeLabels() into the states of the voice `text` is said with, with the pauses and the
    // closing silence cut short, its gain set and the first breath group's parameters made; false when
    // hts_engine fails.
    bool makeParameters(const QString& text);
    void shortenSilences();
    bool makeFirstGroup();
    // `firstGroup` made of the utterance's first `groupStates` states (`groupFrames` frames).
    bool makeGroupParameters(size_t groupStates, size_t groupFrames);
    // The pitch of `firstGroup` replaced by the whole phrase's, made alone: one coefficient a frame, it
    // takes hts_engine a fraction of a millisecond, and is then the very pitch the phrase has.
    bool pitchOfWholePhrase();
    static constexpr size_t kPitch = 1; // the voice's streams: the spectrum, the pitch, the low-pass filter
    // The whole phrase's parameters, once; false when hts_engine failed to make them.
    bool makeRest();
    // The parameters of frame `frame`: the first group's or the whole phrase's (made now if need be);
    // nullptr when they could not be made.
    HTS_PStreamSet* parametersAt(size_t frame);
    // The loudness of the utterance's states as the vocoder would make them at unit gain, in LUFS; the
    // frequencies it is weighed at, with their weights, are worked out once.
    double estimatedLoudness();
    std::vector<double> warpedCosines; // cos(m·β(ω_k)), k major
    std::vector<double> weights;       // K-weighting's power gain at ω_k
    double warpedAlpha = -1;           // the voice's all-pass constant they were worked out for
    // Where the accent phrases of makeParameters()' utterance meet, in ms from frame `firstFrame`.
    QList<qint64> phraseBreaks(size_t firstFrame);
};

// Builds the new model, tagger and lattice completely before touching the current ones, so a
// failed attempt leaves `mecab` as it was and the constructor can go on to the next candidate.
bool SpeechEngine::Private::loadDictionary(const QString& dir, const QString& userDictionary)
{
    // `args` holds bare pointers into these two arrays, so they have to live until createModel()
    // has returned.
    const QByteArray dirBytes = QFile::encodeName(dir);
    const QByteArray userBytes = QFile::encodeName(userDictionary);
    std::vector<const char*> args{"mecab", "-d", dirBytes.constData()};
    if (!userDictionary.isEmpty()) {
        args.push_back("-u");
        args.push_back(userBytes.constData());
    }
    // MeCab maps the dictionary's files (sys.dic, matrix.bin, the shop words) read-only: they stay in the
    // page cache, shared, never copied into this process's heap.
    MeCab::Model* model = MeCab::createModel(int(args.size()), const_cast<char**>(args.data()));
    if (!model)
        return false;
    MeCab::Tagger* tagger = model->createTagger();
    MeCab::Lattice* lattice = tagger ? model->createLattice() : nullptr;
    if (!tagger || !lattice) {
        delete tagger;
        delete model;
        return false;
    }
    // Releases what `mecab` held before its pointers are overwritten. From here on it owns the
    // three new objects, and Mecab_clear() in the destructor frees them.
    Mecab_clear(&mecab);
    mecab.model = model;
    mecab.tagger = tagger;
    mecab.lattice = lattice;
    return true;
}

bool SpeechEngine::Private::loadVoice(HTS_Engine& voice, const QString& file)
{
    QByteArray bytes = QFile::encodeName(file);
    char* voices[] = {bytes.data()};
    if (QFileInfo::exists(file) && HTS_Engine_load(&voice, voices, 1) == TRUE &&
        qstrcmp(HTS_Engine_get_fullcontext_label_format(&voice), "HTS_TTS_JPN") == 0) {
        HTS_Engine_set_volume(&voice, kVoiceGainDb);
        return true;
    }
    HTS_Engine_clear(&voice);
    HTS_Engine_initialize(&voice);
    return false;
}

void SpeechEngine::Private::chooseVoice(const QString& text)
{
    engine = &mainVoice;
    if (!normalForCorrections || !isCorrection(text))
        return;
    // Most sales correct nothing: the second voice's 2 MB wait until the first correction.
    if (!std::exchange(correctionTried, true)) {
        correctionLoaded = loadVoice(correctionVoice, correctionFile);
        if (!correctionLoaded)
            qCWarning(lcSpeech) << "no normal voice at" << correctionFile << "; corrections are said happily";
        flushOpenJTalkLog();
    }
    if (correctionLoaded)
        engine = &correctionVoice;
}

void SpeechEngine::Private::refresh()
{
    ++generation;
    HTS_PStreamSet_clear(&firstGroup);
    firstGroupEnd = 0;
    restMade = false;
    restFailed = false;
    HTS_Engine_refresh(&mainVoice);
    HTS_Engine_refresh(&correctionVoice);
    JPCommon_refresh(&jpcommon);
    NJD_refresh(&njd);
    Mecab_refresh(&mecab);
}

bool SpeechEngine::Private::analyse(const QString& text)
{
    refresh();
    const QByteArray utf8 = speechText::forSpeech(text).toUtf8();
    if (utf8.isEmpty() || !dictionaryLoaded)
        return false;
    // text2mecab writes at most three bytes for each byte it reads (ASCII becomes full width), with no
    // bound of its own: the buffer is sized for that, and the text was already cut to a short phrase.
    std::vector<char> buffer(size_t(utf8.size()) * 3 + 16, '\0');
    text2mecab(buffer.data(), utf8.constData());
    const bool parsed = Mecab_analysis(&mecab, buffer.data()) == TRUE;
    if (parsed && Mecab_get_size(&mecab) > 0) {
        mecab2njd(&njd, Mecab_get_feature(&mecab), Mecab_get_size(&mecab));
        njd_set_pronunciation(&njd);
        njd_set_digit(&njd);
        njd_set_accent_phrase(&njd);
        amountsAsOnePhrase(&njd);
        njd_set_accent_type(&njd);
        njd_set_unvoiced_vowel(&njd);
        njd_set_long_vowel(&njd);
    }
    flushOpenJTalkLog();
    return parsed && njd.head != nullptr;
}

QStringList SpeechEngine::defaultDictionaryDirs()
{
    return {QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic")};
}

// Lists candidates without checking that they exist; the constructor does that.
QStringList SpeechEngine::defaultShopDictionaries()
{
    QStringList files;
    const QString installed = besideProgram(QStringLiteral("share/pipora/voice/pipora-shop.dic"));
    if (!installed.isEmpty())
        files << installed;
#ifdef PIPORA_SHOP_DICTIONARY_IN_BUILD
    files << QStringLiteral(PIPORA_SHOP_DICTIONARY_IN_BUILD);
#endif
    return files;
}

QString SpeechEngine::defaultVoiceFile(Style style)
{
    const QString name = QStringLiteral("mei_%1.htsvoice").arg(styleName(style));
    QStringList files;
    const QString installed = besideProgram(QStringLiteral("share/pipora/voice/") + name);
    if (!installed.isEmpty())
        files << installed;
#ifdef PIPORA_VOICE_DIR_IN_BUILD
    files << QStringLiteral(PIPORA_VOICE_DIR_IN_BUILD "/") + name;
#endif
    for (const QString& file : files) {
        if (QFileInfo::exists(file))
            return file;
    }
    // With no file present this still names the first candidate, so the constructor's warning can
    // say where a voice was expected.
    return files.value(0, name);
}

SpeechEngine::SpeechEngine(const Options& options) : d(std::make_unique<Private>())
{
    const QStringList dirs =
        options.dictionaryDirs.isEmpty() ? defaultDictionaryDirs() : options.dictionaryDirs;
    const QStringList shopFiles =
        options.shopDictionaries.isEmpty() ? defaultShopDictionaries() : options.shopDictionaries;
    for (const QString& dir : dirs) {
        if (!QFileInfo::exists(dir + QStringLiteral("/sys.dic")))
            continue;
        for (const QString& shop : shopFiles) {
            if (QFileInfo::exists(shop) && d->loadDictionary(dir, shop)) {
                d->shopDictionary = shop;
                break;
            }
        }
        if (d->shopDictionary.isEmpty()) {
            qCInfo(lcSpeech) << "no shop-word dictionary that fits" << dir << "in" << shopFiles
                             << "- the system dictionary reads shop words alone";
            if (!d->loadDictionary(dir, QString()))
                continue;
        }
        d->dictionaryLoaded = true;
        d->dictionaryDir = dir;
        break;
    }
    if (!d->dictionaryLoaded)
        qCWarning(lcSpeech) << "no Open JTalk dictionary in" << dirs
                            << "(open-jtalk-mecab-naist-jdic); the character stays silent";

    d->voiceFile = options.voiceFile.isEmpty() ? defaultVoiceFile(options.style) : options.voiceFile;
    d->voiceLoaded = Private::loadVoice(d->mainVoice, d->voiceFile);
    if (!d->voiceLoaded)
        qCWarning(lcSpeech) << "no Japanese voice at" << d->voiceFile << "; the character stays silent";
    // Only the installed happy voice has its corrections said with the installed normal one: a voice named
    // on purpose says everything.
    d->normalForCorrections = options.normalForCorrections && d->voiceLoaded && options.voiceFile.isEmpty() &&
                              options.style == Style::Happy;
    d->correctionFile = defaultVoiceFile(Style::Normal);
    d->mainIsNormal = options.voiceFile.isEmpty() && options.style == Style::Normal;
    flushOpenJTalkLog();
}

SpeechEngine::SpeechEngine() : SpeechEngine(Options{}) {}

SpeechEngine::~SpeechEngine() = default;

bool SpeechEngine::isCorrection(const QString& text)
{
    const QString said = speechText::forSpeech(text);
    return said.endsWith(QStringLiteral("たりないよ")) || said.endsWith(QStringLiteral("おおいよ"));
}

QString SpeechEngine::correctionVoiceFile() const
{
    return d->correctionLoaded ? d->correctionFile : QString();
}

bool SpeechEngine::canRead() const
{
    return d->dictionaryLoaded;
}

bool SpeechEngine::canSpeak() const
{
    return d->dictionaryLoaded && d->voiceLoaded;
}

QString SpeechEngine::dictionaryDir() const
{
    return d->dictionaryDir;
}

QString SpeechEngine::shopDictionary() const
{
    return d->shopDictionary;
}

QString SpeechEngine::voiceFile() const
{
    // The private member keeps the path that was tried even when loading failed, so the flag
    // decides.
    return d->voiceLoaded ? d->voiceFile : QString();
}

int SpeechEngine::sampleRate() const
{
    return d->voiceLoaded ? int(HTS_Engine_get_sampling_frequency(d->engine)) : 48000;
}

QString SpeechEngine::reading(const QString& text)
{
    return d->phrases(text, false);
}

QString SpeechEngine::accentPhrases(const QString& text)
{
    return d->phrases(text, true);
}

// Joins chained nodes into one phrase and adds up their morae. A node of 2 morae with accent 1,
// followed by a chained node of 3, ends as "...[1/5]".
QString SpeechEngine::Private::phrases(const QString& text, bool withAccents)
{
    if (!analyse(text))
        return {};
    QStringList phrases;
    QString phrase;
    int accent = 0;
    int morae = 0;
    // Does nothing while no phrase is open, so the first node or two pauses in a row add no blank
    // entries.
    auto endPhrase = [&] {
        if (!phrase.isEmpty())
            phrases << (withAccents ? QStringLiteral("%1[%2/%3]").arg(phrase).arg(accent).arg(morae)
                                    : phrase);
        phrase.clear();
        morae = 0;
    };
    for (NJDNode* node = njd.head; node; node = node->next) {
        const QString pron = withoutMarks(QString::fromUtf8(NJDNode_get_pron(node)));
        const int size = NJDNode_get_mora_size(node);
        if (size <= 0) {
            // A pause (punctuation) stands between phrases.
            endPhrase();
            if (!pron.isEmpty())
                phrases << QStringLiteral("、");
            continue;
        }
        // A chain flag of 1 ties the node to the phrase before it; any other value starts a new
        // one.
        if (NJDNode_get_chain_flag(node) != 1)
            endPhrase();
        // The accent type of a whole phrase is kept on its first node. This must follow
        // endPhrase(), which empties `phrase` when a new one begins.
        if (phrase.isEmpty())
            accent = NJDNode_get_acc(node);
        phrase += pron;
        morae += size;
    }
    // No node follows the last phrase to close it.
    endPhrase();
    return phrases.join(u' ');
}

QStringList SpeechEngine::labels(const QString& text)
{
    QStringList labels;
    if (d->makeLabels(text)) {
        char** features = JPCommon_get_label_feature(&d->jpcommon);
        for (int i = 0; i < JPCommon_get_label_size(&d->jpcommon); ++i)
            labels << QString::fromUtf8(features[i]);
    }
    flushOpenJTalkLog();
    d->refresh();
    return labels;
}

struct SpeechEngine::Utterance::Private
{
    SpeechEngine::Private* owner = nullptr;
    quint64 generation = 0;
    HTS_Vocoder vocoder{};
    size_t frame = 0;
    size_t firstFrame = 0;
    size_t totalFrames = 0;
    size_t fperiod = 0;
    size_t streams = 0;
    // Per stream: how many frames of it carry data before `frame` (a multi-space stream, like the pitch,
    // has none where the voice is unvoiced).
    std::array<size_t, 3> dataFrames{};
    std::vector<double> spectrum;
    std::vector<double> lowPass;
    std::vector<double> raw;
    QList<qint64> breaks;

    bool isCurrent() const { return owner && owner->generation == generation; }
    // The parameters of the current frame (the first breath group's or the whole phrase's: their frames
    // carry data alike, so that one count of them indexes both); nullptr when they could not be made.
    HTS_PStreamSet* parameters() const { return owner->parametersAt(frame); }
    // Whether stream `s` has data at the current frame; advance() moves past the frame.
    static bool hasData(HTS_PStreamSet* pss, size_t s, size_t frame)
    {
        return !HTS_PStreamSet_is_msd(pss, s) || HTS_PStreamSet_get_msd_flag(pss, s, frame);
    }
    void copyFrame(HTS_PStreamSet* pss, size_t s, std::vector<double>& into) const
    {
        if (!hasData(pss, s, frame)) {
            std::fill(into.begin(), into.end(), HTS_NODATA);
            return;
        }
        for (size_t k = 0; k < into.size(); ++k)
            into[k] = HTS_PStreamSet_get_parameter(pss, s, dataFrames[s], k);
    }
    void advance(HTS_PStreamSet* pss)
    {
        for (size_t s = 0; s < streams; ++s) {
            if (hasData(pss, s, frame))
                ++dataFrames[s];
        }
        ++frame;
    }
};

bool SpeechEngine::Private::makeLabels(const QString& text)
{
    if (!voiceLoaded || !analyse(text))
        return false;
    njd2jpcommon(&jpcommon, &njd);
    JPCommon_make_label(&jpcommon);
    // Two labels are the silences at either end: nothing to say between them.
    return JPCommon_get_label_size(&jpcommon) > 2;
}

bool SpeechEngine::Private::makeParameters(const QString& text)
{
    chooseVoice(text);
    if (HTS_Engine_generate_state_sequence_from_strings(engine, JPCommon_get_label_feature(&jpcommon),
                                                        size_t(JPCommon_get_label_size(&jpcommon))) != TRUE)
        return false;
    shortenSilences();
    // Each phrase at the one loudness, by a gain fixed before its first sample is made.
    const double raise =
        std::clamp(kTargetLoudness - (estimatedLoudness() + kVoiceGainDb), -kMostCutDb, kMostRaiseDb);
    HTS_Engine_set_volume(engine, kVoiceGainDb + raise);
    return makeFirstGroup();
}

// The whole phrase's parameters take hts_engine 8 ms for the longest phrase (a name of eight kanji and
// −32768円), on top of the 5 ms of its states; its first breath group's alone (the name, up to the pause
// before the price) take 3, so the first samples come 7 ms sooner. They are made from the phrase's own
// states cut short after the group's pause: the same smoothing but near that pause, the whole phrase's pitch
// exactly, and the spectrum's global variance worked out for the whole phrase (within 0.4 dB of the
// loudness the whole phrase's parameters give each of the till's phrases). The group's frames are played up
// to the middle of the pause, where the voice is silent, and the whole phrase's from there. A phrase with
// no pause (リセットします) is short: its parameters are made whole at once.
bool SpeechEngine::Private::makeFirstGroup()
{
    HTS_SStreamSet& states = engine->sss;
    const size_t perLabel = states.nstate;
    const int labels = JPCommon_get_label_size(&jpcommon);
    char** features = JPCommon_get_label_feature(&jpcommon);
    if (perLabel == 0 || states.total_state != size_t(labels) * perLabel)
        return makeRest();
    // The first pause between two spoken labels.
    size_t frames = 0;
    for (int label = 0; label < labels - 1; ++label) {
        const size_t* duration = states.duration + size_t(label) * perLabel;
        const size_t length = std::accumulate(duration, duration + perLabel, size_t(0));
        if (label > 0 && phonemeOf(QByteArray(features[label])) == "pau") {
            if (!makeGroupParameters(size_t(label + 1) * perLabel, frames + length))
                return makeRest();
            firstGroupEnd = frames + length / 2;
            return true;
        }
        frames += length;
    }
    return makeRest();
}

bool SpeechEngine::Private::makeGroupParameters(size_t groupStates, size_t groupFrames)
{
    HTS_SStreamSet& states = engine->sss;
    const double* threshold = engine->condition.msd_threshold;
    // hts_engine's global variance would be the group's alone: made without it, and the first step of the
    // whole phrase's taken by hand below.
    std::vector<std::vector<HTS_Boolean>> variance(states.nstream);
    for (size_t s = 0; s < states.nstream; ++s) {
        HTS_Boolean* on = states.sstream[s].gv_switch;
        if (on) {
            variance[s].assign(on, on + states.total_state);
            std::fill_n(on, groupStates, FALSE);
        }
    }
    const size_t wholeStates = std::exchange(states.total_state, groupStates);
    const size_t wholeFrames = std::exchange(states.total_frame, groupFrames);
    const bool made = HTS_PStreamSet_create(&firstGroup, &states, engine->condition.msd_threshold,
                                            engine->condition.gv_weight) == TRUE;
    states.total_state = wholeStates;
    states.total_frame = wholeFrames;
    for (size_t s = 0; s < states.nstream; ++s) {
        if (!variance[s].empty())
            std::copy(variance[s].begin(), variance[s].end(), states.sstream[s].gv_switch);
    }
    if (!made || !pitchOfWholePhrase()) {
        HTS_PStreamSet_clear(&firstGroup);
        return false;
    }
    // hts_engine's global variance first scales each coefficient's trajectory about its mean over the phrase
    // to the variance the voice gives (and then refines it a little): that scaling, with the whole phrase's
    // mean and variance worked out from its states' means, the variance smoothed as much as the group's own
    // trajectory is against the group's states' means.
    for (size_t s = 0; s < states.nstream; ++s) {
        if (variance[s].empty() || s == kPitch)
            continue;
        HTS_PStream& group = firstGroup.pstream[s];
        const bool msd = HTS_SStreamSet_is_msd(&states, s);
        for (size_t m = 0; m < group.vector_length; ++m) {
            // Duration-weighted sums of the states' means over the whole phrase and over the group, and of
            // the group's trajectory.
            double wholeN = 0, wholeSum = 0, wholeSq = 0, groupN = 0, groupSum = 0, groupSq = 0;
            double trackN = 0, trackSum = 0, trackSq = 0;
            size_t data = 0;
            for (size_t state = 0; state < wholeStates; ++state) {
                if (msd && HTS_SStreamSet_get_msd(&states, s, state) <= threshold[s])
                    continue;
                const size_t duration = HTS_SStreamSet_get_duration(&states, state);
                const bool inGroup = state < groupStates;
                if (variance[s][state]) {
                    const double mean = HTS_SStreamSet_get_mean(&states, s, state, m);
                    const double w = double(duration);
                    wholeN += w;
                    wholeSum += w * mean;
                    wholeSq += w * mean * mean;
                    if (inGroup) {
                        groupN += w;
                        groupSum += w * mean;
                        groupSq += w * mean * mean;
                        for (size_t f = 0; f < duration; ++f) {
                            const double c = group.par[data + f][m];
                            trackN += 1;
                            trackSum += c;
                            trackSq += c * c;
                        }
                    }
                }
                if (inGroup)
                    data += duration;
            }
            if (wholeN <= 0 || groupN <= 0 || trackN <= 0)
                continue;
            auto spread = [](double n, double sum, double sq) { return sq / n - (sum / n) * (sum / n); };
            const double stateSpread = spread(groupN, groupSum, groupSq);
            if (stateSpread <= 0)
                continue;
            const double wholeMean = wholeSum / wholeN;
            const double trackVariance =
                spread(wholeN, wholeSum, wholeSq) * spread(trackN, trackSum, trackSq) / stateSpread;
            if (trackVariance <= 0)
                continue;
            const double ratio = std::sqrt(HTS_SStreamSet_get_gv_mean(&states, s, m) *
                                           engine->condition.gv_weight[s] / trackVariance);
            data = 0;
            for (size_t state = 0; state < groupStates; ++state) {
                if (msd && HTS_SStreamSet_get_msd(&states, s, state) <= threshold[s])
                    continue;
                const size_t duration = HTS_SStreamSet_get_duration(&states, state);
                for (size_t f = 0; f < duration && variance[s][state]; ++f) {
                    double& c = group.par[data + f][m];
                    c = wholeMean + ratio * (c - wholeMean);
                }
                data += duration;
            }
        }
    }
    return true;
}

bool SpeechEngine::Private::pitchOfWholePhrase()
{
    // hts_engine makes every stream it is given: the pitch is given as the only one, its thresholds with it.
    HTS_SStreamSet& states = engine->sss;
    if (states.nstream <= kPitch)
        return false;
    HTS_PStreamSet pitch;
    HTS_PStreamSet_initialize(&pitch);
    std::swap(states.sstream[0], states.sstream[kPitch]);
    const size_t streams = std::exchange(states.nstream, 1);
    const bool made = HTS_PStreamSet_create(&pitch, &states, engine->condition.msd_threshold + kPitch,
                                            engine->condition.gv_weight + kPitch) == TRUE;
    states.nstream = streams;
    std::swap(states.sstream[0], states.sstream[kPitch]);
    HTS_PStream& group = firstGroup.pstream[kPitch];
    if (made) {
        // The group's voiced frames are the first of the phrase's.
        for (size_t f = 0; f < group.length && f < pitch.pstream[0].length; ++f)
            std::copy_n(pitch.pstream[0].par[f], group.vector_length, group.par[f]);
    }
    HTS_PStreamSet_clear(&pitch);
    return made;
}

bool SpeechEngine::Private::makeRest()
{
    if (!restMade) {
        restMade = true;
        restFailed = HTS_Engine_generate_parameter_sequence(engine) != TRUE;
    }
    return !restFailed;
}

HTS_PStreamSet* SpeechEngine::Private::parametersAt(size_t frame)
{
    if (frame < firstGroupEnd)
        return &firstGroup;
    return makeRest() ? &engine->pss : nullptr;
}

// BS.1770's loudness worked out from the states instead of the samples, before any parameter is made: the
// vocoder's excitation has unit power (a pulse of √p every p samples, or white noise) and the MLSA filter's
// response is exp(Σ c_m·cos(m·β(ω))) on the warped frequency β(ω), so a frame's K-weighted power is the
// mean over the frequencies of the K-weighting's power times exp(2·Σ c_m·cos(m·β(ω))), here with c the
// state's mean spectrum for each of its frames. The states' means vary less than the trajectory
// hts_engine makes of them with the voice's global variance, which raises the loudness by 9 dB (±2): they
// are scaled about the phrase's mean as that variance scales the trajectory. The frames' powers are then
// gated in 400 ms blocks as the standard gates the samples'. At the gain it gives, the till's phrases
// measure within 1.3 LU of their median; a fraction of a millisecond for the longest phrase.
double SpeechEngine::Private::estimatedLoudness()
{
    HTS_SStreamSet* sss = &engine->sss;
    const size_t order = HTS_SStreamSet_get_vector_length(sss, 0);
    const size_t frames = HTS_SStreamSet_get_total_frame(sss);
    const double rate = double(engine->condition.sampling_frequency);
    const double frameMs = 1000.0 * double(engine->condition.fperiod) / rate;
    if (order == 0 || frames == 0 || frameMs <= 0)
        return kTargetLoudness - kVoiceGainDb;
    constexpr size_t kFrequencies = 64;
    if (warpedCosines.size() != kFrequencies * order || warpedAlpha != engine->condition.alpha) {
        const double alpha = engine->condition.alpha;
        warpedAlpha = alpha;
        warpedCosines.resize(kFrequencies * order);
        weights.resize(kFrequencies);
        // K-weighting's two biquads at 48 kHz (Mei's rate): the high shelf and the high-pass.
        auto power = [](const std::array<double, 5>& q, double w) {
            const std::complex<double> z1 = std::polar(1.0, -w);
            const std::complex<double> z2 = z1 * z1;
            return std::norm((q[0] + q[1] * z1 + q[2] * z2) / (1.0 + q[3] * z1 + q[4] * z2));
        };
        const std::array<double, 5> shelf{1.53512485958697, -2.69169618940638, 1.19839281085285,
                                          -1.69065929318241, 0.73248077421585};
        const std::array<double, 5> highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
        for (size_t k = 0; k < kFrequencies; ++k) {
            const double w = M_PI * (double(k) + 0.5) / double(kFrequencies);
            const double warped = w + 2.0 * std::atan(alpha * std::sin(w) / (1.0 - alpha * std::cos(w)));
            for (size_t m = 0; m < order; ++m)
                warpedCosines[k * order + m] = std::cos(double(m) * warped);
            weights[k] = power(shelf, w) * power(highPass, w);
        }
    }
    // From the end of the opening silence, which the clip played skips (and which would dilute a short
    // phrase's blocks).
    std::vector<double> framePower;
    framePower.reserve(frames);
    std::vector<double> cepstrum(order);
    const size_t states = HTS_SStreamSet_get_total_state(sss);
    // The global variance's first step, as hts_engine takes it on the trajectory: each coefficient's
    // deviations from its mean over the phrase (the states where the voice's variance applies) scaled
    // to the variance the voice gives.
    std::vector<double> gvMean(order, 0.0), gvRatio(order, 1.0);
    const bool gv = HTS_SStreamSet_use_gv(sss, 0);
    if (gv) {
        std::vector<double> sq(order, 0.0);
        double n = 0;
        for (size_t state = 0; state < states; ++state) {
            if (!HTS_SStreamSet_get_gv_switch(sss, 0, state))
                continue;
            const double w = double(HTS_SStreamSet_get_duration(sss, state));
            n += w;
            for (size_t m = 0; m < order; ++m) {
                const double c = HTS_SStreamSet_get_mean(sss, 0, state, m);
                gvMean[m] += w * c;
                sq[m] += w * c * c;
            }
        }
        for (size_t m = 0; m < order && n > 0; ++m) {
            gvMean[m] /= n;
            const double vari = sq[m] / n - gvMean[m] * gvMean[m];
            if (vari > 0)
                gvRatio[m] =
                    std::sqrt(HTS_SStreamSet_get_gv_mean(sss, 0, m) * engine->condition.gv_weight[0] / vari);
        }
    }
    for (size_t state = std::min(sss->nstate, states - 1); state < states; ++state) {
        const bool scaled = gv && HTS_SStreamSet_get_gv_switch(sss, 0, state);
        for (size_t m = 0; m < order; ++m) {
            cepstrum[m] = HTS_SStreamSet_get_mean(sss, 0, state, m);
            if (scaled)
                cepstrum[m] = gvMean[m] + gvRatio[m] * (cepstrum[m] - gvMean[m]);
        }
        double sum = 0;
        for (size_t k = 0; k < kFrequencies; ++k) {
            const double* cosines = warpedCosines.data() + k * order;
            double logGain = 0;
            for (size_t m = 0; m < order; ++m)
                logGain += cepstrum[m] * cosines[m];
            sum += weights[k] * std::exp(2.0 * logGain);
        }
        framePower.insert(framePower.end(), HTS_SStreamSet_get_duration(sss, state),
                          sum / double(kFrequencies));
    }
    const size_t block = std::min(framePower.size(), std::max<size_t>(1, size_t(400.0 / frameMs)));
    const size_t step = std::max<size_t>(1, block / 4);
    std::vector<double> blocks;
    for (size_t from = 0; from + block <= framePower.size(); from += step)
        blocks.push_back(std::accumulate(framePower.begin() + qsizetype(from),
                                         framePower.begin() + qsizetype(from + block), 0.0) /
                         double(block));
    // In LUFS: the samples' full scale is 32768, and the excitation's mixing of pulses and noise (the
    // low-pass stream) with the states' steps makes the clips 0.4 dB louder than unit power would.
    const double fullScale = 20.0 * std::log10(32768.0);
    auto lufs = [&](double p) { return -0.691 + 10.0 * std::log10(std::max(p, 1e-30)) - fullScale + 0.4; };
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
    return ungated > 0 ? lufs(gatedMean(lufs(ungated) - 10.0)) : kTargetLoudness - kVoiceGainDb;
}

// Between making the states' durations and the parameters over them: each pause ("pau", a blank or a
// comma) and the closing silence ("sil", the last label) made no longer than its limit, every state of it
// shortened in proportion and kept at least one frame long, so the parameters still glide in and out of it.
void SpeechEngine::Private::shortenSilences()
{
    HTS_SStreamSet& states = engine->sss;
    const size_t perLabel = states.nstate;
    const int labels = JPCommon_get_label_size(&jpcommon);
    char** features = JPCommon_get_label_feature(&jpcommon);
    const double frameMs =
        1000.0 * double(engine->condition.fperiod) / double(engine->condition.sampling_frequency);
    if (perLabel == 0 || states.total_state != size_t(labels) * perLabel || frameMs <= 0)
        return;
    // The opening silence (label 0) is skipped by the Utterance itself.
    for (int label = 1; label < labels; ++label) {
        const QByteArray phoneme = phonemeOf(QByteArray(features[label]));
        int limitMs = 0;
        if (phoneme == "pau")
            limitMs = saysNormally() ? kLongestNormalPauseMs : kLongestPauseMs;
        else if (phoneme == "sil" && label == labels - 1)
            limitMs = kClosingSilenceMs;
        if (limitMs == 0)
            continue;
        size_t* duration = states.duration + size_t(label) * perLabel;
        const size_t before = std::accumulate(duration, duration + perLabel, size_t(0));
        const size_t limit = std::max(perLabel, size_t(limitMs / frameMs));
        if (before <= limit)
            continue;
        // Cumulative rounding: the shortened states add up to the limit.
        size_t sum = 0;
        size_t made = 0;
        for (size_t s = 0; s < perLabel; ++s) {
            sum += duration[s];
            const size_t end = std::max(made + 1, (sum * limit + before / 2) / before);
            duration[s] = end - made;
            made = end;
        }
        states.total_frame = states.total_frame - before + made;
    }
}

// A phoneme's accent phrase is told by its label's /F: field (the phrase's morae, accent and place in its
// breath group) with its /I: field (the breath group's place in the utterance); pauses and silences belong to
// none. A break is where a phrase after the first begins, or the start of the pause before it: a clip cut
// there ends with a whole word and no part of the next.
QList<qint64> SpeechEngine::Private::phraseBreaks(size_t firstFrame)
{
    const int labels = JPCommon_get_label_size(&jpcommon);
    char** features = JPCommon_get_label_feature(&jpcommon);
    const size_t perLabel = HTS_Engine_get_nstate(engine);
    const double rate = double(HTS_Engine_get_sampling_frequency(engine));
    const double fperiod = double(HTS_Engine_get_fperiod(engine));
    QList<qint64> breaks;
    if (perLabel == 0 || HTS_Engine_get_total_state(engine) != size_t(labels) * perLabel || rate <= 0)
        return breaks;
    constexpr size_t kNone = size_t(-1);
    size_t frame = 0;
    size_t pauseFrom = kNone;
    QByteArray phrase;
    for (int label = 0; label < labels; ++label) {
        const QByteArray feature(features[label]);
        const QByteArray phoneme = phonemeOf(feature);
        if (phoneme == "pau" || phoneme == "sil") {
            if (pauseFrom == kNone)
                pauseFrom = frame;
        } else {
            const QByteArray own = fieldOf(feature, "/F:") + fieldOf(feature, "/I:");
            if (!phrase.isEmpty() && own != phrase) {
                const size_t at = std::max(pauseFrom == kNone ? frame : pauseFrom, firstFrame);
                breaks << qint64(double(at - firstFrame) * fperiod * 1000.0 / rate);
            }
            phrase = own;
            pauseFrom = kNone;
        }
        for (size_t state = 0; state < perLabel; ++state)
            frame += HTS_Engine_get_state_duration(engine, size_t(label) * perLabel + state);
    }
    return breaks;
}

std::unique_ptr<SpeechEngine::Utterance> SpeechEngine::prepare(const QString& text, int leadingFramesKept)
{
    const bool made = d->makeLabels(text) && d->makeParameters(text);
    flushOpenJTalkLog();
    if (!made)
        return nullptr;

    auto u = std::make_unique<Utterance::Private>();
    HTS_SStreamSet* sss = &d->engine->sss;
    u->owner = d.get();
    u->generation = d->generation;
    u->streams = HTS_SStreamSet_get_nstream(sss);
    u->totalFrames = HTS_SStreamSet_get_total_frame(sss);
    u->fperiod = HTS_Engine_get_fperiod(d->engine);
    if (u->streams < 2 || u->streams > 3 || HTS_SStreamSet_get_vector_length(sss, 1) != 1 ||
        u->fperiod == 0) {
        qCWarning(lcSpeech) << "the voice's streams are not a spectrum, a pitch and a low-pass filter";
        return nullptr;
    }
    // The opening silence is the first label's states.
    size_t silence = 0;
    for (size_t state = 0; state < HTS_Engine_get_nstate(d->engine); ++state)
        silence += HTS_Engine_get_state_duration(d->engine, state);
    if (leadingFramesKept >= 0 && silence > size_t(leadingFramesKept))
        u->firstFrame = std::min(silence - size_t(leadingFramesKept), u->totalFrames);
    while (u->frame < u->firstFrame) {
        HTS_PStreamSet* pss = u->parameters();
        if (!pss)
            return nullptr;
        u->advance(pss);
    }
    u->breaks = d->phraseBreaks(u->firstFrame);
    u->spectrum.resize(HTS_SStreamSet_get_vector_length(sss, 0));
    if (u->streams >= 3)
        u->lowPass.resize(HTS_SStreamSet_get_vector_length(sss, 2));
    u->raw.resize(u->fperiod);
    const HTS_Condition& c = d->engine->condition;
    HTS_Vocoder_initialize(&u->vocoder, u->spectrum.size() - 1, c.stage, c.use_log_gain, c.sampling_frequency,
                           c.fperiod);
    return std::unique_ptr<Utterance>(new Utterance(std::move(u)));
}

SpeechAudio SpeechEngine::synthesize(const QString& text)
{
    SpeechAudio audio;
    audio.sampleRate = sampleRate();
    if (const std::unique_ptr<Utterance> utterance = prepare(text)) {
        audio.samples.reserve(size_t(utterance->sampleCount()));
        while (!utterance->atEnd())
            utterance->vocode(64, audio.samples);
    }
    return audio;
}

SpeechAudio SpeechEngine::wholeClip(const QString& text)
{
    SpeechAudio audio;
    audio.sampleRate = sampleRate();
    if (d->makeLabels(text) && d->makeParameters(text) && d->makeRest()) {
        // The first breath group's frames as the streamed clip plays them, in the whole phrase's place.
        HTS_PStreamSet& whole = d->engine->pss;
        for (size_t s = 0; s < whole.nstream && d->firstGroupEnd > 0; ++s) {
            const HTS_PStream& group = d->firstGroup.pstream[s];
            size_t dataFrames = 0;
            for (size_t f = 0; f < d->firstGroupEnd; ++f)
                dataFrames += !group.msd_flag || group.msd_flag[f] ? 1 : 0;
            for (size_t f = 0; f < dataFrames; ++f)
                std::copy_n(group.par[f], group.vector_length, whole.pstream[s].par[f]);
        }
    }
    if (d->restMade && !d->restFailed && HTS_Engine_generate_sample_sequence(d->engine) == TRUE) {
        const size_t count = HTS_Engine_get_nsamples(d->engine);
        audio.samples.reserve(count);
        for (size_t i = 0; i < count; ++i)
            audio.samples.push_back(toSample(HTS_Engine_get_generated_speech(d->engine, i)));
    }
    flushOpenJTalkLog();
    d->refresh();
    return audio;
}

SpeechEngine::Utterance::Utterance(std::unique_ptr<Private> p) : d(std::move(p)) {}

SpeechEngine::Utterance::~Utterance()
{
    // The vocoder belongs to this utterance and is cleared in every case. The engine is refreshed
    // only while the utterance is current, as it would otherwise wipe the parameters of a newer
    // one.
    HTS_Vocoder_clear(&d->vocoder);
    // The utterance's parameters, labels and analysis are the engine's until its next text: handed back
    // now, so that an engine between phrases holds only its dictionary and voice.
    if (d->isCurrent())
        d->owner->refresh();
}

int SpeechEngine::Utterance::sampleRate() const
{
    return int(d->owner->engine->condition.sampling_frequency);
}

qint64 SpeechEngine::Utterance::sampleCount() const
{
    // With 200 frames in all, a start at 56 and 240 samples per frame this is 144 * 240 = 34560,
    // or 720 ms at 48000 Hz.
    return qint64((d->totalFrames - d->firstFrame) * d->fperiod);
}

qint64 SpeechEngine::Utterance::durationMs() const
{
    return sampleCount() * 1000 / sampleRate();
}

QList<qint64> SpeechEngine::Utterance::breaksMs() const
{
    return d->breaks;
}

bool SpeechEngine::Utterance::atEnd() const
{
    return d->frame >= d->totalFrames || !d->isCurrent() || d->owner->restFailed;
}

size_t SpeechEngine::Utterance::vocode(size_t frames, std::vector<qint16>& out)
{
    size_t added = 0;
    const HTS_Condition& c = d->owner->engine->condition;
    std::vector<double> pitch(1);
    for (; frames > 0 && !atEnd(); --frames) {
        HTS_PStreamSet* pss = d->parameters();
        if (!pss)
            break;
        d->copyFrame(pss, 0, d->spectrum);
        d->copyFrame(pss, 1, pitch);
        if (d->streams >= 3)
            d->copyFrame(pss, 2, d->lowPass);
        HTS_Vocoder_synthesize(&d->vocoder, d->spectrum.size() - 1, pitch[0], d->spectrum.data(),
                               d->lowPass.size(), d->lowPass.empty() ? nullptr : d->lowPass.data(), c.alpha,
                               c.beta, c.volume, d->raw.data(), nullptr);
        for (double x : d->raw)
            out.push_back(toSample(x));
        added += d->raw.size();
        d->advance(pss);
    }
    return added;
}
