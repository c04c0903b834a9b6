// Reading PNG sheets row by row: libpng for the header and for every kind
// of PNG; an 8-bit indexed sheet that is not interlaced is inflated whole
// by libdeflate into the place its reader gives, and unfiltered here.
#include "ccpng.h"
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#if defined(K2_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include "cccores.h"
#include "ccpngfilter.h"
#include "chrconv.h"

thread_local const char* ccpngpath = "";

namespace {

struct pngerr {
    char msg[200];
};

void onerror(png_structp png, png_const_charp m) {
    // The error pointer is the caller's pngerr. libpng requires that this function not return, so
    // the text is saved, cut at 199 characters, before the jump.
    auto* e = static_cast<pngerr*>(png_get_error_ptr(png));
    std::snprintf(e->msg, sizeof e->msg, "%s", m ? m : "libpng error");
    png_longjmp(png, 1);
}

void onwarning(png_structp, png_const_charp) {}

struct memsrc {
    const uint8_t* p;
    size_t n, pos;
};

void onread(png_structp png, png_bytep data, size_t n) {
    auto* m = static_cast<memsrc*>(png_get_io_ptr(png));
    // pos never passes n, so the subtraction cannot wrap. png_error does not return, so the copy
    // is reached only when n bytes are left.
    if (m->n - m->pos < n) png_error(png, "file ends early");
    std::memcpy(data, m->p + m->pos, n);
    m->pos += n;
}

// A libpng read of the file in memory.
struct libpngread {
    png_structp png = nullptr;
    png_infop info = nullptr;
    pngerr err{};
    memsrc src;
    libpngread(const uint8_t* p, size_t n) : src{p, n, 0} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, onerror, onwarning);
        info = png ? png_create_info_struct(png) : nullptr;
        if (info) png_set_read_fn(png, &src, onread);
    }
    ~libpngread() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    libpngread(const libpngread&) = delete;
    libpngread& operator=(const libpngread&) = delete;
};

// The header and the transformations to indices or RGBA; 0, 2 or 4.
// *whole tells an 8-bit indexed sheet that is not interlaced.
int readhead(libpngread& r, size_t limit, ccpnginfo& out, bool* whole) {
    png_structp png = r.png;
    png_infop info = r.info;
    if (setjmp(png_jmpbuf(png))) return 2;
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    if (uint64_t(w) * h > limit) {
        std::snprintf(r.err.msg, sizeof r.err.msg, "%u x %u pixels is larger than any sheet read", unsigned(w),
                      unsigned(h));
        return 4;
    }
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    out.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (out.indexed) {
        png_colorp pal = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &pal, &count);
        out.pal.count = count < 0 ? 0 : count > 256 ? 256 : count;
        for (int i = 0; i < out.pal.count; ++i) {
            uint8_t* e = out.pal.rgba + size_t(4) * size_t(i);
            e[0] = pal[i].red;
            e[1] = pal[i].green;
            e[2] = pal[i].blue;
            e[3] = 255;
        }
        png_bytep alpha = nullptr;
        int nalpha = 0;
        if (png_get_tRNS(png, info, &alpha, &nalpha, nullptr) & PNG_INFO_tRNS)
            for (int i = 0; i < nalpha && i < out.pal.count; ++i) out.pal.rgba[4 * i + 3] = alpha[i];
        if (depth < 8) png_set_packing(png);
    } else {
        if (depth == 16) png_set_scale_16(png);
        if (!(type & PNG_COLOR_MASK_COLOR)) {
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        else if (!(type & PNG_COLOR_MASK_ALPHA))
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * (out.indexed ? 1 : 4)) {
        std::snprintf(r.err.msg, sizeof r.err.msg, "unexpected row layout");
        return 2;
    }
    out.width = int(w);
    out.height = int(h);
    *whole = out.indexed && depth == 8 && !interlaced;
    return 0;
}

