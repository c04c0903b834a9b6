// The window host under a private X server: launch to first frame, what
// an idle program costs (processor time and wake-ups a second), and how
// soon an xdotool click and a key reach their pixels on the screen. Each
// figure is printed with its goal and a baseline from the same run.
#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "xbench.h"

extern char** environ;

using namespace xbench;

namespace {

// Programs run in a scratch directory of their own: the editor writes
// backups where it runs.
std::string g_scratch;

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (!g_scratch.empty()) posix_spawn_file_actions_addchdir_np(&fa, g_scratch.c_str());
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

int run(const std::vector<std::string>& args) {
    pid_t p = spawn(args);
    int st = 0;
    if (p < 0 || waitpid(p, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The top-level window of a process (by _NET_WM_PID), or 0.
Window window_of(Display* d, pid_t pid) {
    Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return 0;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* prop = nullptr;
        if (XGetWindowProperty(d, kids[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &prop) ==
                Success &&
            prop) {
            if (items == 1 && pid_t(*reinterpret_cast<unsigned long*>(prop)) == pid) found = kids[i];
            XFree(prop);
        }
    }
    if (kids) XFree(kids);
    return found;
}

// The demo's palette entry i as the screen shows it.
long demo_rgb(int i) {
    auto s = [](int v) { return unsigned(v * 4 + v / 16); };
    return long(s(i & 63) << 16 | s((i >> 2) & 63) << 8 | s(63 - (i & 63)));
}

// SIGTERM asks the program's quit question; the editor then waits for an
// answer, so it is killed when it has not ended within two seconds.
void end(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Started {
    pid_t pid = -1;
    Window win = 0;
    double first_frame_ms = -1;
};

Started launch(Display* d, const char* prog) {
    Started s;
    auto t0 = Clock::now();
    s.pid = spawn({prog, "--scale", kScale});
    if (s.pid < 0) return s;
    const long box = demo_rgb(3);
    while (ms(t0, Clock::now()) < 5000) {
        if (!s.win) s.win = window_of(d, s.pid);
        if (s.win && pixel(d, s.win, wx(120), wy(75)) == box) {
            s.first_frame_ms = ms(t0, Clock::now());
            break;
        }
        usleep(200);
    }
    return s;
}

void stop(Started& s) {
    if (s.pid <= 0) return;
    end(s.pid);
    s.pid = -1;
}

// Processor use and wake-ups of a program sitting in its window with no
// input.
Idle idle_of(Display* d, const char* prog, unsigned seconds) {
    Idle r;
    pid_t pid = spawn({prog, "--scale", kScale});
    if (pid < 0) return r;
    auto t0 = Clock::now();
    Window w = 0;
    while (!w && ms(t0, Clock::now()) < 5000) {
        w = window_of(d, pid);
        usleep(1000);
    }
    usleep(500000);
    if (w && waitpid(pid, nullptr, WNOHANG) == 0) r = idle_over(pid, seconds);
    end(pid);
    return r;
}

// Milliseconds from starting `args` (an xdotool command) until pixel (x, y)
// of the picture shows `want`; -1 after two seconds.
double to_pixel(Display* d, Window w, const std::vector<std::string>& args, int x, int y, long want) {
    auto t0 = Clock::now();
    pid_t c = spawn(args);
    double t = -1;
    while (ms(t0, Clock::now()) < 2000) {
        if (pixel(d, w, wx(x), wy(y)) == want) {
            t = ms(t0, Clock::now());
            break;
        }
        usleep(100);
    }
    waitpid(c, nullptr, 0);
    return t;
}

}  // namespace

void idle_line(const char* name, const Idle& i, const char* goal) {
    if (i.percent < 0)
        std::printf("idle, %s: not measured (it showed no window or ended)\n", name);
    else
        std::printf("idle over 10 s, %s: %.3f %% of one core, %.1f wake-ups a second (%s)\n", name, i.percent,
                    i.wakeups, goal);
}

int main() {
    const char* prog = K2DEMO_BIN;
    char scratch[] = "/tmp/k2bench-XXXXXX";
    if (mkdtemp(scratch)) g_scratch = scratch;
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::printf("sdl_window: skipped: Xvfb did not start\n");
        return 0;
    }
    Display* d = xvfb.display();
    run({"xdotool", "mousemove", "1279", "1023"});

    // Launch to first frame; baseline: the same program printing its help.
    std::vector<double> frames, helps;
    for (int i = 0; i < 5; ++i) {
        auto t0 = Clock::now();
        run({prog, "--help"});
        helps.push_back(ms(t0, Clock::now()));
        Started s = launch(d, prog);
        frames.push_back(s.first_frame_ms);
        stop(s);
    }
    double ff = median(frames), help = median(helps);
    std::printf(
        "launch to first frame: %.1f ms (goal < 100 ms); baseline, the program's --help: "
        "%.1f ms; ratio %.1f\n",
        ff, help, help > 0 ? ff / help : 0.0);

    // Idle: nothing happens for 10 s. The editor with no character (its
    // preview stopped) says when it is next due; the baseline, a program
    // that waits as the editor's loop does without saying it, and the demo,
    // which redraws its clock 100 times a second, are served as before.
    idle_line("k2chr", idle_of(d, K2CHR_BIN, 10), "goal < 0.1 % and <= 2 wake-ups a second");
    idle_line("baseline, a program that only waits", idle_of(d, K2WAITER_BIN, 10), "no goal");
    idle_line("the demo", idle_of(d, prog, 10), "no goal");

    Started s = launch(d, prog);
    if (s.first_frame_ms < 0) {
        std::printf("sdl_window: the program showed no picture\n");
        stop(s);
        return 1;
    }
    // A click draws at its pixel, in colour 16 + buttons; the demo shows the
    // nth key code at pixel (n, 0). Baseline: xdotool moving the pointer
    // without a click.
    std::vector<double> clicks, keys, moves;
    std::string win = std::to_string(s.win);
    for (int i = 0; i < 15; ++i) {
        int px = 180 + 7 * i, py = 120 + 3 * i;
        auto t0 = Clock::now();
        run({"xdotool", "mousemove", "--window", win, std::to_string(wx(px + 1)), std::to_string(wy(py + 40))});
        moves.push_back(ms(t0, Clock::now()));
        clicks.push_back(to_pixel(d, s.win,
                                  {"xdotool", "mousemove", "--window", win, std::to_string(wx(px)),
                                   std::to_string(wy(py)), "click", "--delay", "0", "1"},
                                  px, py, demo_rgb(17)));
        usleep(20000);
        keys.push_back(to_pixel(d, s.win, {"xdotool", "key", "a"}, i, 0, demo_rgb('a')));
        usleep(20000);
    }
    double cl = median(clicks), ky = median(keys), mv = median(moves);
    std::printf(
        "xdotool click to its pixel on screen: %.1f ms median (goal < 20 ms); key to its pixel: "
        "%.1f ms median (goal < 20 ms); baseline, an xdotool move alone: %.1f ms; ratios %.2f, %.2f\n",
        cl, ky, mv, mv > 0 ? cl / mv : 0.0, mv > 0 ? ky / mv : 0.0);
    stop(s);
    if (!g_scratch.empty()) std::system(("rm -rf '" + g_scratch + "'").c_str());
    return 0;
}
