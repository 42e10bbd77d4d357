/*
 * Replaces misread words by words of a loaded list and deals with the signs the reader leaves for
 * undecided characters. AddWord files a word's index by length, letter, position and syllable
 * count, and FindWord intersects those lists. CorrectLyricLine and CorrectText cut tokens with
 * NextTokenEnd and hand the doubtful ones to MatchWord. That tries the token with its class signs
 * kept or dropped, then with a confused letter group replaced, and lets ResolveWildcards fill the
 * signs still left. The list has to be loaded before the first correction; the look-ups change no
 * member.
 */
#include "Recognition/Lexicon.h"

#include "Mac/MacMFC/Threads/Progress.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace qv {

namespace {

// Letter groups the text reader confuses, each with what it may have been,
// tried in this order.
struct LetterConfusion {
    const char* group;
    std::vector<const char*> replacements;
};

const std::vector<LetterConfusion>& LetterConfusions()
{
    // Built on the first call; C++ runs this initialisation once even when several threads arrive
    // together. Groups are matched case-sensitively, so "t" and "T" have entries of their own
    // although the word look-up folds case.
    static const std::vector<LetterConfusion> s_table = {
        {"l", {"u", "i", "I", "T"}}, {"c", {"e"}},        {"e", {"c"}},        {"m", {"rn"}},
        {"t", {"l"}},                {"T", {"r"}},        {"n", {"h", "ri"}},  {"I", {"l", "L"}},
        {"Nl", {"M"}},               {"ll", {"n"}},       {"u", {"a"}},        {"i", {"r", "f"}},
        {"In", {"m"}},               {"ln", {"m"}},       {"nl", {"m", "in"}}, {"nI", {"m"}},
        {"U", {"Li"}},               {"1", {"l", "I"}},   {"f", {"r"}},        {"l)", {"D"}},
        {"I)", {"D"}},               {"(l", {"d"}},       {"li", {"h"}},       {"r", {"T"}},
        {"(", {"o"}},
    };
    return s_table;
}

// The letters tried for a class sign, most likely first: the class's own
// letters, then the other small letters and the apostrophe, then (for a
// word in capitals) the capitals.
const char* CandidateLetters(char sign, bool bUpper)
{
    switch (sign) {
    case '*':
        return bUpper ? "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" : "'abcdefghijklmnopqrtsuvwxyz";
    case '@':
        return bUpper ? "'acemnosuvwxrzibdfghjklpqtyABCDEFGHIJKLMNOPQRSTUVWXYZ" : "'acemnosuvwxrzibdfghjklpqty";
    case '^':
        // In a word in capitals the capitals lead here. FindWord folds case, so 'B' and 'b' fit
        // equally well and the one tried first decides which is written into the pattern.
        return bUpper ? "ABCDEFGHIJKLMNOPQRSTUVWXYZbdfhkltij'acegmnopqrsuvwxyz" : "bdfhkltij'acegmnopqrsuvwxyz";
    case '$':
        return bUpper ? "gpqjyf'abcdehiklmnortsuvwxzABCDEFGHIJKLMNOPQRSTUVWXYZ" : "gpqjyf'abcdehiklmnortsuvwxz";
    default:
        // Reached for '~', since ResolveWildcards lets only fill signs through. The capitals are
        // offered whatever bUpper says.
        return "'abcdefghijklmnopqrtsuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
}

char Fold(char ch)
{
    // Only A to Z are folded; other bytes keep their value. AddWord and LettersAt both go through
    // here, otherwise a capital would be filed under one key and sought under another.
    return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
}

// The signs ResolveWildcards fills; '~' only there.
bool IsFillSign(char ch)
{
    return Lexicon::IsClassSign(ch) || ch == '~';
}

size_t NextFillSign(const std::string& s, size_t nFrom)
{
    for (size_t i = nFrom; i < s.size(); ++i)
        if (IsFillSign(s[i]))
            return i;
    return std::string::npos;
}

// A word in capitals: no small ASCII letter, or fewer small than capitals.
bool IsUpperMode(const std::string& s)
{
    int lower = 0, upper = 0;
    for (char ch : s) {
        lower += ch >= 'a' && ch <= 'z';
        upper += ch >= 'A' && ch <= 'Z';
    }
    // "WoRD" has one small letter against three capitals and counts as capitals; "Ab" is a tie and
    // does not. A string without letters counts as capitals too.
    return lower == 0 || lower < upper;
}

void ReplaceEvery(std::string& s, const char* pszOld, const char* pszNew)
{
    const size_t nOld = std::strlen(pszOld), nNew = std::strlen(pszNew);
    // The search goes on behind the inserted text, so a replacement is not matched again: "'''"
    // with "''" replaced by a double quote gives the quote and one apostrophe. pszOld must not be
    // empty.
    for (size_t at = s.find(pszOld); at != std::string::npos; at = s.find(pszOld, at + nNew))
        s.replace(at, nOld, pszNew);
}

} // namespace

void Lexicon::LoadLexicon(const char* lpszPath)
{
    // Words are appended to those already held and m_bLoaded is not tested here, so a caller asks
    // IsLoaded() first; a second call would list the words twice.
    QFile file(QString::fromUtf8(lpszPath));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray data = file.readAll();
        const char* p = data.constData();
        const char* const end = p + data.size();
        // Split at white space without copying the list once more.
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == '\f' || *p == '\v'))
                ++p;
            const char* start = p;
            while (p < end && !(*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == '\f' || *p == '\v'))
                ++p;
            if (p > start)
                AddWord(CString(start, int(p - start)));
        }
    }
    m_bLoaded = true;
}

