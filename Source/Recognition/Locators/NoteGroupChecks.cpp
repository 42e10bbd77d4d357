#include "Recognition/Locators/NoteGroupChecks.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/StemNotes.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace qv {

namespace {

// Two heads at one position: both stay on a stem long past them; near a
// stem end only the one on the side where a head sits at that end (right
// at the top, left at the bottom).
void ResolveSamePlacePairs(CLocStem& stem)
{
    for (int k = 0; k < stem.NoteCount; ++k)
        for (int l = k + 1; l < stem.NoteCount; ++l) {
            const CLocNote& a = stem.Note(k);
            const CLocNote& b = stem.Note(l);
            if (a.NotePos != b.NotePos || (a.Solid == b.Solid && stem.NoteCount != 2))
                continue;
            const int y = (a.HeadRect.top + a.HeadRect.bottom) / 2, h = a.HeadRect.Height();
            if (y >= stem.StemRect.top + h && y <= stem.StemRect.bottom - h)
                continue;
            const bool nearTop = y - stem.StemRect.top < stem.StemRect.bottom - y;
            const int loser = nearTop == (a.LeftOfStem != 0) ? k : l;
            RemoveNote(stem, loser, false);
            // The next note now stands at the index examined: look at it again.
            if (loser == k)
                l = k;
            else
                --l;
        }
}

// Two hollow heads a step apart read as hollow, solid, hollow: the solid
// one is their overlap.
void DropOverlapOfHollowHeads(CLocStem& stem)
{
    int hollow = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        hollow += stem.Note(i).Solid == 0;
    if (stem.NoteCount <= 2 || hollow < stem.NoteCount - hollow)
        return;
    for (int i = 0; i + 2 < stem.NoteCount; ++i) {
        const CLocNote& a = stem.Note(i);
        const CLocNote& b = stem.Note(i + 1);
        const CLocNote& c = stem.Note(i + 2);
        const int step = b.NotePos - a.NotePos;
        if (!a.Solid && b.Solid && !c.Solid && a.LeftOfStem == b.LeftOfStem && b.LeftOfStem == c.LeftOfStem &&
            std::abs(step) == 1 && c.NotePos - b.NotePos == step) {
            RemoveNotesOfKind(stem, 0);
            return;
        }
    }
}

// Is a better than b? Near-equal fits go by position (the note end of the
// stem) or by the kind most heads of the group have.
bool BetterFit(const CLocStem& stem, const CLocNote& a, const CLocNote& b, bool bSolidMajority)
{
    if (std::fabs(a.FitScore - b.FitScore) >= 0.001)
        return a.FitScore > b.FitScore;
    if (a.Solid && b.Solid)
        return stem.Direction == 1 ? a.NotePos < b.NotePos : a.NotePos > b.NotePos;
    if (!a.Solid && !b.Solid)
        return false;
    return (a.Solid != 0) == bSolidMajority;
}

} // namespace

void ResolveNoteConflicts(CLocStem& stem, const StaveParams& params)
{
    stem.UpdateNoteRects();
    stem.UpdateDirection();
    for (int i = 0; i < stem.NoteCount; ++i)
        stem.Note(i).Taken = 0;
    ResolveSamePlacePairs(stem);
    DropOverlapOfHollowHeads(stem);

    int solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i)
        solid += stem.Note(i).Solid != 0;
    const bool solidMajority = solid >= stem.NoteCount - solid;
    const bool longStem = stem.StemRect.Height() >= (7 * params.staffHeight + 2) / 4;
    std::vector<bool> chosen(std::size_t(stem.NoteCount), false);
    for (int round = 0; round < stem.NoteCount; ++round) {
        int best = -1;
        for (int i = 0; i < stem.NoteCount; ++i)
            if (!chosen[std::size_t(i)] && (best < 0 || BetterFit(stem, stem.Note(i), stem.Note(best), solidMajority)))
                best = i;
        chosen[std::size_t(best)] = true;
        CLocNote& note = stem.Note(best);
        bool free = true;
        for (int j = 0; j < stem.NoteCount && free; ++j) {
            const CLocNote& kept = stem.Note(j);
            if (j == best || !kept.Taken)
                continue;
            const int apart = std::abs(kept.NotePos - note.NotePos);
            free = kept.LeftOfStem == note.LeftOfStem ? apart > 1 : (apart != 0 || longStem);
        }
        note.Taken = free ? 1 : 0;
    }
    for (int i = stem.NoteCount - 1; i >= 0; --i)
        if (!stem.Note(i).Taken)
            RemoveNote(stem, i, false);

    int lowest = -1, highest = -1;
    solid = 0;
    for (int i = 0; i < stem.NoteCount; ++i) {
        const CLocNote& note = stem.Note(i);
        solid += note.Solid != 0;
        if (lowest < 0 || note.NotePos < stem.Note(lowest).NotePos)
            lowest = i;
        if (highest < 0 || note.NotePos > stem.Note(highest).NotePos)
            highest = i;
    }
    // A hollow head at the foot of a group of solid ones, right of the stem
    // and close to its bottom, is the stem's end, not a head.
    stem.HasSolid = solid > 0 ? 1 : 0;
    if (stem.NoteCount >= 2 && solid > 0 && solid < stem.NoteCount && stem.Note(highest).Solid &&
        !stem.Note(lowest).Solid && !stem.Note(highest).LeftOfStem && !stem.Note(lowest).LeftOfStem) {
        const IntRect& head = stem.Note(lowest).HeadRect;
        if (stem.StemRect.bottom - head.bottom < std::min(stem.StemRect.Height() / 2, 2 * head.Height()))
            RemoveNote(stem, lowest, false);
    }
}

} // namespace qv
