#include "Recognition/Locators/NoteGroupEmission.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/ScoreBuilder.h"

#include <algorithm>

namespace qv {

namespace {

// 2 whole, 3 half, 4 quarter, 5 eighth, ...
int DurationCode(const CLocStem& stem, int nBeamEnd)
{
    if (stem.AddedByDispatcher)
        return 2;
    if (!stem.HasSolid)
        return 3;
    const EndSummary& end = stem.Ends[nBeamEnd & 1];
    const int lines = std::max(end.leftCount, end.rightCount);
    return 4 + (lines > 0 ? lines : std::max(stem.FlagCount, 0));
}

} // namespace

bool EmitNoteGroup(CLocStem& stem, CScoreBuilder& builder, int nCursor, int nStaffOffset, int nBeamEnd,
                   CBeamChunkData* pBeam)
{
    SortNotes(stem);
    int x = stem.StemRect.left - 1;
    for (int i = 0; i < stem.NoteCount; ++i)
        x = std::min(x, stem.Note(i).HeadRect.left);
    const bool up = stem.Direction == 0;
    if (builder.EmitChord(nCursor, x, DurationCode(stem, nBeamEnd), stem.GroupDotCount, up ? 1 : 0, pBeam) ==
        nullptr)
        return false;
    for (int i = 0; i < stem.NoteCount && stem.NoteOrder[i]; ++i) {
        const CLocNote& note = *stem.NoteOrder[i];
        IntRect r = note.HeadRect;
        r.left = std::min(r.left, stem.StemRect.left);
        r.right = std::max(r.right, stem.StemRect.right);
        builder.EmitNote(note.NotePos, note.AccidentalKind & 0xFF, nStaffOffset ? nStaffOffset : note.StaffOffset, r);
    }
    stem.Emitted = 1;
    return true;
}

} // namespace qv
