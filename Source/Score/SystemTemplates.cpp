/*
 * Reads a table of staff layouts from a plain text file and finds its entries by name. The text is
 * a count followed by that many templates, each a header and then one row per staff. A token
 * reader feeds the header and row readers in strict order, so the first token that fails ends the
 * reading, and the templates kept before it stay usable. Entries are valid only below the table's
 * count.
 */
#include "Score/SystemTemplates.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/IO/WholeFile.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace qv {

namespace {

constexpr char kSystemTemplateFile[] = ":/SysTempl.dat";

// Whitespace-separated tokens of a text; numbers fail cleanly when a token
// is missing or is no number.
class TokenReader {
public:
    explicit TokenReader(const std::string& text)
        : m_stream(text)
    {
    }
    // Any whitespace separates tokens, so line breaks carry no meaning and a name in the file
    // cannot contain a space.
    bool Text(std::string* pToken) { return bool(m_stream >> *pToken); }
    bool Number(int* pValue)
    {
        std::string token;
        if (!Text(&token))
            return false;
        char* pEnd = nullptr;
        const long value = std::strtol(token.c_str(), &pEnd, 10);
        // The whole token has to be a number: "12" gives 12, while "12a" and "x" fail. The token
        // is used up either way.
        if (pEnd == token.c_str() || *pEnd != '\0')
            return false;
        *pValue = int(value);
        return true;
    }

private:
    std::istringstream m_stream;
};

// "0x" and four hexadecimal digits (a character that is no digit counts as
// 0); a token of any other length gives 0.
int GroupFlagsValue(const std::string& token)
{
    if (token.size() != 6)
        return 0;
    int value = 0;
    for (size_t i = 2; i < 6; ++i) {
        const char c = token[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // For "0x0012" the value runs 0, 0, 1, 18.
        value = value * 16 + digit;
    }
    return value;
}

bool ReadStaffRow(TokenReader& tokens, SystemTemplateStaff* pStaff)
{
    std::string flags;
    // The chain runs left to right in the order of the file's columns, so reordering it would
    // shift the fields. The comma expression yields true, so flags of 0 do not end the row.
    return tokens.Number(&pStaff->lineSpacingLetter) && tokens.Number(&pStaff->lineSpacingA4)
        && tokens.Number(&pStaff->instrumentTemplate) && tokens.Number(&pStaff->staffDistanceLetter)
        && tokens.Number(&pStaff->staffDistanceA4) && tokens.Text(&flags)
        && (pStaff->groupFlags = GroupFlagsValue(flags), true) && tokens.Number(&pStaff->clefCode)
        && tokens.Number(&pStaff->keySignature);
}

bool ReadTemplate(TokenReader& tokens, SystemTemplate* pTemplate)
{
    std::string name;
    std::string file;
    std::string tablature;
    std::string percussion;
    if (!tokens.Text(&name) || !tokens.Text(&file) || !tokens.Number(&pTemplate->systemsPerPageLetter)
        || !tokens.Number(&pTemplate->systemsPerPageA4) || !tokens.Number(&pTemplate->staffCount)
        || !tokens.Number(&pTemplate->measuresPerSystem) || !tokens.Text(&tablature) || !tokens.Text(&percussion))
        return false;
    pTemplate->name = name.c_str();
    pTemplate->file = file.c_str();
    // Only the exact letter sets the flag. Any other token means false, but one must be there to
    // keep the following fields in place.
    pTemplate->tablature = tablature == "T";
    pTemplate->percussion = percussion == "P";
    // Tested before the rows are read, since the loop below indexes the fixed set of staves with
    // this count.
    if (pTemplate->staffCount < 0 || pTemplate->staffCount > SYSTEM_TEMPLATE_STAFF_MAX) {
        LOG(WARNING) << "System template " << name << " has " << pTemplate->staffCount
                     << " staves, more than a template can hold; the templates after it are not read";
        return false;
    }
    for (int i = 0; i < pTemplate->staffCount; ++i) {
        if (!ReadStaffRow(tokens, &pTemplate->staves[size_t(i)]))
            return false;
    }
    return true;
}

} // namespace

// The table is reset first because ParseSystemTemplates leaves it as it was when the text has no
// positive count.
void LoadSystemTemplates(SystemTemplateTable* pTable)
{
    *pTable = SystemTemplateTable();
    ParseSystemTemplates(pTable, kSystemTemplateFile);
}

void ParseSystemTemplates(SystemTemplateTable* pTable, const CString& strPath, int nKeptStaffMax)
{
    std::string text;
    ReadWholeFile(strPath.GetString(), &text);
    TokenReader tokens(text);
    int count = 0;
    if (!tokens.Number(&count) || count <= 0)
        return;
    count = std::min(count, SYSTEM_TEMPLATE_MAX);
    int kept = 0;
    for (int i = 0; i < count && kept < SYSTEM_TEMPLATE_MAX; ++i) {
        // The slot advances only when a template is kept, so the next one overwrites a rejected
        // one. With a limit of 4 staves and templates of 2, 6 and 3, slots 0 and 1 hold the first
        // and third, and the count is 2.
        SystemTemplate& entry = pTable->templates[size_t(kept)];
        entry = SystemTemplate();
        if (!ReadTemplate(tokens, &entry))
            break;
        if (entry.staffCount <= nKeptStaffMax)
            ++kept;
    }
    pTable->count = kept;
}

// With duplicate names the first entry wins; -1 means no match.
int FindSystemTemplate(const SystemTemplateTable& table, const CString& strName)
{
    for (int i = 0; i < table.count && i < SYSTEM_TEMPLATE_MAX; ++i) {
        if (table.templates[size_t(i)].name == strName)
            return i;
    }
    return -1;
}

// Goes through all slots, not just those below the count, as a rejected or half-read template can
// leave strings beyond it.
void DestroySystemTemplates(SystemTemplateTable* pTable)
{
    for (SystemTemplate& entry : pTable->templates) {
        entry.name.Empty();
        entry.file.Empty();
    }
}

} // namespace qv
