/*
 * Edits, compares and prints the records that the text engines fill. Symbols are joined with a
 * right-hand neighbour, cut into parts by character count, and tested by their rectangles for
 * standing on one line or as a raised mark. The list functions gather text, bounds and slant over
 * whole lines. The text dumps build on each other: a line prints its bounds and then asks each
 * symbol for its own fields, which one small writer lays out.
 */
#include "Recognition/ocr/OcrResults.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Writes one field: nDepth tabs, the label, the value, then the separator of
// the layout (a blank on one line, a line feed otherwise).
class FieldWriter {
public:
    FieldWriter(int nDepth, bool bMultiLine) : m_nDepth(nDepth), m_bMultiLine(bMultiLine) {}

    // The separator goes in front of each field but the first, so Finish has to add the closing
    // one. The other overloads turn their value into text and end here.
    void Field(const char* pszLabel, const CString& strValue)
    {
        if (m_bFirst)
            m_bFirst = false;
        else
            m_text += m_bMultiLine ? '\n' : ' ';
        for (int i = 0; i < m_nDepth; ++i)
            m_text += '\t';
        m_text += pszLabel;
        m_text += strValue;
    }
    void Field(const char* pszLabel, int nValue) { Field(pszLabel, Number(nValue)); }
    // The explicit CString picks the string overload: a bare literal would rather convert to bool
    // and call this overload again without end.
    void Field(const char* pszLabel, bool bValue) { Field(pszLabel, CString(bValue ? "true" : "false")); }
    void Field(const char* pszLabel, const CRect& rect)
    {
        Field(pszLabel, "[" + Number(rect.left) + " " + Number(rect.top) + " " + Number(rect.Width()) + " "
                            + Number(rect.Height()) + "]");
    }
    void Field(const char* pszLabel, const CPoint& point)
    {
        Field(pszLabel, "[" + Number(point.x) + " " + Number(point.y) + "]");
    }

    CString Finish()
    {
        m_text += m_bMultiLine ? '\n' : ' ';
        return m_text;
    }

    static CString Number(int nValue)
    {
        CString text;
        text.Format("%d", nValue);
        return text;
    }

private:
    int m_nDepth;
    bool m_bMultiLine;
    bool m_bFirst = true;
    CString m_text;
};

bool ContainsOneOf(const CString& strText, const char* pszSet)
{
    return strText.FindOneOf(pszSet) >= 0;
}

} // namespace

// Expects next to stand to the right: its right edge is taken over as it is, while the left edge
// stays.
void OcrSymbol::Join(const CString& strText, const OcrSymbol& next)
{
    Rect.right = next.Rect.right;
    Rect.top = std::min(Rect.top, next.Rect.top);
    Rect.bottom = std::max(Rect.bottom, next.Rect.bottom);
    Recognized += strText;
}

void OcrSymbol::Merge(const OcrSymbol& next)
{
    Join(next.Recognized, next);
    Alternative += next.Alternative;
    // With the maximum, a rejected part (-1) merged with a recognised one (1) counts as
    // recognised.
    Group = std::max(Group, next.Group);
    // Summed because IsMostlyItalic weighs the measure against the length of the text, which has
    // grown too.
    iItalic += next.iItalic;
}

// The division drops the remainder: 4 characters on 50 pixels get 12 each, so characters 1 and 2
// span left + 12 to left + 36, and a part at the end stops 2 pixels short of the right edge. The
// alternative, the italic measure and the other fields not copied keep their defaults.
OcrSymbol OcrSymbol::SubSymbol(int nStart, int nCount) const
{
    OcrSymbol part;
    part.Recognized = Recognized.Mid(nStart, nCount);
    const int nLength = Recognized.GetLength();
    const int w = nLength > 0 ? Rect.Width() / nLength : 0;
    part.Rect = CRect(Rect.left + nStart * w, Rect.top, Rect.left + nStart * w + nCount * w, Rect.bottom);
    part.Group = Group;
    part.Line = Line;
    part.sLine = sLine;
    return part;
}

std::list<OcrSymbol> OcrSymbol::SplitAt(const char* pszSeparators) const
{
    return SplitAt(pszSeparators, 0, Recognized.GetLength());
}

// Splitting "a--b" at "-" gives "a", "-", "-", "b": two separators in a row leave no empty symbol
// between them. Positions outside the text are clamped, and an empty range gives an empty list.
std::list<OcrSymbol> OcrSymbol::SplitAt(const char* pszSeparators, int nFrom, int nTo) const
{
    std::list<OcrSymbol> parts;
    const int nEnd = std::min(nTo, Recognized.GetLength());
    int nRun = std::max(nFrom, 0);
    for (int i = nRun; i < nEnd; ++i) {
        const char ch = Recognized[i];
        // strchr also finds the terminator of the set, so a zero character is ruled out first or
        // it would count as a separator.
        if (ch == '\0' || std::strchr(pszSeparators, ch) == nullptr)
            continue;
        if (i > nRun)
            parts.push_back(SubSymbol(nRun, i - nRun));
        parts.push_back(SubSymbol(i, 1));
        nRun = i + 1;
    }
    if (nEnd > nRun)
        parts.push_back(SubSymbol(nRun, nEnd - nRun));
    return parts;
}

