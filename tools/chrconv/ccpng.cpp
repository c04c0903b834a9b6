/*
 * Drives libpng in both directions and turns its errors, which leave by longjmp, into return
 * values with a message. Each setjmp sits in the function whose libpng calls may fail, and no
 * object with a destructor is created between it and those calls, so a jump skips none. A read
 * goes from readhead, which fixes the pixel layout and checks the size, to the allocation, the
 * watcher's head call and then readpixels. A write sets up header and palette, then asks the
 * callback for one row at a time.
 */
#include "ccpng.h"
#include <csetjmp>
#include <cstring>
#include "chrconv.h"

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

void onwrite(png_structp png, png_bytep data, size_t n) {
    auto* s = static_cast<safefile*>(png_get_io_ptr(png));
    safewrite(*s, data, n);
}

// Has to exist: given a null flush function, libpng falls back to its own, which takes the io
// pointer for a FILE, and here it is a safefile.
void onflush(png_structp) {}

// The rows of a write, after png and info are set up; no C++ object with a
// destructor lives here, as libpng leaves by longjmp.
bool writerows(png_structp png, png_infop info, int h, uint8_t* row, ccrowfn rows, void* ctx) {
    // Replaces the jump target set in ccwritepng, so an error while writing rows lands here.
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        rows(ctx, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void ccpngsettings(png_structp png) {
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_buffer_size(png, 1 << 20);
}

bool ccwritepng(safefile& s, int w, int h, const uint8_t* rgb, bool trns, ccrowfn rows, void* ctx, std::string& why) {
    pngerr err{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, onerror, onwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row;
    bool ok = false;
    if (info) {
        row.assign(size_t(w), 0);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
            png_set_write_fn(png, &s, onwrite, onflush);
            ccpngsettings(png);
            png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
            png_color pal[256];
            for (int i = 0; i < 256; ++i) pal[i] = png_color{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
            png_set_PLTE(png, info, pal, 256);
            // One alpha entry covers index 0 alone; PNG treats the palette entries left out as
            // opaque.
            png_byte alpha0 = 0;
            if (trns) png_set_tRNS(png, info, &alpha0, 1, nullptr);
            ok = writerows(png, info, h, row.data(), rows, ctx);
        }
    } else {
        std::snprintf(err.msg, sizeof err.msg, "out of memory");
    }
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        why = err.msg;
        s.ok = false;
    }
    return ok;
}

namespace {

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

// Header, transformations and the size check; 0, 2 or 4. Pixels are read
// by readpixels once the buffer is allocated.
int readhead(png_structp png, png_infop info, ccimage& img, size_t limit, pngerr& err) {
    if (setjmp(png_jmpbuf(png))) return 2;
    // libpng's default limit is a million pixels a side; the raised one still lets width and
    // height fit the int fields below.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    // The product is taken in 64 bits: 100000 x 100000 would wrap to 1410065408 in 32.
    if (uint64_t(w) * h > limit) {
        std::snprintf(err.msg, sizeof err.msg, "%u x %u pixels is larger than any sheet read", unsigned(w),
                      unsigned(h));
        return 4;
    }
    img.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (img.indexed) {
        if (depth < 8) png_set_packing(png);
    } else {
        if (depth == 16) png_set_scale_16(png);
        if (!(type & PNG_COLOR_MASK_COLOR)) {
            if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        // The fourth byte of a pixel comes from the tRNS chunk, from the image's own alpha channel
        // or, with neither, from a filler of 255, so the later code can count on RGBA.
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        else if (!(type & PNG_COLOR_MASK_ALPHA))
            png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    // Must come before png_read_update_info, which settles the transformations and the row size
    // tested next.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t want = img.indexed ? 1 : 4;
    // The caller sizes its buffer from the width and this pixel size, so a longer row would be
    // written past its end.
    if (png_get_rowbytes(png, info) != size_t(w) * want) {
        std::snprintf(err.msg, sizeof err.msg, "unexpected row layout");
        return 2;
    }
    img.width = int(w);
    img.height = int(h);
    return 0;
}

// The rows; those of an image that is not interlaced are told as they
// come, a few at a time. Returns 0, 2 (libpng failed) or -1 (stopped).
int readpixels(png_structp png, png_infop info, png_bytepp rows, int h, const ccpngwatch* watch) {
    if (setjmp(png_jmpbuf(png))) return 2;
    // Rows of an interlaced image are final only after the last pass, so its watcher is told once,
    // with h.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || !watch) {
        png_read_image(png, rows);
        return watch && !watch->rows(watch->ctx, h) ? -1 : 0;
    }
    for (int y = 0; y < h; ++y) {
        png_read_row(png, rows[y], nullptr);
        // With h = 40 the watcher hears 16, 32 and 40.
        if ((y % 16 == 15 || y == h - 1) && !watch->rows(watch->ctx, y + 1)) return -1;
    }
    return 0;
}

}  // namespace

int ccreadpng(std::FILE* f, const uint8_t* p, size_t n, ccimage& img, size_t limit, std::string& why,
              const ccpngwatch* watch) {
    img = ccimage{};
    pngerr err{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, onerror, onwarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        if (png) png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return ccinput;
    }
    memsrc m{p, n, 0};
    if (f)
        png_init_io(png, f);
    else
        png_set_read_fn(png, &m, onread);
    int st = readhead(png, info, img, limit, err);
    if (st == 0) {
        try {
            img.px.resize(size_t(img.width) * size_t(img.height) * (img.indexed ? 1 : 4));
            std::vector<png_bytep> rows(size_t(img.height));
            const size_t stride = size_t(img.width) * (img.indexed ? 1 : 4);
            for (size_t y = 0; y < rows.size(); ++y) rows[y] = img.px.data() + y * stride;
            if (watch && !watch->head(watch->ctx, img))
                st = -1;
            else
                st = readpixels(png, info, rows.data(), img.height, watch);
        } catch (const std::bad_alloc&) {
            std::snprintf(err.msg, sizeof err.msg, "not enough memory for %d x %d pixels", img.width, img.height);
            st = cccontent;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    // Status 2 gets the prefix, a message of status 4 stands alone, and -1 leaves why untouched.
    if (st > 0) why = st == ccinput ? std::string("not a readable PNG: ") + err.msg : std::string(err.msg);

    return st;
}
