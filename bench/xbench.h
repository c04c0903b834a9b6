// Shared by the window benchmarks: a private X server, single window
// pixels read with Xlib (about 0.1 ms each, no screenshots), and what a
// process costs while it sits idle: processor time and wake-ups.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace xbench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The programs run at 320 x 200 in a window of 1280 x 960 (scale 4, the
// picture at 4:3). Window pixel at the centre of picture pixel (x, y):
constexpr const char* kScale = "4";
constexpr int kWinW = 1280, kWinH = 960;
inline int wx(int x) { return (2 * x + 1) * kWinW / 640; }
inline int wy(int y) { return (2 * y + 1) * kWinH / 400; }

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Xvfb on a display number of its own, told to us through a pipe.
class Xvfb {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 3);
            int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   (char*)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char num[32] = {};
        ssize_t got = pid_ > 0 ? read(fds[0], num, sizeof num - 1) : -1;
        close(fds[0]);
        if (got <= 0) return false;
        char dpy[40];
        std::snprintf(dpy, sizeof dpy, ":%.*s", int(std::strcspn(num, "\n")), num);
        name_ = dpy;
        setenv("DISPLAY", name_.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        d_ = XOpenDisplay(name_.c_str());
        if (d_) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return d_ != nullptr;
    }
    ~Xvfb() {
        if (d_) XCloseDisplay(d_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Display* display() const { return d_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* d_ = nullptr;
};

// The colour at (x, y) of window w, or -1 when it cannot be read.
inline long pixel(Display* d, Window w, int x, int y) {
    XImage* im = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return -1;
    long p = long(XGetPixel(im, 0, 0) & 0xFFFFFF);
    XDestroyImage(im);
    return p;
}

// Calls f with the /proc directory of each thread of a process; false when
// the process is gone.
template <class F>
bool each_thread(pid_t pid, F f) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') f(dir + "/" + e->d_name);
    closedir(d);
    return true;
}

// Processor seconds of a process so far, as the scheduler counts them to
// the nanosecond (the clock-tick counts of /proc/PID/stat are charged at
// timer ticks, which a program waking at a steady rate can meet or miss).
inline double cpu_seconds(pid_t pid) {
    double ns = 0;
    bool ok = each_thread(pid, [&](const std::string& t) {
        std::ifstream f(t + "/schedstat");
        double v = 0;
        if (f >> v) ns += v;
    });
    return ok ? ns / 1e9 : -1;
}

// How often the process went to sleep and was woken again so far: the
// voluntary context switches of all its threads.
inline long wakeups(pid_t pid) {
    long n = 0;
    bool ok = each_thread(pid, [&](const std::string& t) {
        std::ifstream f(t + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) n += std::atol(line.c_str() + 24);
    });
    return ok ? n : -1;
}

struct Idle {
    double percent = -1;  // of one core
    double wakeups = -1;  // a second
};

// What the process costs over `seconds` in which nothing is done to it.
inline Idle idle_over(pid_t pid, unsigned seconds) {
    Idle r;
    double c0 = cpu_seconds(pid);
    long w0 = wakeups(pid);
    auto t0 = Clock::now();
    sleep(seconds);
    double c1 = cpu_seconds(pid);
    long w1 = wakeups(pid);
    double s = ms(t0, Clock::now()) / 1000;
    if (c0 >= 0 && c1 >= 0) r.percent = (c1 - c0) * 100 / s;
    if (w0 >= 0 && w1 >= 0) r.wakeups = double(w1 - w0) / s;
    return r;
}

}  // namespace xbench
