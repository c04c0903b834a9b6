// The PCX codec with 256-bit byte compares and shuffles (AVX2), where the
// processor has them: pcxavx2dec.cpp and pcxavx2enc.cpp.
#include "image/pcxcodec.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

bool usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}

}  // namespace

const pcxcodec pcxavx2codec = {"avx2", usable, pcxavx2decode, pcxavx2encoderow};

#else

namespace {
bool never() { return false; }
}  // namespace

const pcxcodec pcxavx2codec = {"avx2", never, nullptr, nullptr};

#endif