// The rows 0 to want - 1 through libpng into buf (one row, or want rows
// of an interlaced image; scratch takes the others), those from row from
// on handed on. 0, 2 or -1.
int readrows(libpngread& r, int h, int want, int from, size_t rowbytes, uint8_t* buf, uint8_t* scratch,
             const ccpngrows& w) {
    png_structp png = r.png;
    if (setjmp(png_jmpbuf(png))) return 2;
    if (png_get_interlace_type(png, r.info) == PNG_INTERLACE_NONE) {
        for (int y = 0; y < want; ++y) {
            png_read_row(png, buf, nullptr);
            if (y >= from && !w.row(w.ctx, y, buf)) return -1;
        }
        return 0;
    }
    for (int pass = 0; pass < 7; ++pass)
        for (int y = 0; y < h; ++y) png_read_row(png, y < want ? buf + size_t(y) * rowbytes : scratch, nullptr);
    for (int y = 0; y < want; ++y)
        if (!w.row(w.ctx, y, buf + size_t(y) * rowbytes)) return -1;
    return 0;
}

// The rows through libpng, those before row from (of an image that is not
// interlaced) already handed on.
int streamrows(libpngread& r, const ccpnginfo& info, int want, const ccpngrows& w, int from = 0) {
    ccpngpath = "libpng";
    const size_t rowbytes = size_t(info.width) * (info.indexed ? 1 : 4);
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    std::unique_ptr<uint8_t[]> buf, scratch;
    try {
        buf.reset(new uint8_t[interlaced ? rowbytes * size_t(want) : rowbytes]());
        scratch.reset(new uint8_t[rowbytes]);
    } catch (const std::bad_alloc&) {
        std::snprintf(r.err.msg, sizeof r.err.msg, "not enough memory for %d rows of %d pixels", want, info.width);
        return cccontent;
    }
    return readrows(r, info.height, want, from, rowbytes, buf.get(), scratch.get(), w);
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The IDAT chunks from at (their first length), each checked against its
// CRC, gathered in place into one stream; its length, or 0 when they are
// not well formed. ends takes where each chunk's data ends in it.
size_t gatheridat(uint8_t* file, size_t size, size_t at, std::vector<size_t>& ends) {
    size_t z = at, q = at;
    while (q + 12 <= size && std::memcmp(file + q + 4, "IDAT", 4) == 0) {
        const size_t len = be32(file + q);
        if (len > size - q - 12) return 0;
        if (libdeflate_crc32(0, file + q + 4, len + 4) != be32(file + q + 8 + len)) return 0;
        std::memmove(file + z, file + q + 8, len);
        z += len;
        q += 12 + len;
        ends.push_back(z - at);
    }
    return z - at;
}

// A zlib stream whose IDAT chunks each hold a part that inflates on its
// own, of the rows ccwritepng puts in a band, every part but the last
// ending on an empty stored block: inflated at once on the idle cores.
// False when the stream is not made so (raw then holds nothing of use);
// the sizes and the Adler-32 are checked.
bool inflateparts(const uint8_t* z, size_t zlen, const std::vector<size_t>& ends, uint8_t* raw, int w, int h) {
    const size_t n = ends.size(), stride = size_t(w) + 1, rows = size_t(ccpngbandrows(w));
    const size_t band = rows * stride, rawsize = stride * size_t(h);
    if (n < 2 || n != (size_t(h) + rows - 1) / rows || zlen < 6 || (z[0] & 0x0f) != 8 || (z[1] & 0x20) ||
        ((z[0] << 8) | z[1]) % 31 != 0)
        return false;
    static const uint8_t sync[4] = {0, 0, 0xff, 0xff};
    auto from = [&](size_t k) { return k ? ends[k - 1] : size_t(2); };
    auto to = [&](size_t k) { return k + 1 < n ? ends[k] : zlen - 4; };
    for (size_t k = 0; k + 1 < n; ++k)
        if (to(k) < from(k) + 4 || std::memcmp(z + to(k) - 4, sync, 4) != 0) return false;
    if (to(n - 1) < from(n - 1)) return false;
    std::vector<uint32_t> adler(n, 1);
    std::atomic<bool> ok{true};
    // Part k, the others with a final empty stored block after them.
    ccshare(n, [&](size_t k) {
        thread_local std::vector<uint8_t> in;
        thread_local struct dec {
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            ~dec() {
                if (d) libdeflate_free_decompressor(d);
            }
        } t;
        static const uint8_t final[5] = {1, 0, 0, 0xff, 0xff};
        if (!ok) return;
        try {
            in.assign(z + from(k), z + to(k));
            if (k + 1 < n) in.insert(in.end(), final, final + 5);
        } catch (const std::bad_alloc&) {
            ok = false;
            return;
        }
        uint8_t* at = raw + band * k;
        const size_t want = k + 1 < n ? band : rawsize - band * k;
        size_t used = 0;
        if (!t.d ||
            libdeflate_deflate_decompress_ex(t.d, in.data(), in.size(), at, want, &used, nullptr) !=
                LIBDEFLATE_SUCCESS ||
            used != in.size())
            ok = false;
        else
            adler[k] = libdeflate_adler32(1, at, want);
        // Its rows unfiltered in place, up to one that needs the last row
        // of the part before: that one and those after are left to the caller.
        for (size_t y = band * k; ok && y < band * k + want; y += stride) {
            const bool before = y != 0 && y == band * k && raw[y] >= 2;
            if (before || !ccunfilterrow(raw + y, y ? raw + y - stride + 1 : nullptr, stride - 1)) break;
        }
    });
    if (!ok) return false;
    uint32_t sum = adler[0];
    for (size_t k = 1; k < n; ++k)
        sum = uint32_t(adler32_combine(sum, adler[k], z_off_t(k + 1 < n ? band : rawsize - band * k)));
    return sum == be32(z + zlen - 4);
}

// The rows of raw (height rows of 1 + width bytes, inflated), each
// unfiltered in place, where the row above still lies, and handed on.
int wholerows(uint8_t* raw, const ccpnginfo& info, int want, const ccpngrows& w) {
    const size_t n = size_t(info.width), stride = n + 1;
    // Sixteen rows at a time, for runs of Paeth.
    for (int y = 0; y < want;) {
        uint8_t* row = raw + size_t(y) * stride;
        const int upto = std::min(want, y + 16);
        ccunfilterrows(row, y ? row - stride + 1 : nullptr, n, stride, size_t(upto - y));
        for (; y < upto; ++y)
            if (!w.row(w.ctx, y, raw + size_t(y) * stride + 1)) return -1;
    }
    return 0;
}

#if defined(K2_HAVE_ISAL)
// The stream inflated by ISA-L on a thread of its own, a chunk at a time,
// straight into raw, while this thread undoes the filters of the rows
// inflated and hands them on. ISA-L looks back into what it wrote before
// (up to a window): a row is touched once the inflate is a window past
// it. The stream is held to what libdeflate takes: the header's window
// size is not, the rest of the header, the sizes and (summed by the
// reader, off the inflate's thread) the Adler-32 are.
class streamed {
public:
    streamed(const uint8_t* z, size_t zlen, uint8_t* raw, size_t rawsize)
        : z(z), zlen(zlen), raw(raw), rawsize(rawsize) {}
    ~streamed() {
        {
            std::lock_guard<std::mutex> l(m);
            stop = true;
        }
        if (thread.joinable()) thread.join();
    }
    streamed(const streamed&) = delete;
    streamed& operator=(const streamed&) = delete;

    // False when the inflate cannot start.
    bool start() {
        if (zlen < 6 || zlen - 6 > UINT32_MAX || (z[0] & 0x0f) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) ||
            ((z[0] << 8) | z[1]) % 31 != 0)
            return false;
        try {
            thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    // Waits until the bytes of raw before end may be touched, or the
    // inflate has ended: false when it failed before that.
    bool upto(size_t end, size_t* have) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return state != going || out >= end + kWindow; });
        *have = state == ended ? rawsize : out < kWindow ? 0 : out - kWindow;
        return state != failed || out >= end + kWindow;
    }
    // Waits for the end of the stream: true when it was whole and sound.
    bool sound() {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return state != going; });
        return state == ended;
    }

