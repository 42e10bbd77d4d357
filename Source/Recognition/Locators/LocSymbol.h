// CSymbol: a location manager whose items are stand-alone marks told by
// their shape alone (dynamics, pedal marks). A candidate's ink is described
// by six moment features; each mark compares them with its own reference
// values and, when they are near enough, applies its own tests of the
// letters or strokes. The mark with the smallest distance takes the
// candidate.
#pragma once

#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cstdint>

namespace qv {

// The shape of a candidate's ink: the first six moment invariants (the
// first as it is, the others as square roots of their magnitude), each in
// thousandths, and the number of black pixels.
struct ShapeFeatures {
    std::array<int32_t, 6> value{};
    int32_t area = 0;
};

// The features of the black pixels of r, with coordinates taken from r's
// centre in units of half its diagonal. All zero for an empty or inkless r.
ShapeFeatures ComputeShapeFeatures(const CRunImage& image, const IntRect& r);

class CSymbol : public CLocMgr {
public:
    CSymbol(CPageLocator* pOwner, int nToolId, std::array<int32_t, 6> reference, int nMaxDistance)
        : CLocMgr(pOwner), m_nToolId(nToolId), m_reference(reference), m_nMaxDistance(nMaxDistance)
    {
    }

    // The distance of the candidate to this mark, or -1 when it is not one.
    // A mark may fit the rectangle closer to its own ink.
    virtual int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features)
    {
        (void)rect, (void)staff, (void)features;
        return -1;
    }

    // The staff table and the profile buffer the marks share (as long as
    // the page is wide).
    void Bind(const StaffTable* pTable, int16_t* pProfile, int nCapacity)
    {
        m_pTable = pTable;
        m_pProfile = pProfile;
        m_nCapacity = nCapacity;
    }

    int ToolId() const { return m_nToolId; }
    int MaxDistance() const { return m_nMaxDistance; }
    // The Euclidean distance of the features to the reference values.
    double FeatureDistance(const ShapeFeatures& features) const;
    // The staff space of staff i of the bound table; 0 without one.
    double StaffSpace(int staff) const;
    // The y of the top (or bottom) stave line of staff i at column x; -1
    // without the staff.
    int TopLineAt(int staff, int x) const;
    int BottomLineAt(int staff, int x) const;

protected:
    // Runs of the page's image the mark reads; null without an owner.
    const CRunImage* Runs() const;

    int m_nToolId;
    std::array<int32_t, 6> m_reference;
    int m_nMaxDistance;
    const StaffTable* m_pTable = nullptr;
    int16_t* m_pProfile = nullptr;
    int m_nCapacity = 0;
};

} // namespace qv
