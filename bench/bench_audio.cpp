// pipora-bench-audio: the audio output while the till stands idle, and the first clip after the quiet.
//
//     pipora-bench-audio [QUIET_S] [ROUNDS]
//
// A clip is played to its end on the default output (run it with a sound server: scripts/bench starts one
// with a null sink), then nothing for a second and QUIET_S seconds (10): the context switches of every
// thread of the process over those QUIET_S seconds are its wakeups (the main thread sleeps through it; the
// figure is the output's own threads, the writer and the sound server's client). Then one clip is played and
// timed from play() until the server reports its first samples played: the first sound after a quiet spell.
// ROUNDS times (3).
//
// Prints its figures beside their targets; it never fails on a slow machine.

#include "audio_player.h"
#include "pcm_output.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

SpeechAudio tone(int ms)
{
    SpeechAudio audio;
    audio.sampleRate = 48000;
    for (int i = 0; i < ms * audio.sampleRate / 1000; ++i)
        audio.samples.push_back(i % 100 < 50 ? 6000 : -6000);
    return audio;
}

// Every thread's context switches (voluntary and not), by thread id, with its name.
struct ThreadSwitches
{
    QString name;
    long long switches = 0;
};

std::map<QString, ThreadSwitches> contextSwitches()
{
    std::map<QString, ThreadSwitches> threads;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        ThreadSwitches thread;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                thread.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:") ||
                     line.startsWith("nonvoluntary_ctxt_switches:"))
                thread.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        threads[tid] = thread;
    }
    return threads;
}

bool playToEnd(AudioPlayer& player, int ms)
{
    QSignalSpy finished(&player, &AudioPlayer::finished);
    player.play(tone(ms));
    return player.isAudible() && finished.wait(ms + 5000);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int quietS = std::max(1, args.value(1, QStringLiteral("10")).toInt());
    const int rounds = std::max(1, args.value(2, QStringLiteral("3")).toInt());

    AudioPlayer::warmUp();
    AudioPlayer player;
    if (!playToEnd(player, 300)) {
        std::printf("the audio output: no sound server or device here, nothing to measure\n");
        return 0;
    }
    std::vector<double> wakeupsPerS, firstHeardMs;
    std::map<QString, double> byThread; // the worst round's wakeups per second, by thread name
    for (int round = 0; round < rounds; ++round) {
        // Counted from a second after the clip's end: the output's own winding down is not idling.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto before = contextSwitches();
        std::this_thread::sleep_for(std::chrono::seconds(quietS));
        const auto after = contextSwitches();
        const QString self = QString::number(QCoreApplication::applicationPid());
        long long total = 0;
        std::map<QString, long long> roundByThread;
        for (const auto& [tid, thread] : after) {
            if (tid == self)
                continue; // the bench's own main thread, asleep
            const auto was = before.find(tid);
            const long long n = thread.switches - (was == before.end() ? 0 : was->second.switches);
            total += n;
            roundByThread[thread.name] += n;
        }
        wakeupsPerS.push_back(double(total) / quietS);
        if (qEnvironmentVariableIsSet("PIPORA_BENCH_VERBOSE"))
            for (const auto& [tid, thread] : after)
                std::fprintf(stderr, "round %d: thread %s %s: %lld switches\n", round, qPrintable(tid),
                             qPrintable(thread.name),
                             thread.switches - (before.count(tid) ? before.at(tid).switches : 0));
        for (const auto& [name, n] : roundByThread)
            byThread[name] = std::max(byThread[name], double(n) / quietS);

        // The first clip after the quiet: from play() to the first samples the server reports played.
        QSignalSpy finished(&player, &AudioPlayer::finished);
        QElapsedTimer clock;
        clock.start();
        player.play(tone(300));
        double heardMs = -1;
        while (clock.elapsed() < 2000) {
            if (player.positionMs() > 0 || !player.isPlaying()) {
                heardMs = double(clock.nsecsElapsed()) / 1e6;
                break;
            }
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // positionMs() counts whole milliseconds: the first one played has been heard by then.
        firstHeardMs.push_back(heardMs);
        if (!finished.wait(5000))
            std::fprintf(stderr, "round %d: the clip did not end\n", round);
    }
    std::sort(wakeupsPerS.begin(), wakeupsPerS.end());
    std::sort(firstHeardMs.begin(), firstHeardMs.end());
    std::printf("the audio output standing idle, %d rounds of %d s of quiet after a clip\n", rounds, quietS);
    std::printf("  wakeups of its threads          max %5.2f /s   target 0 /s  %s\n", wakeupsPerS.back(),
                wakeupsPerS.back() < 0.05 ? "met" : "MISSED");
    for (const auto& [name, perS] : byThread)
        if (perS > 0)
            std::printf("    %-16s %5.2f /s\n", qPrintable(name), perS);
    std::printf("  the first clip after the quiet: play() -> first sample played   max %5.1f ms   "
                "target <= 30 ms  %s\n",
                firstHeardMs.back(),
                firstHeardMs.front() >= 0 && firstHeardMs.back() <= 30 ? "met" : "MISSED");
    return 0;
}
