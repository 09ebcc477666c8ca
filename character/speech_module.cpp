// libpipora-speech.so: the speech engine and the audio output behind the character's Voice interface.
//
// Synthesis runs on one thread of its own, never on the user-interface thread: Open JTalk reads the text and
// hts_engine makes the utterance's states (its length is known then) and its first breath group's
// parameters, and the vocoder runs a few frames at a time. The first frames go straight from this thread to
// the audio output, so the first sample is heard a few milliseconds after say(), while the rest is made ahead
// of playing. The player on the user-interface thread learns of the clip at the same moment and reports it
// started; the output's writer tells it when the clip is over.

#include "audio_player.h"
#include "pcm_output.h"
#include "speech_engine.h"
#include "speech_log.h"
#include "speech_stream.h"
#include "voice.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Frames vocoded before a clip is handed to the output (5 ms each), and then per step.
constexpr size_t kFirstFrames = 4;
constexpr size_t kStepFrames = 16;

// What a voice and the synthesis thread share about the voice's newest request.
//
// "Newest wins" is decided here and only here: a request whose number is no longer the line's is given up,
// wherever it is (waiting, being made, playing). The queue and the audio output decide nothing of it: the
// queue drops what is no longer current, the output plays the clip it is handed and stops the one it is
// told to.
struct VoiceLine
{
    std::mutex mutex;
    // Counts the voice's requests and stops; a request whose number is not the newest is given up.
    quint64 request = 0;
    // The output's number for the newest request's clip, once handed over (0: none).
    quint64 clip = 0;
    bool audible = true;
};

struct Job
{
    std::shared_ptr<VoiceLine> line;
    quint64 request = 0;
    QString text;
    // Called on the synthesis thread with the clip's stream and its output number once it is handed over.
    std::function<void(std::shared_ptr<const SpeechStream>, quint64)> started;
    // Handed to the output with the clip: tells the voice's player when the clip is over.
    PcmOutput::EndReport ended;
};

class Synthesizer
{
public:
    static Synthesizer& instance()
    {
        // Process-wide: one synthesis thread with its one engine (the dictionary and voice loaded once) for
        // every character, as the process has one audio output on which their clips replace each other.
        static Synthesizer one;
        return one;
    }

    void configure(const SpeechEngine::Options& options)
    {
        std::lock_guard lock(m_mutex);
        if (m_thread.joinable()) {
            qCWarning(lcSpeech) << "speech engine already running; new data locations ignored";
            return;
        }
        m_options = options;
    }

    // Starts the thread, which loads the engine at once. It reads no phrase ahead: reading the sale's
    // phrases at warm-up made the first press after start-up 0.3 ms sooner (7.9 against 8.2 ms, nine fresh
    // starts each), nothing a child hears.
    void warmUp()
    {
        std::lock_guard lock(m_mutex);
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] { run(); });
    }

    void add(Job job)
    {
        warmUp();
        {
            std::lock_guard lock(m_mutex);
            // A request still waiting that its voice has since replaced or stopped is not made at all.
            std::erase_if(m_jobs, [](const Job& waiting) { return !isCurrent(waiting); });
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    ~Synthesizer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    static bool isCurrent(const Job& job)
    {
        std::lock_guard lock(job.line->mutex);
        return job.line->request == job.request;
    }

    void run()
    {
        SpeechEngine engine(m_options);
        // Set while the heap holds pages a phrase freed: when the character falls silent.
        std::optional<Clock::time_point> silentFrom = Clock::now();
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                const auto due = [&] { return m_quit || !m_jobs.empty(); };
                if (silentFrom && !m_wake.wait_until(lock, *silentFrom + kQuietBeforeHandingBack, due)) {
                    lock.unlock();
                    handBackFreedMemory();
                    silentFrom.reset();
                    continue;
                }
                m_wake.wait(lock, due);
                if (m_quit)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (isCurrent(job))
                silentFrom = say(engine, job);
        }
    }

    // An utterance's parameters take a megabyte or more of this thread's heap (five for the longest
    // phrase) and are freed once it has been made; the C library would keep those pages for the next one,
    // however long the till then stands idle. They are handed back once the character has been silent for
    // a second: not while a child presses along as the phrases end, where the next phrase would pay a page
    // fault for every page it touches again, but in every pause. Measured on the session benchmark's
    // presses with the till then standing still: about 1.3 MB of anonymous memory back to the system
    // (11.3 MB before the trim, 10.0 MB after). The trim after a sale (heap_trim.h) would hand them back
    // too, but a pause need not end a sale.
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kQuietBeforeHandingBack{1000};
    static void handBackFreedMemory()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }

    // Whether a request waits that is still wanted: the process has one output, so a newer request of any
    // voice takes it from the phrase being made.
    bool newerWaiting()
    {
        std::lock_guard lock(m_mutex);
        return m_quit || std::any_of(m_jobs.begin(), m_jobs.end(), isCurrent);
    }

    // Says `job`; returns when its clip will have played (now if it was not played).
    Clock::time_point say(SpeechEngine& engine, const Job& job)
    {
        const std::unique_ptr<SpeechEngine::Utterance> utterance = engine.prepare(job.text);
        auto stream =
            std::make_shared<SpeechStream>(utterance ? utterance->sampleRate() : engine.sampleRate(),
                                           utterance ? utterance->sampleCount() : 0);
        std::vector<qint16> samples;
        if (utterance) {
            stream->setBreaksMs(utterance->breaksMs());
            utterance->vocode(kFirstFrames, samples);
            stream->append(samples.data(), samples.size());
        }
        {
            std::lock_guard lock(job.line->mutex);
            if (job.line->request != job.request)
                return Clock::now();
            job.line->clip = job.line->audible && stream->sampleCount() > 0
                                 ? PcmOutput::instance().play(stream, job.ended)
                                 : 0;
            job.started(stream, job.line->clip);
        }
        const Clock::time_point played = Clock::now() + std::chrono::milliseconds(stream->durationMs());
        while (utterance && !utterance->atEnd()) {
            // Another request waits (the child pressed again), or this one was stopped: the rest is not
            // needed.
            if (newerWaiting() || !isCurrent(job))
                break;
            samples.clear();
            utterance->vocode(kStepFrames, samples);
            stream->append(samples.data(), samples.size());
        }
        stream->finish();
        return played;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_quit = false;
    SpeechEngine::Options m_options;
    std::thread m_thread;
};

