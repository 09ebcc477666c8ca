// pipora-bench-startup: start-up time and start-up memory of pipora against a bare Qt Widgets window.
//
//     pipora-bench-startup PROBE PIPORA BARE SAME SAME_VOICE SHOP_DIR [RUNS]
//
// Starts PIPORA (in SHOP_DIR, so the catalogue is real), BARE and SAME (the same two windows built straight
// with Qt, bench/same_windows.cpp) in turn, RUNS times each after one unmeasured start of each, with the
// paint probe PROBE preloaded. A start is timed from just before the launcher forks to the moment the probe
// saw the last of the program's first windows drawn: the register and the registration screen for pipora, the
// one window for BARE. Then a few more starts of each linger 1.5 s after their first paint (so pipora's
// speech engine has loaded) and report their memory: anonymous memory and PSS (bench::Memory in
// paint_watch.h says why these, and RSS only for information), and so does SAME_VOICE, the same windows
// with the character's voice loaded beside them: the memory any program showing these windows and speaking
// with this voice holds. Prints medians (wall clock, and the CPU time
// the program used until its paint, which other work on a busy machine moves less) and the ratios against
// their targets; it never fails on a slow machine. Its last lines, FLOOR_ANON_KB= and FLOOR_PSS_KB=, hand
// the same windows' memory to the session benchmark, FLOOR_VOICE_ANON_KB= the same windows' with the voice.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Run
{
    long long platformNs = 0; // from fork to Qt's connection to the display (the probe's start-up hook)
    long long paintedNs = 0;  // from fork to the first paint of every window
    long long cpuUs = 0;      // CPU time the program had used by then
    // When the probe ended the program (lingering starts only), in kB.
    long anonymousKb = 0, pssKb = 0, rssKb = 0, peakRssKb = 0;
    bool measured = false;
    std::string speechMapped; // the speech stack's libraries mapped at the first paint ("-": none)
};

struct Program
{
    std::string path;
    std::string windows; // object names of the windows that must have painted
    std::string dir;
};

