// The picture in the window: scaled by the same mapping the mouse uses,
// shown only when it changed and at most once a display frame, and then
// only the rectangles that changed (the whole picture after a new mode, a
// resize or an expose).
#include "host/sdl/sdlhost.h"

#include <algorithm>
#include <cstring>

namespace sdlhost {

namespace {

// Rows of one changed band may be this far apart; more bands than kBands
// become one.
constexpr int kGap = 4;
constexpr std::size_t kBands = 16;

struct Span {
    int first = 0, last = -1;
};

// The output pixels showing picture pixels `pic` through a mapping that
// never goes back; first > last when none does.
Span span(const std::vector<int>& m, Span pic) {
    return {int(std::lower_bound(m.begin(), m.end(), pic.first) - m.begin()),
            int(std::upper_bound(m.begin(), m.end(), pic.last) - m.begin()) - 1};
}

Rect unite(const Rect& a, const Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SdlHost::maybe_present(bool waiting) {
    if (m_.serial() == shown_serial_ && !dirty_) {
        changed_ns_ = -1;
        return;
    }
    int64_t now = now_ns();
    if (changed_ns_ < 0) changed_ns_ = now;
    // A program that has drawn and now waits is shown at once; one still
    // drawing once it has drawn for a frame, so that what it draws on the
    // way (its pointer taken off before a change, say) is not a frame of
    // its own.
    if (!waiting && now - changed_ns_ < frame_ns_) return;
    if (now - last_present_ns_ < frame_ns_) return;  // shown later
    // Memory rewritten with what it held (a whole frame copied again)
    // changes nothing on the screen.
    changed_ns_ = -1;
    if (!fetch() && !dirty_) return;
    draw();
    show();
}

void SdlHost::present_now() {
    render();
    show();
}

void SdlHost::show() {
    if (xout_.ready())
        xout_.flush();
    else
        SDL_RenderPresent(ren_);
    last_present_ns_ = now_ns();
    ++presents_;
}

void SdlHost::render() {
    fetch();
    draw();
}

bool SdlHost::fetch() {
    shown_serial_ = m_.serial();
    prev_.swap(pic_);
    const int pw = frame_w_, ph = frame_h_;
    const bool had = graphics_;
    int w = 0, h = 0;
    graphics_ = m_.picture_rgb(pic_, w, h) && w > 0 && h > 0 && pic_.size() >= std::size_t(w) * std::size_t(h);
    if (!graphics_) return had;
    frame_w_ = w;
    frame_h_ = h;
    if (!had || w != pw || h != ph) {
        whole_ = true;
        return true;
    }
    // The bands of rows that changed, each with the columns that changed.
    const std::size_t n = std::size_t(w);
    std::size_t before = changed_.size();
    for (int y = 0; y < h; ++y) {
        const uint32_t* a = pic_.data() + std::size_t(y) * n;
        const uint32_t* b = prev_.data() + std::size_t(y) * n;
        if (std::memcmp(a, b, n * 4) == 0) continue;
        int x0 = 0, x1 = w - 1;
        while (a[x0] == b[x0]) ++x0;
        while (a[x1] == b[x1]) --x1;
        Rect r{x0, y, x1 - x0 + 1, 1};
        if (changed_.size() > before && y - (changed_.back().y + changed_.back().h) < kGap)
            changed_.back() = unite(changed_.back(), r);
        else
            changed_.push_back(r);
    }
    if (changed_.size() == before) return false;
    if (changed_.size() > kBands) {
        Rect all = changed_.front();
        for (const Rect& r : changed_) all = unite(all, r);
        changed_.assign(1, all);
    }
    return true;
}

void SdlHost::follow_mode(int w, int h) {
    if (shown_mode_ && w == pic_w_ && h == pic_h_) return;
    bool first = !shown_mode_;
    shown_mode_ = true;
    pic_w_ = w;
    pic_h_ = h;
    dirty_ = true;
    if (fullscreen_) return;
    int ww, wh, cw = 0, ch = 0;
    window_size_for(w, h, ww, wh);
    SDL_GetWindowSize(win_, &cw, &ch);
    // A new mode gets its own window size; the first picture keeps a
    // window that was already made for it.
    if (!first || cw != ww || ch != wh) SDL_SetWindowSize(win_, ww, wh);
}

void SdlHost::scale(const Rect& out) {
    const int w = frame_w_, dw = view_.dw;
    for (int y = out.y; y < out.y + out.h; ++y) {
        uint32_t* dst = scaled_.data() + std::size_t(y) * std::size_t(dw) + out.x;
        if (y > out.y && row_[std::size_t(y)] == row_[std::size_t(y) - 1]) {
            std::memcpy(dst, dst - dw, std::size_t(out.w) * 4);  // the same picture row again
            continue;
        }
        const uint32_t* src = pic_.data() + std::size_t(row_[std::size_t(y)]) * std::size_t(w);
        const int* col = col_.data() + out.x;
        for (int x = 0; x < out.w; ++x) dst[x] = src[col[x]];
    }
}

void SdlHost::draw() {
    bool whole = dirty_ || whole_;
    dirty_ = false;
    whole_ = false;
    std::vector<Rect> changed;
    changed.swap(changed_);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    const bool x11 = xout_.ready();
    if (!x11) {
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_RenderClear(ren_);
    }
    if (!graphics_) {
        scaled_ok_ = false;
        if (x11) xout_.black({0, 0, ow, oh});
        return;
    }
    const int w = frame_w_, h = frame_h_;
    follow_mode(w, h);
    if (dirty_) {  // the window follows the new mode
        whole = true;
        dirty_ = false;
        SDL_GetRendererOutputSize(ren_, &ow, &oh);
    }

    View v = fit_view(ow, oh, w, h, aspect());
    if (v.dw <= 0 || v.dh <= 0) return;
    if (!x11 && (!tex_ || tex_w_ != v.dw || tex_h_ != v.dh)) {
        if (tex_) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, v.dw, v.dh);
        scaled_ok_ = false;
        if (!tex_) return;
        tex_w_ = v.dw;
        tex_h_ = v.dh;
    }
    if (!scaled_ok_ || v.dx != view_.dx || v.dy != view_.dy || v.dw != view_.dw || v.dh != view_.dh || scaled_w_ != w ||
        scaled_h_ != h) {
        view_ = v;
        scaled_w_ = w;
        scaled_h_ = h;
        col_.resize(std::size_t(v.dw));
        row_.resize(std::size_t(v.dh));
        for (int x = 0; x < v.dw; ++x) col_[std::size_t(x)] = sample(v.dx + x, v.dx, v.dw, w);
        for (int y = 0; y < v.dh; ++y) row_[std::size_t(y)] = sample(v.dy + y, v.dy, v.dh, h);
        scaled_.assign(std::size_t(v.dw) * std::size_t(v.dh), 0);
        whole = true;
    }
    // The output rectangles of what changed, scaled again.
    std::vector<Rect> out;
    if (whole) {
        out.push_back({0, 0, v.dw, v.dh});
    } else {
        for (const Rect& r : changed) {
            const Span cols = span(col_, {r.x, r.x + r.w - 1}), rows = span(row_, {r.y, r.y + r.h - 1});
            const Rect o{cols.first, rows.first, cols.last - cols.first + 1, rows.last - rows.first + 1};
            if (o.w > 0 && o.h > 0) out.push_back(o);
        }
    }
    for (const Rect& o : out) scale(o);
    scaled_ok_ = true;
    if (x11) {
        xout_.image(scaled_.data(), {v.dx, v.dy, v.dw, v.dh});
        if (whole) {  // the bars around the picture
            xout_.black({0, 0, ow, v.dy});
            xout_.black({0, v.dy + v.dh, ow, oh - v.dy - v.dh});
            xout_.black({0, v.dy, v.dx, v.dh});
            xout_.black({v.dx + v.dw, v.dy, ow - v.dx - v.dw, v.dh});
        }
        for (const Rect& o : out) xout_.put(o);
        return;
    }
    for (const Rect& o : out) {
        SDL_Rect r{o.x, o.y, o.w, o.h};
        const uint32_t* first = scaled_.data() + std::size_t(o.y) * std::size_t(v.dw) + o.x;
        if (SDL_UpdateTexture(tex_, &r, first, v.dw * 4) != 0) return;
    }
    SDL_Rect dst{v.dx, v.dy, v.dw, v.dh};
    SDL_RenderCopy(ren_, tex_, nullptr, &dst);
}

}  // namespace sdlhost