void Lexicon::AddWord(const CString& strWord)
{
    const int nIndex = GetWordCount();
    const char* psz = strWord.GetString();
    const size_t nChars = size_t(strWord.GetLength());
    const size_t nLetters = size_t(std::count_if(psz, psz + nChars, [](char ch) { return ch != '|'; }));
    // "sing|ing" has 8 characters and 7 letters, hence 8 - 7 + 1 = 2 syllables; a word without a
    // mark has one.
    const size_t nSyllables = nChars - nLetters + 1;
    if (m_byLength.size() < nLetters + 1)
        m_byLength.resize(nLetters + 1);
    if (m_bySyllables.size() < nSyllables + 1)
        m_bySyllables.resize(nSyllables + 1);
    // Indices only grow, so this list and the position lists below stay ascending without sorting.
    // FindWord's intersection depends on it.
    m_bySyllables[nSyllables].push_back(nIndex);
    m_wordStarts.push_back(unsigned(m_wordText.size()));
    m_wordText.append(psz, nChars);
    m_plainStarts.push_back(unsigned(m_plainText.size()));
    size_t k = 0;
    for (size_t i = 0; i < nChars; ++i) {
        if (psz[i] == '|')
            continue;
        PositionLists& lists = m_byLength[nLetters][Fold(psz[i])];
        // Growing the vector can leave empty lists for positions where this letter has not
        // occurred yet; LettersAt treats them as no match.
        if (lists.size() < k + 1)
            lists.resize(k + 1);
        lists[k].push_back(nIndex);
        m_plainText.push_back(psz[i]);
        ++k;
    }
}

CString Lexicon::GetWord(int nIndex) const
{
    const size_t i = size_t(nIndex);
    // The last word has no following start and ends with the text. The index is not checked, so
    // FindWord's -1, kWildcardMatches and word count must be filtered out before calling.
    const size_t end = i + 1 < m_wordStarts.size() ? m_wordStarts[i + 1] : m_wordText.size();
    return CString(m_wordText.data() + m_wordStarts[i], int(end - m_wordStarts[i]));
}

CString Lexicon::GetPlainWord(int nIndex) const
{
    const size_t i = size_t(nIndex);
    const size_t end = i + 1 < m_plainStarts.size() ? m_plainStarts[i + 1] : m_plainText.size();
    return CString(m_plainText.data() + m_plainStarts[i], int(end - m_plainStarts[i]));
}

const std::vector<int>* Lexicon::LettersAt(size_t nLength, char ch, size_t k) const
{
    // nLength must be below m_byLength.size(); FindWord checks the pattern's length before it
    // asks.
    const auto& letters = m_byLength[nLength];
    const auto it = letters.find(Fold(ch));
    if (it == letters.end() || it->second.size() <= k || it->second[k].empty())
        return nullptr;
    return &it->second[k];
}