private:
    static constexpr size_t kWindow = size_t(32) << 10, kChunk = size_t(1) << 20;
    enum { going, ended, failed };
    void run() {
        const cccoretaken core;
        std::unique_ptr<inflate_state> st(new (std::nothrow) inflate_state);
        if (!st) {
            end(failed);
            return;
        }
        isal_inflate_init(st.get());
        st->crc_flag = ISAL_DEFLATE;  // the reader sums the rows as it takes them
        st->next_in = const_cast<uint8_t*>(z + 2);
        st->avail_in = uint32_t(zlen - 6);
        size_t pos = 0;
        int result = failed;
        for (;;) {
            {
                std::lock_guard<std::mutex> l(m);
                if (stop) break;
            }
            // Once the rows are full, only the stream's end may follow.
            st->next_out = raw + pos;
            st->avail_out = uint32_t(std::min(kChunk, rawsize - pos));
            const uint32_t in = st->avail_in;
            if (isal_inflate(st.get()) != ISAL_DECOMP_OK) break;
            const size_t now = size_t(st->next_out - raw);
            if (st->block_state == ISAL_BLOCK_FINISH) {
                if (now == rawsize && st->avail_in == 0) result = ended;
                break;
            }
            if (now == pos && st->avail_in == in) break;  // no way on
            pos = now;
            {
                std::lock_guard<std::mutex> l(m);
                out = pos;
            }
            cv.notify_one();
        }
        end(result);
    }
    void end(int result) {
        {
            std::lock_guard<std::mutex> l(m);
            state = result;
        }
        cv.notify_one();
    }
    const uint8_t* z;
    size_t zlen;
    uint8_t* raw;
    size_t rawsize;
    std::thread thread;
    std::mutex m;
    std::condition_variable cv;
    size_t out = 0;  // raw inflated, under m
    int state = going;
    bool stop = false;
};

