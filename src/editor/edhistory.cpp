// The undo history. A pixel change keeps, for each row it touched, the span
// from its first to its last changed pixel as it was before; taking it back
// exchanges those bytes with the frame's, so the same entry brings it back.
#include "editor/edhistory.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "chr/chr.h"
#include "editor/editor.h"
#include "editor/edview.h"

int undodepth = 0;

namespace {

struct histspan {
    int y, x0, len;
};

struct histentry {
    bool insert = false;  // a frame inserted behind frame `frame`
    bool frames = false;  // a frame command or the hotspot: op, before, after
    histframeop op = histframeop::none;
    std::unique_ptr<histnumbers> before, after;
    int frame = 0;
    std::vector<histspan> spans;
    std::vector<uint8_t> px;      // the spans' other pixels; for an insertion
                                  // taken back, the frame it removed
    std::vector<uint16_t> slots;  // insertion: script slots it raised

    size_t bytes() const {
        return sizeof(histentry) + spans.capacity() * sizeof(histspan) + px.capacity() +
               slots.capacity() * sizeof(uint16_t) + (before ? 2 * sizeof(histnumbers) : 0);
    }
};

std::deque<histentry> hist;
size_t done = 0;  // hist[0, done) can be taken back, hist[done, end) brought again
size_t held = 0;  // bytes of all entries

void dropfront() {
    held -= hist.front().bytes();
    hist.pop_front();
    if (done > 0) done--;
}

void push(histentry&& e) {
    while (hist.size() > done) {
        held -= hist.back().bytes();
        hist.pop_back();
    }
    held += e.bytes();
    hist.push_back(std::move(e));
    done = hist.size();
    while (hist.size() > 1 && (hist.size() > size_t(undodepth) || held > kHistoryBytes)) dropfront();
}

// An entry that could not be made: what is left cannot be trusted to lead
// back to a state the user saw, so all of it goes.
void forget() {
    hist.clear();
    done = 0;
    held = 0;
}

void swappixels(histentry& e) {
    uint8_t* f = cdata + size_t(e.frame) * size_t(cfrmsize);
    uint8_t* p = e.px.data();
    for (const histspan& s : e.spans) {
        std::swap_ranges(p, p + s.len, f + size_t(s.y) * size_t(cwidth) + size_t(s.x0));
        p += s.len;
    }
}

// The script slots an insertion raised, lowered again (by -1) or raised
// again (+1), as long as they still show a frame behind the insertion.
void renumber(const histentry& e, int by) {
    for (uint16_t slot : e.slots) {
        if (scrops[slot / 200].list[slot % 200] != 'F') continue;
        uint16_t& q = squant[slot / 200].quan[slot % 200];
        if (by < 0 && q > e.frame + 1)
            q--;
        else if (by > 0 && q > e.frame && q < 0xFFFF)
            q++;
    }
}

// The frame behind e.frame goes; what it held stays with the entry.
void removeframe(histentry& e) {
    const size_t fs = size_t(cfrmsize);
    uint8_t* gone = cdata + (size_t(e.frame) + 1) * fs;
    // Normally blank again, since every later change was taken back first.
    if (std::any_of(gone, gone + fs, [](uint8_t b) { return b != 0; })) {
        held -= e.bytes();
        try {
            e.px.assign(gone, gone + fs);
        } catch (const std::bad_alloc&) {
            e.px.clear();  // brought again blank
        }
        held += e.bytes();
    }
    std::memmove(gone, gone + fs, (size_t(cframes) - size_t(e.frame) - 1) * fs);
    cframes--;
    cdtused = cframes * cfrmsize;
    renumber(e, -1);
}

void restoreframe(histentry& e) {
    edframegrow(e.frame);
    if (!e.px.empty()) {
        std::memcpy(cdata + (size_t(e.frame) + 1) * size_t(cfrmsize), e.px.data(), e.px.size());
        held -= e.bytes();
        e.px.clear();
        e.px.shrink_to_fit();
        held += e.bytes();
    }
    renumber(e, 1);
}

// The first and the last place where a and b differ in n bytes, compared
// eight bytes at a time; n when they do not.
size_t firstdiff(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (uint64_t x, y; i + 8 <= n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
    }
    while (i < n && a[i] == b[i]) i++;
    return i;
}

size_t lastdiff(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = n;
    for (uint64_t x, y; i >= 8; i -= 8) {
        std::memcpy(&x, a + i - 8, 8);
        std::memcpy(&y, b + i - 8, 8);
        if (x != y) break;
    }
    while (i > 0 && a[i - 1] == b[i - 1]) i--;
    return i - 1;
}

void show(const histentry& e) {
    edframe = e.frame;
    edundosnap();
}

void putnumbers(const histnumbers& n) {
    std::memcpy(scrops, n.ops, sizeof n.ops);
    std::memcpy(squant, n.qn, sizeof n.qn);
    cfleft = n.idle[0], cfright = n.idle[1], cfup = n.idle[2], cfdown = n.idle[3];
    chotx = n.hot[0], choty = n.hot[1], chotw = n.hot[2], choth = n.hot[3];
    edframe = n.frame;
    edundosnap();
}

// A frame command taken back (back) or brought again.
void replay(const histentry& e, bool back) {
    const size_t fs = size_t(cfrmsize);
    switch (e.op) {
    case histframeop::del:
        if (back) {
            edframegrow(e.frame - 1);
            std::memcpy(cdata + size_t(e.frame) * fs, e.px.data(), fs);
        } else {
            edframecut(e.frame);
        }
        break;
    case histframeop::dup:
        if (back)
            edframecut(e.frame + 1);
        else
            edframedup(e.frame);
        break;
    case histframeop::swap: edframeswap(e.frame); break;
    case histframeop::none: break;
    }
    putnumbers(back ? *e.before : *e.after);
}

}  // namespace

