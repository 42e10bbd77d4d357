/*
 * Gets from a MIDI model to its score document through a checked cast.
 */
#include "UI/ScoreWindowDoc.h"

#include "MIDI/Midi.h"

namespace qv {

IMPLEMENT_DYNAMIC(CScoreWindowDoc, CDocument)

CScoreWindowDoc* ScoreDocumentOf(const CMidi* pMidi)
{
    return pMidi != nullptr ? dynamic_cast<CScoreWindowDoc*>(pMidi->GetDocument()) : nullptr;
}

} // namespace qv
