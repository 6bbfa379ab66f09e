// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The game as a player meets it, measured from outside on an X display (Xvfb): how long the
// window takes to appear complete, how much memory it holds, and how much processor time it
// uses while it waits. Beside it runs the floor, a bare Qt window (a QLabel in a QWidget) built
// by the same benchmark, measured the same way.
//
//   glimmet_bench_desktop --game <folder with glimmet> --floor <floor executable>
//                         [--runs N] [--idle-runs M] [--sound KEY=VALUE]... [--label TEXT]
//                         [--only-idle] [--before <folder>]
//                         [--peer NAME=EXECUTABLE]... [--peer-env KEY=VALUE]...
//   glimmet_bench_desktop --game <folder> --floor <exe> --timeline N [--sound KEY=VALUE]...
//                         [--before <folder>]
//   glimmet_bench_desktop --game <folder with glimmet> --long-play MINUTES [--sound KEY=VALUE]...
//                         [--label TEXT]
//
// --sound sets the game's environment for reaching (or not reaching) a sound output; --label
// names that setting in the rows that depend on it; --only-idle leaves out the floor and prints
// only the rows that depend on the sound output; --timeline prints the steps of the game's
// start-up (its own marks, GLIMMET_TRACE_STARTUP=1) after the process start instead. --before
// measures another build of the game (its folder) in the same rounds, for start-up and memory
// (and in the timeline); --peer another game of the kind, for its start-up, with the
// environment the --peer-env settings add.
// Start-up is the time from just before the process is started to its first frame on the
// screen, read by two readers on every start (first_frame.h): the first frame equal to the
// window's settled picture, polled every 0.5 ms, and the first frame not of one colour, taken
// at the display's damage report. For the game that is the settings page painted, all six
// pictures loaded and the settings file read (both happen before the window is shown). One start
// of each program comes first and is not counted.
//
// Processor time is utime + stime of /proc/<pid>/stat (all threads, ticks of 10 ms) over each
// window: 10 s on the settings page, 5 s of the key set-up waiting for a key, 10 s on a paused
// game page, and the game-over message and the farewell from the moment their box appears to
// the moment it goes. Memory is VmRSS one second after start-up, and two seconds after the first
// tune was asked for (a game start), when the synthesizer has its SoundFont.
//
// --long-play has a bot play the game for that many minutes, one game after another, in the well
// the settings file of the game's folder sets: it starts each game with Enter, presses the
// moving, colour-cycling and dropping keys at random every 100 ms or so, gives a name when a
// game sets a record, and waits out the game-over message. Resident memory (VmRSS) and the open
// file descriptors (/proc/<pid>/fd) are read on the settings page after the tenth game and
// after the last one, each time once the game has come to rest: its tune played out and the
// audio output let go, and the worker threads Qt keeps for 30 s after their last job (each with
// an eventfd) gone; the peak (VmHWM) at the end.
//
// Prints Markdown table rows: measure | game | floor | ratio | target.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "first_frame.h"

#include <fcntl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// --- the process ---------------------------------------------------------------------------

struct Process {
    pid_t pid = -1;
    Clock::time_point started;
    bool reaped = false;

    ~Process() { finish(); }

    // Ends it if it still runs (only this process, by its id) and reaps it.
    void finish()
    {
        if (pid <= 0 || reaped)
            return;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        reaped = true;
    }

    bool exitedWithin(Clock::duration limit)
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
};

void start(Process& process, const std::string& exe, const std::string& folder,
           const std::vector<std::string>& environment, const std::string& errorFile = {})
{
    process.started = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw Failure("fork failed");
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(errorFile.empty() ? null : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
             2);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    process.pid = pid;
}

// utime + stime in seconds, from /proc/<pid>/stat; readable until the process is reaped.
double cpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        throw Failure("cannot read /proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// A line of /proc/<pid>/status in MiB, such as "VmRSS" or "VmHWM".
double statusMiB(pid_t pid, const std::string& field)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    throw Failure("no " + field + " for " + std::to_string(pid));
}

double rssMiB(pid_t pid)
{
    return statusMiB(pid, "VmRSS");
}

// The process's open descriptors by what they lead to: a file's path, or the kind of a socket,
// pipe or other special file ("socket", "anon_inode:[eventfd]", ...).
std::map<std::string, int> openDescriptorKinds(pid_t pid)
{
    std::map<std::string, int> kinds;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (error)
            target = "?";
        else if (const auto colon = target.find(":["); colon != std::string::npos &&
                                                       target[0] != '/' &&
                                                       target.compare(0, colon, "anon_inode") != 0)
            target = target.substr(0, colon);  // socket:[1234] -> socket, pipe:[..] -> pipe
        ++kinds[target];
    }
    return kinds;
}

