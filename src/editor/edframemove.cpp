// Frames deleted, duplicated and moved (FRAMEOPS = ON): the pixels, and the
// script steps and idle frames that name them, so that every animation
// keeps its pictures.
#include <algorithm>
#include <cstring>

#include "chr/chr.h"
#include "editor/edhistory.h"
#include "editor/editor.h"
#include "editor/edview.h"

namespace {

constexpr int kOps = 200;
constexpr uint8_t kEnd = 255;

int* const idles[] = {&cfleft, &cfright, &cfup, &cfdown};

uint8_t* framept(int f) { return cdata + std::size_t(f) * std::size_t(cfrmsize); }

// Every 'F' step of every script, its letter and quantity.
template <typename Fn>
void eachframestep(Fn fn) {
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < kOps; i++)
            if (scrops[s].list[i] == 'F') fn(squant[s].quan[i]);
}

// Script s without its steps that show frame f and the waits right behind
// them; the places left at the end hold end marks.
void dropsteps(int s, int f) {
    uint8_t* l = scrops[s].list;
    uint16_t* q = squant[s].quan;
    int o = 0;
    for (int i = 0; i < kOps;) {
        if (l[i] == 'F' && q[i] == f) {
            for (i++; i < kOps && l[i] == 'W'; i++) {
            }
            continue;
        }
        l[o] = l[i];
        q[o] = q[i];
        o++;
        i++;
    }
    for (; o < kOps; o++) {
        l[o] = kEnd;
        q[o] = 0;
    }
}

// Frame n once frames f and f + 1 changed places.
int swapped(int n, int f) { return n == f ? f + 1 : n == f + 1 ? f : n; }

}  // namespace

void edframecut(int f) {
    const std::size_t fs = std::size_t(cfrmsize);
    // The frames behind it and the spare frame move down.
    std::memmove(framept(f), framept(f + 1), std::size_t(cframes - f) * fs);
    cframes--;
    cdtused = cframes * cfrmsize;
}

void edframedup(int f) {
    edframegrow(f);
    std::memcpy(framept(f + 1), framept(f), std::size_t(cfrmsize));
}

void edframeswap(int f) { std::swap_ranges(framept(f), framept(f + 1), framept(f + 1)); }

void eddeleteframe() {
    if (cframes <= 1) return;
    const int f = edframe;
    histnumbers before;
    histtake(before);
    std::memcpy(tempchr, edcur(), std::size_t(cfrmsize));
    edframecut(f);
    for (int s = 0; s < 8; s++) dropsteps(s, f);
    eachframestep([f](uint16_t& q) {
        if (q > f) q--;
    });
    for (int* i : idles) {
        if (*i > f)
            (*i)--;
        else if (*i == f && *i > cframes - 1)
            *i = cframes - 1;
    }
    if (edframe > cframes - 1) edframe = cframes - 1;
    edundosnap();
    histframes(histframeop::del, f, before, tempchr);
    // The scripts may have lost steps: the preview starts its script again.
    anirestart();
}

void edduplicateframe() {
    const int f = edframe;
    histnumbers before;
    histtake(before);
    edframedup(f);
    eachframestep([f](uint16_t& q) {
        if (q > f && q < 0xFFFF) q++;
    });
    for (int* i : idles)
        if (*i > f) (*i)++;
    histframes(histframeop::dup, f, before);
}

void edmoveframe(int d) {
    const int f = d < 0 ? edframe - 1 : edframe;  // frames f and f + 1 change places
    if (f < 0 || f + 1 >= cframes) return;
    histnumbers before;
    histtake(before);
    edframeswap(f);
    eachframestep([f](uint16_t& q) { q = uint16_t(swapped(q, f)); });
    for (int* i : idles) *i = swapped(*i, f);
    edframe = swapped(edframe, f);
    edundosnap();
    histframes(histframeop::swap, f, before);
}
