// CScoreBuilder's check of a key read inside a line: the builder knows the
// key and the clef in force where it falls, which the page's reading of
// single signs does not, and asks the key's ink (its profiles) whether the
// signs stand at that key's places.
#include "Recognition/ScoreBuilder.h"

#include "Recognition/Locators/KeyProfile.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"

#include <algorithm>
#include <vector>

namespace qv {

bool CScoreBuilder::CheckKeySignature(int k, const KeyProfileSearch& profiles, const StaffEntry& entry,
                                      const IntRect& naturals, const IntRect& signs, int& nKind, int& nCount) const
{
    const IntRect& first = naturals.IsEmpty() ? signs : naturals;
    if (first.IsEmpty())
        return true;
    int inside = 0;
    CMeasure* pMeasure = MeasureAtPixel(k, first.left, &inside);
    if (pMeasure == nullptr)
        return true;
    // A key changes at a measure's start: the one in force before it is the
    // measure's unless the measure holds its own, then the one before.
    const CMeasure* pBefore = pMeasure->OwnsKeySignature() ? pMeasure->GetPrevMeasureOfStaff() : pMeasure;
    const CKeySignatureChunk* pKey = pBefore != nullptr ? pBefore->GetKeySignature() : nullptr;
    const int before = pKey != nullptr ? pKey->GetAccidentalCount() : 0;
    const bool flatsBefore = pKey != nullptr && pKey->GetAccidentalKind() == CKeySignatureChunk::KIND_FLATS;
    const CClefChunk* pClef = pMeasure->GetClefAt(std::max(0, XToPosition(pMeasure, inside)));
    const int code = pClef != nullptr ? KeyProfileClefCode(pClef->GetType()) : 0;
    const int s = entry.lineSpacing;
    const StaveBreakpoint& lines = entry.breakpoints[0];
    if (!naturals.IsEmpty() && nCount == 0) {
        // Naturals where the key in force has no sign cancel nothing: they
        // are the notes' own.
        if (before == 0)
            return false;
        if (code == 0 || s <= 0 || lines.lineCount < 5)
            return true;
        // The naturals' strokes, from just before the first one. Where the
        // first stands at a later sign's place of the key, the signs before
        // it stay: naturals alone that cancel a key's last signs leave its
        // first ones. Where the profiles find no natural at the key's
        // places (a scan's thinned strokes) the reading stands.
        const int x = naturals.left - 1 - profiles.Unit();
        const std::vector<IntRect> strokes = UprightStrokes(profiles.Runs(), x + 1, naturals.right + s,
                                                            lines.lineY[0] - 3 * s, lines.lineY[4] + 3 * s, 2 * s);
        IntRect box{x - 1, 0, x, 0};
        const int cancelled = profiles.CountCancellingNaturals(
            code, before | (flatsBefore ? kProfileFlats : kProfileSharps), box, entry, strokes);
        if (cancelled > 0 && cancelled < before) {
            nKind = flatsBefore ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS;
            nCount = before - cancelled;
        }
        return true;
    }
    // A row of signs read sign by sign stops at a sign the network
    // misnames; the profiles read on from its first sign.
    if (!signs.IsEmpty() && code != 0 && nCount > 0 && nCount < 7) {
        KeyProfileBoxes boxes{};
        boxes[0] = IntRect{signs.left - profiles.Unit(), 0, signs.left - profiles.Unit(), 0};
        const int key = profiles.FindKeySignatureByProfile(false, code, boxes, entry);
        const bool flats = (key & kProfileFlats) != 0;
        if ((key & 0xff) > nCount && flats == (nKind == CKeySignatureChunk::KIND_FLATS))
            nCount = key & 0xff;
    }
    return true;
}

} // namespace qv
