#include "host/sdl/x11present.h"

#include <SDL_syswm.h>
#if defined(K2_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

namespace sdlhost {

#if defined(K2_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }
}  // namespace

void X11Present::attach(SDL_Window* win) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    XWindowAttributes at;
    if (!XGetWindowAttributes(d, info.info.x11.window, &at) || !at.visual) return;
    const Visual* v = at.visual;
    if (at.depth != 24 || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) return;
    display_ = d;
    window_ = info.info.x11.window;
    visual_ = at.visual;
    depth_ = at.depth;
    gc_ = XCreateGC(d, window_, 0, nullptr);
    ready_ = gc_ != nullptr;
}

void X11Present::release() {
    drop_image();
    if (gc_) XFreeGC(dpy(display_), static_cast<GC>(gc_));
    gc_ = nullptr;
    ready_ = false;
}

void X11Present::drop_image() {
    if (!image_) return;
    auto* im = static_cast<XImage*>(image_);
    im->data = nullptr;  // the pixels are the host's
    XDestroyImage(im);
    image_ = nullptr;
}

void X11Present::image(const uint32_t* pixels, const Rect& place) {
    const int w = place.w, h = place.h;
    dx_ = place.x;
    dy_ = place.y;
    auto* im = static_cast<XImage*>(image_);
    if (im && im->data == reinterpret_cast<const char*>(pixels) && im->width == w && im->height == h) return;
    drop_image();
    if (!ready_ || w <= 0 || h <= 0) return;
    im = XCreateImage(dpy(display_), static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, 0,
                      reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(w), unsigned(h), 32, w * 4);
    if (!im) return;
    if (im->bits_per_pixel != 32 || im->byte_order != LSBFirst) {
        im->data = nullptr;
        XDestroyImage(im);
        ready_ = false;  // a layout the words do not have: SDL presents
        return;
    }
    image_ = im;
}

void X11Present::put(const Rect& r) {
    if (!image_ || r.w <= 0 || r.h <= 0) return;
    XPutImage(dpy(display_), window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), r.x, r.y, dx_ + r.x,
              dy_ + r.y, unsigned(r.w), unsigned(r.h));
}

void X11Present::black(const Rect& r) {
    if (!ready_ || r.w <= 0 || r.h <= 0) return;
    XSetForeground(dpy(display_), static_cast<GC>(gc_), 0);
    XFillRectangle(dpy(display_), window_, static_cast<GC>(gc_), r.x, r.y, unsigned(r.w), unsigned(r.h));
}

void X11Present::flush() {
    if (ready_) XFlush(dpy(display_));
}

#else

void X11Present::attach(SDL_Window*) {}
void X11Present::release() {}
void X11Present::drop_image() {}
void X11Present::image(const uint32_t*, const Rect&) {}
void X11Present::put(const Rect&) {}
void X11Present::black(const Rect&) {}
void X11Present::flush() {}

#endif

}  // namespace sdlhost
