/*
 * Holds styled text as lines of code points, so that editing positions count characters and not
 * bytes. UTF-8 is converted on the way in, by the constructors, AppendLine and Read, and back in
 * Write. The line list may be empty after RemoveAll or a Read with count 0, and the editing
 * methods then throw, since they look lines up with a checked index.
 */
#include "Score/TextLines.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/RozStream.h"

#include <algorithm>
#include <stdexcept>

namespace qv {

CTextLines::CTextLines() : m_lines(1) {}

CTextLines::CTextLines(const CString& strText, int nStyle) : m_nStyle(nStyle)
{
    AppendLine(strText);
}

CTextLines CTextLines::FromLines(const CString& strText, int nStyle)
{
    CTextLines lines;
    // Drops the default constructor's empty line, which would otherwise stand first.
    lines.RemoveAll();
    lines.m_nStyle = nStyle;
    const std::string text(strText.GetString(), size_t(strText.GetLength()));
    size_t start = 0;
    // Runs one past the end so that the last line is closed like the others. "a\r\nb" gives "a"
    // and "b", "a\n" gives "a" and an empty line, and an empty text gives one empty line.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n')
            continue;
        lines.m_lines.push_back(Utf8ToUtf32(text.substr(start, i - start)));
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}

std::u32string CTextLines::GetLine(int nIndex) const
{
    // Must come before the clamp, whose upper bound would be -1.
    if (m_lines.empty())
        return {};
    return m_lines[size_t(std::clamp(nIndex, 0, GetLineCount() - 1))];
}

void CTextLines::AppendLine(const CString& strText)
{
    m_lines.push_back(Utf8ToUtf32(std::string(strText.GetString(), size_t(strText.GetLength()))));
}

namespace {

constexpr int kUtf8Encoding = 3;

void CheckPosition(const std::u32string& line, int nPosition)
{
    if (nPosition > int(line.size()))
        throw std::out_of_range("invalid string position");
}

} // namespace

void CTextLines::InsertChar(int nPosition, int nLine, char32_t nCode)
{
    std::u32string& line = m_lines.at(size_t(nLine));
    line.insert(line.begin() + std::clamp(nPosition, 0, int(line.size())), nCode);
}

void CTextLines::EraseChar(int nPosition, int nLine)
{
    std::u32string& line = m_lines.at(size_t(nLine));
    const int position = std::max(nPosition, 0);
    CheckPosition(line, position);
    if (position < int(line.size()))
        line.erase(size_t(position), 1);
}

void CTextLines::SplitLine(int nPosition, int nLine)
{
    std::u32string& line = m_lines.at(size_t(nLine));
    const int position = std::max(nPosition, 0);
    CheckPosition(line, position);
    // The tail is taken before the line is cut, and the insertion comes last because it may
    // reallocate the vector and invalidate the reference.
    std::u32string rest = line.substr(size_t(position));
    line.resize(size_t(position));
    m_lines.insert(m_lines.begin() + nLine + 1, std::move(rest));
}

void CTextLines::JoinWithNext(int nLine)
{
    // The checked access throws for a missing next line before anything has changed.
    std::u32string next = m_lines.at(size_t(nLine) + 1);
    m_lines[size_t(nLine)] += next;
    m_lines.erase(m_lines.begin() + nLine + 1);
}

bool CTextLines::IsEmpty() const
{
    return std::all_of(m_lines.begin(), m_lines.end(), [](const std::u32string& line) { return line.empty(); });
}

void CTextLines::Read(CRozReader* pReader)
{
    m_nStyle = ReadScalar<WORD>(pReader);
    const int count = ReadScalar<WORD>(pReader);
    m_lines.clear();
    // Stops at the end of the record, so a count larger than the data yields fewer lines.
    for (int i = 0; i < count && pReader->InRecord(); ++i) {
        std::string text;
        pReader->ReadString(&text, kUtf8Encoding);
        m_lines.push_back(Utf8ToUtf32(text));
    }
}

void CTextLines::Write(CRozWriter* pWriter) const
{
    WriteScalar<WORD>(pWriter, WORD(m_nStyle));
    WriteScalar<WORD>(pWriter, WORD(m_lines.size()));
    for (const std::u32string& line : m_lines)
        pWriter->WriteString(Utf32ToUtf8(line), kUtf8Encoding);
}

} // namespace qv
