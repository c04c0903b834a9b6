/*
 * Sends rectangles of a 32-bit picture to an X11 window through Xlib, past SDL's renderer.
 * Attaching checks the window's visual and makes a graphics context. Setting an image then wraps
 * the host's pixels and tries to add a shared memory twin, and each put copies its rectangle into
 * that twin, or sends the pixels over the connection when there is none. Requests gather in Xlib's
 * buffer until a flush. Without X11 support every method is an empty stub.
 */
#include "host/sdl/x11present.h"

#include <SDL_syswm.h>
#if defined(K2_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#if defined(K2_HAVE_XSHM)
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>
#endif
#endif

namespace sdlhost {

#if defined(K2_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }

#if defined(K2_HAVE_XSHM)
// Whether an X error came while the segment was being attached (a server
// on another machine refuses it).
bool g_refused = false;
// Stands in for Xlib's default handler, which would end the program on an error.
int refused(Display*, XErrorEvent*) {
    g_refused = true;
    return 0;
}
#endif
}  // namespace

void X11Present::attach(SDL_Window* win) {
    SDL_SysWMinfo info;
    // SDL reads this version to know the layout of info, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* d = info.info.x11.display;
    XWindowAttributes at;
    if (!XGetWindowAttributes(d, info.info.x11.window, &at) || !at.visual) return;
    const Visual* v = at.visual;
    // With these masks a word such as 0x00FF0000 is full red as it stands, so pixels need no
    // conversion.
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
    drop_shared();
    if (!image_) return;
    auto* im = static_cast<XImage*>(image_);
    // XDestroyImage would otherwise free the data along with the structure.
    im->data = nullptr;  // the pixels are the host's
    XDestroyImage(im);
    image_ = nullptr;
}

#if defined(K2_HAVE_XSHM)
// A segment of w x h words the server reads from: a put then sends only
// its request, not the pixels, and never waits for the server to read them.
void X11Present::share(int w, int h) {
    // Any early return leaves shared_ null, and put then uses XPutImage.
    Display* d = dpy(display_);
    if (!XShmQueryExtension(d)) return;
    auto* seg = new XShmSegmentInfo{};
    XImage* im = XShmCreateImage(d, static_cast<Visual*>(visual_), unsigned(depth_), ZPixmap, nullptr, seg, unsigned(w),
                                 unsigned(h));
    // Rows must be exactly w * 4 bytes, since put uses one offset for both images.
    if (!im || im->bits_per_pixel != 32 || im->byte_order != LSBFirst || im->bytes_per_line != w * 4) {
        if (im) XDestroyImage(im);
        delete seg;
        return;
    }
    seg->shmid = shmget(IPC_PRIVATE, std::size_t(im->bytes_per_line) * std::size_t(h), IPC_CREAT | 0600);
    void* at = seg->shmid >= 0 ? shmat(seg->shmid, nullptr, 0) : nullptr;
    if (reinterpret_cast<intptr_t>(at) == -1) at = nullptr;  // shmat's failure
    bool ok = at != nullptr;
    if (ok) {
        seg->shmaddr = im->data = static_cast<char*>(at);
        seg->readOnly = False;
        // Errors of earlier requests are delivered to the earlier handler first, so they don't
        // count as a refusal.
        XSync(d, False);
        g_refused = false;
        auto* before = XSetErrorHandler(refused);
        // XShmAttach only queues a request; the second sync brings any error back while refused is
        // still installed.
        ok = XShmAttach(d, seg) && (XSync(d, False), !g_refused);
        XSetErrorHandler(before);
    }
    if (seg->shmid >= 0) shmctl(seg->shmid, IPC_RMID, nullptr);  // gone once both have let go
    if (!ok) {
        if (at) shmdt(at);
        im->data = nullptr;
        XDestroyImage(im);
        delete seg;
        return;
    }
    shared_ = im;
    segment_ = seg;
}

void X11Present::drop_shared() {
    if (!shared_) return;
    auto* seg = static_cast<XShmSegmentInfo*>(segment_);
    XShmDetach(dpy(display_), seg);
    // The server has handled the queued puts and the detach before the segment is unmapped here.
    XSync(dpy(display_), False);
    shmdt(seg->shmaddr);
    auto* im = static_cast<XImage*>(shared_);
    im->data = nullptr;
    XDestroyImage(im);
    delete seg;
    shared_ = segment_ = nullptr;
}
#else
void X11Present::share(int, int) {}
void X11Present::drop_shared() {}
#endif

void X11Present::image(const uint32_t* pixels, const Rect& place) {
    const int w = place.w, h = place.h;
    dx_ = place.x;
    dy_ = place.y;
    auto* im = static_cast<XImage*>(image_);
    // The same pixels at the same size keep their image, so a mere move changes only dx_ and dy_.
    if (im && im->data == reinterpret_cast<const char*>(pixels) && im->width == w && im->height == h) return;
    drop_image();
    if (!ready_ || w <= 0 || h <= 0) return;
    // Wraps the host's pixels without copying them, which is why they must stay in place.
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
    share(w, h);
}

void X11Present::put(const Rect& r) {
    if (!image_ || r.w <= 0 || r.h <= 0) return;
#if defined(K2_HAVE_XSHM)
    if (shared_) {
        // The server may still be reading the last put of this part: it
        // then shows some of the newer pixels a moment early, and this put
        // shows them all.
        auto* from = static_cast<XImage*>(image_);
        auto* to = static_cast<XImage*>(shared_);
        for (int y = r.y; y < r.y + r.h; ++y) {
            // For a 640 pixel wide image, x 10 and y 2 give 2 * 2560 + 40 = 5160.
            const std::size_t at = std::size_t(y) * std::size_t(to->bytes_per_line) + std::size_t(r.x) * 4;
            std::memcpy(to->data + at, from->data + at, std::size_t(r.w) * 4);
        }
        // False asks for no completion event, so there is nothing to wait for.
        XShmPutImage(dpy(display_), window_, static_cast<GC>(gc_), to, r.x, r.y, dx_ + r.x, dy_ + r.y, unsigned(r.w),
                     unsigned(r.h), False);
        return;
    }
#endif
    XPutImage(dpy(display_), window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), r.x, r.y, dx_ + r.x,
              dy_ + r.y, unsigned(r.w), unsigned(r.h));
}

// Takes window coordinates, so unlike put it does not add dx_ and dy_.
void X11Present::black(const Rect& r) {
    if (!ready_ || r.w <= 0 || r.h <= 0) return;
    XSetForeground(dpy(display_), static_cast<GC>(gc_), 0);
    XFillRectangle(dpy(display_), window_, static_cast<GC>(gc_), r.x, r.y, unsigned(r.w), unsigned(r.h));
}

void X11Present::flush() {
    if (ready_) XFlush(dpy(display_));
}

#else

// Nothing here sets ready_, so it stays false.
void X11Present::attach(SDL_Window*) {}
void X11Present::release() {}
void X11Present::drop_image() {}
void X11Present::share(int, int) {}
void X11Present::drop_shared() {}
void X11Present::image(const uint32_t*, const Rect&) {}
void X11Present::put(const Rect&) {}
void X11Present::black(const Rect&) {}
void X11Present::flush() {}

#endif

}  // namespace sdlhost
