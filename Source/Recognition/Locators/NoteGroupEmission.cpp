#include "Recognition/Locators/NoteGroupEmission.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/ArticulationSet.h"
#include "Score/Stem.h"

#include <algorithm>

namespace qv {

namespace {

// 1 breve, 2 whole, 3 half, 4 quarter, 5 eighth, ...
int DurationCode(const CLocStem& stem, int nBeamEnd)
{
    if (stem.AddedByDispatcher)
        return stem.Breve ? 1 : 2;
    if (!stem.HasSolid)
        return 3;
    const EndSummary& end = stem.Ends[nBeamEnd & 1];
    const int lines = std::max(end.leftCount, end.rightCount);
    return 4 + (lines > 0 ? lines : std::max(stem.FlagCount, 0));
}

// Byte of the articulation set, value above and value below, per pair of
// mark bits; a later pair's bit wins over an earlier one of the same byte.
struct MarkByte {
    int byte;
    int32_t aboveBit;
    int32_t belowBit;
    signed char above;
    signed char below;
};
// The set stores a mark above as a negative byte and below as a positive
// one; a bowing's byte tells up-bow (-2) from down-bow (-1). The byte the
// set calls its mordent holds the sign without a stroke.
constexpr MarkByte kMarkBytes[] = {
    {ArticulationSet::STACCATO, MarkStaccatoAbove, MarkStaccatoBelow, -1, 1},
    {ArticulationSet::ACCENT, MarkAccentAbove, MarkAccentBelow, -1, 1},
    {ArticulationSet::SOFT_ACCENT, MarkStrongAccentAbove, MarkStrongAccentBelow, -1, 1},
    {ArticulationSet::TENUTO, MarkTenutoAbove, MarkTenutoBelow, -1, 1},
    {ArticulationSet::MORDENT, MarkInvMordentAbove, MarkInvMordentBelow, -1, 1},
    {ArticulationSet::INVERTED_MORDENT, MarkMordentAbove, MarkMordentBelow, -1, 1},
    {ArticulationSet::BOWING, MarkUpBow, MarkDownBow, -2, -1},
};

} // namespace

ArticulationSet ArticulationsOfMarks(int32_t nMarkFlags)
{
    ArticulationSet set;
    set.Init();
    for (const MarkByte& m : kMarkBytes) {
        if (nMarkFlags & m.aboveBit)
            set[m.byte] = m.above;
        if (nMarkFlags & m.belowBit)
            set[m.byte] = m.below;
    }
    return set;
}

bool EmitNoteGroup(CLocStem& stem, CScoreBuilder& builder, int nCursor, int nStaffOffset, int nBeamEnd,
                   CBeamChunkData* pBeam)
{
    SortNotes(stem);
    // A stemless group (whole notes; its stem box is its heads' box)
    // stands where its heads begin.
    const bool stemless = stem.AddedByDispatcher != 0;
    int x = stemless ? stem.NotesRect.right : stem.StemRect.left - 1;
    for (int i = 0; i < stem.NoteCount; ++i)
        x = std::min(x, stem.Note(i).HeadRect.left);
    const bool up = stem.Direction == 0;
    CStemChunk* pChord = builder.EmitChord(nCursor, x, DurationCode(stem, nBeamEnd), stem.GroupDotCount, up ? 1 : 0, pBeam);
    if (pChord == nullptr)
        return false;
    // The printed direction: from the head nearest the stem's end to that
    // end (a second voice's stems point the other way than the first's).
    if (!stemless && stem.NoteCount > 0 && stem.NoteOrder[0] != nullptr) {
        const CLocNote* pNear = stem.NoteOrder[0];
        for (int i = 0; i < stem.NoteCount && stem.NoteOrder[i]; ++i)
            if (!up)
                pNear = stem.NoteOrder[i];
        const int middle = (pNear->HeadRect.top + pNear->HeadRect.bottom) / 2;
        builder.SetStemLength(nCursor, pChord, up,
                              up ? IntRect{stem.StemRect.left, stem.StemRect.top, stem.StemRect.right, middle}
                                 : IntRect{stem.StemRect.left, middle, stem.StemRect.right, stem.StemRect.bottom});
    }
    pChord->SetArticulationRecord(ArticulationsOfMarks(stem.MarkFlags));
    if (stem.MarkFlags & MarkFermataAbove)
        pChord->SetFermata(-1);
    if (stem.MarkFlags & MarkFermataBelow)
        pChord->SetFermata(1);
    for (int i = 0; i < stem.NoteCount && stem.NoteOrder[i]; ++i) {
        const CLocNote& note = *stem.NoteOrder[i];
        IntRect r = note.HeadRect;
        if (!stemless) {
            r.left = std::min(r.left, stem.StemRect.left);
            r.right = std::max(r.right, stem.StemRect.right);
        }
        builder.EmitNote(note.NotePos, note.AccidentalKind & 0xFF, nStaffOffset ? nStaffOffset : note.StaffOffset, r);
    }
    stem.Emitted = 1;
    return true;
}

} // namespace qv
