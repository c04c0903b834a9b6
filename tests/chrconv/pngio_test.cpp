// The sheets chrconv writes are PNGs any reader opens, and every way of
// reading a sheet gives the same character; a large sheet or a bomb
// takes no more memory than its character.
#include <zlib.h>
#include <cstdlib>
#include <fstream>
#include "ccfix.h"
#include "ccpng.h"
#include "ccsheet.h"

using namespace cct;

namespace {

// libpng's own reading of an 8-bit indexed PNG, to its end (CRCs and the
// stream's checksum included): the indices, or empty when it fails.
bytes libpngindices(const std::string& path, int& w, int& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_infop end = png_create_info_struct(png);
    bytes px;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &end);
        std::fclose(f);
        return {};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    px.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) rows.push_back(px.data() + size_t(y) * w);
    png_read_image(png, rows.data());
    png_read_end(png, end);
    png_destroy_read_struct(&png, &info, &end);
    std::fclose(f);
    return px;
}

// Frames of a few bands of colour each, as a sprite has them.
testchr bands(int frames, int w, int h) {
    testchr t;
    t.frames = frames;
    t.w = w;
    t.h = h;
    t.hot[2] = w;
    t.hot[3] = h;
    t.pix.resize(size_t(frames) * w * h);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t.pix[(size_t(f) * h + y) * w + x] = uint8_t(x < w / 4 ? 0 : 16 + (y / 7 + x / 11 + f) % 200);
    return t;
}

// The peak resident size of a chrconv run in bytes, measured by
// /usr/bin/time from a small process of its own.
long long peak(const std::string& dir, std::vector<std::string> args, std::vector<std::string> env = {}) {
    std::vector<std::string> all{"-f", "%M", "-o", dir + "/peak.txt", CHRCONV_BIN};
    all.insert(all.end(), args.begin(), args.end());
    k2test::RunOptions o;
    o.cwd = dir;
    o.env = std::move(env);
    o.timeout_ms = 240000;
    auto r = k2test::run("/usr/bin/time", all, o);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream f(dir + "/peak.txt");
    long long kb = -1;
    f >> kb;
    return kb * 1024;
}

const char* const paths[] = {"", "libdeflate", "streamed", "libpng"};

// Under AddressSanitizer or ThreadSanitizer the peak is their shadow
// memory's more than the program's: the runs are still checked, their
// peaks not.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPeakIsOwn = false;
#else
constexpr bool kPeakIsOwn = true;
#endif
void peakwithin(long long peak, long long budget) {
    if (kPeakIsOwn) {
        EXPECT_LE(peak, budget);
    }
}

}  // namespace

// png writes PNGs libpng reads to the end (one band or several, a band
// boundary on the last row), and chr reads them back the same way on
// every path.
TEST(PngIo, SheetsOfOneOrManyBandsReadAlikeOnEveryPath) {
    k2test::TempDir d;
    struct kase {
        const char* name;
        testchr c;
    } cases[] = {
        {"one pixel", pattern(1, 1, 1, 3)},
        {"three bands", pattern(40, 500, 500, 9)},
        {"two whole bands (524 rows of 8001 bytes)", bands(64, 500, 262)},
    };
    for (const kase& k : cases) {
        SCOPED_TRACE(k.name);
        writev2(d / "a.chr", k.c);
        const int columns = std::min(k.c.frames, 16);  // the rows the bands are cut for
        ASSERT_EQ(chrconv(d.path(), {"png", "a.chr", "a.png", "--columns", std::to_string(columns)}).status, 0);
        int w = 0, h = 0;
        const bytes px = libpngindices(d / "a.png", w, h);
        ASSERT_FALSE(px.empty());
        ASSERT_EQ(w, columns * k.c.w);
        for (int f = 0; f < k.c.frames; ++f)
            for (int y = 0; y < k.c.h; ++y)
                ASSERT_EQ(0, std::memcmp(&px[size_t(f / columns * k.c.h + y) * w + size_t(f % columns) * k.c.w],
                                         &k.c.pix[(size_t(f) * k.c.h + y) * k.c.w], size_t(k.c.w)))
                    << f << " " << y;
        for (const char* path : paths) {
            SCOPED_TRACE(path);
            auto r = chrconv(d.path(), {"chr", "a.png", "b.chr"}, {std::string("CHRCONV_INFLATE=") + path});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(readbytes(d / "b.chr"), quicksave(d / "a.chr"));
        }
    }
}

