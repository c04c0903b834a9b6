// Any file either loads or is refused, without touching memory outside a
// buffer. A loaded character's pixels also go through the stream encoder
// and decoder and must come back unchanged.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include "chr/chr.h"
#include "chr/chrcodec.h"

static const std::string& scratch() {
    static const std::string p = "/tmp/fuzz_loadchr_" + std::to_string(getpid()) + ".chr";
    return p;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(scratch().c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    chrtype = size % 5 == 0 ? 1 : 0;
    int rc = loadchr(scratch().c_str());
    if (rc != 0 && rc != 1) std::abort();
    if (rc == 0) {
        if (!cdata || cfrmsize != cwidth * cheight || cframes < 0) std::abort();
        size_t total = size_t(cframes) * size_t(cfrmsize);
        volatile uint8_t last = cdata[total + size_t(cfrmsize)];  // spare frame and byte exist
        (void)last;
        if (total <= (1u << 20)) {
            std::vector<uint8_t> s(chrstreammax(total)), back(total + 1);
            size_t n = chrencode(cdata, total, s.data());
            if (chrdecode(s.data(), n, back.data(), total) != total) std::abort();
            if (total && std::memcmp(back.data(), cdata, total) != 0) std::abort();
        }
    }
    std::remove(scratch().c_str());
    return 0;
}