int total(const std::map<std::string, int>& kinds)
{
    int count = 0;
    for (const auto& [kind, n] : kinds)
        count += n;
    return count;
}

// The descriptors once the game is at rest on its settings page: at least 35 s after a game
// (Qt's pooled threads end 30 s after their last job), then the same listing twice 5 s apart.
std::map<std::string, int> restingDescriptorKinds(pid_t pid)
{
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(35s);
    std::map<std::string, int> kinds = openDescriptorKinds(pid);
    for (int tries = 0; tries < 12; ++tries) {
        std::this_thread::sleep_for(5s);
        std::map<std::string, int> again = openDescriptorKinds(pid);
        if (again == kinds)
            break;
        kinds = std::move(again);
    }
    return kinds;
}

// What differs between two listings, as "kind: before -> after" lines.
std::string descriptorChange(const std::map<std::string, int>& before,
                             const std::map<std::string, int>& after)
{
    std::map<std::string, std::pair<int, int>> both;
    for (const auto& [kind, n] : before)
        both[kind].first = n;
    for (const auto& [kind, n] : after)
        both[kind].second = n;
    std::string text;
    for (const auto& [kind, counts] : both)
        if (counts.first != counts.second)
            text += "  " + kind + ": " + std::to_string(counts.first) + " -> " +
                    std::to_string(counts.second) + "\n";
    return text;
}

// --- the display ---------------------------------------------------------------------------

class XScreen {
public:
    XScreen()
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            throw Failure("cannot open the display");
        // A window may be gone by the time it is asked about (a closing program): such a
        // request fails and is treated as finding nothing.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        root = DefaultRootWindow(display);
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        XSelectInput(display, root, SubstructureNotifyMask);
        XSync(display, False);
    }
    ~XScreen() { XCloseDisplay(display); }

    struct Event {
        Window window;
        bool mapped;
        Clock::time_point when;
    };

    // A window of the process mapped (or unmapped) after `since`, with this size.
    std::optional<Window> waitFor(pid_t pid, bool mapped, int width, int height,
                                  Clock::duration limit, Clock::time_point* when = nullptr)
    {
        const auto end = Clock::now() + limit;
        for (;;) {
            pump(0ms);
            for (auto it = events.begin(); it != events.end(); ++it) {
                if (it->mapped != mapped)
                    continue;
                const auto owner = owners.find(it->window);
                if (owner == owners.end() || owner->second.pid != pid ||
                    owner->second.width != width || owner->second.height != height)
                    continue;
                const Event found = *it;
                events.erase(events.begin(), it + 1);
                if (when)
                    *when = found.when;
                return found.window;
            }
            if (Clock::now() >= end)
                return std::nullopt;
            pump(2ms);
        }
    }

    void forget() { events.clear(); }

    ::Display* display = nullptr;
    Window root = 0;

private:
    struct Owner {
        pid_t pid;
        int width;
        int height;
    };

    // Handles the events that arrive within `wait` (or those already there).
    void pump(Clock::duration wait)
    {
        XFlush(display);
        if (!XPending(display) && wait > 0ms) {
            const int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval timeout{
                0, int(std::chrono::duration_cast<std::chrono::microseconds>(wait).count())};
            select(fd + 1, &set, nullptr, nullptr, &timeout);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify || event.type == UnmapNotify) {
                const Window window =
                    event.type == MapNotify ? event.xmap.window : event.xunmap.window;
                if (event.type == MapNotify)
                    learn(window);
                events.push_back({window, event.type == MapNotify, Clock::now()});
            }
        }
    }

    void learn(Window window)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (count == 1 && format == 32)
                pid = pid_t(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return;
        owners[window] = {pid, attributes.width, attributes.height};
    }

    Atom pidAtom = 0;
    std::vector<Event> events;
    std::map<Window, Owner> owners;
};

void xdotool(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw Failure("xdotool " + arguments + " failed");
}

