// The picture in the window: scaled by the same mapping the mouse uses,
// shown only when it changed and at most once a display frame.
#include "host/sdl/sdlhost.h"

#include <cstring>

namespace sdlhost {

void SdlHost::maybe_present() {
    if (m_.serial() == shown_serial_ && !dirty_) return;
    if (now_ns() - last_present_ns_ < frame_ns_) return;  // shown at a later poll
    present_now();
}

void SdlHost::present_now() {
    render();
    SDL_RenderPresent(ren_);
    last_present_ns_ = now_ns();
    ++presents_;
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

void SdlHost::render() {
    shown_serial_ = m_.serial();
    dirty_ = false;
    int w = 0, h = 0;
    bool graphics = m_.picture(pic_, w, h) && w > 0 && h > 0 &&
                    pic_.size() >= std::size_t(w) * std::size_t(h);
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    if (!graphics) return;
    follow_mode(w, h);

    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    View v = fit_view(ow, oh, w, h);
    if (v.dw <= 0 || v.dh <= 0) return;
    if (!tex_ || tex_w_ != v.dw || tex_h_ != v.dh) {
        if (tex_) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 v.dw, v.dh);
        if (!tex_) return;
        tex_w_ = v.dw;
        tex_h_ = v.dh;
    }
    col_.resize(std::size_t(v.dw));
    row_.resize(std::size_t(v.dh));
    for (int x = 0; x < v.dw; ++x) col_[std::size_t(x)] = sample(v.dx + x, v.dx, v.dw, w);
    for (int y = 0; y < v.dh; ++y) row_[std::size_t(y)] = sample(v.dy + y, v.dy, v.dh, h);

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex_, nullptr, &pixels, &pitch) != 0) return;
    const uint32_t* prev_src = nullptr;
    uint32_t* prev_dst = nullptr;
    for (int y = 0; y < v.dh; ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + std::size_t(y) * std::size_t(pitch));
        const uint32_t* src = pic_.data() + std::size_t(row_[std::size_t(y)]) * std::size_t(w);
        if (src == prev_src) {
            std::memcpy(dst, prev_dst, std::size_t(v.dw) * 4);  // the same picture row again
        } else {
            for (int x = 0; x < v.dw; ++x) dst[x] = src[col_[std::size_t(x)]];
        }
        prev_src = src;
        prev_dst = dst;
    }
    SDL_UnlockTexture(tex_);
    SDL_Rect dst{v.dx, v.dy, v.dw, v.dh};
    SDL_RenderCopy(ren_, tex_, nullptr, &dst);
}

}  // namespace sdlhost
