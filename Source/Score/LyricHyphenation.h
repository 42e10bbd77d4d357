// The division of lyric words into syllables, which the word lists of text
// recognition provide. A staff re-divides its lyrics through this interface
// after recognition; without word lists the syllables stay as they are.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class ILyricHyphenation {
public:
    virtual ~ILyricHyphenation() = default;
    // The text of a lyric line (words ended by " ", syllables by "|") with
    // its words divided again, syllable breaks marked by "|".
    virtual CString Hyphenate(const CString& strLine) const = 0;
};

// Divides nothing: every line comes back as it was.
class CNoHyphenation : public ILyricHyphenation {
public:
    CString Hyphenate(const CString& strLine) const override { return strLine; }
};

} // namespace qv
