#include "pacing_clock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <map>
#include <memory>

namespace {

class RealClock final : public PacingClock
{
public:
    RealClock() { m_clock.start(); }

    qint64 nowMs() const override { return m_clock.elapsed(); }

    int callAfter(int ms, std::function<void()> call) override
    {
        const int id = ++m_lastId;
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id, call = std::move(call)] {
            // The timer goes before the call, which may ask for the next one.
            const auto found = m_timers.find(id);
            if (found == m_timers.end())
                return;
            found->second.release()->deleteLater();
            m_timers.erase(found);
            call();
        });
        timer->start(std::max(0, ms));
        m_timers.emplace(id, std::move(timer));
        return id;
    }

    void cancel(int id) override { m_timers.erase(id); }

private:
    QElapsedTimer m_clock;
    int m_lastId = 0;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

} // namespace

PacingClock& PacingClock::real()
{
    // Made by the first character, on the user-interface thread, and kept for the process: its timers are
    // the characters', and every character cancels its own before it goes.
    static RealClock* clock = new RealClock;
    return *clock;
}
