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
#include "ccout.h"
#include "ccpal.h"
#include "ccsheet.h"
#include "chr/chrcodec.h"

namespace {

// The sheet's JSON (beside: the one beside the sheet, not named), refused
// unread when it is larger than any sheet's JSON; a file is read only as
// far as the parse goes.
ccsheetdesc readjson(const std::string& path, bool beside) {
    const std::string name = ccinname(path);
    const std::string hint = beside ? " (name the JSON with --json, or cut a grid with --frame WxH)" : "";
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (!f) ccthrow(ccinput, name, "cannot be opened: " + ccerrno(errno) + hint);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f == stdin ? nullptr : f, std::fclose);
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))
        ccthrow(ccinput, name, "cannot be opened: it is a directory" + hint);
    if (S_ISREG(st.st_mode)) {
        if (uint64_t(st.st_size) > ccjsonmaxbytes) ccthrow(ccinput, name, ccjsontoobig(uint64_t(st.st_size)));
        return ccreadsheetjson(f, name);
    }
    std::string text;  // a pipe: its size is known once read
    if (!ccslurp(f, ccjsonmaxbytes, text)) ccthrow(ccinput, name, "cannot be read");
    if (text.size() > ccjsonmaxbytes)
        ccthrow(ccinput, name, ccfmt("more than the %zu MB a sheet's description may hold", ccjsonmaxbytes >> 20));
    return ccreadsheetjson(text, name);
}

}  // namespace

namespace {

// The PNG, opened before anything else is read, so that a missing sheet
// is the first thing said.
struct pngfile {
    std::FILE* f = nullptr;
    explicit pngfile(const std::string& path) {
        if (path == "-") {
            f = stdin;
            return;
        }
        f = std::fopen(path.c_str(), "rb");
        struct stat st;
        if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
            std::fclose(f);
            ccthrow(ccinput, path, "cannot be opened: it is a directory");
        }
        if (!f) ccthrow(ccinput, path, "cannot be opened: " + ccerrno(errno));
        std::setvbuf(f, nullptr, _IOFBF, 1 << 18);
    }
    ~pngfile() {
        if (f != stdin) std::fclose(f);
    }
};

}  // namespace

namespace {

// The sheet is read on this thread; on a second one, as rows come in, the
// frames are filled, encoded and written, so that the CHR file is nearly
// done when the last row is read.
class pipeline {
public:
    // Writes out ("-": through std to standard output).
    pipeline(ccsheetbuilder& b, ccstdout& std, const std::string& out)
        : b(b), out(std.name(out)), name(ccoutname(out)) {}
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
            ccthrow(ccoutput, name, "cannot be written" + (writeerr ? ": " + ccerrno(writeerr) : std::string()));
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
    std::string out, name;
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
    pngfile file(in);
    ccsheetdesc desc;
    std::string jsonpath;
    if (o.cellw == 0) {
        jsonpath = ccsheetjsonpath(in, o);
        desc = readjson(jsonpath, o.json.empty());
    }
    chrchar base;
    if (!o.base.empty()) readchr(o.base, base);
    uint8_t rgb[768] = {};
    ccloadpalette(o.palette, rgb);

    ccimage img;
    ccsheetsrc src{&img,         o.cellw ? nullptr : &desc, rgb, o.base.empty() ? nullptr : &base,
                   ccinname(in), ccinname(jsonpath)};
    ccsheetbuilder b(src, o);
    ccstdout std;
    pipeline p(b, std, out);
    ccpngwatch w = p.watch();
    std::string why;
    int st = ccreadpng(file.f, nullptr, 0, img, o.limit, why, &w);
    if (st > 0) ccthrow(st, ccinname(in), why);
    p.finish(true);
    std.send();
}
