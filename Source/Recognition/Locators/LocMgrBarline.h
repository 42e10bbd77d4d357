// CLocMgrBarline: the barlines of a page. Its items are the system barlines
// the page's set-up reads from the staves' barline lists (one item on each
// system's first staff, with the barline's kind) and the line pieces page
// analysis found, kept only so that later passes leave their area alone.
// Besides the items it collects candidates: upright strokes the passes found
// without knowing what they are (a stroke left with no head on it). Finalize
// groups the candidates by column and keeps a group only where it reaches
// through every staff of a system; each such group becomes a barline of that
// system. A line that crosses one staff, or only some staves of a system, is
// no barline.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qv {

class ArpeggioList;

class CLocMgrBarline : public CLocMgr {
public:
    static constexpr int kMaxGroupPieces = 100;
    static constexpr int kMaxGroupStaff = 9999;

    // An item: the barline's kind as the score keeps it (1 single ... 6
    // both repeats) and whether it only reserves its area.
    struct TBarlineData : TLocMgrData {
        int32_t kind = 1;
        uint8_t noEmit = 0;
    };

    // Candidates of one column; a group holds at most 100 pieces, further
    // ones are dropped.
    struct BarlineGroup {
        std::array<SizeRect, kMaxGroupPieces> pieces{};
        int32_t count = 0;
        int32_t kind = 1;
        int32_t staff = kMaxGroupStaff; // the highest staff a piece touches
        SizeRect box{};
        // False when the group is full.
        bool Add(const SizeRect& piece, int nStaff);
    };

    using CLocMgr::CLocMgr;

    // Keeps the items ordered by staff, then by left edge; an item goes
    // after those with the same staff and left edge.
    TBarlineData& AddBarline(int nStaff, const IntRect& r, bool bNoEmit, int nKind);
    const TBarlineData& ItemAt(int i) const { return static_cast<const TBarlineData&>(GetAt(i)); }
    // A stroke that may be part of a barline (x, y, width, height).
    void AddCandidate(const SizeRect& r) { m_candidates.push_back(r); }
    // Before Finalize: the candidates another symbol explains go.
    template <typename Predicate>
    void DropCandidatesIf(Predicate explained)
    {
        m_candidates.erase(std::remove_if(m_candidates.begin(), m_candidates.end(), explained), m_candidates.end());
    }
    // Before EmitAll: the system barlines another sign explains go (the
    // staves' cells keep their areas).
    template <typename Predicate>
    void DropSystemBarlinesIf(Predicate explained)
    {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (ItemAt(i).noEmit == 0 && explained(ItemAt(i).rect))
                RemoveAt(i);
    }
    int CandidateCount() const { return int(m_candidates.size()); }
    const std::vector<BarlineGroup>& Groups() const { return m_groups; }

    // The item's barline into the builder at its middle: the column there
    // splits, or the barline that ends or starts it is taken, and takes the
    // item's kind. The last barline of a line with only a few spaces and no
    // note after it (the next line's courtesy clef, key or time) ends the
    // line. Items that only reserve their area make nothing.
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
    void Clear() override;
    // Groups the candidates and keeps the groups that reach through every
    // staff of a system, one barline each, ordered by staff. Needs the
    // owner's staves; a candidate that touches no staff only joins a group
    // its column meets.
    void Finalize() override;
    // The items, then the verified groups, system by system.
    void EmitAll(CScoreBuilder& builder, int nCursor) override;
    // Items and every piece of every group.
    void MarkAreas(AreaMask& mask) const override;
    int MaxOverlap(const SizeRect& r) const override;

    // A group an arpeggio's segment touches is the arpeggio's line: for each
    // segment the first such group goes.
    void RemoveGroupsHitBy(const ArpeggioList& arpeggios);

private:
    bool VerifySystem(const BarlineGroup& group, int first, int last) const;

    std::vector<SizeRect> m_candidates;
    std::vector<BarlineGroup> m_groups;
};

} // namespace qv
