#pragma once

// Benchmarks of pipora (not tests: nothing here passes or fails, and ctest never runs it).
//
// PaintWatch tells when a window has really been drawn. It filters the application's events: a window's
// expose and update-request events are the ones in which Qt paints the window's widgets into the backing
// store and flushes it to the display, so the watch lets each of them run to its end inside the filter
// and then reports the frame: which window, which widgets got a paint event in it, and the monotonic time
// at which the flush was done. Start-up (paint_probe.cpp) and the press harness (bench_session.cpp) both
// measure "painted" this way, so the program and the bare window are judged alike.

#include <QObject>
#include <QSet>

#include <cstdint>
#include <functional>

class QWidget;

namespace bench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process, so a launcher and its child agree.
std::int64_t nowNs();

// What this process holds of the machine's memory, in kB.
//
// anonymousKb is what counts: the process's own pages (heap, stacks, private writes; `Anonymous` in
// /proc/self/smaps_rollup), which nothing but the process itself freeing them or ending gives back. pssKb
// adds its share of every file page it maps (a page mapped by n processes counts 1/n), so it moves with
// whatever else runs on the machine. Clean file pages (libraries' code, fonts, dictionaries) belong to the
// page cache: shared, and dropped by the kernel whenever it needs the memory, so taking them out of the
// process's page tables frees nothing. That is why resident size (rssKb, and its peak VmHWM) is shown for
// information only.
struct Memory
{
    long anonymousKb = 0;
    long pssKb = 0;
    long rssKb = 0;
    long peakRssKb = 0;
};
Memory memory();

class PaintWatch : public QObject
{
public:
    struct Frame
    {
        QWidget* window = nullptr; // the top-level widget that was drawn
        QSet<QWidget*> painted;    // every widget that got a paint event in this frame
        std::int64_t doneNs = 0;   // when the frame was drawn and flushed
        bool contains(const QWidget* widget) const;
    };
    using Listener = std::function<void(const Frame&)>;

    explicit PaintWatch(Listener listener, QObject* parent = nullptr);
    ~PaintWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Listener m_listener;
    QSet<QWidget*> m_painted;
    int m_depth = 0;
};

} // namespace bench