// xdotool's --sync gives up after a short while, which a busy host can exceed: the long play
// tries a focus a few times before it counts as a failure.
void xdotoolPatiently(const std::string& arguments)
{
    for (int attempt = 1;; ++attempt) {
        try {
            xdotool(arguments);
            return;
        } catch (const Failure&) {
            if (attempt == 5)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
}

std::string id(Window window)
{
    return std::to_string(static_cast<unsigned long>(window));
}

constexpr int MainWidth = 518, MainHeight = 350;
constexpr int BoxWidth = 351, BoxHeight = 83;

struct Started {
    Window window;
    double startUpMs;     // the settled picture
    double firstDrawnMs;  // the first frame not of one colour, on X damage
};

// Starts the program and reads its first frame with both readers (see first_frame.h); the
// window must be `width` x `height` unless they are 0.
Started startAndWait(XScreen& screen, Process& process, const std::string& exe,
                     const std::string& folder, const std::vector<std::string>& environment,
                     const std::string& errorFile = {}, int width = MainWidth,
                     int height = MainHeight)
{
    screen.forget();
    FirstFrameWatch watch;
    start(process, exe, folder, environment, errorFile);
    const FirstFrames frames = watch.read(process.pid, process.started, 20s);
    if (!frames.window)
        throw Failure(exe + ": no window appeared within 20 s");
    if (width && (frames.width != width || frames.height != height))
        throw Failure(exe + ": the window is " + std::to_string(frames.width) + " x " +
                      std::to_string(frames.height));
    if (frames.settledMs < 0)
        throw Failure(exe + ": the window's picture did not settle");
    if (frames.firstDrawnMs < 0)
        throw Failure(exe + ": nothing was drawn in the window");
    return {frames.window, frames.settledMs, frames.firstDrawnMs};
}

// Processor share of one core over a window of `length`.
double cpuPercentOver(pid_t pid, Clock::duration length)
{
    const double before = cpuSeconds(pid);
    const auto from = Clock::now();
    std::this_thread::sleep_for(length);
    const double after = cpuSeconds(pid);
    return 100.0 * (after - before) / (ms(Clock::now() - from) / 1000.0);
}

// Processor share while a message box is up: from the moment it appears to the moment it goes.
double cpuPercentWhileBoxShows(XScreen& screen, pid_t pid, Clock::duration limit, double* shownMs)
{
    Clock::time_point shownAt, goneAt;
    const auto box = screen.waitFor(pid, true, BoxWidth, BoxHeight, 5s, &shownAt);
    if (!box)
        throw Failure("the message box did not appear");
    const double before = cpuSeconds(pid);
    if (!screen.waitFor(pid, false, BoxWidth, BoxHeight, limit, &goneAt))
        throw Failure("the message box did not go");
    // The process may have ended by now; its times stay readable until it is reaped.
    const double after = cpuSeconds(pid);
    *shownMs = ms(goneAt - shownAt);
    return 100.0 * (after - before) / (*shownMs / 1000.0);
}

struct Sample {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n == 0 ? NAN : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
    // The q-quantile, interpolated between the two nearest values.
    double quantile(double q) const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        if (v.empty())
            return NAN;
        const double at = q * double(v.size() - 1);
        const std::size_t below = std::size_t(at);
        const std::size_t above = std::min(below + 1, v.size() - 1);
        return v[below] + (v[above] - v[below]) * (at - double(below));
    }
};

std::string figure(const Sample& s, const char* unit, int decimals)
{
    if (s.values.empty())
        return "-";
    char text[128];
    std::snprintf(text, sizeof text, "%.*f %s (%.*f–%.*f, n=%zu)", decimals, s.median(), unit,
                  decimals, s.min(), decimals, s.max(), s.values.size());
    return text;
}

// The ratio column: with the ratios of the pairs (a run of the floor, then one of the game,
// each pair close together in time, so a load that comes and goes falls on both), their median,
// the middle half and the whole range; else the ratio of the medians.
void row(const std::string& measure, const Sample& game, const Sample* floor, const char* unit,
         int decimals, const std::string& target, const Sample* pairRatios = nullptr)
{
    std::string ratio = "-";
    if (pairRatios && !pairRatios->values.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "%.2f× (pairs: IQR %.2f–%.2f, range %.2f–%.2f, n=%zu)",
                      pairRatios->median(), pairRatios->quantile(0.25), pairRatios->quantile(0.75),
                      pairRatios->min(), pairRatios->max(), pairRatios->values.size());
        ratio = text;
    } else if (floor && !floor->values.empty() && !game.values.empty()) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f×", game.median() / floor->median());
        ratio = text;
    }
    std::printf(
        "| %s | %s | %s | %s | %s |\n", measure.c_str(), figure(game, unit, decimals).c_str(),
        floor ? figure(*floor, unit, decimals).c_str() : "-", ratio.c_str(), target.c_str());
    std::fflush(stdout);
}

// One program's first frames over the rounds, by both readers: their times, the difference
// between them on each start (settled − first drawn: how far the readers agree), and, for a
// program measured beside the floor, the ratio of each start to the floor's start just before.
struct StartUps {
    Sample settled, firstDrawn, gap, settledRatio, firstDrawnRatio;

    void add(const Started& started, const StartUps* floor = nullptr)
    {
        settled.add(started.startUpMs);
        firstDrawn.add(started.firstDrawnMs);
        gap.add(started.startUpMs - started.firstDrawnMs);
        if (floor) {
            settledRatio.add(started.startUpMs / floor->settled.values.back());
            firstDrawnRatio.add(started.firstDrawnMs / floor->firstDrawn.values.back());
        }
    }
};

