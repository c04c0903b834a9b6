// k2chr in a real window under a private X server: launch to the first
// editor frame, the preview's frame times against its waits, what the idle
// editor costs with its preview playing and with it stopped (processor
// time and wake-ups a second), the same for the screen saver and the
// script editor's preview, and how soon an xdotool click and a key reach
// their pixels on the screen. Each figure is printed with its goal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "xbench.h"

using namespace xbench;

namespace {

void put16(std::string& s, int v) {
    s += char(v & 255);
    s += char((v >> 8) & 255);
}
void put32(std::string& s, int v) {
    put16(s, v & 0xFFFF);
    put16(s, (v >> 16) & 0xFFFF);
}

// 16 x 32, frame f all colour 40 + f; the Left script `left` (the preview
// plays it from the start when it shows a frame).
std::string chr(const char* left) {
    std::string s(1, char(1));
    for (int v : {16, 32, 0, 16, 16, 16, 3}) put16(s, v);
    for (int f = 0; f < 3; f++) s.append(512, char(40 + f));
    const char* scripts[4] = {left, "", "", ""};
    for (const char* t : scripts) {
        put32(s, int(std::strlen(t)) + 1);
        s += t;
        s += char(0);
    }
    for (int i = 0; i < 4; i++) {
        put32(s, 6);
        s += "F0W10";
        s += char(0);
    }
    return s;
}

pid_t spawn(const std::vector<std::string>& args, const char* out = nullptr) {
    pid_t p = fork();
    if (p == 0) {
        FILE* f = std::fopen(out ? out : "/dev/null", "w");
        if (f) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> a;
        for (const std::string& s : args) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    return p;
}

int run(const std::vector<std::string>& args) {
    pid_t p = spawn(args);
    int st = 0;
    if (p < 0 || waitpid(p, &st, 0) < 0) return -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The first mapped top-level window of w x h.
Window findwindow(Display* d, int w, int h) {
    Window root = DefaultRootWindow(d), r, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &r, &parent, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; i++) {
            XWindowAttributes at;
            if (XGetWindowAttributes(d, kids[i], &at) && at.map_state == IsViewable && at.width == w && at.height == h)
                found = kids[i];
        }
        if (kids) XFree(kids);
    }
    return found;
}

struct Editor {
    pid_t pid = -1;
    Window win = 0;
    double first_ms = -1;
};

// Starts the editor on `file` and waits for the panel's face at picture
// (83, 60).
Editor start(Display* x, const char* file, const std::string& out) {
    Editor e;
    auto t0 = Clock::now();
    e.pid = spawn({K2CHR_BIN, "--scale", kScale, "-boff", file}, out.c_str());
    while (ms(t0, Clock::now()) < 10000) {
        if (!e.win) e.win = findwindow(x, kWinW, kWinH);
        if (e.win && pixel(x, e.win, wx(83), wy(60)) > 0) {
            e.first_ms = ms(t0, Clock::now());
            break;
        }
        usleep(200);
    }
    return e;
}

void stop(Editor& e) {
    if (e.pid <= 0) return;
    kill(e.pid, SIGKILL);
    waitpid(e.pid, nullptr, 0);
    e.pid = -1;
}

// Milliseconds from starting `args` (an xdotool command) until pixel (px,
// py) of the picture differs from what it was; -1 after two seconds.
double to_pixel(Display* x, Window w, const std::vector<std::string>& args, int px, int py) {
    long before = pixel(x, w, wx(px), wy(py));
    auto t0 = Clock::now();
    pid_t c = spawn(args);
    double t = -1;
    while (ms(t0, Clock::now()) < 2000) {
        long p = pixel(x, w, wx(px), wy(py));
        if (p >= 0 && p != before) {
            t = ms(t0, Clock::now());
            break;
        }
        usleep(100);
    }
    waitpid(c, nullptr, 0);
    return t;
}

// Milliseconds at which the picture's row py, columns x0..x1, changed
// within `span` ms.
std::vector<double> watch(Display* x, Window w, int x0, int x1, int py, double span) {
    const int left = wx(x0), width = wx(x1) - left + 1;
    auto row = [&] {
        std::vector<long> r;
        XImage* im = XGetImage(x, w, left, wy(py), unsigned(width), 1, AllPlanes, ZPixmap);
        if (!im) return r;
        for (int i = 0; i < width; i += kWinW / 320) r.push_back(long(XGetPixel(im, i, 0) & 0xFFFFFF));
        XDestroyImage(im);
        return r;
    };
    std::vector<double> changes;
    std::vector<long> last = row();
    auto t0 = Clock::now();
    while (ms(t0, Clock::now()) < span) {
        std::vector<long> c = row();
        if (!c.empty() && c != last) {
            changes.push_back(ms(t0, Clock::now()));
            last = c;
        }
        usleep(500);
    }
    return changes;
}

// The steps seen against their time `period` (ms), with the goal for the
// worst when `goal`; returns the steps a second (0 when none were seen).
double steps_line(const char* what, const std::vector<double>& changes, double period, bool goal) {
    if (changes.size() < 2) {
        std::printf("sdl_editor: %s: no changes seen\n", what);
        return 0;
    }
    double worst = 0, sum = 0;
    for (size_t i = 1; i < changes.size(); i++) {
        double dt = changes[i] - changes[i - 1];
        sum += dt;
        worst = std::max(worst, std::abs(dt - period));
    }
    const double n = double(changes.size() - 1);
    std::printf(
        "sdl_editor: %s: %zu steps, %.1f a second, mean %.2f ms apart, worst %.2f ms off its time%s; baseline, "
        "the wait itself: %.0f ms\n",
        what, changes.size() - 1, n * 1000 / (changes.back() - changes.front()), sum / n, worst,
        goal ? " (goal <= 10)" : "", period);
    return n * 1000 / (changes.back() - changes.front());
}

// An idle figure with its goals and the baseline's.
// cpu_goal < 0: none.
void idle_line(const char* what, const Idle& i, double cpu_goal, double wake_goal, const Idle& base) {
    if (i.percent < 0) {
        std::printf("sdl_editor: idle, %s: not measured\n", what);
        return;
    }
    char cpu[32] = "no goal";
    if (cpu_goal >= 0) std::snprintf(cpu, sizeof cpu, "goal < %.1f %%", cpu_goal);
    std::printf(
        "sdl_editor: idle, %s: %.3f %% of one core (%s), %.1f wake-ups a second (goal <= %.1f); "
        "baseline, a program waiting as the editor's loop does without saying when it is due: %.3f %%, %.1f "
        "wake-ups a second\n",
        what, i.percent, cpu, i.wakeups, wake_goal, base.percent, base.wakeups);
}

// What k2waiter costs over `seconds` in the same window.
Idle waiter_idle(Display* x, unsigned seconds) {
    Idle r;
    pid_t p = spawn({K2WAITER_BIN, "--scale", kScale});
    auto t0 = Clock::now();
    while (!findwindow(x, kWinW, kWinH) && ms(t0, Clock::now()) < 5000) usleep(1000);
    usleep(500000);
    if (waitpid(p, nullptr, WNOHANG) == 0) r = idle_over(p, seconds);
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
    return r;
}

}  // namespace

