// FingeringCandidates: the small digits printed above or below notes, as
// the symbol dispatcher offers them among the ink nothing else took. A
// candidate is kept when it is the size of a digit for its staff, stands in
// no columns of a clef, key or time signature of that staff, lies in no
// recognised word, and the single-digit network names a digit in a square
// around it. The tuplet reading takes these as the page's digits; what is
// no tuplet number is a fingering.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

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
    // when it is a digit; true when it was appended.
    bool Add(const SizeRect& r, int staff, int s);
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

} // namespace qv
