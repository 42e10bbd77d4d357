// Whole notes: stemless hollow ovals that the stem-driven notehead search
// never sees. Among the boxes of ink that the other locators left, the
// locator slides a probe about one notehead wide across each stave position
// a box covers, keeps the probes whose ink looks like a hollow oval and asks
// the whole-note network of lines or of spaces; the notes found in one
// column of a staff are one chord.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qv {

class CLocMgrBarline;

// The whole-note code of the networks.
inline constexpr int kWholeNoteCode = 97;
// Most probes one box offers; a wider box is probed over its first ones.
inline constexpr int kMaxWholeNoteProbes = 10000;

struct WholeNoteHit {
    IntRect box;      // the probe that was classified
    int notePos = 0;  // 136 - the stave position (136 the top line of a five-line staff)
    int staff = 0;
};

class CWholeNoteLocator {
public:
    // classify answers the network's code for the square window around a
    // probe, from the network of notes on a line (onLine) or in a space.
    using Classifier = std::function<int(const IntRect& square, const IntRect& probe, bool onLine)>;

    // The barline manager's items keep two heads with a barline between
    // them apart (none when null).
    CWholeNoteLocator(const CRunImage& image, const StaffTable& staves, const CLocMgrBarline* barlines,
                      Classifier classify);

    // A box of ink no other symbol explains, clipped to the page.
    void AddCandidate(const IntRect& r);
    // A located rest: candidates it covers by more than 399/1000 are no notes.
    void AddRest(const IntRect& r) { rests_.push_back(r); }
    // A notehead or stem already located on staff s: the ledger-line search
    // passes it by.
    void AddHead(int s, const IntRect& r) { heads_.emplace_back(s, r); }
    void Run(std::vector<WholeNoteHit>& hits) const;

    // The steps, for their tests.
    bool IsOvalProfile(const IntRect& probe) const;
    // The mean ink of the two side bands in thousandths of twice the height,
    // or -1 when the probe is no hollow oval.
    int MeasureOvalProfile(const IntRect& probe) const;
    void ClassifyOnLine(IntRect box, int staff, int position, std::vector<WholeNoteHit>& hits) const;
    void ClassifyInSpace(IntRect box, int staff, int position, std::vector<WholeNoteHit>& hits) const;
    void ScanStavePositions(IntRect box, std::vector<WholeNoteHit>& hits) const;
    // Along the ledger lines above and below every staff.
    void FromStaffBands(std::vector<WholeNoteHit>& hits) const;

private:
    int NearestStaff(const IntRect& r) const;
    // The y of stave position p of staff s at column x.
    int PositionY(int s, int x, int p, int* lineCount = nullptr) const;
    bool CrossesBarline(const IntRect& a, const IntRect& b) const;
    bool InPage(const IntRect& r) const;
    // Black pixels of each column of r (r inside the page).
    std::vector<int> ColumnCounts(const IntRect& r) const;
    // The largest (or smallest) black count of a two-pixel strip starting
    // at a column of [from, to) over rows [top, bottom).
    int StripExtreme(int from, int to, int top, int bottom, bool largest) const;
    void ScanBandGroup(const std::vector<IntRect>& group, int staff, std::vector<WholeNoteHit>& hits) const;
    void SplitAroundNotes(const IntRect& box, int staff, int position, std::vector<WholeNoteHit>& hits) const;
    void ScanGapBox(const IntRect& box, int staff, int position, std::vector<WholeNoteHit>& hits) const;
    bool HasLedgerLines(const WholeNoteHit& hit) const;
    void ClassifySquare(const IntRect& probe, int staff, int position, bool onLine,
                        std::vector<WholeNoteHit>& hits) const;

    const CRunImage& image_;
    const StaffTable& staves_;
    const CLocMgrBarline* barlines_;
    Classifier classify_;
    std::vector<IntRect> candidates_;
    std::vector<IntRect> rests_;
    std::vector<std::pair<int, IntRect>> heads_;
};

// The hits grouped into chords: the first hit and every later one on its
// staff within the first hit's width of its left edge at another position.
std::vector<std::vector<WholeNoteHit>> GroupWholeNoteChords(const std::vector<WholeNoteHit>& hits);

// The rows of ink box r that the located note groups' parts leave free, a
// margin beyond each part that shares r's columns: the pieces at least
// `least` rows tall, top to bottom. Another voice's whole note shares the
// columns of a chord above or below it, and only these rows can hold it.
std::vector<IntRect> RowsBesideParts(const IntRect& r, const std::vector<IntRect>& parts, int margin, int least);

} // namespace qv
