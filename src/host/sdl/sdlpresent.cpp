// The picture in the window: scaled by the same mapping the mouse uses,
// shown only when it changed and at most once a display frame.
#include "host/sdl/sdlhost.h"

#include <algorithm>
#include <cstring>

namespace sdlhost {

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
    SDL_RenderPresent(ren_);
    last_present_ns_ = now_ns();
    ++presents_;
}

void SdlHost::present_now() {
    render();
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
        row0_ = 0;
        row1_ = h - 1;
        return true;
    }
    // The rows that changed, so that only they are scaled again.
    const std::size_t n = std::size_t(w) * 4;
    auto row = [&](const std::vector<uint32_t>& v, int y) { return v.data() + std::size_t(y) * std::size_t(w); };
    int y0 = 0, y1 = h - 1;
    while (y0 < h && std::memcmp(row(pic_, y0), row(prev_, y0), n) == 0) ++y0;
    if (y0 == h) return false;
    while (y1 > y0 && std::memcmp(row(pic_, y1), row(prev_, y1), n) == 0) --y1;
    row0_ = std::min(row0_, y0);
    row1_ = std::max(row1_, y1);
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

void SdlHost::draw() {
    dirty_ = false;
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    if (!graphics_) {
        scaled_ok_ = false;
        return;
    }
    const int w = frame_w_, h = frame_h_;
    follow_mode(w, h);

    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    View v = fit_view(ow, oh, w, h);
    if (v.dw <= 0 || v.dh <= 0) return;
    if (!tex_ || tex_w_ != v.dw || tex_h_ != v.dh) {
        if (tex_) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, v.dw, v.dh);
        scaled_ok_ = false;
        if (!tex_) return;
        tex_w_ = v.dw;
        tex_h_ = v.dh;
    }
    if (!scaled_ok_ || v.dx != view_.dx || v.dy != view_.dy || scaled_w_ != w || scaled_h_ != h) {
        view_ = v;
        scaled_w_ = w;
        scaled_h_ = h;
        col_.resize(std::size_t(v.dw));
        row_.resize(std::size_t(v.dh));
        for (int x = 0; x < v.dw; ++x) col_[std::size_t(x)] = sample(v.dx + x, v.dx, v.dw, w);
        for (int y = 0; y < v.dh; ++y) row_[std::size_t(y)] = sample(v.dy + y, v.dy, v.dh, h);
        scaled_.assign(std::size_t(v.dw) * std::size_t(v.dh), 0);
        row0_ = 0;
        row1_ = h - 1;
    }
    // Output rows showing the changed picture rows (row_ only grows).
    int y0 = 0, y1 = v.dh - 1;
    while (y0 < v.dh && row_[std::size_t(y0)] < row0_) ++y0;
    while (y1 >= y0 && row_[std::size_t(y1)] > row1_) --y1;
    for (int y = y0; y <= y1; ++y) {
        uint32_t* dst = scaled_.data() + std::size_t(y) * std::size_t(v.dw);
        if (y > y0 && row_[std::size_t(y)] == row_[std::size_t(y) - 1]) {
            std::memcpy(dst, dst - v.dw, std::size_t(v.dw) * 4);  // the same picture row again
            continue;
        }
        const uint32_t* src = pic_.data() + std::size_t(row_[std::size_t(y)]) * std::size_t(w);
        for (int x = 0; x < v.dw; ++x) dst[x] = src[col_[std::size_t(x)]];
    }
    if (y1 >= y0) {
        SDL_Rect band{0, y0, v.dw, y1 - y0 + 1};
        if (SDL_UpdateTexture(tex_, &band, scaled_.data() + std::size_t(y0) * std::size_t(v.dw), v.dw * 4) != 0) return;
    }
    scaled_ok_ = true;
    row0_ = h;
    row1_ = -1;
    SDL_Rect dst{v.dx, v.dy, v.dw, v.dh};
    SDL_RenderCopy(ren_, tex_, nullptr, &dst);
}

}  // namespace sdlhost
