// FingeringCandidates: the small digits printed above or below notes, as
// the symbol dispatcher offers them among the ink nothing else took. A
// candidate is kept when it is the size of a digit for its staff, stands in
// no columns of a clef, key or time signature of that staff, lies in no
// recognised word, and the single-digit network names a digit in a square
// around it. The tuplet reading takes these as the page's digits; what is
// no tuplet number is a fingering.
//
// CLocMgrFingering: the fingerings of a page, emitted as small text over or
// under their notes.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/Locators/LocMgr.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class CTupletList;

// A word the page's text engine read: its box (right and bottom exclusive)
// and its text as read (8-bit or UTF-8).
struct FingeringWord {
    IntRect rect;
    std::string text;
};

class FingeringCandidates {
public:
    struct Record {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t digit = 0;
    };
    using Classifier = std::function<glyphon::SymbolData(const glyphon::SymbolBox&)>;

    // The page: its size, its number of staves, the single-digit network
    // and the words its text engine read; hasText false when the page has
    // no text engine (then no candidate is kept: a digit cannot be told
    // from a letter).
    void SetPage(int width, int height, int staveCount, Classifier classify, bool hasText,
                 std::vector<FingeringWord> words = {});
    // Columns [left, right) of staff that a clef, key or time signature
    // holds.
    void AddSignature(int staff, int left, int right);

    // Keeps the candidate (x, y, width, height) of staff, whose space is s,
    // when it is a digit (the digit expected, when one is given); true when
    // it was appended.
    bool Add(const SizeRect& r, int staff, int s, int expected = -1);
    // Whether r lies at least three quarters inside a recognised word of two
    // characters or more; always true on a page without a text engine.
    bool IsInText(const SizeRect& r) const;

    void Clear();
    const std::vector<Record>& Records() const { return m_records; }

private:
    struct Signature {
        int staff;
        int left;
        int right;
    };
    int m_width = 0;
    int m_height = 0;
    int m_staves = 0;
    bool m_hasText = false;
    Classifier m_classify;
    std::vector<FingeringWord> m_words;
    std::vector<Signature> m_signatures;
    std::vector<Record> m_records;
};

// Value items: the finger number.
class CLocMgrFingering : public CLocMgr {
public:
    using CLocMgr::CLocMgr;
    void AddFingering(int nStaff, const IntRect& r, int nFinger);
    int FingerAt(int i) const { return static_cast<const TValueData&>(GetAt(i)).value; }
    // A page's fingerings name most of the fingers several times: fewer
    // than three of the fingers 1 to 5 read three times or more and the
    // digits are something else (stray ink the digit network named), so
    // the page keeps none. The items stay in their order.
    void Finalize() override;
    // The finger number as text, its size twice the mean height of the
    // fingerings of its staff.
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override;
    // Whether r covers at least 600 per mille of a fingering's box.
    bool IsCoveredBy(const IntRect& r) const;
};

// The candidates where no tuplet's number stands become fingerings of their
// nearest staff (nearest: the staff for a box, -1 for none); then the
// page's plausibility test (Finalize).
void AddFingerings(const FingeringCandidates& candidates, const CTupletList& tuplets,
                   const std::function<int(const IntRect&)>& nearest, CLocMgrFingering& fingerings);

} // namespace qv
