// Small readers of element values shared by the MusicXML import: numbers
// by the C atoi rule (kept inside an int), durations, and children by name.
#pragma once

#include "IO/MusicXML_Import/XmlTree.h"

#include <cstddef>

namespace qv::musicxml {

// Leading blanks, an optional sign and digits; reading stops at the first
// other character, no digits give 0, and a number beyond an int is held at
// the int's limit instead of wrapping.
int ReadNumber(const char* pszText);
// A duration in divisions: negative values count as 0, and values beyond
// the importer's largest duration are held at it.
int ReadDuration(const char* pszText);
// A voice or staff number: the number, held within -1000 .. 1000 so that
// arithmetic on it cannot overflow (any such value is out of range anyway).
int ReadSmallNumber(const char* pszText);
// The step of a letter C .. B (0 .. 6); any other text keeps the previous.
int StepOfLetter(const CString& strText, int nPrevious);
// The MIDI pitch of a step, alteration and octave (60 the C of octave 4).
int MidiPitch(int nStep, int nAlter, int nOctave);
// p + delta, held well inside an int.
int AddToPosition(int nPosition, int nDelta);

// The first and the last child with the name, or null.
const CQVXmlElement* FindFirstChild(const CQVXmlElement* pElement, const char* pszName);
const CQVXmlElement* FindLastChild(const CQVXmlElement* pElement, const char* pszName);

// An element kind the score has no home for, with the names the user's
// message gives it, one and several.
struct UnheldKind {
    const char* pszElement;
    const char* pszSingular;
    const char* pszPlural;
};
// The kind of the table the element is, or null.
template <size_t N>
const UnheldKind* FindUnheldKind(const CQVXmlElement* pElement, const UnheldKind (&kinds)[N])
{
    for (const UnheldKind& kind : kinds) {
        if (pElement->IsNamed(kind.pszElement))
            return &kind;
    }
    return nullptr;
}

} // namespace qv::musicxml