int main() {
    char dir[] = "/tmp/k2winbench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string d = dir;
    {
        std::ofstream f(d + "/ani.chr", std::ios::binary);
        f << chr("F0W10F1W10");
    }
    {
        std::ofstream f(d + "/still.chr", std::ios::binary);
        f << chr("");
    }

    Xvfb xvfb;
    if (!xvfb.start()) {
        std::printf("sdl_editor: skipped (no Xvfb)\n");
        return 0;
    }
    Display* x = xvfb.display();
    if (chdir(dir) != 0) return 1;
    run({"xdotool", "mousemove", "1279", "1023"});

    constexpr unsigned kIdleSeconds = 20;
    const Idle base = waiter_idle(x, kIdleSeconds);

    // Launch; baseline: the program printing its help.
    std::vector<double> helps;
    for (int i = 0; i < 5; i++) {
        auto t0 = Clock::now();
        run({K2CHR_BIN, "--help"});
        helps.push_back(ms(t0, Clock::now()));
    }
    Editor e = start(x, "ani.chr", d + "/out");
    std::printf(
        "sdl_editor: launch to first editor frame: %.1f ms (goal < 100); baseline, the program's --help: %.1f ms\n",
        e.first_ms, median(helps));
    if (e.first_ms < 0) {
        stop(e);
        return 1;
    }

    // The preview at picture (95, 16).
    const double rate = steps_line("preview steps (waits of 10 units)", watch(x, e.win, 95, 95, 16, 3000), 100, true);
    idle_line("the preview playing W10 steps", idle_over(e.pid, kIdleSeconds), 0.4, rate + 2, base);

    // Clicks paint the cells of row 2 of the view (four picture pixels a
    // cell at 106 + 4x, 4y) in the left colour: the click at a cell's
    // bottom right, the pixel watched inside it up and to the left, clear
    // of the grid lines and of the pointer drawn down and right of the
    // click. Keys: s swaps black and white in the palette, and the
    // picture's empty right part is black. Baselines: xdotool moving the
    // pointer alone, and pressing Shift alone (which changes no pixel), each
    // until the xdotool process has ended.
    std::vector<double> clicks, keys, moves, shifts;
    const std::string win = std::to_string(e.win);
    for (int i = 0; i < 11; i++) {
        int cx = 106 + 4 * (2 + i), cy = 8;
        auto t0 = Clock::now();
        run({"xdotool", "mousemove", "--window", win, std::to_string(wx(cx + 3)), std::to_string(wy(cy + 3))});
        moves.push_back(ms(t0, Clock::now()));
        usleep(50000);
        clicks.push_back(to_pixel(x, e.win, {"xdotool", "click", "1"}, cx + 1, cy + 1));
        usleep(20000);
        keys.push_back(to_pixel(x, e.win, {"xdotool", "key", "s"}, 250, 100));
        usleep(20000);
        t0 = Clock::now();
        run({"xdotool", "key", "shift"});
        shifts.push_back(ms(t0, Clock::now()));
    }
    double mv = median(moves);
    std::printf(
        "sdl_editor: xdotool click to its pixel: %.1f ms median (goal < 20); key to its pixel (the whole "
        "picture changes): %.1f ms median (goal < 20); baselines, an xdotool move alone: %.1f ms, an xdotool "
        "key alone: %.1f ms\n",
        median(clicks), median(keys), mv, median(shifts));
    stop(e);

    Editor s = start(x, "still.chr", d + "/out2");
    if (s.first_ms < 0) {
        std::printf("sdl_editor: the editor on a still character showed no picture\n");
    } else {
        idle_line("nothing animating", idle_over(s.pid, kIdleSeconds), 0.1, 2, base);
        // T starts the screen saver: a palette step every 6 units, a new
        // picture every 15 s; the window's middle row shows the steps.
        run({"xdotool", "key", "t"});
        usleep(300000);
        steps_line("screen saver steps (every 6 units)", watch(x, s.win, 0, 319, 100, 3000), 60, false);
        idle_line("the screen saver", idle_over(s.pid, kIdleSeconds), -1, 1000.0 / 60 + 2, base);
    }
    stop(s);

    // The script editor ("Scripts" at picture (40, 104)) previews the Left
    // script at (103, 0): its frame's middle at (110, 16).
    Editor c = start(x, "ani.chr", d + "/out3");
    if (c.first_ms < 0) {
        std::printf("sdl_editor: the editor for the script editor showed no picture\n");
    } else {
        run({"xdotool", "mousemove", "--window", std::to_string(c.win), std::to_string(wx(40)), std::to_string(wy(104)),
             "click", "1"});
        usleep(300000);
        const double crate = steps_line("script editor preview steps (waits of 10 units)",
                                        watch(x, c.win, 110, 110, 16, 3000), 100, true);
        idle_line("the script editor's preview playing W10 steps", idle_over(c.pid, kIdleSeconds), 0.4, crate + 2,
                  base);
        // The quantity of its second row, a field that waits for keys.
        run({"xdotool", "mousemove", "--window", std::to_string(c.win), std::to_string(wx(60)), std::to_string(wy(45)),
             "click", "1"});
        usleep(300000);
        idle_line("a field of the script editor waiting for a key", idle_over(c.pid, kIdleSeconds), 0.1, 2, base);
    }
    stop(c);

    std::string rm = "rm -rf '" + d + "'";
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
