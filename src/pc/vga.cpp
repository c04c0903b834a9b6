// The VGA: sequencer, graphics controller, CRT controller, Misc Output,
// the video memory behind the 64 KB window, and the VESA frame and bank.
#include <algorithm>
#include <cstring>
#include <vector>
#include "pc/pcstate.h"
#include "pc/vgamodes.h"

namespace pc {
namespace detail {

VramView vram;
VgaState vga;

namespace {

constexpr uint32_t kVramBytes = 1u << 20;  // 1 MB: 16 banks of 64 KB
// Held as 32-bit words so that one access covers all four planes of an address. The VGA modes
// reach the first 256 KB (65536 addresses times 4 planes), the VESA banks the whole store.
std::vector<uint32_t> g_store(kVramBytes / 4);

constexpr uint8_t kSeqMapMask = 0x02, kSeqMemoryMode = 0x04;
constexpr uint8_t kGcReadMap = 0x04;
constexpr uint8_t kCrtcOverflow = 0x07, kCrtcVretEnd = 0x11;

void power_on();
// Runs power_on during start-up. Objects in one source file are initialised in order of
// definition, so this line must stay below g_store, whose buffer power_on publishes.
[[maybe_unused]] bool powered = (power_on(), true);

// Spreads the four plane bits over the bytes of a word, so that a store can be masked in one
// operation: map mask 0x05 (planes 0 and 2) gives 0x00FF00FF.
uint32_t lanes(uint8_t map_mask) {
    uint32_t m = 0;
    for (int p = 0; p < 4; ++p)
        if (map_mask & (1 << p)) m |= 0xFFu << (8 * p);
    return m;
}

uint16_t crtc_base() { return (vga.misc & 1) ? 0x3D4 : 0x3B4; }

void crtc_write(uint8_t index, uint8_t value) {
    if (index <= kCrtcOverflow && (vga.crtc[kCrtcVretEnd] & 0x80)) {
        // Registers 0-7 are protected; only the line compare bit of the
        // overflow register still goes through.
        if (index != kCrtcOverflow) return;
        value = uint8_t((vga.crtc[kCrtcOverflow] & ~0x10) | (value & 0x10));
    }
    vga.crtc[index] = value;
    ++vram.serial;
}

}  // namespace

// vram caches what the registers mean for window access, so loads and stores need not decode them.
// Whoever changes seq, gc, vesa or bank must call this before the next access, or it goes by the
// old layout.
void vga_sync_view() {
    vram.wmask = lanes(vga.seq[kSeqMapMask] & 0x0F);
    vram.rplane = vga.gc[kGcReadMap] & 3;
    vram.vesa = vga.vesa;
    vram.chain4 = !vga.vesa && (vga.seq[kSeqMemoryMode] & 0x08);
    vram.base = vga.vesa ? uint32_t(vga.bank) * kWindowSize : 0;
}

// Any mode other than 0x13 gets the text registers. The fresh VgaState also drops VESA, the bank
// and the index latches; the DAC is left to the caller.
void vga_load_mode(uint8_t mode) {
    const VgaModeRegs& m = mode == 0x13 ? kMode13 : kMode03;
    vga = VgaState{};
    vga.misc = m.misc;
    std::copy(std::begin(m.seq), std::end(m.seq), vga.seq);
    std::copy(std::begin(m.crtc), std::end(m.crtc), vga.crtc);
    std::copy(std::begin(m.gc), std::end(m.gc), vga.gc);
    // Cleared in place: vram.words and vram.bytes point into this buffer, so it must not be
    // reallocated.
    std::fill(g_store.begin(), g_store.end(), 0u);
    vga_sync_view();
    ++vram.serial;
}

void vga_reset() { vga_load_mode(0x03); }

namespace {
void power_on() {
    vram.words = g_store.data();
    vram.bytes = reinterpret_cast<uint8_t*>(g_store.data());
    vga_reset();
    dac_reset();
}
}  // namespace

void vga_out(uint16_t port, uint8_t value) {
    if (port == 0x3C2) {
        vga.misc = value;
    } else if (port == 0x3C4) {
        vga.seq_index = value;
    } else if (port == 0x3C5) {
        vga.seq[vga.seq_index & 7] = value;
    } else if (port == 0x3CE) {
        vga.gc_index = value;
    } else if (port == 0x3CF) {
        vga.gc[vga.gc_index & 15] = value;
    } else if (port == crtc_base()) {
        vga.crtc_index = value;
    } else if (port == crtc_base() + 1) {
        crtc_write(vga.crtc_index, value);
    } else {
        return;
    }
    vga_sync_view();
    ++vram.serial;
}

uint8_t vga_in(uint16_t port) {
    static uint8_t status = 0;
    if (port == 0x3CC) return vga.misc;
    if (port == 0x3C4) return vga.seq_index;
    if (port == 0x3C5) return vga.seq[vga.seq_index & 7];
    if (port == 0x3CE) return vga.gc_index;
    if (port == 0x3CF) return vga.gc[vga.gc_index & 15];
    if (port == crtc_base()) return vga.crtc_index;
    if (port == crtc_base() + 1) return vga.crtc[vga.crtc_index];
    // Bits 0 and 3 flip together on each read, 0x09 then 0x00, so a program polling for either
    // state gets it within two reads.
    if (port == crtc_base() + 6) return status ^= 0x09;  // retrace comes and goes
    return 0xFF;
}

void log_access(Access a) { vram.log->push_back(a); }

}  // namespace detail

using namespace detail;

void int10_setmode(uint8_t mode) {
    if (mode != 0x13 && mode != 0x03) return;
    vga_load_mode(mode);
    dac_reset();
}

uint16_t vesa_setmode(uint16_t mode) {
    // Only the low nine bits name the mode, so 0x4101 is accepted as well as 0x101.
    if ((mode & 0x1FF) != 0x101) return 0x014F;
    vga_load_mode(0x13);
    vga.vesa = true;
    vga.bank = 0;
    // vga_load_mode derived the view while vesa was still false, so it has to be derived again.
    vga_sync_view();
    dac_reset();
    return 0x004F;
}

uint16_t vesa_setwindow(uint8_t window, uint16_t position) {
    if (vram.log) log_access({Access::Bank, window, position});
    if (!vga.vesa || window != 0 || uint32_t(position + 1) * kWindowSize > kVramBytes) return 0x014F;
    // The serial stays as it is: the bank moves only the window, while scanout reads the VESA
    // frame from the start of the store.
    vga.bank = position;
    vga_sync_view();
    return 0x004F;
}

void outp(uint16_t port, uint8_t value) {
    if (vram.log) log_access({Access::Out8, port, value});
    if (dac_port(port))
        dac_out(port, value);
    else
        vga_out(port, value);
}

void outpw(uint16_t port, uint16_t value) {
    if (vram.log) log_access({Access::Out16, port, value});
    auto* saved = vram.log;
    // Logging is off for the two halves, so the log shows one Out16. Low byte first lets a program
    // set index and data at once: 0x0F02 to 0x3C4 selects register 2 and writes 0x0F.
    vram.log = nullptr;
    outp(port, uint8_t(value & 0xFF));
    outp(uint16_t(port + 1), uint8_t(value >> 8));
    vram.log = saved;
}

uint8_t inp(uint16_t port) {
    uint8_t v = dac_port(port) ? dac_in(port) : vga_in(port);
    if (vram.log) log_access({Access::In8, port, v});
    return v;
}

namespace {

// A run of chain-4 stores from window offset off: the bytes of each whole
// group of four share one plane address, so they go in as one word.
template <class Byte, class Word>
void chain4_run(uint32_t off, std::size_t m, Byte byte, Word word) {
    std::size_t i = 0;
    // Single bytes up to the next multiple of four: from offset 5 these are 5, 6 and 7.
    for (; i < m && ((off + i) & 3); ++i) store_chain4(uint32_t(off + i), byte(i));
    uint32_t keep = ~vram.wmask;
    for (; i + 4 <= m; i += 4) {
        // At a multiple of four the word index equals the offset: chain4_byte(8) is 32, the first
        // byte of word 8.
        uint32_t& w = vram.words[off + i];
        w = (w & keep) | (word(i) & vram.wmask);
    }
    for (; i < m; ++i) store_chain4(uint32_t(off + i), byte(i));
}

}  // namespace

// Block helpers: each byte acts as one store or load; bytes past the
// window's end are dropped (stores) or read as 0.
void vfill(VidPtr dst, uint8_t value, std::size_t n) {
    uint32_t off = dst.offset();
    if (off >= kWindowSize || n == 0) return;
    std::size_t m = std::min<std::size_t>(n, kWindowSize - off);
    if (vram.log) log_access({Access::Fill, off, value, uint32_t(m)});
    ++vram.serial;
    if (vram.vesa) {
        std::memset(vram.bytes + vram.base + off, value, m);
        return;
    }
    if (vram.chain4) {
        chain4_run(
            off, m, [value](std::size_t) { return value; }, [value](std::size_t) { return value * 0x01010101u; });
        return;
    }
    // Unchained, one offset covers a whole word, one byte per plane. With only plane 1 enabled
    // wmask is 0x0000FF00, so value 0x5A changes just that byte.
    uint32_t fill = (value * 0x01010101u) & vram.wmask, keep = ~vram.wmask;
    for (uint32_t *w = vram.words + off, *e = w + m; w != e; ++w) *w = (*w & keep) | fill;
}

void vcopy(VidPtr dst, const uint8_t* src, std::size_t n) {
    uint32_t off = dst.offset();
    if (off >= kWindowSize || n == 0) return;
    std::size_t m = std::min<std::size_t>(n, kWindowSize - off);
    if (vram.log) log_access({Access::Copy, off, 0, uint32_t(m)});
    ++vram.serial;
    if (vram.vesa) {
        std::memcpy(vram.bytes + vram.base + off, src, m);
        return;
    }
    if (vram.chain4) {
        chain4_run(
            off, m, [src](std::size_t i) { return src[i]; },
            [src](std::size_t i) {
                uint32_t v;
                // memcpy because src + i may be unaligned; on a little-endian host src[i] lands in
                // byte 0, which is plane 0.
                std::memcpy(&v, src + i, 4);
                return v;
            });
        return;
    }
    uint32_t keep = ~vram.wmask;
    for (std::size_t i = 0; i < m; ++i) {
        uint32_t& w = vram.words[off + i];
        w = (w & keep) | ((src[i] * 0x01010101u) & vram.wmask);
    }
}

void vread(uint8_t* dst, VidPtr src, std::size_t n) {
    uint32_t off = src.offset();
    // Logs the full length asked for, whereas vfill and vcopy log the clipped one.
    if (vram.log && n) log_access({Access::Read, off, 0, uint32_t(n)});
    for (std::size_t i = 0; i < n; ++i, ++off) {
        if (off >= kWindowSize) {
            dst[i] = 0;
            continue;
        }
        dst[i] = vram.vesa     ? vram.bytes[vram.base + off]
                 : vram.chain4 ? vram.bytes[chain4_byte(off)]
                               : vram.bytes[4 * off + vram.rplane];
    }
}

// Reads the store directly, so nothing is logged. Addresses wrap at 65536 and planes at 4.
uint8_t plane_byte(int plane, uint32_t addr) { return vram.bytes[4 * (addr & 0xFFFF) + (plane & 3)]; }
uint32_t vram_size() { return kVramBytes; }
uint8_t vram_byte(uint32_t linear) { return linear < kVramBytes ? vram.bytes[linear] : 0; }
uint8_t seq_reg(uint8_t index) { return vga.seq[index & 7]; }
uint8_t crtc_reg(uint8_t index) { return vga.crtc[index]; }
uint8_t misc_output() { return vga.misc; }
bool vesa_active() { return vga.vesa; }
uint16_t vesa_bank() { return vga.bank; }
// The vector stays the caller's and must live until another log or null is set.
void set_access_log(std::vector<Access>* log) { vram.log = log; }

}  // namespace pc
