// CLocMgrTimeSign: the time signatures of a page. A signature stands on
// every staff of a system at one place, so an item is one signature of one
// system with a part for each staff that shows it. Items come from the
// signatures read at the systems' starts and from the manager's own scan
// of the staves, which looks for two stacked numbers (dark in every space
// of the staff at some column) and for the common-time and cut-time signs
// (dark in the two middle spaces only). Where the two disagree at one
// place the scan's reading wins; a courtesy signature at a line's end is
// not emitted.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Locators/LocMgr.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

class CLocStave;
struct StaveLinesAt;

// One staff's view of a signature; origin 1 when the scan found it, 0 when
// it was read at the system's start.
struct TimeSignaturePart {
    IntRect rect;
    uint8_t origin = 0;
    int staff = 0;
};

// The ink one staff's part of a signature holds.
struct TimeSignatureArea {
    int staff = 0;
    IntRect rect;
};

struct TimeSignatureItem : CLocMgr::TLocMgrData {
    TimeSignatureItem(int nStaff, const IntRect& r, int nNumerator, int nDenominator, int nOrigin);
    // Appends the part; rect becomes the union of the parts.
    void AddPart(const TimeSignaturePart& part);
    bool ReportedAtSystemStart() const;

    // Numerator 0 is a sign: over 4 common time, over 2 cut time.
    int32_t numerator = 0;
    int32_t denominator = 0;
    std::vector<TimeSignaturePart> parts;
};

// The common-time candidates one staff's scan keeps, and the members of a
// group of them that vote on its representative.
inline constexpr int kMaxCommonTimeCandidates = 1000;
inline constexpr int kMaxCommonTimeGroupVotes = 100;

class CLocMgrTimeSign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    using TimeSignatureList = std::vector<TimeSignatureItem>;
    // A network's code for a window (the time-number network and the
    // semicircle network); the page's engine unless set.
    using Classifier = std::function<int(const glyphon::SymbolBox&)>;
    void SetClassifiers(Classifier numbers, Classifier semicircle);
    // Symbols found before the scan that darken the spaces as a signature
    // does (the rests): a candidate over one is that symbol.
    void SetTakenAreas(std::vector<IntRect> areas) { m_taken = std::move(areas); }
    // Heads no stem carries (whole notes): hollow ovals in the middle
    // spaces, which the semicircle network takes for common time.
    void SetStemlessHeads(std::vector<IntRect> heads) { m_stemlessHeads = std::move(heads); }

    const TimeSignatureItem& ItemAt(int i) const { return static_cast<const TimeSignatureItem&>(GetAt(i)); }

    // A signature read at a system's start, once for each of its staves
    // (first set for the system's first): a later staff's reading joins the
    // last item when it reads the same, else it is dropped.
    void AddFromSystemStart(bool bFirst, int nStaff, const IntRect& r, uint8_t nNumerator, uint8_t nDenominator);
    // Scans every staff, takes what it found and resolves the duplicates.
    void Locate();
    // The scan's candidates become items, in their order, and the
    // duplicates are resolved.
    void TakeCandidates(TimeSignatureList list);
    // A scan result joins the candidate of its system that overlaps it
    // horizontally and reads the same, else becomes a new candidate.
    void AddCandidate(int nNumerator, int nDenominator, const SizeRect& box, const CLocStave& stave,
                      TimeSignatureList& list) const;
    void ResolveDuplicates();
    // 1 when q goes (its parts joining p when both read the same), -1 when
    // p goes, 0 when both stay (other systems or places).
    int CompareItems(TimeSignatureItem& p, const TimeSignatureItem& q) const;
    // The rightmost signature of its system, within the last staff-height of
    // its staff: the next line's courtesy signature.
    bool IsEndOfLine(int i) const;
    // Stems the stem pass found inside a signature are its strokes.
    void RemoveStemsInside(CPageLocator& locator) const;

    // Every part of every item, the courtesy signatures at the lines' ends
    // among them: the passes after Locate leave this ink to the signatures.
    std::vector<TimeSignatureArea> Areas() const;

    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
    void MarkAreas(AreaMask& mask) const override;

    // ---- The scan of one staff --------------------------------------------
    // Adds the staff's signatures to list (and its common-time candidates,
    // as the walk kept them, to pCommons); CLocExc of the staff's accessors
    // pass through.
    void ScanStave(CLocStave& stave, TimeSignatureList& list, std::vector<SizeRect>* pCommons = nullptr) const;
    // Whether space p (odd) is dark at column x: 2 columns (3 when wide)
    // from the line above to the line below; a wide test asks for half
    // black, a narrow one for the staff's threshold (per mille).
    bool SpaceDarkAt(const StaveLinesAt& lines, int x, int p, bool bWide, int nThreshold) const;
    bool ColumnCrossesSpace(const CLocStave& stave, int x, int nThreshold) const;
    // The box (x, y, width, height) of a two-number signature through
    // column x; all zero for none.
    SizeRect FindNumericBox(const CLocStave& stave, int x, int nThreshold) const;
    // Whether a two-number box holds only the middle of a compound
    // numerator (3+2, 5+3+1): the numerator's ink goes on within a space of
    // the box on both sides in the upper spaces, over blank lower spaces.
    bool NumeratorRunsOn(const CLocStave& stave, const SizeRect& b, int nThreshold) const;
    // The box grown to the ink touching its top and bottom.
    SizeRect ExtendToComponents(const SizeRect& b, int s) const;
    // The box of a common-time sign whose left edge is at column x (its two
    // middle spaces); all zero for none.
    SizeRect FindCommonTimeBox(const CLocStave& stave, int x) const;
    // Runs of overlapping candidates, each giving the representative its
    // members' right edges agree on most.
    static void GroupCommonCandidates(const std::vector<SizeRect>& candidates, std::vector<SizeRect>& groups);
    static SizeRect PickRepresentative(const std::vector<SizeRect>& group);
    // The scan's darkness threshold for a staff's line density.
    static int DarknessThreshold(int nLineDensity);

private:
    bool OneSystem(int nStaffA, int nStaffB) const;
    int ClassifyNumber(const glyphon::SymbolBox& box) const;
    int ClassifySemicircle(const glyphon::SymbolBox& box) const;
    // The staff's C candidates: a stem through one that reaches past the
    // staff is a note's.
    bool StemCrossesCommonBox(const CLocStave& stave, const SizeRect& box) const;
    bool StemCancelsNumbers(const CLocStave& stave, const SizeRect& box) const;

    Classifier m_numbers;
    Classifier m_semicircle;
    std::vector<IntRect> m_taken;
    std::vector<IntRect> m_stemlessHeads;
};

} // namespace qv
