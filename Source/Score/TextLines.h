// The content of a text, rehearsal mark or lyric: lines of Unicode code points
// and the index of the score text style they are drawn in. A value type.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <string>
#include <vector>

namespace qv {

class CRozReader;
class CRozWriter;

class CTextLines {
public:
    // One empty line, style 0.
    CTextLines();
    // Exactly one line holding the UTF-8 text.
    CTextLines(const CString& strText, int nStyle);
    // The UTF-8 text's lines, broken at its line breaks (CR, LF or CR LF).
    static CTextLines FromLines(const CString& strText, int nStyle);

    int GetLineCount() const { return int(m_lines.size()); }
    // A copy of line min(nIndex, count - 1) (line 0 for a negative index);
    // empty when there are no lines.
    std::u32string GetLine(int nIndex) const;
    // Converts the UTF-8 text and appends it as the last line.
    void AppendLine(const CString& strText);
    void RemoveAll() { m_lines.clear(); }

    // Editing by code points. The line index must name an existing line
    // (JoinWithNext one that has a next line). InsertChar clamps the
    // position into the line; EraseChar treats a negative position as 0 and
    // removes nothing at the line's end; EraseChar and SplitLine refuse a
    // position beyond the end with std::out_of_range "invalid string
    // position".
    void InsertChar(int nPosition, int nLine, char32_t nCode);
    void EraseChar(int nPosition, int nLine);
    // The line keeps its first nPosition code points; the rest becomes a
    // new line right after it.
    void SplitLine(int nPosition, int nLine);
    // The line followed by the next one; the next line goes.
    void JoinWithNext(int nLine);
    // True when every line is empty (also without lines).
    bool IsEmpty() const;

    // Style u16, line count u16, then each line as a UTF-8 string; a line
    // that is not valid UTF-8 reads as an empty line.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;

    bool operator==(const CTextLines& other) const = default;

    // An index into the score's text-style table; one outside it means style 0.
    int GetStyle() const { return m_nStyle; }
    void SetStyle(int nStyle) { m_nStyle = nStyle; }

private:
    std::vector<std::u32string> m_lines;
    int m_nStyle = 0;
};

} // namespace qv
