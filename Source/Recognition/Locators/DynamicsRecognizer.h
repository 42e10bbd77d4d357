// The dynamics run over the page's left-over ink: each candidate box is
// fitted to the ink around it, described by its moment features, and every
// dynamic mark (and, when asked for, the two pedal marks) gives its
// distance; the nearest mark within its limits takes the box. Boxes already
// examined are kept in a tried list, so that candidates inside them are
// skipped before any pixel is read.
#pragma once

#include "Recognition/Locators/Dynamics.h"
#include "Recognition/Locators/PedalMarks.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace qv {

class CPageLocator;

// The boxes of the 8-connected blobs of ink inside band (clipped to the
// page), those less than gap apart across and overlapping in their rows
// joined into one: the letters of a mark. By their left edge.
std::vector<IntRect> InkBlobGroups(const CRunImage& image, const IntRect& band, int gap);

// The page locator's dynamic and pedal marks, in the order they compete.
class DynamicMarks {
public:
    static constexpr int kCount = 15;
    explicit DynamicMarks(CPageLocator* pOwner);

    // pppp, ppp, pp, p, mp, fp, mf, f, ff, fff, ffff, sf, sfz, pedal down,
    // pedal release.
    CSymbol& Mark(int i) const { return *m_marks[std::size_t(i)]; }
    CPedalPed& PedalDown() const;
    CPedalStar& PedalRelease() const;
    void Clear();
    void Bind(const StaffTable* pTable, int16_t* pProfile, int nCapacity);
    // Every mark's items into the builder: the dynamics (sf and sfz among
    // them), then the pedal marks.
    void EmitAll(CScoreBuilder& builder, int nCursor);
    // Items of all marks together.
    int ItemCount() const;

    enum : int { PPPP, PPP, PP, P, MP, FP, MF, F, FF, FFF, FFFF, SF, SFZ, PEDAL_DOWN, PEDAL_RELEASE };

private:
    std::array<std::unique_ptr<CSymbol>, kCount> m_marks;
};

class DynamicsRecognizer {
public:
    // The classifier of pedal marks: the symbol code the network gives a
    // square box of the page.
    using PedalClassifier = std::function<int(const IntRect& square)>;
    static constexpr int kBestLimit = 80;

    // With pedals, the two pedal marks take part, each confirmed by the
    // classifier.
    DynamicsRecognizer(const CRunImage& image, const StaffTable& table, DynamicMarks& marks, bool bPedals,
                       PedalClassifier pedalClassifier = {});

    // The competition for one candidate box of staff `staff`: true when a
    // mark took it.
    bool Recognize(const IntRect& rect, int staff);
    // Grows and shrinks r to the ink about it (false: no mark's size).
    bool FitToInk(IntRect& r, int staff) const;
    // True when a mark already holds an item touching r.
    bool IsLocated(const IntRect& r) const;
    // The boxes already examined.
    const CLocMgr& Tried() const { return m_tried; }

private:
    bool ColumnInk(int x, const IntRect& r) const;
    bool RowInk(int y, const IntRect& r) const;
    bool GrowRight(IntRect& r, double s) const;
    bool GrowUp(IntRect& r, double s) const;
    // The nearest mark within its limits takes r: true when one did.
    bool Take(const IntRect& r, int staff);
    // Takes off a speck of at most a quarter space standing apart at r's
    // right end, else at its left: false when neither end holds one.
    bool TrimEndSpeck(IntRect& r, double s) const;

    const CRunImage& m_image;
    const StaffTable& m_table;
    DynamicMarks& m_marks;
    bool m_bPedals;
    PedalClassifier m_pedalClassifier;
    CLocMgr m_tried;
    std::vector<int16_t> m_profile;
};

} // namespace qv