// Rows filtered by another writer (every filter, rows of one pixel, of
// a few, of many), and a damaged chunk, read as libpng reads them on
// every path.
TEST(PngIo, FilteredRowsAndDamageAsLibpngReadsThem) {
    k2test::TempDir d;
    for (const int w : {1, 37, 300}) {
        SCOPED_TRACE(w);
        const int h = 23;
        bytes idx(size_t(w) * h);
        unsigned seed = 7;
        for (size_t i = 0; i < idx.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            idx[i] = uint8_t(i % 3 ? (i * 7 + i / 11 * 13) % 256 : seed >> 24);
        }
        writepngwith(d / "f.png", w, h, 8, PNG_COLOR_TYPE_PALETTE, [&](png_structp png, png_infop info) {
            const bytes rgb = defaultrgb();
            png_color pal[256];
            for (int i = 0; i < 256; ++i) pal[i] = png_color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
            png_set_PLTE(png, info, pal, 256);
            png_byte a0 = 0;
            png_set_tRNS(png, info, &a0, 1, nullptr);
            png_set_compression_buffer_size(png, 64);  // many IDAT chunks
            // Every filter allowed at the start (libpng's choice for the
            // first row), then one chosen for each row.
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
            png_write_info(png, info);
            const int filters[5] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
            for (int y = 0; y < h; ++y) {
                if (y) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters[(y + w) % 5]);
                png_write_row(png, idx.data() + size_t(y) * w);
            }
        });
        const std::string frame = std::to_string(w) + "x" + std::to_string(h);
        for (const char* path : paths) {
            SCOPED_TRACE(path);
            const std::string env = std::string("CHRCONV_INFLATE=") + path;
            auto r = chrconv(d.path(), {"chr", "f.png", "f.chr", "--frame", frame}, {env});
            ASSERT_EQ(r.status, 0) << r.err;
            chrchar c;
            ASSERT_EQ(chrreadfile((d / "f.chr").c_str(), c).fault, chrfault::none);
            EXPECT_EQ(bytes(c.pix.get(), c.pix.get() + c.total()), idx);
        }
    }
    // A byte of the stream changed: its chunk's CRC no longer holds.
    bytes png = readbytes(d / "f.png");
    png[png.size() / 2] ^= 0x40;
    writebytes(d / "bad.png", png);
    std::string first;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto r = chrconv(d.path(), {"chr", "bad.png", "bad.chr", "--frame", "300x23"},
                         {std::string("CHRCONV_INFLATE=") + path});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("bad.png: not a readable PNG: "), std::string::npos) << r.err;
        if (first.empty()) first = r.err;
        EXPECT_EQ(r.err, first);
        EXPECT_FALSE(k2test::file_exists(d / "bad.chr"));
    }
}