int Lexicon::FindWord(const std::string& pattern, int nSyllables, bool bAllowWildcards,
                      std::vector<int>* pCandidates) const
{
    if (pattern.empty())
        return GetWordCount();
    if (!bAllowWildcards && pattern.find_first_of("*@^$~") != std::string::npos)
        return -1;
    const size_t L = pattern.size();
    if (L >= m_byLength.size())
        return -1;
    std::vector<int> set;
    size_t from = 0;
    bool bWildcards = false;
    if (nSyllables > 0) {
        if (size_t(nSyllables) >= m_bySyllables.size() || m_bySyllables[size_t(nSyllables)].empty())
            return -1;
        // The start set is already limited to the syllable count, so the loop below begins at
        // position 0 and applies every letter.
        set = m_bySyllables[size_t(nSyllables)];
    } else {
        // Without a syllable count the first real letter supplies the start set. For "*at", g is
        // 1: the set is the three-letter words with 'a' at position 1, and the loop goes on with
        // 't' at 2.
        size_t g = 0;
        while (g < L && IsClassSign(pattern[g]))
            ++g;
        if (g == L)
            return -1;
        const std::vector<int>* pList = LettersAt(L, pattern[g], g);
        if (pList == nullptr)
            return -1;
        set = *pList;
        bWildcards = g > 0;
        from = g + 1;
    }
    std::vector<int> merged;
    for (size_t k = from; k < L; ++k) {
        if (IsClassSign(pattern[k])) {
            bWildcards = true;
            continue;
        }
        const std::vector<int>* pList = LettersAt(L, pattern[k], k);
        if (pList == nullptr)
            return -1;
        merged.clear();
        // Both inputs must be ascending, and the result is again, which is why set.front() below
        // is the lowest index.
        std::set_intersection(set.begin(), set.end(), pList->begin(), pList->end(), std::back_inserter(merged));
        set.swap(merged);
        if (set.empty())
            return -1;
    }
    if (pCandidates != nullptr)
        *pCandidates = set;
    return bWildcards ? kWildcardMatches : set.front();
}

void Lexicon::WildcardVariants(const std::string& token, size_t nFrom, std::vector<std::string>* pOut)
{
    size_t i = nFrom;
    while (i < token.size() && !IsClassSign(token[i]))
        ++i;
    if (i >= token.size()) {
        pOut->push_back(token);
        return;
    }
    // Keeping the sign comes before deleting it, so "a*b@" yields "a*b@", "a*b", "ab@", "ab". The
    // number of variants doubles with each sign.
    WildcardVariants(token, i + 1, pOut);
    std::string without = token;
    without.erase(i, 1);
    WildcardVariants(without, i, pOut);
}

int Lexicon::FindWithConfusions(std::string& variant, int nSyllables) const
{
    for (const LetterConfusion& confusion : LetterConfusions()) {
        const size_t nGroup = std::strlen(confusion.group);
        for (size_t at = variant.find(confusion.group); at != std::string::npos;
             at = variant.find(confusion.group, at + 1)) {
            for (const char* pszReplacement : confusion.replacements) {
                // Each try starts from the unchanged variant, so replacements never add up. With
                // "modern" listed, "modem" is tried as "modcm", then "rnodem", then "modern",
                // which matches although it is a letter longer.
                std::string tried = variant;
                tried.replace(at, nGroup, pszReplacement);
                const int r = FindWord(tried, nSyllables, true);
                // kWildcardMatches counts as success too; the variant then still holds class
                // signs, which MatchWord has filled.
                if (r != -1) {
                    variant = tried;
                    return r;
                }
            }
        }
    }
    return -1;
}

int Lexicon::MatchWord(std::string& token, int nSyllables) const
{
    const int nSigns = int(std::count_if(token.begin(), token.end(), IsClassSign));
    // Tokens of 2 or 3 characters may hold no class sign, those of 4 or 5 one, longer ones two;
    // shorter tokens are refused outright. This keeps the variants to four and leaves letters to
    // search by.
    if (nSigns >= std::min(int(token.size()) / 2, 3))
        return -1;
    std::vector<std::string> variants;
    WildcardVariants(token, 0, &variants);
    for (std::string& variant : variants) {
        int r = FindWord(variant, nSyllables, true);
        if (r == -1)
            r = FindWithConfusions(variant, nSyllables);
        if (r >= 0) {
            token = variant;
            return r;
        }
        // The first variant with candidates decides: if its signs cannot be filled, the later
        // variants are not tried. The token stays as it was, because only the copy was changed.
        if (r == kWildcardMatches) {
            const int found = ResolveWildcards(variant, -1, nSyllables, IsUpperMode(variant));
            if (found >= 0)
                token = variant;
            return found;
        }
    }
    return -1;
}

