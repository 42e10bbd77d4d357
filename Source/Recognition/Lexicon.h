// Lexicon: the word list that text recognition checks its words against
// (English or German). Words are kept in the order the list gives them.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

namespace qv {

class Lexicon {
public:
    // Reads the word list of a resource or file: words separated by white
    // space, in file order. A list that cannot be read leaves the lexicon
    // empty; it counts as loaded all the same, so it is not read again.
    void LoadLexicon(const char* lpszPath);
    // Appends the word; its index is the word count before.
    void AddWord(const CString& strWord);
    bool IsLoaded() const { return m_bLoaded; }
    int GetWordCount() const { return int(m_words.size()); }
    const CString& GetWord(int nIndex) const { return m_words[size_t(nIndex)]; }

private:
    std::vector<CString> m_words;
    bool m_bLoaded = false;
};

} // namespace qv
