/*
 * Keeps the list of stems joined by one beam, packed at the front of a fixed array with the unused
 * slots at their defaults. AddStem decides by the staves already present whether a further stem
 * may join, and the lookups, sorting and majority vote work on the filled part. Indices handed out
 * are places in that array, so removing or sorting references can make them stale.
 */
#include "Recognition/Locators/LocBeam.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"

#include <algorithm>
#include <map>

namespace qv {

CLocBeamPage::CLocBeamPage(CPageLocator* pLocator)
{
    line.pLocator = pLocator;
    Reset();
}

// The beam's segment and its locator in line are left as they are.
void CLocBeamPage::Reset()
{
    stemCount = segmentStemCount = 0;
    refs.fill(BeamStemRef{});
    permission = {1, 1};
}

int CLocBeamPage::AddStem(int nStaff, int nStem, int nEnd)
{
    if (stemCount >= kMaxBeamStems)
        return -1;
    // With either permission word 0, a beam already on three staves takes no stem outside their
    // range. With the first word 0, the stem must also be on staff mid, which for two staves is
    // the one entered first: staves 2, 1 give 2.
    if (stemCount > 0 && !(permission[0] != 0 && permission[1] != 0)) {
        int lo = refs[0].staff, hi = refs[0].staff, mid = refs[0].staff;
        for (int i = 1; i < stemCount; ++i) {
            const int t = refs[std::size_t(i)].staff;
            if (t > hi) {
                mid = hi;
                hi = t;
            } else if (t < lo) {
                lo = t;
            }
            if (t > lo && t < hi)
                mid = t;
        }
        if ((nStaff < lo || nStaff > hi) && lo < mid && mid < hi)
            return -1;
        if (nStaff != mid && permission[0] == 0)
            return -1;
    }
    refs[std::size_t(stemCount)] = BeamStemRef{nStaff, nStem, nEnd};
    return stemCount++;
}

bool CLocBeamPage::HasStem(int nStaff, int nStem) const
{
    for (int i = 0; i < stemCount; ++i)
        if (refs[std::size_t(i)].staff == nStaff && refs[std::size_t(i)].stem == nStem)
            return true;
    return false;
}

int CLocBeamPage::FindStem(int nStaff, int nStem, int nEnd) const
{
    for (int i = 0; i < stemCount; ++i)
        if (refs[std::size_t(i)] == BeamStemRef{nStaff, nStem, nEnd})
            return i;
    return -1;
}

const BeamStemRef& CLocBeamPage::Ref(int i) const
{
    if (i < 0 || i >= stemCount)
        throw CLocExc_BadNumStem(i);
    return refs[std::size_t(i)];
}

void CLocBeamPage::RemoveRef(int i)
{
    // Called for its range check, which throws before anything is moved.
    Ref(i);
    for (int k = i; k + 1 < stemCount; ++k)
        refs[std::size_t(k)] = refs[std::size_t(k + 1)];
    --stemCount;
    refs[std::size_t(stemCount)] = BeamStemRef{};
}

void CLocBeamPage::SortRefs()
{
    std::stable_sort(refs.begin(), refs.begin() + stemCount, [](const BeamStemRef& a, const BeamStemRef& b) {
        return a.staff != b.staff ? a.staff < b.staff : a.stem > b.stem;
    });
}

BeamStaffMajority CLocBeamPage::MajorityStaff() const
{
    if (stemCount == 0)
        throw CLocExc_NoStemsInBeam();
    std::map<int, int> counts;
    int best = refs[0].staff, bestCount = 0, bottom = 0;
    for (int i = 0; i < stemCount; ++i) {
        const int c = ++counts[refs[std::size_t(i)].staff];
        // A tie goes to the staff that reached the count first: staves 1, 2, 2, 1 give 2, so the
        // order of the references matters.
        if (c > bestCount) {
            bestCount = c;
            best = refs[std::size_t(i)].staff;
        }
        bottom += refs[std::size_t(i)].end == 1 ? 1 : 0;
    }
    return {best, 2 * bottom >= stemCount ? 1 : 0};
}

CLocStem& CLocBeamPage::StemOf(int i) const
{
    const BeamStemRef& ref = Ref(i);
    return line.pLocator->StemOfStave(ref.staff, ref.stem);
}

} // namespace qv