std::optional<Run> start(const std::string& probe, const Program& program, int lingerMs)
{
    int out[2];
    if (pipe(out) != 0)
        return std::nullopt;
    const long long t0 = nowNs();
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (chdir(program.dir.c_str()) != 0)
            _exit(127);
        setenv("LD_PRELOAD", probe.c_str(), 1);
        setenv("PIPORA_PROBE_WINDOWS", program.windows.c_str(), 1);
        setenv("PIPORA_PROBE_LINGER_MS", std::to_string(lingerMs).c_str(), 1);
        execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    const long long deadline = t0 + 60LL * 1000000000;
    for (;;) {
        pollfd pfd{out[0], POLLIN, 0};
        const long long left = (deadline - nowNs()) / 1000000;
        if (left <= 0 || poll(&pfd, 1, int(left)) <= 0)
            break;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    close(out[0]);
    kill(pid, SIGKILL); // normally gone already
    waitpid(pid, nullptr, 0);

    Run run;
    bool painted = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        long long ns = 0;
        long anonymous = 0, pss = 0, rss = 0, peak = 0;
        long long cpu = 0;
        if (std::sscanf(line.c_str(), "pipora-probe application %lld", &ns) == 1) {
            run.platformNs = ns - t0;
        } else if (std::sscanf(line.c_str(), "pipora-probe painted %lld %lld", &ns, &cpu) == 2) {
            run.paintedNs = ns - t0;
            run.cpuUs = cpu;
            painted = true;
        } else if (line.rfind("pipora-probe speech-mapped ", 0) == 0) {
            run.speechMapped = line.substr(std::strlen("pipora-probe speech-mapped "));
        } else if (std::sscanf(line.c_str(), "pipora-probe memory %ld %ld %ld %ld", &anonymous, &pss, &rss,
                               &peak) == 4) {
            run.anonymousKb = anonymous;
            run.pssKb = pss;
            run.rssKb = rss;
            run.peakRssKb = peak;
            run.measured = true;
        }
    }
    if (!painted) {
        std::fprintf(stderr, "%s: no first paint reported\n", program.path.c_str());
        return std::nullopt;
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s PROBE PIPORA BARE SAME SAME_VOICE SHOP_DIR [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string probe = argv[1];
    const Program pipora{argv[2], "register,registration", argv[6]};
    const Program bare{argv[3], "bare", argv[6]};
    const Program same{argv[4], "register,registration", argv[6]};
    const Program sameWithVoice{argv[5], "register,registration", argv[6]};
    const int runs = argc > 7 ? std::max(1, std::atoi(argv[7])) : 15;

    // One unmeasured start of each fills the page cache and font caches for all alike.
    if (!start(probe, pipora, 0) || !start(probe, bare, 0) || !start(probe, same, 0))
        return 1;
    // The measured starts of one program: ms to the first paint, ms to the display connection, CPU ms.
    struct Samples
    {
        std::vector<double> paint, platform, cpu;
    };
    Samples piporaRuns, bareRuns, sameRuns;
    std::string speechAtPaint;
    for (int i = 0; i < runs; ++i) {
        // Rotate which goes first, so none always follows the same one.
        const std::pair<const Program*, Samples*> programs[] = {
            {&pipora, &piporaRuns}, {&bare, &bareRuns}, {&same, &sameRuns}};
        for (int k = 0; k < 3; ++k) {
            const auto [program, samples] = programs[(i + k) % 3];
            const auto run = start(probe, *program, 0);
            if (!run)
                return 1;
            samples->paint.push_back(double(run->paintedNs) / 1e6);
            samples->platform.push_back(double(run->platformNs) / 1e6);
            samples->cpu.push_back(double(run->cpuUs) / 1e3);
            if (program == &pipora && run->speechMapped != "-" &&
                speechAtPaint.find(run->speechMapped) == std::string::npos)
                speechAtPaint += (speechAtPaint.empty() ? "" : " ") + run->speechMapped;
        }
    }
    const double bareMedian = median(bareRuns.paint);
    const double bareCpu = median(bareRuns.cpu);
    const double ratio = median(piporaRuns.paint) / bareMedian;
    auto line = [](const char* name, const Samples& runs) {
        std::printf("  %-22s %7.1f ms  (min %.1f, max %.1f; display connected at %.1f ms; CPU %.1f ms)\n",
                    name, median(runs.paint), *std::min_element(runs.paint.begin(), runs.paint.end()),
                    *std::max_element(runs.paint.begin(), runs.paint.end()), median(runs.platform),
                    median(runs.cpu));
    };
    std::printf("start-up: process start to first paint, median of %d each, in turn\n", runs);
    line("bare window", bareRuns);
    line("pipora register+registration", piporaRuns);
    line("the same windows, Qt only", sameRuns);
    std::printf("  %-22s %7.2fx     target <= 1.30x  %s\n", "ratio", ratio, verdict(ratio <= 1.3));
    std::printf("  %-22s %7.2fx     (CPU time to first paint; less moved by other work on the machine)\n",
                "CPU ratio", median(piporaRuns.cpu) / bareCpu);
    std::printf(
        "  %-22s %7.2fx     (CPU %.2fx) the same two windows built with Qt alone: any program pays it\n",
        "same windows, Qt only", median(sameRuns.paint) / bareMedian, median(sameRuns.cpu) / bareCpu);
    std::printf("  speech stack mapped at the first paint: %s\n",
                speechAtPaint.empty() ? "none (target: none)"
                                      : (speechAtPaint + "  MISSED (target: none)").c_str());

    // Memory after start-up: lingering long enough for the speech engine's warm-up to have run. A few
    // starts of each, in turn, since what a start has mapped and touched by then varies a little.
    const int lingerMs = 1500;
    const int memoryRuns = 3;
    struct MemorySamples
    {
        std::vector<double> anonymous, pss, rss, peakRss;
    };
    MemorySamples piporaMem, bareMem, sameMem, voiceMem;
    for (int i = 0; i < memoryRuns; ++i) {
        const std::pair<const Program*, MemorySamples*> programs[] = {
            {&pipora, &piporaMem}, {&bare, &bareMem}, {&same, &sameMem}, {&sameWithVoice, &voiceMem}};
        for (int k = 0; k < 4; ++k) {
            const auto [program, samples] = programs[(i + k) % 4];
            const auto run = start(probe, *program, lingerMs);
            if (!run || !run->measured)
                return 1;
            samples->anonymous.push_back(double(run->anonymousKb));
            samples->pss.push_back(double(run->pssKb));
            samples->rss.push_back(double(run->rssKb));
            samples->peakRss.push_back(double(run->peakRssKb));
        }
    }
    std::printf("memory %d ms after the first paint (pipora's speech loaded), median of %d starts each\n",
                lingerMs, memoryRuns);
    std::printf("  %-30s %9s %9s   %s\n", "", "anonymous", "PSS", "RSS, peak RSS (for information)");
    auto memoryLine = [](const char* name, const MemorySamples& m) {
        std::printf("  %-30s %6.1f MB %6.1f MB   %5.1f MB, %5.1f MB\n", name, median(m.anonymous) / 1024,
                    median(m.pss) / 1024, median(m.rss) / 1024, median(m.peakRss) / 1024);
    };
    memoryLine("bare window", bareMem);
    memoryLine("the same windows, Qt only", sameMem);
    memoryLine("the same windows and the voice", voiceMem);
    memoryLine("pipora", piporaMem);
    const double floorAnonymous = median(sameMem.anonymous);
    const double anonymousRatio = median(piporaMem.anonymous) / floorAnonymous;
    std::printf("  %-30s %7.2fx     target <= 1.50x  %s\n", "anonymous: pipora / same windows",
                anonymousRatio, verdict(anonymousRatio <= 1.5));
    std::printf("  %-30s %7.2fx     (the voice loaded: Open JTalk, its dictionary, Mei, the audio output)\n",
                "anonymous: pipora / same+voice", median(piporaMem.anonymous) / median(voiceMem.anonymous));
    std::printf("  %-30s %7.2fx     (PSS moves with what else the machine runs)\n",
                "PSS: pipora / same windows", median(piporaMem.pss) / median(sameMem.pss));
    std::printf("  %-30s %7.2fx     anonymous, %.2fx PSS (for information)\n", "pipora / bare window",
                median(piporaMem.anonymous) / median(bareMem.anonymous),
                median(piporaMem.pss) / median(bareMem.pss));
    std::printf("FLOOR_ANON_KB=%.0f\n", floorAnonymous);
    std::printf("FLOOR_PSS_KB=%.0f\n", median(sameMem.pss));
    std::printf("FLOOR_VOICE_ANON_KB=%.0f\n", median(voiceMem.anonymous));
    return 0;
}
