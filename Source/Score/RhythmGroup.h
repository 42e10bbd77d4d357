// Rhythm codes of beamed groups: the editing context finds groups with the
// same rhythm as one the user gives a tuplet, and offers to give them the
// tuplet too. A group's code is two characters per symbol, in order: the
// duration letter ('A' + code - 1 for a note or chord, 'a' + code - 1 for a
// rest; code 1 the double whole note to 9 the 128th) and '0' + the number of
// augmentation dots. The description turns such a code into the words of the
// question asked ("eighth dotted notes and eighth rest").
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

namespace qv {

class CChunk;

// Appends the two characters of a chord or rest (a rest by its tag 'rest');
// other objects append nothing.
void AppendRhythmCode(CString& strCode, const CChunk* pChunk);
// The same from the three values.
void AppendRhythmCodeParts(CString& strCode, bool bRest, int nDurationCode, int nDots);
// The words for a group's code: each distinct symbol once, notes before
// rests and longer values first, joined by ", " and a last " and ".
CString DescribeRhythmGroup(const CString& strCode);

} // namespace qv