constexpr const char* SettledReader = "settled picture, read every 0.5 ms";
constexpr const char* FirstDrawnReader = "first frame not of one colour, on X damage";

// The rows of a program's start-up beside the floor's, one for each reader.
void startUpRows(const std::string& measure, const StartUps& program, const StartUps& floor,
                 const std::string& settledTarget, const std::string& firstDrawnTarget)
{
    row(measure + " (" + SettledReader + ")", program.settled, &floor.settled, "ms", 1,
        settledTarget, &program.settledRatio);
    row(measure + " (" + FirstDrawnReader + ")", program.firstDrawn, &floor.firstDrawn, "ms", 1,
        firstDrawnTarget, &program.firstDrawnRatio);
}

// How far the two readers agree: the difference on each start, for a program and the floor.
void agreementRow(const std::string& measure, const StartUps& program, const StartUps& floor)
{
    std::printf("| %s: settled − first drawn, same start | %s | %s | - | within ±1 ms |\n",
                measure.c_str(), figure(program.gap, "ms", 2).c_str(),
                figure(floor.gap, "ms", 2).c_str());
    std::fflush(stdout);
}

struct GameFigures {
    StartUps startUp;
    Sample rss, rssAfterTune, settingsPage, keySetUp, pausedPage, gameOver, farewell;
    Sample gameOverMs, farewellMs;
};

// The settings page, the key set-up, a game started, paused and ended, and the farewell.
void playOnce(XScreen& screen, const std::string& folder,
              const std::vector<std::string>& environment, bool startUpOnly, GameFigures& out,
              const StartUps* floor)
{
    Process game;
    const Started started = startAndWait(screen, game, folder + "/glimmet", folder, environment);
    out.startUp.add(started, floor);
    std::this_thread::sleep_for(1s);
    out.rss.add(rssMiB(game.pid));
    const std::string window = id(started.window);
    if (startUpOnly) {
        // A game start asks for the first tune.
        xdotool("windowfocus --sync " + window + " key Return");
        std::this_thread::sleep_for(2s);
        out.rssAfterTune.add(rssMiB(game.pid));
        kill(game.pid, SIGTERM);  // the game closes its window as on any close
        if (!game.exitedWithin(10s))
            throw Failure("the game did not end after SIGTERM");
        return;
    }

    out.settingsPage.add(cpuPercentOver(game.pid, 10s));

    // The key set-up: a click on the "Ovládání" picture, then the prompt waits for a key.
    screen.forget();
    xdotool("mousemove --window " + window + " 64 148 click 1");
    if (!screen.waitFor(game.pid, true, BoxWidth, BoxHeight, 5s))
        throw Failure("the key set-up did not ask for a key");
    std::this_thread::sleep_for(500ms);
    out.keySetUp.add(cpuPercentOver(game.pid, 5s));
    // The five keys the game has anyway (keypad 4, 6, 0, 1, 5 by their key codes).
    for (const char* key : {"83", "85", "90", "87", "84"}) {
        xdotool("key " + std::string(key));
        std::this_thread::sleep_for(300ms);
    }
    if (!screen.waitFor(game.pid, false, BoxWidth, BoxHeight, 5s))
        throw Failure("the key set-up did not end after five keys");

    // A game: Enter starts it and asks for its tune, the pause button stops it.
    xdotool("windowfocus --sync " + window + " key Return");
    std::this_thread::sleep_for(2s);
    out.rssAfterTune.add(rssMiB(game.pid));
    xdotool("mousemove --window " + window + " 470 299 click 1");
    std::this_thread::sleep_for(4s);  // the start tune plays out
    out.pausedPage.add(cpuPercentOver(game.pid, 10s));

    // Escape ends the game: the game-over message for 5000 ms.
    screen.forget();
    xdotool("windowfocus --sync " + window + " key Escape");
    double shown = 0;
    out.gameOver.add(cpuPercentWhileBoxShows(screen, game.pid, 10s, &shown));
    out.gameOverMs.add(shown);

    // Escape on the settings page closes the window: the farewell for 2000 ms.
    std::this_thread::sleep_for(500ms);
    screen.forget();
    xdotool("windowfocus --sync " + window + " key Escape");
    out.farewell.add(cpuPercentWhileBoxShows(screen, game.pid, 10s, &shown));
    out.farewellMs.add(shown);
    if (!game.exitedWithin(10s))
        throw Failure("the game did not end after the farewell");
}

constexpr int NameDialogWidth = 249, NameDialogHeight = 89;

struct LongPlay {
    int games = 0;
    int records = 0;
    double minutes = 0;
    double rssAfterTen = NAN, rssAtEnd = NAN, peakAtEnd = NAN;
    int fdsAfterTen = -1, fdsAtEnd = -1;
    std::map<std::string, int> kindsAfterTen, kindsAtEnd;
};

