/*
 * Reads and writes the two template libraries as text and looks entries up by name or by content.
 * Both readers step a TemplateTokens over the file's text in memory, build one entry at a time and
 * store it once complete, so a file cut short still yields the entries before the cut. Each
 * library is a map keyed by display name, while the file gets the entry's own strFileName. Both
 * writers build the full text first and hand it to one shared function that replaces the file in a
 * single step.
 */
#include "Score/StaffTemplates.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/IO/Paths.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qv {

namespace {

constexpr unsigned kStaffTemplatesRows = CDrumSetMap::kRows;
constexpr unsigned kStaffTemplatesCells = CDrumSetMap::kCells;

bool IsTemplateSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Reads the text of a template file token by token.
class TemplateTokens {
public:
    // Keeps a reference to the text, so the QByteArray must outlive the reader; both Read methods
    // hold it in a local declared first.
    explicit TemplateTokens(const QByteArray& text) : m_text(text) {}

    // The next run of characters without white space; false at the end.
    bool Token(std::string& token)
    {
        SkipSpace();
        token.clear();
        while (m_nPos < m_text.size() && !IsTemplateSpace(m_text[m_nPos]))
            token.push_back(m_text[m_nPos++]);
        return !token.empty();
    }
    // Takes digits alone, so a sign makes it fail, and the token is used up either way. For "25"
    // the value goes from 2 to 2 * 10 + 5 = 25.
    bool Unsigned(unsigned& nValue)
    {
        std::string token;
        if (!Token(token))
            return false;
        nValue = 0;
        for (char ch : token) {
            if (!std::isdigit(static_cast<unsigned char>(ch)))
                return false;
            nValue = nValue * 10 + unsigned(ch - '0');
        }
        return true;
    }
    // A decimal integer with an optional sign.
    bool Int(int& nValue)
    {
        std::string token;
        if (!Token(token))
            return false;
        // std::from_chars takes a minus but no plus, so a leading plus is stepped over. Token()
        // returned true, so there is at least one character for token[0] to read.
        const char* pBegin = token.data() + (token[0] == '+' ? 1 : 0);
        const char* pEnd = token.data() + token.size();
        const auto result = std::from_chars(pBegin, pEnd, nValue);
        // The whole token has to be a number: "12a" stops at the "a", short of pEnd, and fails, as
        // does a value too large for int.
        return result.ec == std::errc() && result.ptr == pEnd;
    }
    // The next character that is not white space.
    bool Byte(BYTE& nByte)
    {
        SkipSpace();
        if (m_nPos >= m_text.size())
            return false;
        nByte = BYTE(m_text[m_nPos++]);
        return true;
    }

private:
    void SkipSpace()
    {
        while (m_nPos < m_text.size() && IsTemplateSpace(m_text[m_nPos]))
            ++m_nPos;
    }

    const QByteArray& m_text;
    qsizetype m_nPos = 0;
};

} // namespace

CString StaffTemplateDisplayName(const CString& strFileName)
{
    CString strName = strFileName;
    strName.Replace('_', ' ');
    return strName;
}

CString StaffTemplateFileName(const CString& strDisplayName)
{
    CString strName = strDisplayName;
    strName.Replace(' ', '_');
    return strName;
}

namespace {

// Writes through a mirror file: a write that fails leaves the old library.
bool WriteStaffTemplateFile(const CString& strPath, const QByteArray& text)
{
    QSaveFile file(strPath.ToQString());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result isn't tested here because QSaveFile remembers a write error, and commit() then
    // returns false and leaves the target as it was.
    file.write(text);
    return file.commit();
}

} // namespace

CString TabTemplates::GetUserFilePath()
{
    return GetAppDataPath(kUserFileName);
}

void TabTemplates::Reload()
{
    m_templates.clear();
    // The order decides who wins: a later entry replaces the whole earlier one, its bBuiltIn flag
    // included, so a user's version of a built-in name is written back by WriteTo.
    Read(CString(kBuiltInPath), true);
    Read(GetUserFilePath(), false);
}

