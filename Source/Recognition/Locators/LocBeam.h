// CLocBeamPage: one beam line of a page with the stems it joins. Stems are
// named by (staff, stem index, end): the beam lies at the stem's top end
// (end 0) or its bottom end (end 1).
#pragma once

#include "Recognition/PageAnalysis/BeamSegment.h"

#include <array>
#include <cstdint>

namespace qv {

class CLocStem;
class CPageLocator;

inline constexpr int kMaxBeamStems = 32;

struct BeamStemRef {
    int32_t staff = -1;
    int32_t stem = -1;
    int32_t end = 0;
    bool operator==(const BeamStemRef&) const = default;
};

struct BeamStaffMajority {
    int staff = 0;
    int direction = 0; // 1 when bottom-end references are at least as many
};

class CLocBeamPage {
public:
    explicit CLocBeamPage(CPageLocator* pLocator = nullptr);
    void Reset();

    // Appends the stem when the beam admits it: at most 32 stems, and a
    // beam spanning staves admits only staves its permission words allow.
    // Its index, or -1.
    int AddStem(int nStaff, int nStem, int nEnd);
    bool HasStem(int nStaff, int nStem) const;
    int FindStem(int nStaff, int nStem, int nEnd) const;
    // Reference i; CLocExc_BadNumStem(i) outside 0..count - 1.
    const BeamStemRef& Ref(int i) const;
    void RemoveRef(int i);
    // By staff, then left to right (stem indices descending).
    void SortRefs();
    // CLocExc_NoStemsInBeam without references.
    BeamStaffMajority MajorityStaff() const;
    CLocStem& StemOf(int i) const;

    BeamSegment line;
    int32_t stemCount = 0;
    int32_t segmentStemCount = 0;
    std::array<BeamStemRef, kMaxBeamStems> refs{};
    std::array<int32_t, 2> permission{1, 1};
};

} // namespace qv
