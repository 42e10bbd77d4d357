/*
 * Holds a set of instrument templates in a fixed array and moves it between three forms: memory, a
 * line-based text and a binary record. Parse reads what ToText writes, and ReadRoz reads what
 * WriteRoz writes, so a change to one side needs the same change to the other. The count decides
 * which entries are in use; lowering it leaves old data in the slots, which later additions
 * overwrite. Neither form is complete: the text carries no percussion flags and the record no drum
 * bank.
 */
#include "Score/InstrumentTemplates.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/IO/WholeFile.h"
#include "Score/RozStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <iterator>
#include <sstream>

namespace qv {

namespace {

constexpr size_t kTemplateLineLimit = 1023;
// The reader takes a name from the 27 bytes after its opening quote and an
// abbreviation from 13: the text, a backslash, and the fill.
constexpr size_t kNameWindow = 27;
// Both windows equal the inside of a written field: 25 or 11 bytes for text and fill plus the two
// characters of the \0 mark, so they end just before the closing quote.
constexpr size_t kAbbreviationWindow = 13;
// Records of earlier versions have four more bytes after the program, which ReadRoz must step
// over.
constexpr WORD kFirstVersionWithoutProgramPadding = 276;

// Copies at most nFieldSize - 1 bytes of the text, never cutting a UTF-8
// character in two, and terminates the field.
void CopyText(char* pField, size_t nFieldSize, const char* pText, size_t nLength)
{
    // One byte is kept back for the terminator, so the field size must be at least 1.
    size_t kept = std::min(nLength, nFieldSize - 1);
    if (kept < nLength) {
        // Steps back while the first byte left out is a continuation byte. If a two-byte letter
        // sits at bytes 24 and 25 of a 26-byte text, 25 bytes would split it, so 24 are kept.
        while (kept > 0 && (static_cast<unsigned char>(pText[kept]) & 0xC0) == 0x80)
            --kept;
    }
    // Zeroing the whole field both terminates it and removes the tail of a longer former text.
    // Since this comes before the copy, the source must not lie in the field itself.
    std::memset(pField, 0, nFieldSize);
    std::memcpy(pField, pText, kept);
}

// The leading decimal number of the text (blanks and a sign allowed; 0 without digits).
long LeadingNumber(const std::string& text)
{
    // Anything after the digits is ignored, and a value too large for long is held at its limit.
    return std::strtol(text.c_str(), nullptr, 10);
}

// Reads lines of the text form: line ends are already LF; a line is cut to
// 1023 characters, and the rest of it is passed over.
class LineReader {
public:
    explicit LineReader(const std::string& text)
        : m_text(text)
    {
    }
    bool Next(std::string* pLine)
    {
        // After a last line without LF the position is one past the size, hence the comparison
        // with >=. A final LF does not produce an extra empty line.
        if (m_position >= m_text.size())
            return false;
        size_t end = m_text.find('\n', m_position);
        if (end == std::string::npos)
            end = m_text.size();
        *pLine = m_text.substr(m_position, std::min(end - m_position, kTemplateLineLimit));
        m_position = end + 1;
        return true;
    }

private:
    // Only a reference, so the text must outlive the reader.
    const std::string& m_text;
    size_t m_position = 0;
};

// The text in a fixed window after the position, cut at its last backslash;
// the position moves past that backslash (to the window's end without one).
std::string TakeWindowText(const std::string& line, size_t* pPosition, size_t nWindow)
{
    // substr throws when its start is past the end, so a short line is clamped and simply yields
    // empty text.
    const size_t start = std::min(*pPosition, line.size());
    const std::string window = line.substr(start, nWindow);
    // Taking the last backslash lets a name contain one: A\B\0.... gives A\B. The fixed window
    // likewise lets commas and quotes inside a name through.
    const size_t backslash = window.rfind('\\');
    if (backslash == std::string::npos) {
        *pPosition = start + window.size();
        return std::string();
    }
    *pPosition = start + backslash + 1;
    return window.substr(0, backslash);
}

// Moves the position just past the next occurrence of the character (to the end without one).
void SkipPast(const std::string& line, size_t* pPosition, char c)
{
    const size_t found = line.find(c, std::min(*pPosition, line.size()));
    *pPosition = found == std::string::npos ? line.size() : found + 1;
}

// The leading number of the field up to the next comma; the position moves past that comma.
long TakeNumberField(const std::string& line, size_t* pPosition)
{
    const size_t start = std::min(*pPosition, line.size());
    size_t comma = line.find(',', start);
    if (comma == std::string::npos)
        comma = line.size();
    // Missing fields at the end of a line read as 0, since the text is then empty.
    const long value = LeadingNumber(line.substr(start, comma - start));
    *pPosition = std::min(comma + 1, line.size());
    return value;
}

// The text, the two characters \0 and dots up to a constant width, in quotes. "PianoR" with width
// 25 gets 19 dots and takes 29 characters in all. The text is not escaped, which is why the reader
// goes by window and not by quotes.
std::string QuotedField(const char* pText, size_t nWidth)
{
    const size_t length = strnlen(pText, nWidth);
    std::string field = "\"";
    field.append(pText, length);
    field += "\\0";
    field.append(nWidth - length, '.');
    field += '"';
    return field;
}

} // namespace

void InstrumentTemplate::SetName(const char* pszName)
{
    CopyText(name, sizeof(name), pszName, std::strlen(pszName));
}

void InstrumentTemplate::SetAbbreviation(const char* pszAbbreviation)
{
    CopyText(abbreviation, sizeof(abbreviation), pszAbbreviation, std::strlen(pszAbbreviation));
}

bool InstrumentTemplate::IsSameTemplate(const InstrumentTemplate& other) const
{
    // The index is left out because equal templates may stand at different places in two sets.
    // strncmp stops at the terminator, so leftover bytes behind it do not count.
    return std::strncmp(name, other.name, sizeof(name)) == 0
        && std::strncmp(abbreviation, other.abbreviation, sizeof(abbreviation)) == 0
        && program == other.program && transposition == other.transposition && colour == other.colour
        && (percussion != 0) == (other.percussion != 0);
}

bool CInstrumentTemplateSet::ResetToDefaults()
{
    return Parse(GetDefaultInstrumentTemplateText());
}

bool CInstrumentTemplateSet::Parse(std::istream& input)
{
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    return Parse(text);
}

// Rows are written straight into the set as they are read, and the count may grow on the way; the
// banks and a smaller count are set only once the last row is accepted. Percussion flags of
// entries already in use are kept.
bool CInstrumentTemplateSet::Parse(const std::string& original)
{
    std::string text;
    text.reserve(original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        // CRLF and a lone CR both become one LF, so the line reader needs to know only that.
        if (original[i] == '\r') {
            text += '\n';
            if (i + 1 < original.size() && original[i + 1] == '\n')
                ++i;
        } else {
            text += original[i];
        }
    }

    LineReader lines(text);
    std::string header;
    if (!lines.Next(&header))
        return false;
    const size_t firstComma = header.find(',');
    const long count = LeadingNumber(header.substr(0, firstComma));
    // A count of 0 or below is no list at all.
    if (count <= 0)
        return false;
    // Banks that the header leaves out become 0; they do not keep their former values.
    long melodicBank = 0;
    long drumBank = 0;
    if (firstComma != std::string::npos) {
        const size_t secondComma = header.find(',', firstComma + 1);
        melodicBank = LeadingNumber(header.substr(firstComma + 1, secondComma - firstComma - 1));
        if (secondComma != std::string::npos) {
            std::string rest = header.substr(secondComma + 1);
            // The last character of the header is dropped; in the written form it is the closing
            // comma, so " 7," becomes " 7".
            if (!rest.empty())
                rest.pop_back();
            drumBank = LeadingNumber(rest);
        }
    }

    for (long i = 0; i < count; ++i) {
        std::string line;
        if (!lines.Next(&line))
            return false;
        // Refuses a row that would need a 257th entry before AddTemplate fails and the array is
        // indexed past its end.
        if (i >= m_nCount && m_nCount >= INSTRUMENT_TEMPLATE_MAX)
            return false;
        // Each row must carry its own position, so a lost, repeated or moved row rejects the text.
        // A blank line reads as 0 and is therefore refused after row 0.
        if (LeadingNumber(line.substr(0, line.find(','))) != i)
            return false;

        size_t position = 0;
        SkipPast(line, &position, '"');
        const std::string name = TakeWindowText(line, &position, kNameWindow);
        // The position is just past the backslash, so this passes the 0, the dots and the closing
        // quote.
        SkipPast(line, &position, ',');
        SkipPast(line, &position, '"');
        const std::string abbreviation = TakeWindowText(line, &position, kAbbreviationWindow);
        SkipPast(line, &position, ',');
        const long program = TakeNumberField(line, &position);
        const long transposition = TakeNumberField(line, &position);
        // The writer puts a constant 0 here. The value is unused, but the field must be consumed
        // or the colour would be taken from it.
        TakeNumberField(line, &position);
        const long colour = TakeNumberField(line, &position);

        // Since i grows by one, the appended template is at index i and gets its index and a
        // cleared percussion flag from AddTemplate.
        if (i >= m_nCount)
            AddTemplate();
        InstrumentTemplate& entry = m_templates[size_t(i)];
        CopyText(entry.name, sizeof(entry.name), name.data(), name.size());
        CopyText(entry.abbreviation, sizeof(entry.abbreviation), abbreviation.data(), abbreviation.size());
        entry.program = short(program);
        entry.transposition = short(transposition);
        entry.colour = int(colour);
    }
    // A longer list has already raised the count by appending; only a shorter one needs this cut.
    if (count < m_nCount)
        m_nCount = short(count);
    m_nMelodicBank = short(melodicBank);
    m_nDrumBank = short(drumBank);
    return true;
}

bool CInstrumentTemplateSet::Load(const CString& strPath)
{
    std::string text;
    if (!ReadWholeFile(strPath.GetString(), &text))
        return false;
    return Parse(text);
}

std::string CInstrumentTemplateSet::ToText() const
{
    std::string text;
    // Large enough for any row: the quoted fields are at most 29 and 15 characters, and the
    // numbers are bounded by their types.
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%d, %d, %d,\n", m_nCount, m_nMelodicBank, m_nDrumBank);
    text += buffer;
    for (int i = 0; i < m_nCount; ++i) {
        const InstrumentTemplate& entry = m_templates[size_t(i)];
        // The writer keeps 25 bytes of a name and 11 of an abbreviation.
        char name[INSTRUMENT_NAME_SIZE];
        char abbreviation[INSTRUMENT_ABBREVIATION_SIZE];
        CopyText(name, sizeof(name), entry.name, strnlen(entry.name, sizeof(entry.name)));
        CopyText(abbreviation, sizeof(abbreviation), entry.abbreviation,
                 strnlen(entry.abbreviation, sizeof(entry.abbreviation)));
        // The temporary strings live until the call ends, so passing their c_str is valid. Parse
        // reads no further than the colour; the last three fields are constant.
        std::snprintf(buffer, sizeof(buffer), "        %3d, %s, %s, %3d, %3d, 0, %3d, \"\\000\", \"\\000\", 0,\n", i,
                      QuotedField(name, INSTRUMENT_NAME_SIZE - 1).c_str(),
                      QuotedField(abbreviation, INSTRUMENT_ABBREVIATION_SIZE - 1).c_str(), entry.program,
                      entry.transposition, entry.colour);
        text += buffer;
    }
    return text;
}

bool CInstrumentTemplateSet::Save(const CString& strPath) const
{
    const std::string text = ToText();
    return WriteWholeFile(strPath.GetString(), text.data(), text.size());
}

int CInstrumentTemplateSet::AddTemplate()
{
    if (m_nCount >= INSTRUMENT_TEMPLATE_MAX)
        return -1;
    const int index = m_nCount++;
    InstrumentTemplate& entry = m_templates[size_t(index)];
    CString piano;
    // One text serves as name and abbreviation, cut to 25 and 11 bytes.
    piano.LoadString(IDS_NEW_INSTRUMENT_TEMPLATE);
    entry.index = short(index);
    entry.SetName(piano.GetString());
    entry.SetAbbreviation(piano.GetString());
    entry.program = 0;
    entry.transposition = 0;
    // The slot may have belonged to a removed template, and Parse has no percussion value to set,
    // so a stale flag would otherwise survive.
    entry.percussion = 0;
    return index;
}

int CInstrumentTemplateSet::FindByNameAndProgram(const CString& strName, int nProgram) const
{
    for (int i = 0; i < m_nCount; ++i) {
        const InstrumentTemplate& entry = m_templates[size_t(i)];
        // The length test stops a longer name from matching on its first 26 bytes alone. A name
        // that was cut when stored is therefore not found by its full text.
        if (entry.program == nProgram && std::strncmp(entry.name, strName.GetString(), sizeof(entry.name)) == 0
            && strName.GetLength() < int(sizeof(entry.name)))
            return i;
    }
    return -1;
}

int CInstrumentTemplateSet::FindOrAddTemplate(const CInstrumentTemplateSet& other, int i)
{
    const InstrumentTemplate& wanted = other.GetTemplate(i);
    // Searching comes before the test for room, so a full set can still return an equal template.
    for (int j = 0; j < m_nCount; ++j) {
        if (m_templates[size_t(j)].IsSameTemplate(wanted))
            return j;
    }
    if (m_nCount >= INSTRUMENT_TEMPLATE_MAX)
        return -1;
    const int index = m_nCount++;
    m_templates[size_t(index)] = wanted;
    // The copy brings along its index in the other set, which must be replaced by its position
    // here.
    m_templates[size_t(index)].index = short(index);
    return index;
}

void CInstrumentTemplateSet::MergeTemplates(const CInstrumentTemplateSet& other, int* pMap)
{
    // The other set may be this one: merging a set with itself finds every template.
    const CInstrumentTemplateSet source = other;
    // Equal templates in the source share one index. When the set is full, a missing template gets
    // -1 and the loop goes on, as later ones may still be found.
    for (int i = 0; i < source.m_nCount; ++i)
        pMap[i] = FindOrAddTemplate(source, i);
}

// Reads fields in the order WriteRoz writes them. The drum bank is not in the record and keeps its
// present value.
void CInstrumentTemplateSet::ReadRoz(CRozReader* pReader)
{
    WORD count = 0;
    WORD melodicBank = 0;
    pReader->ReadRaw(&count, 2);
    pReader->ReadRaw(&melodicBank, 2);
    m_nMelodicBank = short(melodicBank);
    int kept = 0;
    // InRecord ends the loop when the data runs out before the stated count.
    for (int i = 0; i < int(count) && pReader->InRecord(); ++i) {
        // A damaged count above the set's room: the extra templates are read past, not kept.
        InstrumentTemplate scratch;
        InstrumentTemplate& entry = i < INSTRUMENT_TEMPLATE_MAX ? m_templates[size_t(i)] : scratch;
        WORD indexWord = 0;
        pReader->ReadRaw(&indexWord, 2);
        // The top bit is the percussion flag and the lower 15 are the index: 0x8003 is index 3
        // with percussion.
        entry.index = short(indexWord & 0x7FFF);
        entry.percussion = (indexWord & 0x8000) != 0 ? 1 : 0;
        std::memset(entry.name, 0, sizeof(entry.name));
        pReader->ReadFixedString(entry.name, sizeof(entry.name), STREAM_ENCODING_UTF8);
        // Guarantees a terminator whatever was read, as other code treats the field as a C string.
        entry.name[sizeof(entry.name) - 1] = '\0';
        std::memset(entry.abbreviation, 0, sizeof(entry.abbreviation));
        pReader->ReadFixedString(entry.abbreviation, sizeof(entry.abbreviation), STREAM_ENCODING_UTF8);
        entry.abbreviation[sizeof(entry.abbreviation) - 1] = '\0';
        pReader->ReadRaw(&entry.program, 2);
        if (pReader->GetVersion() < kFirstVersionWithoutProgramPadding) {
            DWORD padding = 0;
            pReader->ReadRaw(&padding, 4);
        }
        pReader->ReadRaw(&entry.transposition, 2);
        pReader->ReadRaw(&entry.colour, 4);
        // Counts only templates that have a place in the array: a count of 300 with all its data
        // present leaves 256.
        if (i < INSTRUMENT_TEMPLATE_MAX)
            kept = i + 1;
    }
    m_nCount = short(kept);
}

// Writes the layout without the four bytes after the program, which ReadRoz expects from version
// 276 on.
void CInstrumentTemplateSet::WriteRoz(CRozWriter* pWriter) const
{
    const WORD count = WORD(m_nCount);
    const WORD melodicBank = WORD(m_nMelodicBank);
    pWriter->WriteRaw(&count, 2);
    pWriter->WriteRaw(&melodicBank, 2);
    for (int i = 0; i < m_nCount; ++i) {
        const InstrumentTemplate& entry = m_templates[size_t(i)];
        // Masking keeps the index out of the flag bit.
        const WORD indexWord = WORD((entry.index & 0x7FFF) | (entry.percussion != 0 ? 0x8000 : 0));
        pWriter->WriteRaw(&indexWord, 2);
        pWriter->WriteStringBytes(entry.name, sizeof(entry.name), STREAM_ENCODING_UTF8);
        pWriter->WriteStringBytes(entry.abbreviation, sizeof(entry.abbreviation), STREAM_ENCODING_UTF8);
        pWriter->WriteRaw(&entry.program, 2);
        pWriter->WriteRaw(&entry.transposition, 2);
        pWriter->WriteRaw(&entry.colour, 4);
    }
}

void LoadDefaultInstrumentTemplates(CInstrumentTemplateSet* pSet)
{
    // With the count at 0, Parse appends each row through AddTemplate, which clears the percussion
    // flags. Without this, entries in use would keep theirs, as they do in ResetToDefaults.
    pSet->RemoveAll();
    pSet->Parse(GetDefaultInstrumentTemplateText());
}

} // namespace qv
