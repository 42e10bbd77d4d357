// Small shared helpers of the program: string splitting and joining, the
// least common multiple, resolution-unit conversion, the scanner's page
// sizes, the default MIDI velocity of each dynamics kind, and the
// conversions between the program's rectangle forms. They hold no state.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Recognition/Glyphon/SymbolBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The pieces between delimiters, in order; an empty piece between two
// delimiters is kept, a trailing delimiter adds none.
std::vector<std::string> SplitString(const std::string& strText, char chDelimiter);
// Every element preceded by the separator: {"a", "b"} and ',' give ",a,b".
std::string JoinStrings(const std::vector<std::string>& elements, char chSeparator);

// a * b / gcd(a, b), in int arithmetic; 0 when either is 0.
int LeastCommonMultiple(int a, int b);

// Length and resolution units of ConvertResolution.
enum ResolutionUnit : int {
    kUnitPixels = 0,
    kUnitInches = 1,
    kUnitMetres = 2,
};
// Converts a length between pixels, inches and metres (dScale is the
// resolution in pixels per the other unit), or a resolution per metre into
// per inch and back (dScale unused). Pairs without a rule give 0.
double ConvertResolution(double dValue, int nFromUnit, int nToUnit, double dScale);
// A resolution per inch as dialogs show it: rounded half up.
int RoundResolution(double dValue);

// The scanner's page sizes in inches: 0 Letter, 1 A4, 2 Legal.
inline constexpr int kScannerPageSizeCount = 3;
double GetPageWidthInches(int nIndex);
double GetPageHeightInches(int nIndex);

// The default MIDI velocity of a dynamics kind (85 for kinds outside the table).
int GetDefaultDynamicsVelocity(int nDynamicsKind);

// A rectangle as its corner and size, the form recognition geometry uses.
using XYWH = glyphon::SymbolBox;
// A rectangle of four 16-bit edges, right and bottom exclusive, as page
// analysis keeps it.
struct ShortRect {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

CRect XYWHToRect(const XYWH& record);
void SetRectFromXYWH(CRect& rect, const XYWH& record);
XYWH RectToXYWH(const CRect& rect);
void CopyRectToXYWH(const CRect& rect, XYWH& record);
// Copies the two ints of a point.
void CopyPoint(const POINT& source, POINT& destination);
// Each edge truncated to 16 bits.
void XYWHToShortRect(ShortRect& rect, const XYWH& record);

} // namespace qv
