// The window host under a private X server: processor use while idle,
// launch to first frame, and an xdotool click to its pixel on the screen.
// Each figure is printed with its goal and a baseline from the same run.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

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

int ignore_errors(Display*, XErrorEvent*) { return 0; }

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
        if (XGetWindowProperty(d, kids[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &prop) == Success && prop) {
            if (items == 1 && pid_t(*reinterpret_cast<unsigned long*>(prop)) == pid) found = kids[i];
            XFree(prop);
        }
    }
    if (kids) XFree(kids);
    return found;
}

// The colour at (x, y) of window w, or ~0 when it cannot be read.
unsigned long pixel(Display* d, Window w, int x, int y) {
    XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return ~0ul;
    unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

// The demo's palette entry i as the screen shows it.
unsigned long demo_rgb(int i) {
    auto s = [](int v) { return unsigned(v * 4 + v / 16); };
    return s(i & 63) << 16 | s((i >> 2) & 63) << 8 | s(63 - (i & 63));
}

// Window pixel at the centre of picture pixel (x, y), 320x200 at scale 2.
int wx(int x) { return x * 2 + 1; }
int wy(int y) { return (2 * y + 1) * 480 / 400; }

double cpu_seconds(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    unsigned long ut = 0, st = 0;
    // Fields after the name: state is 3rd; utime 14th, stime 15th.
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2)
        return -1;
    return double(ut + st) / double(sysconf(_SC_CLK_TCK));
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
    s.pid = spawn({prog, "--scale", "2"});
    if (s.pid < 0) return s;
    const unsigned long box = demo_rgb(3);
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

// Processor use of a program sitting in its window with no input.
double idle_percent(Display* d, const char* prog, int seconds) {
    pid_t pid = spawn({prog, "--scale", "2"});
    if (pid < 0) return -1;
    auto t0 = Clock::now();
    Window w = 0;
    while (!w && ms(t0, Clock::now()) < 5000) {
        w = window_of(d, pid);
        usleep(1000);
    }
    usleep(500000);
    double pc = -1;
    if (w && waitpid(pid, nullptr, WNOHANG) == 0) {
        double c0 = cpu_seconds(pid);
        sleep(unsigned(seconds));
        double c1 = cpu_seconds(pid);
        if (c0 >= 0 && c1 >= 0) pc = (c1 - c0) * 100.0 / seconds;
    }
    end(pid);
    return pc;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main() {
    const char* prog = K2DEMO_BIN;
    char scratch[] = "/tmp/k2bench-XXXXXX";
    if (mkdtemp(scratch)) g_scratch = scratch;
    std::string dpyfile = "/tmp/k2bench-display-" + std::to_string(getpid());
    std::string cmd = "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + dpyfile +
                      " 2>/dev/null & echo $!";
    FILE* x = popen(cmd.c_str(), "r");
    int xpid = 0;
    if (!x || std::fscanf(x, "%d", &xpid) != 1) {
        std::printf("sdl_window: skipped: Xvfb did not start\n");
        return 0;
    }
    pclose(x);
    char num[32] = {};
    for (int i = 0; i < 100 && !num[0]; ++i) {
        if (FILE* f = std::fopen(dpyfile.c_str(), "r")) {
            if (!std::fgets(num, sizeof num, f)) num[0] = 0;
            std::fclose(f);
        }
        if (!num[0]) usleep(50000);
    }
    std::remove(dpyfile.c_str());
    num[std::strcspn(num, "\n")] = 0;
    if (!num[0]) {
        std::printf("sdl_window: skipped: Xvfb did not start\n");
        kill(xpid, SIGTERM);
        return 0;
    }
    std::string display = std::string(":") + num;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::printf("sdl_window: skipped: cannot open %s\n", display.c_str());
        kill(xpid, SIGTERM);
        return 0;
    }
    XSetErrorHandler(ignore_errors);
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
    std::printf("launch to first frame: %.1f ms (goal < 100 ms); baseline, the program's --help: "
                "%.1f ms; ratio %.1f\n", ff, help, help > 0 ? ff / help : 0.0);

    // Idle: nothing happens for 10 s, in a program that only waits, in the
    // real program, and in the demo (which redraws its clock 100 times a
    // second).
    struct Idle { const char* name; const char* prog; } idles[] = {
        {"a program that only waits", K2WAITER_BIN},
        {"k2chr", K2CHR_BIN},
        {"the demo", prog},
    };
    for (const Idle& i : idles) {
        double pc = idle_percent(d, i.prog, 10);
        if (pc < 0)
            std::printf("idle processor use, %s: not measured (it showed no window or ended)\n", i.name);
        else
            std::printf("idle processor use over 10 s, %s: %.2f %% of one core (goal < 2 %%; a busy "
                        "poll is 100 %%)\n", i.name, pc);
    }

    Started s = launch(d, prog);
    if (s.first_frame_ms < 0) {
        std::printf("sdl_window: the program showed no picture\n");
        stop(s);
        kill(xpid, SIGTERM);
        return 1;
    }
    // Click to pixel; baseline: xdotool moving the pointer without a click.
    std::vector<double> clicks, moves;
    const unsigned long hit = demo_rgb(17);
    std::string win = std::to_string(s.win);
    for (int i = 0; i < 15; ++i) {
        int px = 180 + 7 * i, py = 120 + 3 * i;
        auto t0 = Clock::now();
        run({"xdotool", "mousemove", "--window", win, std::to_string(wx(px + 1)),
             std::to_string(wy(py + 40))});
        moves.push_back(ms(t0, Clock::now()));
        t0 = Clock::now();
        pid_t c = spawn({"xdotool", "mousemove", "--window", win, std::to_string(wx(px)),
                         std::to_string(wy(py)), "click", "--delay", "0", "1"});
        double t = -1;
        while (ms(t0, Clock::now()) < 2000) {
            if (pixel(d, s.win, wx(px), wy(py)) == hit) {
                t = ms(t0, Clock::now());
                break;
            }
            usleep(100);
        }
        waitpid(c, nullptr, 0);
        clicks.push_back(t);
    }
    double cl = median(clicks), mv = median(moves);
    std::printf("xdotool click to its pixel on screen: %.1f ms median (goal < 20 ms); "
                "baseline, an xdotool move alone: %.1f ms; ratio %.2f\n", cl, mv, mv > 0 ? cl / mv : 0.0);
    stop(s);
    XCloseDisplay(d);
    kill(xpid, SIGTERM);
    waitpid(xpid, nullptr, 0);
    if (!g_scratch.empty()) std::system(("rm -rf '" + g_scratch + "'").c_str());
    return 0;
}
