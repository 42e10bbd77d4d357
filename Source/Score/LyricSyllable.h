// LyricSyllable: one verse's text under a vertical event, with the
// character that follows it (' ' the word ends, '-' it goes on in the next
// syllable, '_' an extender line follows).
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CDC;
class CETextStyleMgr;
class CRozReader;
class CRozWriter;

class LyricSyllable {
public:
    LyricSyllable() = default;
    LyricSyllable(const CString& strText, char cSeparator, int nVerse);

    // A flag byte (1: empty, nothing follows), then verse, separator and text.
    void Read(CRozReader* pReader);
    void Write(CRozWriter* pWriter) const;
    // Joins the other syllable onto this one; false when both are empty.
    bool Append(const LyricSyllable& other);
    // Sets Width to the text's width in the lyric style of the table (0 for
    // the placeholders "_" and "-").
    void Measure(CDC* pDC, const CETextStyleMgr* pStyles);
    // An extender mark: no text of its own, only the line of the syllable
    // before it.
    bool IsContinuation() const { return Text == "_"; }
    // The text the MIDI lyric event of the syllable carries: the text and
    // the separator at a word's end, nothing for an extender mark.
    CString GetMidiText() const;

    CString Text;
    char Separator = ' ';
    // Text width in page units, measured when the syllable is laid out.
    int Width = 0;
    int Verse = 0;
    bool IsEmpty = true;
};

} // namespace qv