class PlayerVoice final : public Voice
{
public:
    PlayerVoice()
    {
        QObject::connect(&m_player, &AudioPlayer::started, &m_player, [this] {
            if (onStarted)
                onStarted();
        });
        QObject::connect(&m_player, &AudioPlayer::finished, &m_player, [this] {
            if (onFinished)
                onFinished();
        });
    }
    ~PlayerVoice() override { stop(); }

    void say(const QString& text, const QString& modeId) override
    {
        Q_UNUSED(modeId) // every mode speaks with the character's Japanese voice
        stop();
        quint64 request = 0;
        {
            std::lock_guard lock(m_line->mutex);
            request = ++m_line->request;
            m_line->audible = m_player.output() == AudioPlayer::Output::Default;
        }
        m_pending = true;
        // Called under the line's lock while the request is the newest: the voice is alive (its destructor
        // stops it under the same lock first).
        auto started = [this, request](std::shared_ptr<const SpeechStream> stream, quint64 clip) {
            // To the user-interface thread; dropped if the voice has gone by then.
            QMetaObject::invokeMethod(
                &m_player,
                [this, request, stream = std::move(stream), clip] {
                    {
                        std::lock_guard lock(m_line->mutex);
                        if (m_line->request != request)
                            return;
                    }
                    m_pending = false;
                    m_player.play(stream, clip);
                },
                Qt::QueuedConnection);
        };
        Synthesizer::instance().add({m_line, request, text, started, m_player.endReport()});
    }

    void stop() override
    {
        {
            std::lock_guard lock(m_line->mutex);
            ++m_line->request;
            if (m_line->clip)
                PcmOutput::instance().stop(m_line->clip);
            m_line->clip = 0;
        }
        m_pending = false;
        m_player.stop();
    }

    // A clip being made counts as playing: the balloon waits for it.
    bool isPlaying() const override { return m_pending || m_player.isPlaying(); }
    bool isAudible() const override { return m_player.isAudible(); }
    qint64 durationMs() const override { return m_player.durationMs(); }
    qint64 positionMs() const override { return m_player.positionMs(); }
    float level() const override { return m_player.level(); }
    QList<qint64> breaksMs() const override { return m_player.breaksMs(); }
    void silence() override { m_player.setOutput(AudioPlayer::Output::Silent); }

private:
    std::shared_ptr<VoiceLine> m_line = std::make_shared<VoiceLine>();
    bool m_pending = false;
    AudioPlayer m_player;
};

class Module final : public SpeechModule
{
public:
    void configure(const DataPaths& paths) override
    {
        SpeechEngine::Options options;
        options.voiceFile = paths.voiceFile;
        options.dictionaryDirs = paths.dictionaryDirs;
        options.shopDictionaries = paths.shopDictionaries;
        Synthesizer::instance().configure(options);
    }
    void warmUp() override
    {
        Synthesizer::instance().warmUp();
        AudioPlayer::warmUp();
    }
    std::unique_ptr<Voice> newVoice() override { return std::make_unique<PlayerVoice>(); }
};

} // namespace

extern "C" Q_DECL_EXPORT SpeechModule* pipora_speech_module_v3()
{
    // The module's entry object, holding nothing itself: it lives as long as the loaded library.
    static Module module;
    return &module;
}