int Lexicon::ResolveWildcards(std::string& pattern, int nPosition, int nSyllables, bool bUpper) const
{
    // NextFillSign's npos is larger than any size, so a pattern without signs also leaves at the
    // next test.
    const size_t at = nPosition < 0 ? NextFillSign(pattern, 0) : size_t(nPosition);
    if (at >= pattern.size() || !IsFillSign(pattern[at]))
        return -1;
    const std::string saved = pattern;
    const char* pszLetters = CandidateLetters(pattern[at], bUpper);

    // A sign that was no letter at all: the word without it.
    pattern.erase(at, 1);
    // After the erase the following character stands at this same position, so the search starts
    // there and not one further on.
    const size_t next = NextFillSign(pattern, at);
    int r = next != std::string::npos ? ResolveWildcards(pattern, int(next), nSyllables, bUpper)
                                      : FindWord(pattern, nSyllables, false);
    if (r != -1)
        return r;
    pattern = saved;

    const size_t after = NextFillSign(pattern, at + 1);
    if (after == std::string::npos) {
        std::vector<int> candidates;
        // If no list word fits the known letters, trying letters for this last sign would be
        // pointless.
        if (FindWord(pattern, nSyllables, true, &candidates) != kWildcardMatches)
            return -1;
        if (candidates.size() == 1) {
            const CString word = GetPlainWord(candidates.front());
            for (size_t i = 0; i < pattern.size() && int(i) < word.GetLength(); ++i) {
                if (!IsClassSign(pattern[i]))
                    continue;
                char ch = word.GetAt(int(i));
                // '*' and '^' can stand for a capital, so they follow the word's capitals; '@' and
                // '$' keep the case of the list.
                if (bUpper && (pattern[i] == '*' || pattern[i] == '^') && ch >= 'a' && ch <= 'z')
                    ch = char(ch - 'a' + 'A');
                pattern[i] = ch;
            }
            return candidates.front();
        }
    }
    // The first letter that makes a word wins. With only "ship" and "shop" listed, "sh*p" fails as
    // "shp", has two candidates, and becomes "ship" because 'i' is tried before 'o'.
    for (const char* p = pszLetters; *p != '\0'; ++p) {
        pattern[at] = *p;
        r = after != std::string::npos ? ResolveWildcards(pattern, int(after), nSyllables, bUpper)
                                       : FindWord(pattern, nSyllables, false);
        if (r != -1)
            return r;
    }
    pattern = saved;
    return -1;
}

int Lexicon::NextTokenEnd(const std::string& text, int nStart)
{
    const int n = int(text.size());
    int end = -1;
    for (int i = std::max(0, nStart); i < n; ++i) {
        const char ch = text[size_t(i)];
        // An opening parenthesis separates only at a word's start. Inside a word it may be a
        // misread letter, as in the confusion group "(l", and has to stay in the token.
        if (std::strchr(" ,.-?!:\"_", ch) != nullptr || (ch == '(' && (i == 0 || text[size_t(i) - 1] == ' '))) {
            end = i;
            break;
        }
    }
    // A closing parenthesis at a word's end ends the word before it.
    const int limit = end < 0 ? n : end;
    // In "(foo) bar" from position 1 the blank at 5 is found first, but the parenthesis at 4 ends
    // the word and is returned.
    for (int i = std::max(0, nStart); i < limit; ++i) {
        if (text[size_t(i)] != ')')
            continue;
        if (i == n - 1 || text[size_t(i) + 1] == ' ' || text[size_t(i) + 1] == ',' || text[size_t(i) + 1] == '.')
            return i;
    }
    return end;
}