// The rows of a stream inflated as they come (streamed): 0 or -1; 3 when
// it is not made as it should be, *handed rows then handed on; 1 when it
// cannot be read so (nothing touched).
int readstreamed(const uint8_t* z, size_t zlen, uint8_t* raw, const ccpnginfo& info, int want, const ccpngrows& w,
                 int* handed) {
    const size_t n = size_t(info.width), stride = n + 1, rawsize = stride * size_t(info.height);
    streamed s(z, zlen, raw, rawsize);
    if (!s.start()) return 1;
    ccpngpath = "ISA-L streamed";
    uint32_t adler = 1;
    // The image's last row waits for the stream's end to be found sound,
    // as libpng, which finds a fault there in reading that row, would.
    const int early = want < info.height ? want : want - 1;
    for (int y = 0; y < want;) {
        size_t have = 0;
        if (!s.upto(size_t(y + 1) * stride, &have)) return 3;
        // The rows that may be touched, up to want.
        const int upto = int(std::min(size_t(want), have / stride));
        uint8_t* row = raw + size_t(y) * stride;
        adler = libdeflate_adler32(adler, row, size_t(upto - y) * stride);
        const int done = int(ccunfilterrows(row, y ? row - stride + 1 : nullptr, n, stride, size_t(upto - y)));
        for (int k = 0; k < done; ++k, ++y) {
            if (y == early) continue;  // handed once the stream is sound
            if (!w.row(w.ctx, y, raw + size_t(y) * stride + 1)) return -1;
            *handed = y + 1;
        }
        if (y < upto) return 3;  // a filter that is none of the five
    }
    if (!s.sound()) return 3;
    const size_t rest = size_t(want) * stride;
    if (libdeflate_adler32(adler, raw + rest, rawsize - rest) != be32(z + zlen - 4)) return 3;
    if (early < want && !w.row(w.ctx, early, raw + size_t(early) * stride + 1)) return -1;
    *handed = want;
    return 0;
}
#endif

// An 8-bit indexed sheet read whole: in parts at once, where the stream
// is made so and parts allows; else inflated as the rows are taken where
// ISA-L is there and streamed allows; else by libdeflate. 0 or -1; 1 when
// there is no room for it (nothing touched), 3 when its chunks, gathered,
// must be read by libpng from the start, handing on rows from *handed.
int readwhole(uint8_t* file, size_t size, size_t at, const ccpnginfo& info, int want, const ccpngrows& w, bool parts,
              bool stream, int* handed) {
    const size_t stride = size_t(info.width) + 1, rawsize = stride * size_t(info.height);
    uint8_t* raw = w.room(w.ctx, rawsize, stride);
    if (!raw) return 1;
    std::vector<size_t> ends;
    const size_t zlen = gatheridat(file, size, at, ends);
    if (zlen == 0) return 3;
    ccpngpath = "libdeflate in parts";
    const bool inparts = parts && inflateparts(file + at, zlen, ends, raw, info.width, info.height);
#if defined(K2_HAVE_ISAL)
    if (!inparts && stream) {
        const int st = readstreamed(file + at, zlen, raw, info, want, w, handed);
        if (st != 1) return st;
    }
#else
    (void)stream;
    (void)handed;
#endif
    if (!inparts) {
        ccpngpath = "libdeflate";
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        if (!d) return 3;
        size_t inused = 0, outused = 0;
        libdeflate_result res = libdeflate_zlib_decompress_ex(d, file + at, zlen, raw, rawsize, &inused, &outused);
        libdeflate_free_decompressor(d);
        if (res != LIBDEFLATE_SUCCESS || inused != zlen || outused != rawsize) return 3;
    }
    for (size_t y = 0; y < size_t(info.height); ++y)
        if (raw[y * stride] > 4) return 3;
    return wholerows(raw, info, want, w);
}

