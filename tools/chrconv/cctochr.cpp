// chrconv chr: a sheet and its JSON (or a grid) as a K2 version-2 CHR file.
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>
#include "ccase.h"
#include "cccores.h"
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

// The sheet is read on this thread, each row put straight into the frames
// that take it; on a second one, as frames are finished, they are encoded
// and written, so that the CHR file is nearly done when the last row is
// read.
class pipeline {
public:
    // Writes out ("-": through std to standard output).
    pipeline(ccsheetbuilder& b, ccstdout& std, const std::string& out)
        : b(b), out(std.name(out)), name(ccoutname(out)) {}
    ~pipeline() {
        {
            std::lock_guard<std::mutex> l(m);
            lost = !ended;
        }
        cv.notify_all();
        if (writer.joinable()) writer.join();
    }

    ccpngrows rows() { return ccpngrows{onhead, onroom, onrow, this}; }
    // After the read: the last frames, then ends the writer (given up
    // unless ok) and rethrows what stopped it.
    void finish(bool ok) {
        if (ok) {
            try {
                b.end();
            } catch (...) {
                failure = std::current_exception();
                ok = false;
            }
        }
        {
            std::lock_guard<std::mutex> l(m);
            if (ok) filled = b.filled();
            (ok ? ended : lost) = true;
        }
        cv.notify_all();
        if (writer.joinable()) writer.join();
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
        if (!ok) return;
        if (nomemory) throw std::bad_alloc();
        if (written != 0)
            ccthrow(ccoutput, name, "cannot be written" + (writeerr ? ": " + ccerrno(writeerr) : std::string()));
    }
    // What stopped the read from here, if anything.
    std::exception_ptr failure;

private:
    static bool onhead(void* ctx, const ccpnginfo& info, int* want) {
        auto* p = static_cast<pipeline*>(ctx);
        try {
            p->b.begin(info);
            *want = p->b.rowsneeded();
            // The pixels come through the pieces (and may yet move).
            p->view = chrviewof(p->b.character());
            p->view.pix = nullptr;
            p->writer = std::thread([p] { p->write(); });
        } catch (...) {
            p->failure = std::current_exception();
            return false;
        }
        return true;
    }
    static uint8_t* onroom(void* ctx, size_t size, size_t stride) {
        return static_cast<pipeline*>(ctx)->b.room(size, stride);
    }
    // The writer is woken only when more frames are final.
    static bool onrow(void* ctx, int y, const uint8_t* px) {
        auto* p = static_cast<pipeline*>(ctx);
        try {
            p->b.row(y, px);
        } catch (...) {
            p->failure = std::current_exception();
            return false;
        }
        const size_t now = p->b.filled();
        if (now > p->told) {
            p->told = now;
            {
                std::lock_guard<std::mutex> l(p->m);
                p->filled = p->b.filled();
            }
            p->cv.notify_all();
        }
        return true;
    }
    void write() {
        errno = 0;
        written = chrwritestream(out.c_str(), view, nextpiece, this);
        writeerr = errno;
    }
    static bool nextpiece(void* ctx, const uint8_t** data, size_t* n) {
        auto* p = static_cast<pipeline*>(ctx);
        try {
            return p->piece(data, n);
        } catch (const std::bad_alloc&) {
            p->nomemory = true;
            return false;
        }
    }