void histpixels() {
    if (!undo) return;
    const uint8_t* now = edcur();
    if (std::memcmp(undo, now, size_t(cfrmsize)) != 0) edchanged();
    if (undodepth <= 0) return;
    histentry e;
    e.frame = edframe;
    try {
        const size_t w = size_t(cwidth);
        for (int y = 0; y < cheight; y++) {
            const uint8_t* a = undo + size_t(y) * w;
            const uint8_t* b = now + size_t(y) * w;
            const size_t x0 = firstdiff(a, b, w);
            if (x0 == w) continue;
            const size_t x1 = lastdiff(a, b, w);
            e.spans.push_back({y, int(x0), int(x1 - x0 + 1)});
            e.px.insert(e.px.end(), a + x0, a + x1 + 1);
        }
        if (e.spans.empty()) return;
        e.spans.shrink_to_fit();
        e.px.shrink_to_fit();
        push(std::move(e));
    } catch (const std::bad_alloc&) {
        forget();
    }
}

void histinsert(int at, const uint16_t* slots, size_t n) {
    edchanged();
    if (undodepth <= 0) return;
    histentry e;
    e.insert = true;
    e.frame = at;
    try {
        e.slots.assign(slots, slots + n);
        push(std::move(e));
    } catch (const std::bad_alloc&) {
        forget();
    }
}

void histtake(histnumbers& n) {
    std::memcpy(n.ops, scrops, sizeof n.ops);
    std::memcpy(n.qn, squant, sizeof n.qn);
    n.idle[0] = cfleft, n.idle[1] = cfright, n.idle[2] = cfup, n.idle[3] = cfdown;
    n.hot[0] = chotx, n.hot[1] = choty, n.hot[2] = chotw, n.hot[3] = choth;
    n.frame = edframe;
}

bool histsame(const histnumbers& a, const histnumbers& b) {
    return std::memcmp(a.ops, b.ops, sizeof a.ops) == 0 && std::memcmp(a.qn, b.qn, sizeof a.qn) == 0 &&
           std::memcmp(a.idle, b.idle, sizeof a.idle) == 0 && std::memcmp(a.hot, b.hot, sizeof a.hot) == 0 &&
           a.frame == b.frame;
}

void histframes(histframeop op, int f, const histnumbers& before, const uint8_t* gone) {
    edchanged();
    if (undodepth <= 0) return;
    histentry e;
    e.frames = true;
    e.op = op;
    e.frame = f;
    try {
        e.before = std::make_unique<histnumbers>(before);
        e.after = std::make_unique<histnumbers>();
        histtake(*e.after);
        if (gone) e.px.assign(gone, gone + cfrmsize);
        push(std::move(e));
    } catch (const std::bad_alloc&) {
        forget();
    }
}

bool histundo() {
    if (done == 0) return false;
    histentry& e = hist[--done];
    edchanged();
    if (e.frames) {
        replay(e, true);
        return true;
    }
    if (e.insert)
        removeframe(e);
    else
        swappixels(e);
    show(e);
    return true;
}

bool histredo() {
    if (done >= hist.size()) return false;
    histentry& e = hist[done++];
    edchanged();
    if (e.frames) {
        replay(e, false);
        return true;
    }
    if (e.insert)
        restoreframe(e);
    else
        swappixels(e);
    show(e);
    return true;
}

void histclear() { forget(); }

size_t histbytes() { return held; }
size_t histundos() { return done; }
