// Arpeggios: the wavy vertical lines left of chords. The page's pieces of
// them (one may be found in pieces, and one may run across the two staves
// of a grand staff) are joined where they continue each other, each
// segment knows the staves it spans, and at emission each goes to the
// first chord right of it on every staff it spans, the pieces of one
// staff after the other linked into one arpeggio.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <array>
#include <cstdint>

namespace qv {

class CPageLocator;
class CRunImage;
class CScoreBuilder;
struct StaffEntry;
struct StaffTable;

class ArpeggioList {
public:
    static constexpr int kMaxSegments = 100;

    explicit ArpeggioList(const CPageLocator* pLocator) : m_pLocator(pLocator) {}

    // Joins r to the segment it continues upward or downward, or stores it
    // as a new one; false when the list is full.
    bool Add(const IntRect& r, int staff);
    // The first and last staff segment i spans, staff its own.
    void SetStaffSpan(int staff, int i);
    // Every segment into the chord right of it, on each staff it spans;
    // empties the list. The number of arpeggios made.
    int Emit(CScoreBuilder& builder, int nCursor);
    void Clear()
    {
        m_count = 0;
        m_tolerance = 0;
    }

    int Count() const { return m_count; }
    const IntRect& Segment(int i) const { return m_segments[std::size_t(i)]; }
    int FirstStaff(int i) const { return m_first[std::size_t(i)]; }
    int LastStaff(int i) const { return m_last[std::size_t(i)]; }
    // The running mean of twice the width of the rectangles offered.
    double Tolerance() const { return m_tolerance; }

private:
    const CPageLocator* m_pLocator;
    int m_count = 0;
    double m_tolerance = 0;
    std::array<IntRect, kMaxSegments> m_segments{};
    std::array<int16_t, kMaxSegments> m_first{};
    std::array<int16_t, kMaxSegments> m_last{};
};

// The wavy line standing in window (a band left of a chord on the staff),
// if any: its box, else an empty one. The staff's lines, which cut the
// line into pieces row by row, are bridged first.
IntRect FindWavyLine(const CRunImage& image, const StaffEntry& entry, const IntRect& window);

// Left of every chord of two notes or more on a five-line staff: the wavy
// line there, if any, into the page locator's arpeggios.
void LocateArpeggios(const CRunImage& image, const StaffTable& table, CPageLocator& locator);

} // namespace qv