// Games one after another for `minutes`, played by a bot that presses keys at random.
LongPlay playLong(XScreen& screen, const std::string& folder,
                  const std::vector<std::string>& environment, double minutes)
{
    Process game;
    const Started started = startAndWait(screen, game, folder + "/glimmet", folder, environment);
    const std::string window = id(started.window);
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double, std::ratio<60>>(minutes));
    // Keypad 4, 6, 5 and 0 by their key codes: left, right, colours, drop.
    const char* const keys[] = {"83", "85", "84", "90"};
    std::mt19937 random(20261223);
    std::discrete_distribution<int> pick({3, 3, 3, 2});
    std::uniform_int_distribution<int> pause(60, 140);
    LongPlay out;
    while (Clock::now() < end)
        try {
            screen.forget();
            xdotoolPatiently("windowfocus --sync " + window);
            xdotool("key Return");
            // The game runs until its game-over message or, for a record, the name dialog.
            for (;;) {
                if (screen.waitFor(game.pid, true, BoxWidth, BoxHeight, 0ms)) {
                    if (!screen.waitFor(game.pid, false, BoxWidth, BoxHeight, 15s))
                        throw Failure("the game-over message did not go");
                    break;
                }
                if (const auto dialog =
                        screen.waitFor(game.pid, true, NameDialogWidth, NameDialogHeight, 0ms)) {
                    xdotoolPatiently("windowfocus --sync " + id(*dialog));
                    xdotool("type Bot");
                    xdotool("key Return");
                    if (!screen.waitFor(game.pid, false, NameDialogWidth, NameDialogHeight, 15s))
                        throw Failure("the name dialog did not go");
                    ++out.records;
                    break;
                }
                if (Clock::now() > end + 10min)
                    throw Failure("a game did not end");
                xdotool("key " + std::string(keys[pick(random)]));
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            }
            ++out.games;
            if (out.games == 10) {
                out.kindsAfterTen = restingDescriptorKinds(game.pid);
                out.rssAfterTen = rssMiB(game.pid);
                out.fdsAfterTen = total(out.kindsAfterTen);
            }
        } catch (const Failure& failure) {
            // Say whether the game itself ended, and how, rather than only what the bot could not do.
            int status = 0;
            std::string what = failure.what();
            if (waitpid(game.pid, &status, WNOHANG) == game.pid) {
                game.reaped = true;
                what += WIFSIGNALED(status)
                            ? "; the game was ended by signal " + std::to_string(WTERMSIG(status))
                            : "; the game exited with " + std::to_string(WEXITSTATUS(status));
            }
            throw Failure(what + " (in game " + std::to_string(out.games + 1) + ", after " +
                          std::to_string(int(ms(Clock::now() - begin) / 1000)) + " s)");
        }
    out.kindsAtEnd = restingDescriptorKinds(game.pid);
    out.rssAtEnd = rssMiB(game.pid);
    out.peakAtEnd = statusMiB(game.pid, "VmHWM");
    out.fdsAtEnd = total(out.kindsAtEnd);
    out.minutes = ms(Clock::now() - begin) / 60000.0;
    kill(game.pid, SIGTERM);
    if (!game.exitedWithin(10s))
        throw Failure("the game did not end after SIGTERM");
    return out;
}

// Another game of the kind, as Debian packages it, measured in the same rounds: its first frame
// by the same readers, its window whatever size it has. It runs in the folder the benchmark runs
// in, with the environment --peer-env gives (a home of its own), and is ended after each start.
struct Peer {
    std::string name, executable;
    StartUps startUp;

    Started startOnce(XScreen& screen, const std::vector<std::string>& environment)
    {
        Process peer;
        const Started started = startAndWait(screen, peer, executable, ".", environment, {}, 0, 0);
        kill(peer.pid, SIGTERM);
        if (!peer.exitedWithin(5s))
            peer.finish();
        return started;
    }
    void warmUp(XScreen& screen, const std::vector<std::string>& environment)
    {
        startOnce(screen, environment);
    }
    void measure(XScreen& screen, const std::vector<std::string>& environment,
                 const StartUps& floor)
    {
        startUp.add(startOnce(screen, environment), &floor);
    }
};

// The start-up timeline: the game with GLIMMET_TRACE_STARTUP=1, its marks (read on the same
// clock as the launch) placed after the moment just before the process was started, the median
// of `runs` starts each, and the first frame on the screen as the other rows measure it, for the
// game and for the floor, started in turn. With a build before (`beforeFolder`), that one too
// in the same rounds, beside it.
struct Timeline {
    std::vector<std::string> order;
    std::map<std::string, Sample> marks;
    StartUps frame;

