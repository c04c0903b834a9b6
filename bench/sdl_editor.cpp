// k2chr in a real window under a private X server: the time from launch to
// the first editor frame, the processor time of an idle editor whose
// preview plays for 10 s, and the preview's frame times against its waits.
// Goals: first frame under 0.1 s; idle under 2 % of one core; each frame
// shown for its wait within one clock unit (10 ms).
// Reads single window pixels with Xlib (about 0.1 ms each), not screenshots.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;

double secs(clk::time_point a, clk::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void put16(std::string& s, int v) { s += char(v & 255); s += char((v >> 8) & 255); }
void put32(std::string& s, int v) { put16(s, v & 0xFFFF); put16(s, (v >> 16) & 0xFFFF); }

// 16 x 32, frame f all colour 40 + f, the Left script F0W10F1W10.
std::string anichr()
{
    std::string s(1, char(1));
    for (int v : {16, 32, 0, 16, 16, 16, 3}) put16(s, v);
    for (int f = 0; f < 3; f++) s.append(512, char(40 + f));
    const char* scripts[4] = {"F0W10F1W10", "", "", ""};
    for (const char* t : scripts) { put32(s, int(std::strlen(t)) + 1); s += t; s += char(0); }
    for (int i = 0; i < 4; i++) { put32(s, 6); s += "F0W10"; s += char(0); }
    return s;
}

pid_t spawn(const std::vector<std::string>& args, const char* out)
{
    pid_t p = fork();
    if (p == 0) {
        if (out) {
            FILE* f = std::fopen(out, "w");
            if (f) { dup2(fileno(f), 1); dup2(fileno(f), 2); }
        }
        std::vector<char*> a;
        for (const std::string& s : args) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    return p;
}

// The first mapped top-level window of w x h.
Window findwindow(Display* d, int w, int h)
{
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

long pixel(Display* d, Window w, int x, int y)
{
    XImage* im = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return -1;
    long p = long(XGetPixel(im, 0, 0) & 0xFFFFFF);
    XDestroyImage(im);
    return p;
}

double cputime(pid_t p)
{
    std::ifstream f("/proc/" + std::to_string(p) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t e = s.rfind(')');
    if (e == std::string::npos) return 0;
    std::vector<std::string> fl;
    size_t i = e + 2;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        fl.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    if (fl.size() < 13) return 0;
    return double(std::atol(fl[11].c_str()) + std::atol(fl[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main()
{
    const char* bin = K2CHR_BIN;
    char dir[] = "/tmp/k2winbench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string d = dir;
    { std::ofstream f(d + "/ani.chr", std::ios::binary); f << anichr(); }

    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t xv = fork();
    if (xv == 0) {
        dup2(fds[1], 3);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char num[32] = {};
    ssize_t got = read(fds[0], num, sizeof num - 1);
    close(fds[0]);
    if (got <= 0) {
        std::printf("sdl_editor: skipped (no Xvfb)\n");
        return 0;
    }
    const std::string display = ":" + std::string(num, std::strcspn(num, "\n"));
    setenv("DISPLAY", display.c_str(), 1);
    Display* x = XOpenDisplay(display.c_str());
    if (!x) { kill(xv, SIGTERM); return 1; }
    if (chdir(dir) != 0) return 1;

    // 320 x 200 at scale 2, shown at 4:3: 640 x 480.
    auto t0 = clk::now();
    pid_t ed = spawn({bin, "--scale", "2", "-boff", "ani.chr"}, (d + "/out").c_str());
    Window w = 0;
    double first = -1;
    while (secs(t0, clk::now()) < 10) {
        if (!w) w = findwindow(x, 640, 480);
        // The panel's face at picture (83, 60): window (167, 145).
        if (w && pixel(x, w, 167, 145) > 0) { first = secs(t0, clk::now()); break; }
        usleep(200);
    }
    std::printf("sdl_editor: launch to first editor frame: %.1f ms (goal < 100)\n", first * 1000);

    // The preview at picture (95, 16): window (191, 39). Frame changes for 3 s.
    std::vector<double> changes;
    long last = pixel(x, w, 191, 39);
    auto p0 = clk::now();
    while (secs(p0, clk::now()) < 3) {
        long c = pixel(x, w, 191, 39);
        if (c != last && c >= 0) { changes.push_back(secs(p0, clk::now())); last = c; }
        usleep(500);
    }
    double worst = 0, sum = 0;
    for (size_t i = 1; i < changes.size(); i++) {
        double dt = changes[i] - changes[i - 1];
        sum += dt;
        if (std::abs(dt - 0.1) > worst) worst = std::abs(dt - 0.1);
    }
    if (changes.size() > 1)
        std::printf("sdl_editor: preview frames (waits of 10 units): %zu changes, mean %.2f ms, worst %.2f ms off (goal <= 10)\n",
                    changes.size() - 1, sum / double(changes.size() - 1) * 1000, worst * 1000);
    else
        std::printf("sdl_editor: preview frames: no changes seen\n");

    double c0 = cputime(ed);
    auto i0 = clk::now();
    sleep(10);
    double busy = (cputime(ed) - c0) / secs(i0, clk::now());
    std::printf("sdl_editor: idle with the preview running: %.2f %% of one core (goal < 2)\n", busy * 100);

    kill(ed, SIGKILL);
    waitpid(ed, nullptr, 0);
    XCloseDisplay(x);
    kill(xv, SIGTERM);
    waitpid(xv, nullptr, 0);
    std::string rm = "rm -rf '" + d + "'";
    return std::system(rm.c_str()) == 0 ? 0 : 1;
}
