// Piano pedal marks below a staff: the pedal-down sign (Ped. in script
// letters) and the star of its release. Both are told by the moment
// features of their ink and by the strokes of their letters; the items are
// emitted as pedal marks into the score.
#pragma once

#include "Recognition/Locators/LocSymbol.h"

namespace qv {

class CPedalSymbol : public CSymbol {
public:
    using CSymbol::CSymbol;
    // By staff, then right to left; a pedal-down mark for the Ped. items, a
    // release for the star's.
    void EmitAll(CScoreBuilder& builder, int nCursor) override;
};

class CPedalPed : public CPedalSymbol {
public:
    explicit CPedalPed(CPageLocator* pOwner);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CPedalStar : public CPedalSymbol {
public:
    explicit CPedalStar(CPageLocator* pOwner);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

} // namespace qv
