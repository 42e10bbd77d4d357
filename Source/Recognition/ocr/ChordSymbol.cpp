#include "Recognition/ocr/ChordSymbol.h"

#include "Score/GuitarChunkData.h"

#include <cctype>
#include <string>
#include <string_view>

namespace qv {

namespace {

struct Row {
    std::string_view match;
    std::string_view stored;
};

// The step of a note letter (a lower-case c is read as C), 0 for none.
int NoteStep(char ch)
{
    switch (ch) {
    case 'C':
    case 'c':
        return 1;
    case 'D':
        return 2;
    case 'E':
        return 3;
    case 'F':
        return 4;
    case 'G':
        return 5;
    case 'A':
        return 6;
    case 'B':
        return 7;
    default:
        return 0;
    }
}

bool TextAt(const std::string& s, size_t pos, std::string_view text)
{
    return pos <= s.size() && s.compare(pos, text.size(), text) == 0;
}

// A lone "+" is augmented and a lone "o" (the reader's circle) diminished,
// as chord names print them.
constexpr Row kQualities[] = {
    {"min", "m"}, {"maj", "M"}, {"aug", "aug"}, {"dim", "dim"}, {"ma", "M"},  {"m", "m"},
    {"1n", "m"},  {"M", "M"},   {"+", "aug"},   {"o", "dim"},
};
constexpr std::string_view kExtensions[] = {"6", "7", "9", "11", "13"};
constexpr std::string_view kBracketed[] = {"(6)",  "(7)",  "(9)",  "(11)", "(13)",   "(b5)",   "(#5)",
                                           "(b7)", "(#7)", "(b9)", "(#9)", "(add9)", "(add13)"};
constexpr Row kPlainAlterations[] = {
    {"-5", "-5"}, {"+5", "+5"},   {"#7", "#7"},         {"-9", "-9"},          {"+9", "+9"},
    {"+11", "+11"}, {"#", "#"},   {"b", "b"},           {"(#)", "#"},          {"(b)", "b"},
    {"sus", "sus"}, {"(maj7)", "(maj7)"}, {"(maj7", "(maj7)"}, {"maj7)", "(maj7)"},
};

// The alteration at pos: its stored text and the characters it took.
bool MatchAlteration(const std::string& s, size_t pos, std::string_view* pStored, size_t* pLength)
{
    for (std::string_view full : kBracketed) {
        // A parenthesis the reader lost on either side still counts.
        const std::string_view forms[] = {full, full.substr(1), full.substr(0, full.size() - 1)};
        for (std::string_view form : forms) {
            if (TextAt(s, pos, form)) {
                *pStored = full;
                *pLength = form.size();
                return true;
            }
        }
    }
    for (const Row& row : kPlainAlterations) {
        if (TextAt(s, pos, row.match)) {
            *pStored = row.stored;
            *pLength = row.match.size();
            return true;
        }
    }
    return false;
}

} // namespace

bool ParseChordSymbol(const CString& strWord, CGuitarChunkData* pChord)
{
    if (strWord == "DA" || strWord == "All")
        return false;
    std::string s;
    for (const char* p = strWord.GetString(); *p != '\0'; ++p) {
        if (*p == ' ')
            continue;
        s.push_back(*p == 'l' || *p == 'I' ? '1' : *p == '%' ? 'b' : *p);
    }
    if (s.empty())
        return false;

    const int root = NoteStep(s[0]);
    if (root == 0)
        return false;
    pChord->SetTonality("");
    pChord->SetAugmentation("");
    int rootByte = root;
    size_t pos = 1;
    if (TextAt(s, pos, "#"))
        rootByte |= 0x40, ++pos;
    else if (TextAt(s, pos, "b"))
        rootByte |= 0x80, ++pos;
    pChord->SetRoot(BYTE(rootByte));

    for (const Row& row : kQualities) {
        if (TextAt(s, pos, row.match)) {
            pChord->SetTonality(row.stored);
            pos += row.match.size();
            break;
        }
    }

    pChord->SetExtension("");
    for (std::string_view extension : kExtensions) {
        if (TextAt(s, pos, extension)) {
            pChord->SetExtension(extension);
            pos += extension.size();
            break;
        }
    }

    std::string_view alteration;
    size_t length = 0;
    bool bDigitTaken = false;
    if (MatchAlteration(s, pos, &alteration, &length)) {
        pos += length;
        // The digit after a sign or sus belongs to it (m7b5, sus4): kept,
        // the score would show Am7b and Dsus otherwise.
        std::string stored(alteration);
        if ((alteration == "b" || alteration == "#" || alteration == "sus") && pos < s.size()
            && std::isdigit(static_cast<unsigned char>(s[pos])))
            stored += s[pos++], bDigitTaken = true;
        pChord->SetAugmentation(stored);
    }

    // After the alteration one more character passes without a bass (a
    // misread sign), unless the alteration took its digit already; a bass
    // is "/", its letter and a sign.
    if (TextAt(s, pos, "/")) {
        ++pos;
        if (pos < s.size() && NoteStep(s[pos]) != 0)
            pChord->SetBass(BYTE(NoteStep(s[pos])));
        ++pos;
    } else if (!bDigitTaken) {
        ++pos;
    }
    if (TextAt(s, pos, "#"))
        pChord->SetBass(BYTE(pChord->Bass() | 0x40)), ++pos;
    else if (TextAt(s, pos, "b"))
        pChord->SetBass(BYTE(pChord->Bass() | 0x80)), ++pos;
    return pos >= s.size();
}

} // namespace qv
