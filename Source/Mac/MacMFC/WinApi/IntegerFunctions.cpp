/*
 * Does its scaling in 64 bits on magnitudes and puts the sign back at the end; the counter helpers
 * change the caller's value in place.
 */
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"

#include <cstdint>
#include <limits>

namespace qv {

int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;

    const std::int64_t nProduct = std::int64_t(nNumber) * nNumerator;
    // Rounding half away from zero: add half the divisor in the direction of the result.
    const bool bNegative = (nProduct < 0) != (nDenominator < 0);
    // Widened before negating, since the smallest int has no positive counterpart in 32 bits.
    const std::int64_t nDivisor = nDenominator < 0 ? -std::int64_t(nDenominator) : nDenominator;
    const std::int64_t nMagnitude = nProduct < 0 ? -nProduct : nProduct;
    // For -7 × 1 / 2 this is (7 + 1) / 2 = 4, returned as -4.
    const std::int64_t nQuotient = (nMagnitude + nDivisor / 2) / nDivisor;
    const std::int64_t nResult = bNegative ? -nQuotient : nQuotient;

    if (nResult > std::numeric_limits<int>::max() || nResult < std::numeric_limits<int>::min())
        return -1;
    return int(nResult);
}

LONG InterlockedIncrement(LONG* plAddend)
{
    return ++*plAddend;
}

LONG InterlockedDecrement(LONG* plAddend)
{
    return --*plAddend;
}

} // namespace qv