bool OcrSymbol::IsRaisedMarkAfter(const OcrSymbol& prev) const
{
    if (prev.Rect.right >= Rect.right)
        return false;
    // The mark has to begin above prev and still reach down to its top edge.
    if (!(Rect.top < prev.Rect.top && prev.Rect.top <= Rect.bottom))
        return false;
    if (!(Rect.Height() < 0.75 * prev.Rect.Height()))
        return false;
    // A mark up to 19 pixels high passes at any distance; a taller one has to start less than two
    // of its own widths after prev.
    return Rect.Height() <= 19 || Rect.left - prev.Rect.right < 2 * Rect.Width();
}

bool OcrSymbol::SharesLineWith(const OcrSymbol& other, int nRefHeight, const OcrSymbol& ref) const
{
    if (other.Rect.right > Rect.right + 2 && !ContainsOneOf(Recognized, ",.") && ref.Group < 0)
        return false;
    const int h = Rect.Height();
    // The height is a divisor below, so a flat rectangle shares no line.
    if (h == 0)
        return false;
    const int c = std::min(h, other.Rect.Height());
    const double ratio = double(nRefHeight) / h;
    // A height unlike the reference rules the pair out only when this symbol also starts more than
    // 40 pixels after the other and neither text has a dash, underscore, comma or dot, marks that
    // are small by nature.
    if ((ratio < 0.5 || ratio > 2) && Rect.left > other.Rect.right + 40 && !ContainsOneOf(Recognized, "-_,.")
        && !ContainsOneOf(ref.Recognized, "-_,."))
        return false;
    // The overlap asked for is about a third of the smaller height: heights of 30 and 50 give 10
    // pixels, or 7 when a small mark is involved. For very low symbols the result can go below
    // zero, and then a gap of that many pixels still passes.
    int e = int(c * 0.35);
    if (ContainsOneOf(Recognized, "-_,.\"") || ContainsOneOf(ref.Recognized, "-_,.\""))
        e -= 3;
    return other.Rect.bottom >= Rect.top + e && Rect.bottom - e >= other.Rect.top;
}

CString OcrSymbol::ToText(int nDepth, bool bMultiLine) const
{
    FieldWriter out(nDepth, bMultiLine);
    out.Field("Rect: ", Rect);
    out.Field("Recognized: ", Recognized);
    out.Field("Alternative: ", Alternative);
    out.Field("Group: ", Group);
    out.Field("Line: ", Line);
    out.Field("sLine: ", sLine);
    out.Field("iItalic: ", iItalic);
    out.Field("countBlack: ", countBlack);
    out.Field("Umlaut: ", Umlaut);
    out.Field("bInserted: ", bInserted);
    return out.Finish();
}

void OcrLineInfo::Reset()
{
    nLine = 0;
    nChar = 0;
    rcLine = CRect(0, 0, 0, 0);
    group = -1;
    AnchorPoint = CPoint(-1, -1);
}

OcrLineInfo OcrLineInfo::WithHeight(int nHeight) const
{
    OcrLineInfo copy = *this;
    copy.lineHeight = nHeight;
    return copy;
}

CPoint OcrLineInfo::GetAnchorPoint() const
{
    return AnchorPoint.x >= 0 ? AnchorPoint : rcLine.TopLeft();
}

CString OcrLineInfo::ToText(int nDepth, bool bMultiLine) const
{
    FieldWriter out(nDepth, bMultiLine);
    out.Field("nLine: ", nLine);
    out.Field("rcLine: ", rcLine);
    out.Field("nChar: ", nChar);
    out.Field("group: ", group);
    out.Field("lineHeight: ", lineHeight);
    out.Field("AnchorPoint: ", AnchorPoint);
    return out.Finish();
}

CString ConcatTexts(const OcrSymbolList& symbols)
{
    CString text;
    for (const OcrSymbol& symbol : symbols)
        text += symbol.Recognized;
    return text;
}

CString JoinWordTexts(const OcrSymbolList& symbols)
{
    CString text;
    for (const OcrSymbol& symbol : symbols) {
        text += symbol.Recognized;
        text += ' ';
    }
    return text;
}

CRect BoundingRectOfList(const OcrSymbolList& symbols)
{
    CRect bounds(0, 0, 0, 0);
    // UnionRect passes over empty rectangles, so the zero start does not pull the bounds to the
    // page's corner.
    for (const OcrSymbol& symbol : symbols)
        bounds.UnionRect(&bounds, &symbol.Rect);
    return bounds;
}

// Both comparisons are strict: a text of 4 characters needs a measure of 3, and 2 italic symbols
// out of 4 are not enough. An empty list is not italic.
bool IsMostlyItalic(const OcrSymbolList& symbols)
{
    std::size_t nItalic = 0;
    for (const OcrSymbol& symbol : symbols)
        if (symbol.iItalic > symbol.Recognized.GetLength() / 2.0)
            ++nItalic;
    return nItalic * 2 > symbols.size();
}

CString LineToText(const OcrSymbolList& line, int nDepth, bool bMultiLine)
{
    CString text;
    for (int i = 0; i < nDepth; ++i)
        text += '\t';
    const CRect bounds = BoundingRectOfList(line);
    text += "Rect: [" + FieldWriter::Number(bounds.left) + " " + FieldWriter::Number(bounds.top) + " "
        + FieldWriter::Number(bounds.Width()) + " " + FieldWriter::Number(bounds.Height()) + "]\n";
    bool bFirst = true;
    for (const OcrSymbol& symbol : line) {
        // Each symbol's text already ends with its own separator, so this line feed leaves a blank
        // line between symbols in the multi-line layout.
        if (!bFirst)
            text += '\n';
        bFirst = false;
        text += symbol.ToText(nDepth + 1, bMultiLine);
    }
    return text;
}

} // namespace qv