namespace {

uint8_t paethof(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Row px (n bytes, above it prev or zeros) filtered by type, its filter
// byte first.
void filterrow(int type, const uint8_t* px, const uint8_t* prev, size_t n, bytes& out) {
    out.push_back(uint8_t(type));
    for (size_t x = 0; x < n; ++x) {
        const int a = x ? px[x - 1] : 0, b = prev ? prev[x] : 0, c = x && prev ? prev[x - 1] : 0;
        const int pred[5] = {0, a, b, (a + b) / 2, paethof(a, b, c)};
        out.push_back(uint8_t(px[x] - pred[type]));
    }
}

void putchunk(bytes& png, const char* type, const bytes& data) {
    const uint8_t head[8] = {
        uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8), uint8_t(data.size()),
        uint8_t(type[0]),           uint8_t(type[1]),           uint8_t(type[2]),          uint8_t(type[3])};
    png.insert(png.end(), head, head + 8);
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32(0, png.data() + png.size() - data.size() - 4, uInt(data.size() + 4));
    for (int k = 3; k >= 0; --k) png.push_back(uint8_t(crc >> (8 * k)));
}

}  // namespace

// A sheet made as chrconv makes its own (a part of the stream for each
// band of rows, in its own IDAT, ending on a flush), but whose second
// band begins with a row filtered against the row above it, from the
// first band, and goes on through every filter: read whole in parts, as
// libpng reads it, on every path.
TEST(PngIo, PartsWhoseRowsNeedThePartBefore) {
    k2test::TempDir d;
    const int w = 8000, h = 600, rows = ccpngbandrows(w);
    ASSERT_LT(rows, h);
    bytes px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % w / 40 * 3 + i / w / 9 + (i % 7 == 0 ? i % 256 : 0));
    bytes raw;
    for (int y = 0; y < h; ++y)
        filterrow(y < rows ? y % 2 : 2 + (y - rows) % 3, &px[size_t(y) * w], y ? &px[size_t(y - 1) * w] : nullptr,
                  size_t(w), raw);
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, 1), Z_OK);
    std::vector<bytes> parts(2);
    const size_t cut = size_t(rows) * (w + 1);
    for (int k = 0; k < 2; ++k) {
        zs.next_in = raw.data() + (k ? cut : 0);
        zs.avail_in = uInt(k ? raw.size() - cut : cut);
        int ret;
        do {
            uint8_t buf[65536];
            zs.next_out = buf;
            zs.avail_out = sizeof buf;
            ret = deflate(&zs, k ? Z_FINISH : Z_FULL_FLUSH);
            parts[k].insert(parts[k].end(), buf, buf + (sizeof buf - zs.avail_out));
        } while (zs.avail_out == 0 || (k && ret != Z_STREAM_END));
    }
    deflateEnd(&zs);
    bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putchunk(png, "IHDR", {0, 0, uint8_t(w >> 8), uint8_t(w), 0, 0, uint8_t(h >> 8), uint8_t(h), 8, 3, 0, 0, 0});
    putchunk(png, "PLTE", defaultrgb());
    for (const bytes& part : parts) putchunk(png, "IDAT", part);
    putchunk(png, "IEND", {});
    writebytes(d / "p.png", png);
    int lw = 0, lh = 0;
    ASSERT_EQ(libpngindices(d / "p.png", lw, lh), px);

    chropts o;
    o.cellw = 500;
    o.cellh = 300;
    const bytes pal = defaultrgb();
    ccsheetsrc src{nullptr, pal.data(), nullptr, "p.png", ""};
    chrchar c;
    ccsheetchar(nullptr, png.data(), png.size(), src, o, c);
    EXPECT_STREQ(ccpngpath, "libdeflate in parts");
    ASSERT_EQ(c.frames, 32);
    for (int f = 0; f < c.frames; ++f)
        for (int y = 0; y < 300; ++y)
            ASSERT_EQ(0, std::memcmp(c.pix.get() + size_t(f) * c.frmsize() + size_t(y) * 500,
                                     &px[size_t(f / 16 * 300 + y) * w + size_t(f % 16) * 500], 500))
                << f << " " << y;
    writev2(d / "want.chr", [&] {
        testchr t;
        t.frames = 32;
        t.w = 500;
        t.h = 300;
        t.hot[2] = 500;
        t.hot[3] = 300;
        t.pix.assign(c.pix.get(), c.pix.get() + c.total());
        return t;
    }());
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        auto r = chrconv(d.path(), {"chr", "p.png", "p.chr", "--frame", "500x300"},
                         {std::string("CHRCONV_INFLATE=") + path});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readbytes(d / "p.chr"), quicksave(d / "want.chr"));
    }
}

