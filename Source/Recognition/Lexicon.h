// Lexicon: the word list that text recognition checks its words against
// (English or German). Words are kept in the order the list gives them,
// their syllables marked by '|'. A word the reader got wrong, or whose
// undecided characters it marked with a class sign ('*' any letter, '@' a
// letter of x-height, '^' one with an ascender or a capital, '$' one with a
// descender, '~' any character), is replaced by a list word that fits its
// letters, the letters the reader is known to confuse and the class of each
// undecided character; lyrics keep their number of syllables.
//
// Look-ups never scan the list: a word's letters are indexed by length,
// letter and position, and by syllable count, and a look-up merges the
// ascending lists of the positions it knows. The lexicon is filled once and
// only read afterwards, so several recognition workers share it.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/LyricHyphenation.h"

#include <map>
#include <string>
#include <vector>

namespace qv {

class IProgress;

class Lexicon : public ILyricHyphenation {
public:
    // FindWord's answer when every letter agrees with some words but the
    // pattern has class signs: the words are candidates.
    static constexpr int kWildcardMatches = -2;

    // Reads the word list of a resource or file: words separated by white
    // space, in file order. A list that cannot be read leaves the lexicon
    // empty; it counts as loaded all the same, so it is not read again.
    void LoadLexicon(const char* lpszPath);
    // Appends the word; its index is the word count before.
    void AddWord(const CString& strWord);
    bool IsLoaded() const { return m_bLoaded; }
    int GetWordCount() const { return int(m_wordStarts.size()); }
    // The word as listed, with its '|' marks, and without them.
    CString GetWord(int nIndex) const;
    CString GetPlainWord(int nIndex) const;

    // The first word (lowest index) agreeing with the pattern letter by
    // letter (ASCII case folded) and, when nSyllables > 0, of that many
    // syllables; -1 for none; kWildcardMatches when the pattern holds class
    // signs, with the agreeing words in *pCandidates when asked for. An
    // empty pattern gives the word count (no word). Without
    // bAllowWildcards a pattern holding a class sign finds nothing.
    int FindWord(const std::string& pattern, int nSyllables, bool bAllowWildcards,
                 std::vector<int>* pCandidates = nullptr) const;
    // The list word the token stands for, or -1: its class signs filled or
    // dropped, one confused letter group replaced. On success the token
    // holds the form that matched; on failure it is unchanged.
    int MatchWord(std::string& token, int nSyllables) const;
    // Fills the class sign at nPosition (the first one when negative) and
    // those after it with letters that make a list word, or drops them as
    // spurious; the word's index, the pattern holding the filled form; -1
    // with the pattern restored.
    int ResolveWildcards(std::string& pattern, int nPosition, int nSyllables, bool bUpper) const;

    // One lyric line (syllables of a word joined by '|', words by blanks):
    // every word that is not a list word of its syllable count, or holds
    // class signs, becomes the list word it matches, with the list's '|'
    // marks. progress may be null.
    void CorrectLyricLine(std::string& line, IProgress* pProgress) const;
    // A text read from the page: "''" becomes '"', and every word that is
    // no list word becomes the matched form of itself (numbers stay).
    void CorrectText(std::string& text) const;
    CString CorrectText(const CString& strText) const;

    // ILyricHyphenation: the recognised score's lyric lines pass through
    // CorrectLyricLine after recognition.
    CString Hyphenate(const CString& strLine) const override;

    // The position of the next word separator at or after nStart, or -1.
    static int NextTokenEnd(const std::string& text, int nStart);
    // 0, the position after every blank and '|', then the line's length.
    static std::vector<int> SyllableBoundaries(const std::string& line);
    // The class signs taken out of a text: with bToSpaces a run of them
    // becomes one blank, otherwise they are deleted; '$' stays either way.
    static void StripWildcards(std::string& text, bool bToSpaces);
    static bool IsClassSign(char ch) { return ch == '*' || ch == '@' || ch == '^' || ch == '$'; }

private:
    using PositionLists = std::vector<std::vector<int>>;
    const std::vector<int>* LettersAt(size_t nLength, char ch, size_t k) const;
    // The token and every version with some of its class signs deleted,
    // those keeping the earlier signs first.
    static void WildcardVariants(const std::string& token, size_t nFrom, std::vector<std::string>* pOut);
    int FindWithConfusions(std::string& variant, int nSyllables) const;

    // The words' characters one after another; word i runs from
    // m_wordStarts[i] to the next start. The plain forms likewise.
    std::string m_wordText;
    std::vector<unsigned> m_wordStarts;
    std::string m_plainText;
    std::vector<unsigned> m_plainStarts;
    // byLength[L]: folded letter -> position k -> ascending word indices.
    std::vector<std::map<char, PositionLists>> m_byLength;
    std::vector<std::vector<int>> m_bySyllables;
    bool m_bLoaded = false;
};

} // namespace qv
