/*
 * Converts between small value forms for the rest of the program: text and pieces, lengths in
 * different units, table indexes and page sizes or velocities, and corner-and-size records and
 * edge rectangles. Each function works from its arguments and the constant tables alone, so calls
 * need no order. Input outside a table or without a conversion rule gives a fixed fallback value.
 */
#include "Shell/Utilities.h"

#include <algorithm>
#include <numeric>

namespace qv {

namespace {

// Letter, A4 and Legal.
constexpr double kPageWidths[kScannerPageSizeCount] = {8.5, 8.284, 8.5};
constexpr double kPageHeights[kScannerPageSizeCount] = {11.0, 11.716, 14.0};

// Velocities of the dynamics kinds 0 to 15; kind 8 (90) is the reference
// level the MusicXML writer scales by.
constexpr int kDynamicsVelocities[] = {0, 0, 0, 40, 50, 60, 70, 80, 90, 100, 110, 110, 110, 30, 120, 75};
constexpr int kOtherDynamicsVelocity = 85;

constexpr double kMetresPerInch = 0.0254;

} // namespace

std::vector<std::string> SplitString(const std::string& strText, char chDelimiter)
{
    std::vector<std::string> pieces;
    size_t nStart = 0;
    // "a,,b," gives "a", "" and "b": after the last delimiter nStart equals the size and the loop
    // ends. Empty text never enters it and gives no pieces.
    while (nStart < strText.size()) {
        const size_t nEnd = strText.find(chDelimiter, nStart);
        if (nEnd == std::string::npos) {
            pieces.push_back(strText.substr(nStart));
            break;
        }
        pieces.push_back(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return pieces;
}

std::string JoinStrings(const std::vector<std::string>& elements, char chSeparator)
{
    std::string strResult;
    for (const std::string& strElement : elements) {
        // The leading separator means SplitString does not undo this: ",a,b" splits into "", "a"
        // and "b".
        strResult += chSeparator;
        strResult += strElement;
    }
    return strResult;
}

int LeastCommonMultiple(int a, int b)
{
    const int nDivisor = std::gcd(a, b);
    // gcd is 0 only when both numbers are 0, which would divide by zero. Dividing first keeps the
    // intermediate small: 4 and 6 give 4 / 2 * 6 = 12.
    return nDivisor == 0 ? 0 : a / nDivisor * b;
}

double ConvertResolution(double dValue, int nFromUnit, int nToUnit, double dScale)
{
    if (nFromUnit == nToUnit)
        return dValue;
    if (nFromUnit == kUnitInches && nToUnit == kUnitMetres)
        return dValue * kMetresPerInch;
    if (nFromUnit == kUnitMetres && nToUnit == kUnitInches)
        return dValue / kMetresPerInch;
    if (nFromUnit == kUnitPixels && (nToUnit == kUnitInches || nToUnit == kUnitMetres))
        return dValue / dScale;
    if (nFromUnit == kUnitInches && nToUnit == kUnitPixels)
        return dValue * dScale;
    // Metres to pixels ends here too, as does any unknown unit paired with a different one.
    return 0.0;
}

int RoundResolution(double dValue)
{
    // The cast cuts toward zero, so the half is added first: 299.9994 becomes 300.
    return int(dValue + 0.5);
}

double GetPageWidthInches(int nIndex)
{
    return nIndex >= 0 && nIndex < kScannerPageSizeCount ? kPageWidths[nIndex] : 0.0;
}

double GetPageHeightInches(int nIndex)
{
    return nIndex >= 0 && nIndex < kScannerPageSizeCount ? kPageHeights[nIndex] : 0.0;
}

int GetDefaultDynamicsVelocity(int nDynamicsKind)
{
    constexpr int nKinds = int(std::size(kDynamicsVelocities));
    return nDynamicsKind >= 0 && nDynamicsKind < nKinds ? kDynamicsVelocities[nDynamicsKind] : kOtherDynamicsVelocity;
}

CRect XYWHToRect(const XYWH& record)
{
    return CRect(record.x, record.y, record.x + record.width, record.y + record.height);
}

void SetRectFromXYWH(CRect& rect, const XYWH& record)
{
    rect = XYWHToRect(record);
}

XYWH RectToXYWH(const CRect& rect)
{
    // Right and bottom are exclusive, so the plain difference is the size: edges 10 and 30 give
    // width 20.
    return XYWH{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void CopyRectToXYWH(const CRect& rect, XYWH& record)
{
    record = RectToXYWH(rect);
}

void CopyPoint(const POINT& source, POINT& destination)
{
    destination.x = source.x;
    destination.y = source.y;
}

void XYWHToShortRect(ShortRect& rect, const XYWH& record)
{
    rect.left = std::int16_t(record.x);
    rect.top = std::int16_t(record.y);
    rect.right = std::int16_t(record.x + record.width);
    rect.bottom = std::int16_t(record.y + record.height);
}

} // namespace qv