    void run(XScreen& screen, const std::string& folder, const std::vector<std::string>& traced,
             const std::string& traceFile, const StartUps& floor)
    {
        Process game;
        frame.add(startAndWait(screen, game, folder + "/glimmet", folder, traced, traceFile),
                  &floor);
        // Only its start is measured: ended at once, without its farewell.
        game.finish();
        const double launched =
            std::chrono::duration<double, std::milli>(game.started.time_since_epoch()).count();
        std::ifstream trace(traceFile);
        std::string line;
        while (std::getline(trace, line)) {
            std::istringstream fields(line);
            std::string tag, what;
            double clock = 0, sinceMain = 0;
            if (!(fields >> tag >> clock >> sinceMain) || tag != "glimmet-startup")
                continue;
            std::getline(fields >> std::ws, what);
            if (!marks.count(what))
                order.push_back(what);
            marks[what].add(clock - launched);
        }
    }

    std::string mark(const std::string& what) const
    {
        const auto found = marks.find(what);
        return found == marks.end() ? "-" : figure(found->second, "ms", 1);
    }
};

void printTimeline(XScreen& screen, const std::string& folder, const std::string& beforeFolder,
                   const std::string& floorExe, const std::vector<std::string>& environment,
                   int runs)
{
    Timeline game, before;
    StartUps floorFrame;
    char traceFile[] = "/tmp/glimmet-timeline-XXXXXX";
    const int fd = mkstemp(traceFile);
    if (fd < 0)
        throw Failure("no file for the timeline");
    close(fd);
    std::vector<std::string> traced = environment;
    traced.push_back("GLIMMET_TRACE_STARTUP=1");
    const bool withBefore = !beforeFolder.empty();
    // One start of each first, not counted: the files they read are in the page cache.
    for (const std::string& exe :
         {floorExe, folder + "/glimmet", withBefore ? beforeFolder + "/glimmet" : std::string()}) {
        if (exe.empty())
            continue;
        Process warm;
        startAndWait(screen, warm, exe, exe == floorExe ? "." : exe.substr(0, exe.rfind('/')),
                     environment);
        kill(warm.pid, SIGTERM);
        warm.exitedWithin(10s);
    }
    for (int run = 0; run < runs; ++run) {
        {
            Process floor;
            floorFrame.add(startAndWait(screen, floor, floorExe, ".", {}));
            kill(floor.pid, SIGTERM);
            floor.exitedWithin(5s);
        }
        // The build before in every other round first, so neither always follows the floor.
        if (withBefore && run % 2 == 1)
            before.run(screen, beforeFolder, traced, traceFile, floorFrame);
        game.run(screen, folder, traced, traceFile, floorFrame);
        if (withBefore && run % 2 == 0)
            before.run(screen, beforeFolder, traced, traceFile, floorFrame);
    }
    unlink(traceFile);
    std::vector<std::string> order = game.order;
    for (const std::string& what : before.order)
        if (!game.marks.count(what))
            order.push_back(what);
    std::printf(
        "| step of the start-up (GLIMMET_TRACE_STARTUP=1), ms after the process start | "
        "this build |%s\n",
        withBefore ? " the build before |" : "");
    std::printf("|---|---|%s\n", withBefore ? "---|" : "");
    std::printf("| process started (fork, just before exec) | 0 |%s\n", withBefore ? " 0 |" : "");
    for (const std::string& what : order)
        std::printf("| %s | %s |%s\n", what.c_str(), game.mark(what).c_str(),
                    withBefore ? (" " + before.mark(what) + " |").c_str() : "");
    const auto frames = [&](const char* reader, Sample StartUps::*times, Sample StartUps::*ratios) {
        std::printf("| first frame on the screen (%s): the game | %s |%s\n", reader,
                    figure(game.frame.*times, "ms", 1).c_str(),
                    withBefore ? (" " + figure(before.frame.*times, "ms", 1) + " |").c_str() : "");
        std::printf("| the floor's first frame in the same rounds (%s) | %s |%s\n", reader,
                    figure(floorFrame.*times, "ms", 1).c_str(), withBefore ? " |" : "");
        const auto ratio = [](const Sample& r) {
            char text[96];
            std::snprintf(text, sizeof text, "%.2f× (pairs: IQR %.2f–%.2f, range %.2f–%.2f)",
                          r.median(), r.quantile(0.25), r.quantile(0.75), r.min(), r.max());
            return std::string(text);
        };
        std::printf("| ratio to the floor (%s) | %s |%s\n", reader,
                    ratio(game.frame.*ratios).c_str(),
                    withBefore ? (" " + ratio(before.frame.*ratios) + " |").c_str() : "");
    };
    frames(SettledReader, &StartUps::settled, &StartUps::settledRatio);
    frames(FirstDrawnReader, &StartUps::firstDrawn, &StartUps::firstDrawnRatio);
    std::printf(
        "| the readers' difference on the same start (settled − first drawn): the game | "
        "%s |%s\n",
        figure(game.frame.gap, "ms", 2).c_str(),
        withBefore ? (" " + figure(before.frame.gap, "ms", 2) + " |").c_str() : "");
    std::printf("| the readers' difference on the same start: the floor | %s |%s\n",
                figure(floorFrame.gap, "ms", 2).c_str(), withBefore ? " |" : "");
    if (withBefore) {
        // Round by round, so that a load on the machine that comes and goes cancels out.
        Sample saved;
        for (std::size_t i = 0; i < game.frame.settled.values.size(); ++i)
            saved.add(before.frame.settled.values[i] - game.frame.settled.values[i]);
        std::printf(
            "| first frame, the build before − this build in the same round (settled "
            "picture) | %s (IQR %.2f–%.2f) | |\n",
            figure(saved, "ms", 2).c_str(), saved.quantile(0.25), saved.quantile(0.75));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string gameFolder, floorExe, label = "with sound output";
    std::vector<std::string> sound;
    int runs = 5, idleRuns = 3;
    bool onlyIdle = false;
    double longPlayMinutes = 0;
    int timelineRuns = 0;
    std::vector<Peer> peers;
    std::vector<std::string> peerEnvironment;
    std::string beforeFolder;
    XInitThreads();  // the first-frame readers read the display from threads of their own
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc)
                throw Failure(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--game")
            gameFolder = next();
        else if (arg == "--floor")
            floorExe = next();
        else if (arg == "--runs")
            runs = std::stoi(next());
        else if (arg == "--idle-runs")
            idleRuns = std::stoi(next());
        else if (arg == "--sound")
            sound.push_back(next());
        else if (arg == "--label")
            label = next();
        else if (arg == "--only-idle")
            onlyIdle = true;
        else if (arg == "--long-play")
            longPlayMinutes = std::stod(next());
        else if (arg == "--timeline")
            timelineRuns = std::stoi(next());
        else if (arg == "--peer") {
            const std::string peer = next();
            const auto equals = peer.find('=');
            if (equals == std::string::npos || equals == 0)
                throw Failure("--peer needs NAME=EXECUTABLE");
            peers.push_back({peer.substr(0, equals), peer.substr(equals + 1), {}});
        } else if (arg == "--peer-env")
            peerEnvironment.push_back(next());
        else if (arg == "--before")
            beforeFolder = next();
        else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (!gameFolder.empty() && longPlayMinutes > 0) {
        try {
            XScreen screen;
            const LongPlay play = playLong(screen, gameFolder, sound, longPlayMinutes);
            const std::string in = " (" + label + ")";
            const auto one = [](double value, const char* unit) {
                char text[64];
                std::snprintf(text, sizeof text, "%.1f %s", value, unit);
                return std::string(text);
            };
            std::printf(
                "| long play: games played by the bot in %.1f min%s | %d (%d records) | - | - | ≥ "
                "11 |\n",
                play.minutes, in.c_str(), play.games, play.records);
            std::printf("| long play: memory after 10 games (RSS) | %s | - | - | - |\n",
                        one(play.rssAfterTen, "MiB").c_str());
            std::printf(
                "| long play: memory after %d games (RSS) | %s | - | %.2f× | ≈ after 10 games |\n",
                play.games, one(play.rssAtEnd, "MiB").c_str(), play.rssAtEnd / play.rssAfterTen);
            std::printf("| long play: peak memory (VmHWM) | %s | - | - | - |\n",
                        one(play.peakAtEnd, "MiB").c_str());
            std::printf(
                "| long play: open file descriptors after 10 games, after %d | %d, %d | - | - | "
                "equal |\n",
                play.games, play.fdsAfterTen, play.fdsAtEnd);
            if (const std::string change = descriptorChange(play.kindsAfterTen, play.kindsAtEnd);
                !change.empty())
                std::fprintf(stderr, "open descriptors that changed after the tenth game:\n%s",
                             change.c_str());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "long play failed: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (gameFolder.empty() || floorExe.empty()) {
        std::fprintf(stderr,
                     "usage: %s --game <folder> --floor <exe> [--runs N] [--idle-runs M] "
                     "[--sound KEY=VALUE]... [--label TEXT]\n",
                     argv[0]);
        return 2;
    }

    if (timelineRuns > 0) {
        try {
            XScreen screen;
            printTimeline(screen, gameFolder, beforeFolder, floorExe, sound, timelineRuns);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "timeline failed: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    try {
        XScreen screen;
        GameFigures game, before;
        StartUps floorStartUp;
        Sample floorRss, rssRatios, tuneRssRatios, beforeRssRatios, beforeTuneRssRatios;
        const bool withBefore = !beforeFolder.empty() && !onlyIdle;
        if (!onlyIdle) {
            // One start of each, not counted: the files they read are in the page cache, and a
            // peer has made its first-run files, before the first round.
            {
                Process warm;
                startAndWait(screen, warm, floorExe, ".", {});
                kill(warm.pid, SIGTERM);
                warm.exitedWithin(5s);
            }
            for (const std::string& folder : {gameFolder, beforeFolder}) {
                if (folder.empty())
                    continue;
                Process warm;
                startAndWait(screen, warm, folder + "/glimmet", folder, sound);
                kill(warm.pid, SIGTERM);
                warm.exitedWithin(10s);
            }
            for (Peer& peer : peers)
                peer.warmUp(screen, peerEnvironment);
        }
        for (int run = 0; run < runs; ++run) {
            if (!onlyIdle) {
                Process floor;
                floorStartUp.add(startAndWait(screen, floor, floorExe, ".", {}));
                std::this_thread::sleep_for(1s);
                floorRss.add(rssMiB(floor.pid));
                kill(floor.pid, SIGTERM);
                floor.exitedWithin(5s);
            }
            // The build before, in every other round before this one, so that neither of the two
            // always comes first after the floor.
            const auto playBefore = [&] {
                playOnce(screen, beforeFolder, sound, true, before, &floorStartUp);
                beforeRssRatios.add(before.rss.values.back() / floorRss.values.back());
                beforeTuneRssRatios.add(before.rssAfterTune.values.back() / floorRss.values.back());
            };
            if (withBefore && run % 2 == 1)
                playBefore();
            playOnce(screen, gameFolder, sound, run >= idleRuns, game,
                     onlyIdle ? nullptr : &floorStartUp);
            if (withBefore && run % 2 == 0)
                playBefore();
            if (!onlyIdle) {
                rssRatios.add(game.rss.values.back() / floorRss.values.back());
                tuneRssRatios.add(game.rssAfterTune.values.back() / floorRss.values.back());
                for (Peer& peer : peers)
                    peer.measure(screen, peerEnvironment, floorStartUp);
            }
        }
        const std::string in = " (" + label + ")";
        if (!onlyIdle) {
            startUpRows("start-up to the settings page painted", game.startUp, floorStartUp,
                        "≤ 1.10× floor", "≤ 1.10× floor");
            agreementRow("start-up", game.startUp, floorStartUp);
            row("memory after start-up (RSS)", game.rss, &floorRss, "MiB", 1, "≤ 1.10× floor",
                &rssRatios);
            if (withBefore) {
                startUpRows("the build before: start-up", before.startUp, floorStartUp, "-", "-");
                agreementRow("the build before: start-up", before.startUp, floorStartUp);
                row("the build before: memory after start-up (RSS)", before.rss, &floorRss, "MiB",
                    1, "-", &beforeRssRatios);
                row("the build before: memory after the first tune (RSS)" + in, before.rssAfterTune,
                    &floorRss, "MiB", 1, "-", &beforeTuneRssRatios);
            }
            for (const Peer& peer : peers) {
                char target[64];
                std::snprintf(target, sizeof target, "the game: %.2f×",
                              game.startUp.settledRatio.median());
                const std::string settledTarget = target;
                std::snprintf(target, sizeof target, "the game: %.2f×",
                              game.startUp.firstDrawnRatio.median());
                startUpRows("start-up of a peer, " + peer.name, peer.startUp, floorStartUp,
                            settledTarget, target);
            }
        }
        // The tunes play from their renderings through a sound server; without one the
        // synthesizer is loaded, with the memory it takes.
        const bool soundServer = label.find("no sound") == std::string::npos;
        row("memory after the first tune (RSS)" + in, game.rssAfterTune, &floorRss, "MiB", 1,
            soundServer ? "≤ 1.20× floor" : "≤ 1.5× floor", onlyIdle ? nullptr : &tuneRssRatios);
        row("idle CPU, settings page, 10 s" + in, game.settingsPage, nullptr, "%", 2, "< 1 %");
        row("idle CPU, key set-up waiting for a key, 5 s" + in, game.keySetUp, nullptr, "%", 2,
            "< 1 %");
        row("idle CPU, paused game page, 10 s" + in, game.pausedPage, nullptr, "%", 2, "< 1 %");
        row("idle CPU, game-over message (5000 ms wait, while its tune plays)" + in, game.gameOver,
            nullptr, "%", 2, "< 1 %");
        row("idle CPU, farewell (2000 ms wait)" + in, game.farewell, nullptr, "%", 2, "< 1 %");
        row("game-over message shown for" + in, game.gameOverMs, nullptr, "ms", 0, "5000 ms");
        row("farewell shown for" + in, game.farewellMs, nullptr, "ms", 0, "2000 ms");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "desktop benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
