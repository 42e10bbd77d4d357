#include "Score/TextLines.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"

#include <algorithm>

namespace qv {

CTextLines::CTextLines() : m_lines(1) {}

CTextLines::CTextLines(const CString& strText, int nStyle) : m_nStyle(nStyle)
{
    AppendLine(strText);
}

std::u32string CTextLines::GetLine(int nIndex) const
{
    if (m_lines.empty())
        return {};
    return m_lines[size_t(std::clamp(nIndex, 0, GetLineCount() - 1))];
}

void CTextLines::AppendLine(const CString& strText)
{
    m_lines.push_back(Utf8ToUtf32(std::string(strText.GetString(), size_t(strText.GetLength()))));
}

} // namespace qv
