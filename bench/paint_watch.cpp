/*
 * Gathers the widgets painted while a window's expose or update request runs, and hands them to a
 * listener as one frame. The application-wide filter sees the outer event first and delivers it
 * itself; the paint events sent meanwhile come back through the same filter and fill a shared set.
 * Clock and memory readings are plain functions beside it.
 */
#include "paint_watch.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QWindow>

#include <ctime>
#include <initializer_list>
#include <utility>

namespace bench {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Memory memory()
{
    Memory m;
    // "Name:   1234 kB" lines.
    auto read = [](const QString& file,
                   const std::initializer_list<std::pair<QByteArrayView, long*>>& wanted) {
        QFile in(file);
        // A file that cannot be opened leaves its figures at 0.
        if (!in.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : in.readAll().split('\n')) {
            // The colon in each name keeps "Pss:" from matching a line such as "Pss_Dirty:".
            for (const auto& [name, value] : wanted)
                if (line.startsWith(name))
                    *value = line.mid(name.size()).trimmed().split(' ').value(0).toLong();
        }
    };
    read(QStringLiteral("/proc/self/smaps_rollup"),
         {{"Anonymous:", &m.anonymousKb}, {"Pss:", &m.pssKb}, {"Rss:", &m.rssKb}});
    read(QStringLiteral("/proc/self/status"), {{"VmHWM:", &m.peakRssKb}});
    return m;
}

bool PaintWatch::Frame::contains(const QWidget* widget) const
{
    // A painted descendant counts too, but only within the same window, as isAncestorOf() stops
    // there.
    for (const QWidget* w : painted)
        if (w == widget || widget->isAncestorOf(w))
            return true;
    return false;
}

PaintWatch::PaintWatch(Listener listener, QObject* parent) : QObject(parent), m_listener(std::move(listener))
{
    qApp->installEventFilter(this);
}

PaintWatch::~PaintWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        if (watched->isWidgetType())
            m_painted.insert(static_cast<QWidget*>(watched));
        return false;
    }
    // The two events in which a window is drawn: expose (to its QWindow) and update request (to its
    // top-level widget). Run them here, to their end, and report what was drawn.
    QWidget* window = nullptr;
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == watched)
                window = top;
    } else if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow()) {
        window = static_cast<QWidget*>(watched);
    }
    if (!window)
        return false;
    // Only the outermost event starts a new set; paints of nested ones join its frame.
    if (m_depth++ == 0)
        m_painted.clear();
    watched->event(event);
    // An event that painted nothing is not reported.
    if (--m_depth == 0 && !m_painted.isEmpty()) {
        Frame frame{window, std::exchange(m_painted, {}), nowNs()};
        m_listener(frame);
    }
    // Already delivered above; returning false would make Qt deliver it again.
    return true;
}

} // namespace bench
