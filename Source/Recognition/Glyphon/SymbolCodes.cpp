/*
 * Classifies symbol codes by range checks and converts between time-signature codes and numbers
 * through one table, which serves both directions. The codes are plain numbers, so letter tests
 * depend on the alphabet lying in unbroken runs.
 */
#include "Recognition/Glyphon/SymbolCodes.h"

#include "Recognition/Glyphon/SymbolData.h"

#include <array>

namespace glyphon {

namespace {

struct TimeSignatureEntry {
    SymbolCode code;
    int numerator;
    int denominator;
};

constexpr std::array<TimeSignatureEntry, 18> kTimeSignatures{{
    {127, 2, 2}, {128, 2, 4}, {129, 3, 4}, {130, 4, 4}, {131, 3, 8}, {132, 6, 8},
    {152, 1, 2}, {153, 5, 8}, {154, 7, 8}, {155, 9, 8}, {156, 12, 8},
    {160, 5, 4}, {161, 6, 4}, {162, 7, 4}, {163, 2, 1}, {164, 4, 1}, {165, 3, 2}, {166, 4, 2},
}};

} // namespace

int ZeroOrOneAmongCandidates(std::span<const SymbolCandidate> candidates, float margin)
{
    // l, I and |; o and O
    auto shapeOf = [](SymbolCode c) {
        return c == code::Digit1 || c == 77 || c == 42 || c == 93 ? 1 : c == code::Digit0 || c == 80 || c == 48 ? 0 : -1;
    };
    if (candidates.empty())
        return -1;
    const int shape = shapeOf(candidates[0].code);
    if (shape < 0)
        return -1;
    bool digit = false;
    for (const SymbolCandidate& c : candidates) {
        if (shapeOf(c.code) != shape)
            // Scores are the outputs halved and moved up by a half.
            return digit && 2.0f * (candidates[0].score - c.score) >= margin ? shape : -1;
        digit = digit || IsDigitCode(c.code);
    }
    return digit ? shape : -1;
}

bool IsDigitCode(SymbolCode c)
{
    return c >= code::Digit0 && c <= code::Digit9;
}

bool IsLetterCode(SymbolCode c)
{
    // Two ranges, because codes 60 to 65 between capitals and small letters are not letters.
    return (c >= code::CapitalA && c <= code::CapitalZ) || (c >= code::SmallA && c <= code::SmallZ);
}

bool IsAlphanumeric(SymbolCode c)
{
    return IsDigitCode(c) || IsLetterCode(c);
}

bool IsTallCharacter(SymbolCode c)
{
    if (IsDigitCode(c) || (c >= code::CapitalA && c <= code::CapitalZ))
        return true;
    // b, d, f, h i j k l, t
    return c == 67 || c == 69 || c == 71 || (c >= 73 && c <= 77) || c == 85;
}

// The j (75) is also tall, so the two predicates do not exclude each other.
bool HasDescender(SymbolCode c)
{
    // g, j, p, q, y
    return c == 72 || c == 75 || c == 81 || c == 82 || c == 90;
}

int TimeSignNumeralValue(SymbolCode c)
{
    if (c >= code::TimeNumeral1 && c <= code::TimeNumeral19)
        return static_cast<int>(c - 171);
    return -1;
}

std::pair<int, int> TimeSignatureFraction(SymbolCode c)
{
    for (const auto& entry : kTimeSignatures) {
        if (entry.code == c)
            return {entry.numerator, entry.denominator};
    }
    return {-1, -1};
}

// Matches the fraction as written, without reducing it: 4/4 gives 130, 2/2 gives 127 and 8/4 gives
// 0.
SymbolCode TimeSignatureCode(int numerator, int denominator)
{
    for (const auto& entry : kTimeSignatures) {
        if (entry.numerator == numerator && entry.denominator == denominator)
            return entry.code;
    }
    return 0;
}

} // namespace glyphon
