// The content of a text, rehearsal mark or lyric: lines of Unicode code points
// and the index of the score text style they are drawn in. A value type.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <string>
#include <vector>

namespace qv {

class CTextLines {
public:
    // One empty line, style 0.
    CTextLines();
    // Exactly one line holding the UTF-8 text.
    CTextLines(const CString& strText, int nStyle);

    int GetLineCount() const { return int(m_lines.size()); }
    // A copy of line min(nIndex, count - 1) (line 0 for a negative index);
    // empty when there are no lines.
    std::u32string GetLine(int nIndex) const;
    // Converts the UTF-8 text and appends it as the last line.
    void AppendLine(const CString& strText);
    void RemoveAll() { m_lines.clear(); }

    // An index into the score's text-style table; one outside it means style 0.
    int GetStyle() const { return m_nStyle; }
    void SetStyle(int nStyle) { m_nStyle = nStyle; }

private:
    std::vector<std::u32string> m_lines;
    int m_nStyle = 0;
};

} // namespace qv
