#include "ctsupport.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

runresult runceltrim(const std::string &dir, const std::vector<std::string> &args,
                     const runopts &opts)
{
    runresult r;
    int fds[2];
    if (pipe(fds) != 0)
        return r;
    const char *prog = opts.program.empty() ? CELTRIM_BIN : opts.program.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int outfd = fds[1];
        if (!opts.stdoutpath.empty())
            outfd = open(opts.stdoutpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outfd < 0 || dup2(outfd, 1) < 0 || chdir(dir.c_str()) != 0)
            _exit(126);
        if (opts.uid >= 0 && (setgid(gid_t(opts.uid)) != 0 || setuid(uid_t(opts.uid)) != 0))
            _exit(126);
        if (opts.fsizelimit >= 0) {
            struct rlimit rl;
            getrlimit(RLIMIT_FSIZE, &rl);
            rl.rlim_cur = rlim_t(opts.fsizelimit);
            setrlimit(RLIMIT_FSIZE, &rl);
            signal(SIGXFSZ, SIG_IGN); // writes fail instead, also in a sanitizer's runtime
        }
        if (opts.mayfailalloc) {
            for (const char *var : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
                const char *old = getenv(var);
                std::string v = std::string(old ? old : "") + ":allocator_may_return_null=1";
                setenv(var, v.c_str(), 1);
            }
        }
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(prog));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(prog, argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, size_t(n));
    close(fds[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return r;
}

testchr patternchr(int width, int height, int frames)
{
    testchr c;
    c.width = width;
    c.height = height;
    c.frames = frames;
    c.pixels.resize(size_t(width) * height * frames);
    for (int f = 0; f < frames; f++)
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                int v = x < width / 3 ? f + 1 : (x * 7 + y * 13 + f * 31) % 256;
                c.pixels[size_t((f * height + y) * width + x)] = uint8_t(v);
            }
    return c;
}

testchr noisychr(int width, int height, int frames, unsigned seed)
{
    testchr c = patternchr(width, height, frames);
    for (auto &p : c.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = uint8_t(seed >> 16);
    }
    return c;
}

static void put16(bytes &b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

static void put32(bytes &b, int64_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(v >> (8 * i)));
}

bytes k2file(const testchr &c)
{
    bytes b{2};
    put16(b, c.width);
    put16(b, c.height);
    for (int h : c.hotspot)
        put16(b, h);
    put16(b, c.frames);
    bytes stream;
    for (uint8_t p : c.pixels) {
        if (p == 255)
            stream.insert(stream.end(), {255, 1, 255});
        else
            stream.push_back(p);
    }
    put32(b, int64_t(stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    for (int32_t i : c.idle)
        put32(b, i);
    for (const auto &s : c.scripts) {
        put32(b, int64_t(s.size()) + 1);
        b.insert(b.end(), s.begin(), s.end());
        b.push_back(0);
    }
    return b;
}

static uint32_t get32(const bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

k2parts readk2(const bytes &file)
{
    k2parts k;
    if (file.size() < 19 || file[0] != 2)
        return k;
    k.header.assign(file.begin(), file.begin() + 15);
    k.chr.width = file[1] | file[2] << 8;
    k.chr.height = file[3] | file[4] << 8;
    k.chr.frames = file[13] | file[14] << 8;
    for (int i = 0; i < 4; i++)
        k.chr.hotspot[i] = int16_t(file[5 + 2 * i] | file[6 + 2 * i] << 8);
    size_t len = get32(file, 15);
    if (file.size() - 19 < len)
        return k;
    k.stream.assign(file.begin() + 19, file.begin() + 19 + long(len));
    k.tail.assign(file.begin() + 19 + long(len), file.end());
    for (size_t i = 0; i < k.stream.size(); i++) {
        if (k.stream[i] != 255) {
            k.chr.pixels.push_back(k.stream[i]);
        } else if (i + 2 < k.stream.size()) {
            k.chr.pixels.insert(k.chr.pixels.end(), k.stream[i + 1], k.stream[i + 2]);
            i += 2;
        } else {
            return k;
        }
    }
    size_t total = size_t(k.chr.width) * k.chr.height * k.chr.frames;
    if (total == 0 && k.chr.pixels.size() == 1)
        k.chr.pixels.clear(); // the one code of a character without pixels
    k.ok = k.chr.pixels.size() == total;
    return k;
}

bytes readbytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writebytes(const std::string &path, const bytes &data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(data.data()), std::streamsize(data.size()));
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> listdir(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

tempdir::tempdir()
{
    char tmpl[] = "/tmp/celtrimtest-XXXXXX";
    if (mkdtemp(tmpl))
        dir = tmpl;
}

tempdir::~tempdir()
{
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