    // The next piece of the stream. The pixels final since the last pieces
    // are cut, where a pixel differs from the one before it, into up to
    // kBatch parts of about kPiece, encoded at once on the idle cores.
    bool piece(const uint8_t** data, size_t* n) {
        if (!ready.empty()) return hand(data, n);
        const size_t total = b.character().total();
        size_t waitfor = done;
        for (;;) {
            size_t have;
            bool end;
            {
                std::unique_lock<std::mutex> l(m);
                cv.wait(l, [&] { return filled > waitfor || ended || lost; });
                if (lost) return false;
                have = filled;
                end = ended;
            }
            if (end && done == total) {
                *n = 0;
                return true;
            }
            if (end && have != total) return false;  // cannot be: all is in at the end
            // Where the pixels are once the rows come (the reader may have
            // moved them before).
            const uint8_t* px = b.character().pix.get();
            // A cut at c needs px[c] final, or c at the end.
            const size_t last = have == total ? total : have - 1;
            auto cutat = [&](size_t c) { return c == total || px[c - 1] != px[c]; };
            // As many pieces as threads to encode them, of kPiece to
            // kMaxPiece.
            const size_t size = std::clamp((last - done) / size_t(ccsharewidth()) + 1, kPiece, kMaxPiece);
            std::vector<size_t> cuts;
            for (size_t from = done; cuts.size() < kBatch && from - done < kBatch * kPiece;) {
                size_t cut = 0;
                const size_t hi = std::min(from + size, last);
                for (size_t c = hi; !cut && c > from; --c)
                    if (cutat(c)) cut = c;
                for (size_t c = hi + 1; !cut && c <= last; ++c)
                    if (cutat(c)) cut = c;
                if (!cut) break;
                cuts.push_back(cut);
                from = cut;
            }
            if (cuts.empty()) {
                waitfor = have;  // one run, going on past what is in
                continue;
            }
            std::vector<encoded> parts(cuts.size());
            // Pieces of up to kMaxPiece in the rooms of those written
            // before, whose pages are in already.
            for (size_t i = 0; i < cuts.size() && !spare.empty(); ++i)
                if (cuts[i] - (i ? cuts[i - 1] : done) <= kMaxPiece) {
                    parts[i].data = std::move(spare.back());
                    spare.pop_back();
                }
            std::atomic<bool> ok{true};
            ccshare(cuts.size(), [&](size_t i) {
                const size_t from = i ? cuts[i - 1] : done, len = cuts[i] - from;
                // Not filled first: only what is written is ever touched.
                if (!parts[i].data)
                    parts[i].data.reset(new (std::nothrow) uint8_t[chrstreammax(std::max(len, kMaxPiece))]);
                if (parts[i].data)
                    parts[i].size = chrencode(px + from, len, parts[i].data.get());
                else
                    ok = false;
            });
            if (!ok) throw std::bad_alloc();
            for (auto& p : parts) ready.push_back(std::move(p));
            done = cuts.back();
            return hand(data, n);
        }
    }
    bool hand(const uint8_t** data, size_t* n) {
        if (current.data) spare.push_back(std::move(current.data));
        current = std::move(ready.front());
        ready.pop_front();
        *data = current.data.get();
        *n = current.size;
        return true;
    }

    // Pieces of about 1 to 2 MB of pixels, at most 16 and 16 MB at once:
    // what is encoded and not yet written stays small.
    static constexpr size_t kPiece = size_t(1) << 20, kMaxPiece = size_t(2) << 20, kBatch = 16;
    ccsheetbuilder& b;
    std::string out, name;
    std::thread writer;
    chrview view{};
    std::mutex m;
    std::condition_variable cv;
    size_t filled = 0;  // pixels final, under m
    size_t told = 0;    // the reader's last word on them
    bool ended = false, lost = false;
    size_t done = 0;  // pixels encoded
    struct encoded {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
    };
    // The rooms of pieces written, each room for any piece of kMaxPiece.
    std::vector<std::unique_ptr<uint8_t[]>> spare;
    std::deque<encoded> ready;  // pieces encoded, not yet written
    encoded current;            // the piece being written
    int written = 1, writeerr = 0;
    bool nomemory = false;  // the writer ran out of memory
};

}  // namespace

void cmdchr(const std::string& in, const std::string& out, const chropts& o) {
    if (ccisase(in)) return cmdchrase(in, out, o);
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

    ccsheetsrc src{o.cellw ? nullptr : &desc, rgb, o.base.empty() ? nullptr : &base, ccinname(in), ccinname(jsonpath)};
    ccsheetbuilder b(src, o);
    ccstdout std;
    pipeline p(b, std, out);
    // Standard input is read whole first: the reader may go back.
    std::string piped;
    if (in == "-") {
        const size_t most = size_t(1) << 30;
        if (!ccslurp(stdin, most, piped)) ccthrow(ccinput, ccinname(in), "cannot be read: " + ccerrno(errno));
        if (piped.size() > most) ccthrow(ccinput, ccinname(in), "more than 1 GB, more than any sheet chr reads");
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(piped.data());
    std::string why;
    int st = ccreadpng(in == "-" ? nullptr : file.f, bytes, piped.size(), o.limit, p.rows(), why);
    if (st > 0) {
        p.finish(false);
        ccthrow(st, ccinname(in), why);
    }
    p.finish(st == 0);
    std.send();
}
