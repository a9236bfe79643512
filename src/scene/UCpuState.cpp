#include "UCpuState.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))

namespace {

// Compiled for AVX so that the instruction is available; only called where
// the processor has it.
__attribute__((target("avx"))) void ZeroUpperHalves() {
    __builtin_ia32_vzeroupper();
}

}  // namespace

void ClearUpperVectorState() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) {
        ZeroUpperHalves();
    }
}

#else

// Other processors have no such penalty.
void ClearUpperVectorState() {}

#endif
