// Dynamic marks (ppp, pp, p, mp, mf, f, ff, fff, fp, sf, sfz) are told without a
// network: the moment features of their ink against each mark's reference
// values, size gates in staff spaces, then the strokes of their letters:
// the bowl and descender of a p, the three strokes of an m, the hooks of
// an f, the curves of an s. The marks share one profile buffer, as long as
// the page is wide, in which each test leaves what it measured.
#pragma once

#include "Recognition/Locators/LocSymbol.h"

#include <cstdint>

namespace qv {

class CDynamicSymbol : public CSymbol {
public:
    // The letter tests alone, over a staff table (no mark of its own).
    CDynamicSymbol(const CRunImage& image, const StaffTable& staves);

    // The profile buffer the marks share, and its length.
    void SetProfileBuffer(int16_t* profile, int capacity) { Bind(m_pTable, profile, capacity); }

    // A p in rect, of staff s's size: a stem on the left, a closed bowl on
    // its right. May move the rectangle's right edge in to its last ink.
    bool MatchLetterP(IntRect& rect, int staff) const;
    // A p in the right half of rect.
    bool MatchRightP(const IntRect& rect, int staff) const;
    // An m in the left half of rect: three strokes whose tops stand level.
    bool MatchLetterM(const IntRect& rect, int staff) const;
    // An f in the right part of rect: its top hook, and a stroke that runs
    // down through the whole height.
    bool MatchLetterF(const IntRect& rect, int staff) const;

    // By staff, then right to left, as dynamics of the mark's kind.
    void EmitAll(CScoreBuilder& builder, int nCursor) override;
    // The dynamics kind the score gives the mark of a palette tool.
    static int KindOfTool(int nToolId);

protected:
    CDynamicSymbol(const CRunImage& image, int nToolId, std::array<int32_t, 6> reference, int nMaxDistance);
    // The distance when the features are near enough, else -1.
    int Distance(const ShapeFeatures& features) const;
    bool Profile(const IntRect& r, bool columns, int16_t* pMin, int16_t* pMax) const;
    bool IsBlack(int x, int y) const;

    const CRunImage& image_;
};

// Marks that exist so that their areas are known but never match.
class CDynamicNever : public CDynamicSymbol {
public:
    explicit CDynamicNever(const CRunImage& image) : CDynamicSymbol(image, 0, {}, 20) {}
    void EmitAll(CScoreBuilder&, int) override {}
};
using CDynamicPPPP = CDynamicNever;
using CDynamicFFFF = CDynamicNever;

class CDynamicPPP : public CDynamicSymbol {
public:
    explicit CDynamicPPP(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicPP : public CDynamicSymbol {
public:
    explicit CDynamicPP(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicP : public CDynamicSymbol {
public:
    explicit CDynamicP(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicMP : public CDynamicSymbol {
public:
    explicit CDynamicMP(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicFP : public CDynamicSymbol {
public:
    explicit CDynamicFP(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicMF : public CDynamicSymbol {
public:
    explicit CDynamicMF(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicF : public CDynamicSymbol {
public:
    explicit CDynamicF(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicFF : public CDynamicSymbol {
public:
    explicit CDynamicFF(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicFFF : public CDynamicSymbol {
public:
    explicit CDynamicFFF(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

class CDynamicSF : public CDynamicSymbol {
public:
    explicit CDynamicSF(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;

private:
    // The s before the f: its box, or an empty one when the shape is no s.
    IntRect SPart(const IntRect& rect, double s) const;
};

class CDynamicSFZ : public CDynamicSymbol {
public:
    explicit CDynamicSFZ(const CRunImage& image);
    int MatchShape(IntRect& rect, int staff, const ShapeFeatures& features) override;
};

} // namespace qv
