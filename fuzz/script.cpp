// The headless host's script parser on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "host/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    headless::Script s;
    std::string err;
    bool ok = headless::parse_script(text, "fuzz", s, err);
    // Either steps or a message naming the line, never both empty-handed.
    if (!ok && err.rfind("fuzz:", 0) != 0) __builtin_trap();
    for (const headless::Step& st : s.steps)
        if (st.line < 1) __builtin_trap();
    return 0;
}
