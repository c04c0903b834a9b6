// Replaces the nothrow forms of new for this test program. They allocate
// through the ordinary forms, so each block is released by the delete that
// matches it.
#include "failnew.h"

#include <new>

namespace {
int countdown = -1;

bool failnow() {
    if (countdown < 0) return false;
    if (countdown-- > 0) return false;
    return true;
}
}  // namespace

void failnew::failafter(int after) { countdown = after; }

void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (failnow()) return nullptr;
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (failnow()) return nullptr;
    try {
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}
