#include "attempt_saver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(recordsLog, "pipora.records")

// An attempt to save, or (with `choice` set) the child chosen on the register to keep.
struct Job
{
    quint64 number = 0;
    QDir folder;
    Records::Attempt attempt;
    std::optional<qint64> choice;
};

class Saver
{
public:
    ~Saver() { stop(); }

    quint64 hand(Job job)
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable()) {
            m_stopping = false;
            m_thread = std::thread([this] { run(); });
            // The application object takes Qt's SQL driver with it: save what is left before it goes.
            if (QCoreApplication::instance() && !m_drainAdded) {
                m_drainAdded = true;
                qAddPostRoutine([] { instance().stop(); });
            }
        }
        const quint64 number = ++m_handedOver;
        job.number = number;
        if (job.choice)
            m_choices[job.folder.absolutePath()] = {number, *job.choice};
        m_jobs.push_back(std::move(job));
        m_wake.notify_all();
        return number;
    }

    std::optional<Refusal> wait(quint64 number)
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_saved >= number; });
        const auto found = m_refusals.find(number);
        return found == m_refusals.end() ? std::nullopt : std::optional<Refusal>(found->second);
    }

    std::optional<qint64> pendingChoice(const QDir& folder)
    {
        std::unique_lock lock(m_mutex);
        const auto found = m_choices.find(folder.absolutePath());
        if (found == m_choices.end() || found->second.first <= m_saved)
            return std::nullopt;
        return found->second.second;
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_saved >= m_handedOver; });
    }

    QList<double> saveTimes()
    {
        std::unique_lock lock(m_mutex);
        return m_times;
    }

    // Saves everything handed over, then ends the thread; a later save starts it again.
    void stop()
    {
        {
            std::unique_lock lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
            m_wake.notify_all();
        }
        m_thread.join();
        m_thread = std::thread();
    }

    static Saver& instance()
    {
        static Saver saver;
        return saver;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, everything saved
            const Job job = m_jobs.front();
            m_jobs.pop_front();
            lock.unlock();

            QElapsedTimer timer;
            timer.start();
            std::optional<Refusal> refusal;
            {
                RecordsStore store;
                Outcome<void> saved = store.open(job.folder);
                if (saved)
                    saved = job.choice ? store.choose(*job.choice) : store.record(job.attempt);
                if (!saved)
                    refusal = saved.refusal();
            }
            const double ms = timer.nsecsElapsed() / 1e6;
            bool& logged = job.choice ? m_choiceLogged : m_attemptLogged;
            if (refusal && !logged) {
                logged = true;
                qCWarning(recordsLog).noquote()
                    << (job.choice ? "the child chosen could not be kept:" : "an attempt could not be saved:")
                    << refusal->message;
            }

            lock.lock();
            if (!job.choice)
                m_times.append(ms);
            if (refusal)
                m_refusals.emplace(job.number, *refusal);
            // Only the answers someone may still ask for are kept: the last few hundred.
            while (!m_refusals.empty() && m_refusals.begin()->first + 1000 < job.number)
                m_refusals.erase(m_refusals.begin());
            if (m_times.size() > 100000)
                m_times.remove(0, m_times.size() - 100000);
            m_saved = job.number;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake; // a job handed over, or stopping
    std::condition_variable m_done; // a job saved
    std::deque<Job> m_jobs;
    std::map<quint64, Refusal> m_refusals;
    std::map<QString, std::pair<quint64, qint64>> m_choices; // per folder: the last choice's number, child
    QList<double> m_times;
    quint64 m_handedOver = 0;
    quint64 m_saved = 0;
    bool m_stopping = false;
    bool m_drainAdded = false;
    // A refusal written to the log, of an attempt and of a choice; touched by the saving thread only.
    bool m_attemptLogged = false;
    bool m_choiceLogged = false;
    std::thread m_thread;
};

} // namespace

namespace AttemptSaver {

quint64 save(const QDir& folder, const Records::Attempt& attempt)
{
    return Saver::instance().hand({0, folder, attempt, std::nullopt});
}

quint64 choose(const QDir& folder, qint64 child)
{
    return Saver::instance().hand({0, folder, {}, child});
}

std::optional<qint64> pendingChoice(const QDir& folder)
{
    return Saver::instance().pendingChoice(folder);
}

std::optional<Refusal> wait(quint64 number)
{
    return Saver::instance().wait(number);
}

void waitForAll()
{
    Saver::instance().waitForAll();
}

QList<double> saveTimes()
{
    return Saver::instance().saveTimes();
}

} // namespace AttemptSaver