void TabTemplates::Read(const CString& strPath, bool bBuiltIn)
{
    QFile file(strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    TemplateTokens tokens(text);
    std::string name;
    // One round takes one template: "Bass 4 43 38 33 28" gives the name, the count 4 and then four
    // pitches. A zero or negative count takes no pitches, and the next token is the next name.
    while (tokens.Token(name)) {
        TabTemplate entry;
        entry.strFileName = CString(name);
        entry.bBuiltIn = bBuiltIn;
        if (!tokens.Int(entry.nStrings))
            return;
        // Kept as read, however odd, so that saving another template
        // writes this one back unchanged; the dialog takes what it can use.
        // The pitches are read one by one: a count larger than the file
        // ends the reading at the file's end, cutting this template off.
        for (int i = 0; i < entry.nStrings; ++i) {
            int nPitch = 0;
            if (!tokens.Int(nPitch))
                return;
            entry.pitches.push_back(nPitch);
        }
        (*this)[StaffTemplateDisplayName(entry.strFileName)] = std::move(entry);
    }
}

bool TabTemplates::Write() const
{
    return WriteTo(GetUserFilePath());
}

bool TabTemplates::WriteTo(const CString& strPath) const
{
    QByteArray text;
    for (const auto& [key, entry] : m_templates) {
        if (entry.bBuiltIn)
            continue;
        // The name written is strFileName, not the map key, so whoever fills an entry through
        // operator[] must set it too. Blanks become underscores because a blank would split the
        // name into two tokens on reading.
        text += StaffTemplateFileName(entry.strFileName).GetString();
        text += ' ';
        text += QByteArray::number(entry.nStrings);
        // The reader takes exactly nStrings numbers, so pitches must hold that many, or the next
        // name is read from the wrong place.
        for (int nPitch : entry.pitches) {
            text += ' ';
            text += QByteArray::number(nPitch);
        }
        text += '\n';
    }
    return WriteStaffTemplateFile(strPath, text);
}

TabTemplate& TabTemplates::operator[](const CString& strDisplayName)
{
    return m_templates[std::string(strDisplayName.GetString())];
}

const TabTemplate* TabTemplates::Find(const CString& strDisplayName) const
{
    const auto it = m_templates.find(std::string(strDisplayName.GetString()));
    return it != m_templates.end() ? &it->second : nullptr;
}

CString TabTemplates::FindNameByTuning(int nStrings, const int* pPitches) const
{
    for (const auto& [key, entry] : m_templates) {
        // Checking both counts first means std::equal reads exactly nStrings values from pPitches.
        if (entry.nStrings == nStrings && int(entry.pitches.size()) == nStrings &&
            std::equal(entry.pitches.begin(), entry.pitches.end(), pPitches))
            return CString(key);
    }
    return CString();
}

std::vector<CString> TabTemplates::GetNames() const
{
    std::vector<CString> names;
    names.reserve(m_templates.size());
    for (const auto& entry : m_templates)
        names.emplace_back(entry.first);
    return names;
}

CString DrumSetTemplates::GetUserFilePath()
{
    return GetAppDataPath(kUserFileName);
}

void DrumSetTemplates::Reload()
{
    m_templates.clear();
    Read(GetUserFilePath());
}

void DrumSetTemplates::PutFallback()
{
    CString strName;
    strName.LoadString(IDS_DEFAULT_DRUM_SET_TEMPLATE);
    DrumSetTemplate& entry = (*this)[strName];
    entry.strFileName = strName;
    entry.map.Init();
}

void DrumSetTemplates::Read(const CString& strPath)
{
    QFile file(strPath.ToQString());
    if (!file.open(QIODevice::ReadOnly)) {
        PutFallback();
        return;
    }
    const QByteArray text = file.readAll();
    TemplateTokens tokens(text);
    unsigned nIgnored = 0;
    unsigned nRows = 0;
    unsigned nCells = 0;
    // Evaluated left to right, so the three numbers are read in file order. The first has to be a
    // number, but its value isn't used.
    if (!tokens.Unsigned(nIgnored) || !tokens.Unsigned(nRows) || !tokens.Unsigned(nCells) ||
        nRows != kStaffTemplatesRows || nCells != kStaffTemplatesCells) {
        PutFallback();
        return;
    }
    std::string name;
    while (tokens.Token(name)) {
        DrumSetTemplate entry;
        entry.strFileName = CString(name);
        for (int i = 0; i < CDrumSetMap::kSize; ++i) {
            BYTE nKey = 0;
            // A template cut short is dropped, and the reading ends.
            if (!tokens.Byte(nKey))
                return;
            // The running index becomes row and position: with 25 positions a row, i = 57 is row
            // 2, position 7.
            entry.map.SetCell(i / CDrumSetMap::kCells, i % CDrumSetMap::kCells, nKey);
        }
        (*this)[DisplayNameOf(entry.strFileName)] = entry;
    }
}

bool DrumSetTemplates::Write() const
{
    return WriteTo(GetUserFilePath());
}

bool DrumSetTemplates::WriteTo(const CString& strPath) const
{
    // The 5 and 25 have to match CDrumSetMap::kRows and kCells, or Read would refuse the file and
    // put in the fallback.
    QByteArray text = "0\n5\n25";
    for (const auto& [key, entry] : m_templates) {
        // The line break comes before each template, so it also separates the 25 of the header
        // from the first name.
        text += '\n';
        text += FileNameOf(entry.strFileName).GetString();
        for (int i = 0; i < CDrumSetMap::kSize; ++i) {
            text += ' ';
            text += char(entry.map.GetCell(i / CDrumSetMap::kCells, i % CDrumSetMap::kCells));
        }
    }
    return WriteStaffTemplateFile(strPath, text);
}

CString DrumSetTemplates::FindNameByMap(const CDrumSetMap& map) const
{
    for (const auto& [key, entry] : m_templates) {
        if (entry.map.Equals(map))
            return CString(key);
    }
    return CString();
}

DrumSetTemplate& DrumSetTemplates::operator[](const CString& strDisplayName)
{
    return m_templates[std::string(strDisplayName.GetString())];
}

const DrumSetTemplate* DrumSetTemplates::Find(const CString& strDisplayName) const
{
    const auto it = m_templates.find(std::string(strDisplayName.GetString()));
    return it != m_templates.end() ? &it->second : nullptr;
}

std::vector<CString> DrumSetTemplates::GetNames() const
{
    std::vector<CString> names;
    names.reserve(m_templates.size());
    for (const auto& entry : m_templates)
        names.emplace_back(entry.first);
    return names;
}

} // namespace qv