// Memory for a file read whole: a large one in huge pages where the
// system gives them on request, as faulting in small pages costs more
// than reading the file.
template <class T>
struct hugealloc {
    using value_type = T;
    static constexpr size_t kHuge = size_t(2) << 20;
    hugealloc() = default;
    template <class U>
    explicit hugealloc(const hugealloc<U>&) {}
    T* allocate(size_t n) {
        void* p = nullptr;
        if (n * sizeof(T) < kHuge) {
            p = std::malloc(n * sizeof(T));
        } else if (posix_memalign(&p, kHuge, n * sizeof(T)) == 0) {
            madvise(p, n * sizeof(T) / kHuge * kHuge, MADV_HUGEPAGE);
        } else {
            p = nullptr;
        }
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    bool operator==(const hugealloc&) const { return true; }
};
using filebytes = std::vector<uint8_t, hugealloc<uint8_t>>;

// The whole file, from f or p.
bool loadfile(std::FILE* f, const uint8_t* p, size_t n, filebytes& file) {
    if (!f) {
        file.assign(p, p + n);
        return true;
    }
    struct stat st;
    size_t size = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? size_t(st.st_size) : 0;
    if (std::fseek(f, 0, SEEK_SET) != 0) return false;
    file.resize(size);
    size_t got = size ? std::fread(file.data(), 1, size, f) : 0;
    file.resize(got);
    // What a file that grew, or one that is not plain, holds beyond.
    uint8_t buf[65536];
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + got);
    return !std::ferror(f);
}

}  // namespace

int ccreadpng(std::FILE* f, const uint8_t* p, size_t n, size_t limit, const ccpngrows& w, std::string& why) {
    filebytes file;
    try {
        if (!loadfile(f, p, n, file)) {
            why = "cannot be read";
            return ccinput;
        }
    } catch (const std::bad_alloc&) {
        why = "not enough memory to read it";
        return cccontent;
    }
    ccpnginfo info;
    int want = 0;
    auto r = std::make_unique<libpngread>(file.data(), file.size());
    if (!r->info) {
        why = "out of memory";
        return ccinput;
    }
    bool whole = false;
    int st = readhead(*r, limit, info, &whole);
    // A benchmark or a test may name the path (CHRCONV_INFLATE=libpng,
    // libdeflate, streamed): the others are taken only where they apply.
    const char* path = std::getenv("CHRCONV_INFLATE");
    const std::string force = path ? path : "";
    whole = whole && force != "libpng";
    int handed = 0;
    if (st == 0 && !w.head(w.ctx, info, &want)) st = -1;
    if (st == 0) {
        want = want < 0 ? 0 : want > info.height ? info.height : want;
        if (whole && want > 0) {
            // libpng has read the first IDAT's length and type.
            st = readwhole(file.data(), file.size(), r->src.pos - 8, info, want, w,
                           force != "libdeflate" && force != "streamed", force != "libdeflate", &handed);
            if (st == 1) st = streamrows(*r, info, want, w);
            if (st == 3) {
                // Read by libpng from the start, as the chunks were.
                if (!loadfile(f, p, n, file)) {
                    why = "cannot be read";
                    return ccinput;
                }
                r = std::make_unique<libpngread>(file.data(), file.size());
                ccpnginfo again;
                st = r->info ? readhead(*r, limit, again, &whole) : 2;
                if (st == 0) st = streamrows(*r, info, want, w, handed);
            }
        } else {
            st = streamrows(*r, info, want, w);
        }
    }
    if (st > 0) why = st == ccinput ? std::string("not a readable PNG: ") + r->err.msg : std::string(r->err.msg);
    return st;
}