void Lexicon::CorrectLyricLine(std::string& line, IProgress* pProgress) const
{
    constexpr int kProgressSteps = 1000;
    int stepsDone = 0;
    if (pProgress != nullptr)
        pProgress->BeginRange(kProgressSteps);
    int n = 0;
    while (n < int(line.size())) {
        int a = NextTokenEnd(line, n);
        const int end = a < 0 ? int(line.size()) : a;
        const std::string token = line.substr(size_t(n), size_t(end - n));
        std::string plain = token;
        std::erase(plain, '|');
        const int nSyllables = int(token.size() - plain.size()) + 1;
        // A word listed with this syllable count is left alone, along with the places of its own
        // '|' marks.
        if (!plain.empty() && (std::any_of(plain.begin(), plain.end(), IsClassSign) ||
                               FindWord(plain, nSyllables, false) == -1)) {
            const int c = MatchWord(plain, nSyllables);
            if (c >= 0 && c < GetWordCount()) {
                const CString word = GetWord(c);
                line.replace(size_t(n), token.size(), word.GetString(), size_t(word.GetLength()));
                // The separator moves with the change in length. In "mod|em art", "mod|ern" is one
                // character longer, so a goes from 6 to 7 and the next word starts at 8.
                if (a >= 0)
                    a += word.GetLength() - int(token.size());
            }
        }
        if (a < 0)
            break;
        n = a + 1;
        if (pProgress != nullptr && !line.empty()) {
            const int steps = std::min(kProgressSteps, int(int64_t(n) * kProgressSteps / int64_t(line.size())));
            if (steps > stepsDone)
                pProgress->Step(steps - stepsDone);
            // A replacement can lengthen the line and lower the computed share; keeping the
            // maximum stops steps from being reported twice.
            stepsDone = std::max(stepsDone, steps);
        }
    }
    if (pProgress != nullptr)
        pProgress->EndRange();
}

void Lexicon::CorrectText(std::string& text) const
{
    ReplaceEvery(text, "''", "\"");
    int n = 0;
    while (n < int(text.size())) {
        int a = NextTokenEnd(text, n);
        const int end = a < 0 ? int(text.size()) : a;
        std::string token = text.substr(size_t(n), size_t(end - n));
        const bool bNumber =
            !token.empty() && std::all_of(token.begin(), token.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        const int listed = token.find_first_of("*@^$~") == std::string::npos ? FindWord(token, -1, false) : -1;
        const bool bWord = listed >= 0 && listed < GetWordCount();
        // Numbers are skipped because '1' is in the confusion table and could be turned into a
        // letter.
        if (!token.empty() && !bNumber && !bWord) {
            const size_t nOld = token.size();
            // MatchWord writes the matched form into token, so the text keeps the reader's
            // capitals, where CorrectLyricLine inserts the word as listed.
            if (MatchWord(token, -1) >= 0) {
                text.replace(size_t(n), nOld, token);
                if (a >= 0)
                    a += int(token.size()) - int(nOld);
            }
        }
        if (a < 0)
            break;
        n = a + 1;
    }
}

CString Lexicon::CorrectText(const CString& strText) const
{
    std::string text = strText.ToStdString();
    CorrectText(text);
    return CString(text);
}

CString Lexicon::Hyphenate(const CString& strLine) const
{
    std::string line = strLine.ToStdString();
    CorrectLyricLine(line, nullptr);
    return CString(line);
}

std::vector<int> Lexicon::SyllableBoundaries(const std::string& line)
{
    // "la|la lo" gives 0, 3, 6, 8: neighbouring entries enclose one syllable with its separator.
    // An empty line gives 0, 0.
    std::vector<int> boundaries{0};
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == ' ' || line[i] == '|')
            boundaries.push_back(int(i) + 1);
    boundaries.push_back(int(line.size()));
    return boundaries;
}

void Lexicon::StripWildcards(std::string& text, bool bToSpaces)
{
    if (bToSpaces) {
        // One common sign lets mixed neighbours shrink together: "a@^b" becomes "a**b", then
        // "a*b", then "a b".
        for (char& ch : text)
            if (ch == '~' || ch == '@' || ch == '^')
                ch = '*';
        ReplaceEvery(text, "***", "*");
        ReplaceEvery(text, "**", "*");
        std::replace(text.begin(), text.end(), '*', ' ');
    } else {
        std::erase_if(text, [](char ch) { return ch == '~' || ch == '@' || ch == '^' || ch == '*'; });
    }
}

} // namespace qv
