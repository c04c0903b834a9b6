// The picture sent straight to an X11 window, only the rectangles that
// changed and with no round trip: SDL's own present sends the whole window
// and waits for the server each time. Through shared memory where the
// server takes it (the pixels then never pass the connection, which would
// make the host wait for the server to read them). Elsewhere it is not
// ready and the host presents through SDL.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace sdlhost {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class X11Present {
public:
    X11Present() = default;
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;
    // Frees what it holds on the display, which must still be open.
    void release();

    // Finds the window's display; ready when its visual takes 0x00RRGGBB
    // words as they are.
    void attach(SDL_Window* win);
    bool ready() const { return ready_; }
    // The image of 0x00RRGGBB words (place.w x place.h) that is shown at
    // (place.x, place.y) of the window; it must stay where it is until the
    // next call.
    void image(const uint32_t* pixels, const Rect& place);
    // Sends part r of the image (its own coordinates).
    void put(const Rect& r);
    // Paints window rectangle r black.
    void black(const Rect& r);
    // Sends what was put, without waiting for the server.
    void flush();

private:
    void drop_image();
    void share(int w, int h);
    void drop_shared();
    void* display_ = nullptr;
    unsigned long window_ = 0;
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    void* image_ = nullptr;
    void* shared_ = nullptr;   // the image in shared memory, or null
    void* segment_ = nullptr;  // its segment
    int dx_ = 0, dy_ = 0;
    bool ready_ = false;
};

}  // namespace sdlhost
