/*
 * Collects the marks printed around a note group by running one detector after another on the
 * page's run image and copying each hit into the group as a flag bit with a box. The detectors
 * measure from a small view of the staff built for the symbol, so a staff without a line weight or
 * head width yields no marks. The staccato test depends on the fermata result and has to stay
 * behind it. A rest goes through the same view and fermata test, but its answer is only returned,
 * not stored.
 */
#include "Recognition/Locators/GroupMarks.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/MarkFinders.h"
#include "Recognition/Locators/Mordents.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>

namespace qv {

namespace {

IntRect ToIntRect(const MarkZone& z) { return IntRect{z.left, z.top, z.right, z.bottom}; }

// The same bit selects the flag and the slot in MarkRects, so a box means something only while its
// flag is set. One find can fill both sides.
void Record(CLocStem& group, const MarkFind& found, int32_t aboveBit, int32_t belowBit)
{
    if (found.bits & aboveBit) {
        group.MarkFlags |= aboveBit;
        group.MarkRects[MarkIndex(aboveBit)] = ToIntRect(found.above);
    }
    if (found.bits & belowBit) {
        group.MarkFlags |= belowBit;
        group.MarkRects[MarkIndex(belowBit)] = ToIntRect(found.below);
    }
}

} // namespace

bool BowingsOption()
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pOptions = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pOptions == nullptr || pOptions->GetBool(PROP_BOWINGS);
}

namespace {

// The zone tests' view of a symbol's box on its staff; false when the
// staff gives no line weight or head width to measure by.
bool MakeMarkGroup(const IntRect& zone, const StaveParams& params, MarkGroup& g)
{
    const StaffEntry& staff = *params.staff;
    g.group = MarkZone{int16_t(zone.left), int16_t(zone.top), int16_t(zone.right), int16_t(zone.bottom)};
    g.lineWeight = staff.lineThickness;
    g.headWidth = params.flaggedHeadWidth.mean;
    const int centre = (zone.left + zone.right) / 2;
    const int topLine = staff.breakpointCount > 0 ? staff.breakpoints[0].lineY[0] : zone.top;
    // The staff may run aslant, so its first line reading is carried along the slope to the middle
    // of the symbol: with a slope of 1/64 and a centre 640 columns right of the staff's left edge,
    // topY lies 10 rows below that reading.
    g.topY = topLine + int((centre - staff.left) * params.topLineSlope);
    g.botY = g.topY + params.staffHeight;
    return g.lineWeight > 0 && g.headWidth > 0;
}

} // namespace

int FindGroupMarks(CLocStem& group, const StaveParams& params, bool bBowings)
{
    // Clearing comes before the early returns, so a group that cannot be measured ends with no
    // marks instead of those of an earlier run.
    group.MarkFlags = 0;
    for (IntRect& r : group.MarkRects)
        r = IntRect{};
    if (group.pLocator == nullptr || params.staff == nullptr)
        return 0;
    const CRunImage& runs = group.pLocator->Runs();
    IntRect zone = group.StemRect;
    UniteRect(zone, group.NotesRect);
    if (zone.IsEmpty())
        return 0;
    MarkGroup g;
    if (!MakeMarkGroup(zone, params, g))
        return 0;

    Record(group, DetectFermatas(runs, g), MarkFermataAbove, MarkFermataBelow);
    if (bBowings) {
        // The two boxes of this find stand for the two kinds of bow: the down-bow is taken from
        // above and the up-bow from below.
        const MarkFind bowing = DetectBowings(runs, g);
        if (bowing.bits & MarkDownBow) {
            group.MarkFlags |= MarkDownBow;
            group.MarkRects[MarkIndex(MarkDownBow)] = ToIntRect(bowing.above);
        }
        if (bowing.bits & MarkUpBow) {
            group.MarkFlags |= MarkUpBow;
            group.MarkRects[MarkIndex(MarkUpBow)] = ToIntRect(bowing.below);
        }
    }
    Record(group, DetectAccents(runs, g), MarkAccentAbove, MarkAccentBelow);
    Record(group, DetectStrongAccents(runs, g), MarkStrongAccentAbove, MarkStrongAccentBelow);
    Record(group, DetectTenutos(runs, g), MarkTenutoAbove, MarkTenutoBelow);
    // A fermata contains a dot that could pass for a staccato, so either fermata bit suppresses
    // this test.
    if ((group.MarkFlags & (MarkFermataAbove | MarkFermataBelow)) == 0)
        Record(group, DetectStaccatos(runs, g), MarkStaccatoAbove, MarkStaccatoBelow);

    CMordentFinder mordent(&runs, &params);
    if (mordent.FindNear(zone, group.StemRect, group.Direction == 1 ? 1 : -1)) {
        // Kind 2 is the plain mordent; any other kind is stored as the inverted one.
        const int32_t bit = mordent.kind == 2 ? (mordent.above ? MarkMordentAbove : MarkMordentBelow)
                                              : (mordent.above ? MarkInvMordentAbove : MarkInvMordentBelow);
        group.MarkFlags |= bit;
        group.MarkRects[MarkIndex(bit)] = mordent.box;
    }
    return group.MarkFlags != 0 ? 1 : 0;
}

int FindFermataAt(const CRunImage& runs, const IntRect& r, const StaveParams& params)
{
    MarkGroup g;
    if (params.staff == nullptr || r.IsEmpty() || !MakeMarkGroup(r, params, g))
        return 0;
    const MarkFind found = DetectFermatas(runs, g);
    // When both sides hold a fermata, the one above wins.
    return (found.bits & MarkFermataAbove) ? -1 : (found.bits & MarkFermataBelow) ? 1 : 0;
}

bool InsideFermata(const CLocStem& group, const IntRect& r)
{
    for (const int32_t bit : {MarkFermataAbove, MarkFermataBelow}) {
        if ((group.MarkFlags & bit) == 0)
            continue;
        IntRect f = group.MarkRects[MarkIndex(bit)];
        const int w = f.Width() / 2, h = f.Height() / 2;
        // A fermata box with columns 100 to 120 and rows 50 to 62 grows to 90 to 130 and 44 to 68.
        // Both corners of r must fall in the same grown box, and a right edge of 130 is already
        // outside.
        f = IntRect{f.left - w, f.top - h, f.right + w, f.bottom + h};
        const bool topLeft = r.left >= f.left && r.left < f.right && r.top >= f.top && r.top < f.bottom;
        const bool bottomRight = r.right >= f.left && r.right < f.right && r.bottom >= f.top && r.bottom < f.bottom;
        if (topLeft && bottomRight)
            return true;
    }
    return false;
}

} // namespace qv