// A stream whose fault shows only once rows have been handed on (a row's
// filter, the checksum, the stream's length, bytes after it), and the
// same stream sound, with rows of Paeth in runs of every length: each
// path hands on the rows libpng hands on, each once and in order, and
// ends as libpng ends.
TEST(PngIo, FaultsFoundLateEndAsLibpngEnds) {
    const int w = 600, h = 1000;
    bytes px(size_t(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i % w / 30 * 5 + i / w / 3 + (i % 13 == 0 ? i % 251 : 0));
    auto filtered = [&](int rows) {
        bytes raw;
        for (int y = 0; y < rows; ++y) {
            const int yy = y % h;
            filterrow(y % 23 == 22 ? y % 4 : 4, &px[size_t(yy) * w], yy ? &px[size_t(yy - 1) * w] : nullptr, size_t(w),
                      raw);
        }
        return raw;
    };
    auto zlibbed = [](const bytes& raw) {
        uLongf n = compressBound(uLong(raw.size()));
        bytes z(n);
        EXPECT_EQ(compress2(z.data(), &n, raw.data(), uLong(raw.size()), 6), Z_OK);
        z.resize(n);
        return z;
    };
    auto pngof = [&](const bytes& z) {
        bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        putchunk(png, "IHDR", {0, 0, uint8_t(w >> 8), uint8_t(w), 0, 0, uint8_t(h >> 8), uint8_t(h), 8, 3, 0, 0, 0});
        putchunk(png, "PLTE", defaultrgb());
        for (size_t at = 0; at < z.size(); at += 8192)
            putchunk(png, "IDAT", bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + 8192))));
        putchunk(png, "IEND", {});
        return png;
    };
    const bytes sound = filtered(h);
    struct kase {
        const char* name;
        bytes png;
    } cases[] = {
        {"sound", pngof(zlibbed(sound))},
        {"a late row's filter is none of the five", pngof(zlibbed([&] {
             bytes r = sound;
             r[size_t(900) * (w + 1)] = 7;
             return r;
         }()))},
        {"the checksum is wrong", pngof([&] {
             bytes z = zlibbed(sound);
             z.back() ^= 1;
             return z;
         }())},
        {"the stream ends rows early", pngof(zlibbed(filtered(h - 40)))},
        {"the stream holds rows more", pngof(zlibbed(filtered(h + 3)))},
        {"bytes after the stream", pngof([&] {
             bytes z = zlibbed(sound);
             z.insert(z.end(), {1, 2, 3});
             return z;
         }())},
    };
    struct got {
        int status = 0;
        std::string why;
        std::vector<int> ys;
        bytes rows;
    };
    struct reader {
        got g;
        bytes room;
        static bool head(void*, const ccpnginfo& info, int* want) {
            *want = info.height;
            return true;
        }
        static uint8_t* place(void* ctx, size_t size, size_t) {
            auto* r = static_cast<reader*>(ctx);
            r->room.assign(size, 0);
            return r->room.data();
        }
        static bool row(void* ctx, int y, const uint8_t* px) {
            auto* r = static_cast<reader*>(ctx);
            r->g.ys.push_back(y);
            r->g.rows.insert(r->g.rows.end(), px, px + w);
            return true;
        }
    };
    for (const kase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<got> all;
        for (const char* path : paths) {
            SCOPED_TRACE(path);
            setenv("CHRCONV_INFLATE", path, 1);
            reader r;
            r.g.status = ccreadpng(nullptr, k.png.data(), k.png.size(), size_t(1) << 30,
                                   ccpngrows{reader::head, reader::place, reader::row, &r}, r.g.why);
            all.push_back(r.g);
        }
        unsetenv("CHRCONV_INFLATE");
        const got& libpng = all.back();
        for (size_t y = 0; y < libpng.ys.size(); ++y) ASSERT_EQ(libpng.ys[y], int(y));
        if (std::string(k.name) == "sound") {
            ASSERT_EQ(libpng.status, 0) << libpng.why;
            EXPECT_EQ(libpng.rows, px);
        }
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(all[i].status, libpng.status);
            EXPECT_EQ(all[i].why, libpng.why);
            EXPECT_EQ(all[i].ys, libpng.ys);
            EXPECT_TRUE(all[i].rows == libpng.rows);
        }
    }
}

