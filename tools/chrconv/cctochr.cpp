// chrconv chr: a sheet and its JSON (or a grid) as a K2 version-2 CHR file.
#include <sys/stat.h>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include "ccase.h"
#include "ccpal.h"
#include "ccsheet.h"
#include "chr/chrcodec.h"

namespace {

std::string readtext(const std::string& path, const std::string& hint) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    struct stat st;
    if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
        std::fclose(f);
        ccthrow(ccinput, path, "cannot be opened: not a plain file" + hint);
    }
    if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno) + hint);
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) ccthrow(ccinput, path, "cannot be read");
    return text;
}

}  // namespace

namespace {

// The PNG, opened before anything else is read, so that a missing sheet
// is the first thing said.
struct pngfile {
    std::FILE* f = nullptr;
    explicit pngfile(const std::string& path) {
        f = std::fopen(path.c_str(), "rb");
        struct stat st;
        if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
            std::fclose(f);
            ccthrow(ccinput, path, "cannot be opened: it is a directory");
        }
        if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno));
        std::setvbuf(f, nullptr, _IOFBF, 1 << 18);
    }
    ~pngfile() { std::fclose(f); }
};

}  // namespace

namespace {

// The sheet is read on this thread; on a second one, as rows come in, the
// frames are filled, encoded and written, so that the CHR file is nearly
// done when the last row is read.
class pipeline {
public:
    pipeline(ccsheetbuilder& b, const std::string& out) : b(b), out(out) {}
    ~pipeline() { finish(false); }

    ccpngwatch watch() { return ccpngwatch{onhead, onrows, this}; }
    // After the read: ends the writer (given up unless ok) and rethrows
    // what stopped it.
    void finish(bool ok) {
        {
            std::lock_guard<std::mutex> l(m);
            (ok ? ended : lost) = true;
        }
        cv.notify_all();
        if (writer.joinable()) writer.join();
        if (!ok) return;
        if (failure) std::rethrow_exception(failure);
        if (written != 0)
            ccthrow(ccoutput, out, "cannot be written" + (writeerr ? ": " + ccerrno(writeerr) : std::string()));
    }
    // What stopped the read from here, if anything.
    std::exception_ptr failure;

private:
    static bool onhead(void* ctx, const ccimage&) {
        auto* p = static_cast<pipeline*>(ctx);
        try {
            p->b.begin();
            p->needs.store(p->b.needs(), std::memory_order_release);
            p->writer = std::thread([p] { p->write(); });
        } catch (...) {
            p->failure = std::current_exception();
            return false;
        }
        return true;
    }
    // The writer is woken only when the rows its next frame needs are in.
    static bool onrows(void* ctx, int n) {
        auto* p = static_cast<pipeline*>(ctx);
        if (n < p->needs.load(std::memory_order_acquire)) return !p->stopped.load(std::memory_order_acquire);
        {
            std::lock_guard<std::mutex> l(p->m);
            p->rows = n;
        }
        p->cv.notify_all();
        return !p->stopped.load(std::memory_order_acquire);
    }
    void write() {
        errno = 0;
        written = chrwritestream(out.c_str(), chrviewof(b.character()), nextpiece, this);
        writeerr = errno;
    }
    static bool nextpiece(void* ctx, const uint8_t** data, size_t* n) {
        return static_cast<pipeline*>(ctx)->piece(data, n);
    }

    // The next piece of the stream: the pixels filled since the last, up
    // to where a pixel last differed from the one before it.
    bool piece(const uint8_t** data, size_t* n) {
        const chrchar& c = b.character();
        const uint8_t* px = c.pix.get();
        const size_t total = c.total();
        for (;;) {
            int have;
            bool end;
            {
                std::unique_lock<std::mutex> l(m);
                cv.wait(l, [&] { return rows > seen || ended || lost; });
                if (lost) return false;
                have = rows;
                end = ended;
            }
            seen = have;
            size_t filled;
            try {
                filled = b.fill(have);
            } catch (...) {
                failure = std::current_exception();
                stopped.store(true, std::memory_order_release);
                return false;
            }
            needs.store(b.needs(), std::memory_order_release);
            for (size_t i = filled; i > scanned && i > 1; --i)
                if (px[i - 1] != px[i - 2]) {
                    cut = i - 1;
                    break;
                }
            scanned = filled;
            size_t upto = end && filled == total ? total : cut;
            if (upto > done) {
                size_t want = chrstreammax(upto - done);
                if (want > bufsize) {
                    buf.reset(new uint8_t[want]);
                    bufsize = want;
                }
                *n = chrencode(px + done, upto - done, buf.get());
                *data = buf.get();
                done = upto;
                return true;
            }
            if (end && filled == total) {
                *n = 0;
                return true;
            }
            if (end) return false;  // frames below the last row: cannot be
        }
    }

    ccsheetbuilder& b;
    std::string out;
    std::thread writer;
    std::mutex m;
    std::condition_variable cv;
    int rows = 0, seen = 0;
    bool ended = false, lost = false;
    std::atomic<bool> stopped{false};
    std::atomic<int> needs{0};
    size_t scanned = 0, cut = 0, done = 0;
    std::unique_ptr<uint8_t[]> buf;  // the piece, encoded
    size_t bufsize = 0;
    int written = 1, writeerr = 0;
};

}  // namespace

void cmdchr(const std::string& in, const std::string& out, const chropts& o) {
    if (ccisase(in)) return cmdchrase(in, out, o);
    pngfile file(in);
    ccsheetdesc desc;
    std::string jsonpath;
    if (o.cellw == 0) {
        jsonpath = o.json.empty() ? ccwithext(in, ".json") : o.json;
        std::string hint = o.json.empty() ? " (name the JSON with --json, or cut a grid with --frame WxH)" : "";
        desc = ccreadsheetjson(readtext(jsonpath, hint), jsonpath);
    }
    chrchar base;
    if (!o.base.empty()) readchr(o.base, base);
    uint8_t rgb[768] = {};
    ccloadpalette(o.palette, rgb);

    ccimage img;
    ccsheetsrc src{&img, o.cellw ? nullptr : &desc, rgb, o.base.empty() ? nullptr : &base, in, jsonpath};
    ccsheetbuilder b(src, o);
    pipeline p(b, out);
    ccpngwatch w = p.watch();
    std::string why;
    int st = ccreadpng(file.f, nullptr, 0, img, o.limit, why, &w);
    if (st > 0) ccthrow(st, in, why);
    p.finish(true);
}
