// Symbol codes shared by the classifier networks, the locators and the score
// builder, and the predicates and conversions over them.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace glyphon {

using SymbolCode = std::uint32_t;

namespace code {
constexpr SymbolCode None = 0;       // no result
constexpr SymbolCode Space = 1;      // text characters are ASCII - 31
constexpr SymbolCode Exclamation = 2;
constexpr SymbolCode DoubleQuote = 3;
constexpr SymbolCode Apostrophe = 8;
constexpr SymbolCode OpenParen = 9;
constexpr SymbolCode CloseParen = 10;
constexpr SymbolCode Comma = 13;
constexpr SymbolCode Dot = 15;
constexpr SymbolCode Slash = 16;
constexpr SymbolCode Digit0 = 17;
constexpr SymbolCode Digit1 = 18;
constexpr SymbolCode Digit9 = 26;
constexpr SymbolCode Colon = 27;
constexpr SymbolCode Semicolon = 28;
constexpr SymbolCode Greater = 31;
constexpr SymbolCode CapitalA = 34;
constexpr SymbolCode CapitalZ = 59;
constexpr SymbolCode SmallA = 66;
constexpr SymbolCode SmallZ = 91;
constexpr SymbolCode Tilde = 95;

constexpr SymbolCode WholeNote = 97;
constexpr SymbolCode WholeRest = 112;
constexpr SymbolCode HalfRest = 113;
constexpr SymbolCode QuarterRest = 114;
constexpr SymbolCode EighthRest = 115;
constexpr SymbolCode SixteenthRest = 116;
constexpr SymbolCode ThirtySecondRest = 117;
constexpr SymbolCode SixtyFourthRest = 118;
constexpr SymbolCode HundredTwentyEighthRest = 119;
constexpr SymbolCode Sharp = 120;
constexpr SymbolCode Flat = 121;
constexpr SymbolCode Natural = 122;
constexpr SymbolCode DoubleFlat = 123;
constexpr SymbolCode DoubleSharp = 124;
constexpr SymbolCode CommonTime = 125;
constexpr SymbolCode CutTime = 126;
constexpr SymbolCode PedalDown = 158;
constexpr SymbolCode PedalRelease = 159;
constexpr SymbolCode SolidNotehead = 169; // also "notehead present"
constexpr SymbolCode HollowNotehead = 170;
constexpr SymbolCode Reject = 171;        // none of the network's classes
constexpr SymbolCode TimeNumeral1 = 172;
constexpr SymbolCode TimeNumeral19 = 190;
constexpr SymbolCode StemMiddle = 191;
constexpr SymbolCode SimileMark = 193;
constexpr SymbolCode BlockRest = 194;
constexpr SymbolCode QuarterRest2 = 195;
constexpr SymbolCode Trill = 201;
constexpr SymbolCode Flag1 = 202;
constexpr SymbolCode Flag5 = 206;
constexpr SymbolCode ShortTieDown = 207; // the tracer's curvature -1
constexpr SymbolCode ShortTieUp = 208;   // the tracer's curvature +1
} // namespace code

// Digits, capitals and the small letters with an ascender or a dot.
bool IsTallCharacter(SymbolCode c);
// g, j, p, q, y.
bool HasDescender(SymbolCode c);
bool IsAlphanumeric(SymbolCode c);
bool IsDigitCode(SymbolCode c);
bool IsLetterCode(SymbolCode c);

struct SymbolCandidate;

// The digit 0 or 1 that a character standing where only a number can stand
// reads as, or -1. In the text faces 1, l, I and | (and 0, o and O) are one
// shape, so the character network's answer between them is a toss-up and
// its best digit may stand behind the letters: the best digit among the
// candidates (best first) counts where only letters of its own shape stand
// ahead of it, and it with them ahead of the first candidate of another
// shape by at least margin (in the network's outputs, -1 to 1).
int ZeroOrOneAmongCandidates(std::span<const SymbolCandidate> candidates, float margin);

// 1 to 19 for the time-signature numerals 172 to 190, otherwise -1.
int TimeSignNumeralValue(SymbolCode c);
// (numerator, denominator) of a whole time-signature code, otherwise (-1, -1).
std::pair<int, int> TimeSignatureFraction(SymbolCode c);
// The whole time-signature code of a fraction, 0 when there is none.
SymbolCode TimeSignatureCode(int numerator, int denominator);

} // namespace glyphon
