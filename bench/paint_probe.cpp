// pipora_paint_probe: loaded into a program with LD_PRELOAD, tells when its windows have first been drawn.
//
// The probe changes nothing in the program it is loaded into until the moment it reports: at the
// QApplication's construction (once Qt has connected to the display) it prints
//     pipora-probe application <CLOCK_MONOTONIC ns>
// and installs a PaintWatch, and once every window named in
// PIPORA_PROBE_WINDOWS (object names, comma-separated) has been drawn and flushed it prints
//     pipora-probe painted <CLOCK_MONOTONIC ns> <CPU time of the process so far, µs>
// on standard output, followed by
//     pipora-probe speech-mapped <the speech stack's libraries then mapped, comma-separated, or ->
// With PIPORA_PROBE_SMAPS set, it also copies /proc/self/smaps at that moment to the file it names, to see
// what is resident at the first paint. It then lets the program run PIPORA_PROBE_LINGER_MS milliseconds more
// (default 0), prints
//     pipora-probe memory <anonymous kB> <PSS kB> <RSS kB> <peak RSS kB>
// (bench::Memory)
// and ends the process at once, without the program's own shutdown.

#include "paint_watch.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace {

void finish()
{
    const bench::Memory m = bench::memory();
    std::printf("pipora-probe memory %ld %ld %ld %ld\n", m.anonymousKb, m.pssKb, m.rssKb, m.peakRssKb);
    std::fflush(stdout);
    std::_Exit(0);
}

// The libraries of the speech stack (the module, espeak-ng, MeCab, the audio output) mapped right now.
std::string speechMapped()
{
    static const char* const speech[] = {"libpipora-speech", "libespeak-ng", "libmecab",
                                         "libQt6Multimedia", "libasound",    "libpulse"};
    std::string found;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, maps)) {
            const char* slash = std::strrchr(line, '/');
            if (!slash)
                continue;
            for (const char* library : speech) {
                if (std::strncmp(slash + 1, library, std::strlen(library)) == 0 &&
                    found.find(library) == std::string::npos)
                    found += (found.empty() ? "" : ",") + std::string(library);
            }
        }
        std::fclose(maps);
    }
    return found.empty() ? "-" : found;
}

void startProbe()
{
    const QStringList wanted =
        QString::fromLocal8Bit(qgetenv("PIPORA_PROBE_WINDOWS")).split(u',', Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return;
    std::printf("pipora-probe application %lld\n", static_cast<long long>(bench::nowNs()));
    const int lingerMs = qEnvironmentVariableIntValue("PIPORA_PROBE_LINGER_MS");
    auto* waiting = new QSet<QString>(wanted.begin(), wanted.end());
    new bench::PaintWatch(
        [waiting, lingerMs](const bench::PaintWatch::Frame& frame) {
            if (waiting->isEmpty() || !frame.painted.contains(frame.window))
                return;
            waiting->remove(frame.window->objectName());
            if (!waiting->isEmpty())
                return;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long long cpuUs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL +
                                    usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
            std::printf("pipora-probe painted %lld %lld\n", static_cast<long long>(frame.doneNs), cpuUs);
            std::printf("pipora-probe speech-mapped %s\n", speechMapped().c_str());
            if (const QByteArray copy = qgetenv("PIPORA_PROBE_SMAPS"); !copy.isEmpty()) {
                QFile in(QStringLiteral("/proc/self/smaps")), out(QString::fromLocal8Bit(copy));
                if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                    out.write(in.readAll());
            }
            std::fflush(stdout);
            if (lingerMs <= 0)
                finish();
            QTimer::singleShot(lingerMs, qApp, &finish);
        },
        qApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