// A 32 KB PNG of 16384 x 16384 with a JSON of one frame, alone and six in
// --out-dir, and the largest character on every path: the peak is at
// most the character's pixels, the PNG file and 32 MB (for each input).
TEST(PngIo, PeakMemoryIsTheCharacterAndTheFile) {
    k2test::TempDir d;
    const long long mb = 1 << 20;
    // 1 bit a pixel, all index 0.
    writepngwith(d / "bomb.png", 16384, 16384, 1, PNG_COLOR_TYPE_PALETTE, [&](png_structp png, png_infop info) {
        png_color pal[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, pal, 2);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        bytes row(2048, 0);
        for (int y = 0; y < 16384; ++y) png_write_row(png, row.data());
    });
    const long long bombsize = (long long)std::filesystem::file_size(d / "bomb.png");
    ASSERT_LT(bombsize, 64 * 1024);
    const std::string json = R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 16, "h": 16}}]})";
    k2test::write_file(d / "bomb.json", json);
    std::vector<std::string> batch{"chr", "--out-dir", "out"};
    for (int i = 0; i < 6; ++i) {
        std::string n = "bomb" + std::to_string(i);
        std::filesystem::copy_file(d / "bomb.png", d / (n + ".png"));
        k2test::write_file(d / (n + ".json"), json);
        batch.push_back(n + ".png");
    }
    peakwithin(peak(d.path(), {"chr", "bomb.png", "bomb.chr"}), 256 + bombsize + 32 * mb);
    peakwithin(peak(d.path(), batch), 6 * (256 + bombsize + 32 * mb));
    EXPECT_EQ(readbytes(d / "out/bomb5.CHR"), readbytes(d / "bomb.chr"));
    // 8 bits a pixel: too large to be inflated whole, it is read row by row.
    writepngwith(d / "bomb8.png", 16384, 16384, 8, PNG_COLOR_TYPE_PALETTE, [&](png_structp png, png_infop info) {
        png_color pal[2] = {{0, 0, 0}, {255, 255, 255}};
        png_set_PLTE(png, info, pal, 2);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        bytes row(16384, 0);
        for (int y = 0; y < 16384; ++y) png_write_row(png, row.data());
    });
    k2test::write_file(d / "bomb8.json", json);
    peakwithin(peak(d.path(), {"chr", "bomb8.png", "bomb8.chr"}),
               256 + (long long)std::filesystem::file_size(d / "bomb8.png") + 32 * mb);
    EXPECT_EQ(readbytes(d / "bomb8.chr"), readbytes(d / "bomb.chr"));

    // The largest character: 1024 frames of 500 x 500.
    writev2(d / "big.chr", bands(1024, 500, 500));
    ASSERT_EQ(chrconv(d.path(), {"png", "big.chr", "big.png"}).status, 0);
    const long long pixels = 1024LL * 500 * 500;
    const long long pngsize = (long long)std::filesystem::file_size(d / "big.png");
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        peakwithin(peak(d.path(), {"chr", "big.png", "back.chr"}, {std::string("CHRCONV_INFLATE=") + path}),
                   pixels + pngsize + 32 * mb);
        EXPECT_EQ(readbytes(d / "back.chr"), quicksave(d / "big.chr"));
    }
}
