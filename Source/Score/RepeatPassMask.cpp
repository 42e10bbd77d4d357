#include "Score/RepeatPassMask.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kRepeatPassBits = 32;
constexpr std::uint32_t kRepeatPassLastBit = 0x80000000u;

bool RepeatPassBit(std::uint32_t bits, int nPosition)
{
    return nPosition < kRepeatPassBits && ((bits >> nPosition) & 1u) != 0;
}

} // namespace

void RepeatPassMask::ExpandPasses(std::uint32_t widened, int nPassCount)
{
    if (nPassCount <= 0) {
        passMask = 0;
        return;
    }
    // A repeat count comes from the file: past the mask's width a wider
    // shift only moves bits out of it, so the width is bounded there.
    const int nWidth = std::clamp(int(repeatCount), 2, kRepeatPassBits);
    std::uint32_t r = 0;
    // Whether the column plays on some pass the mask has no bit for.
    bool bBeyond = false;
    const auto shift = [&r, &bBeyond](int nBits) {
        bBeyond = bBeyond || (nBits >= kRepeatPassBits ? r != 0 : (r >> (kRepeatPassBits - nBits)) != 0);
        r = nBits >= kRepeatPassBits ? 0 : r << nBits;
    };
    for (int p = nPassCount - 1; p >= 0; --p) {
        const std::uint32_t nOld = RepeatPassBit(passMask, p) ? 1u : 0u;
        if (RepeatPassBit(widened, p)) {
            shift(nWidth);
            r |= nOld;
            if (RepeatPassBit(repeatedEndings, p))
                r |= (nWidth >= kRepeatPassBits ? 0xFFFFFFFFu : (1u << nWidth) - 1u) & ~1u;
        } else {
            shift(1);
            r |= nOld;
        }
    }
    if (bBeyond)
        r |= kRepeatPassLastBit;
    passMask = r;
}

} // namespace qv
