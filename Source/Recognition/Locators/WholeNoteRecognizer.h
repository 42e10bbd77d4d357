// WholeNoteRecognizer: whole notes in one box of ink that the symbol pass
// left over, found by fitting a head outline. The box is cut into
// head-sized slots; in each the outline is fitted (rows trimmed to the
// head, the sides walked out to its ends), and the head must show its
// hollow and its ring, a head's size and two shape moments of an oval, the
// ledger lines out to it when it stands outside the staff, and be named a
// whole note by the whole-note network. A found head looks for the other
// heads of a second-apart chord diagonally beside it.
//
// The probes of the whole-note locator (WholeNotes.h) slide a fixed window
// along every stave position; this follows the ink of one head. It reads
// the boxes of ink the symbol dispatcher has left, where it finds heads the
// probes' windows cut badly, and it confirms the probes' hits: their
// windows pass the oval tests over ink no head has. The running size of
// the heads it accepted steers later boxes of the page: a recogniser serves
// one page on the thread that owns it.
#pragma once

#include "Recognition/Locators/WholeNotes.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <functional>
#include <vector>

namespace glyphon {
class Glyphon;
}

namespace qv {

class CRunImage;

class WholeNoteRecognizer {
public:
    // The code the whole-note network gives a head's box.
    using Classifier = std::function<int(const IntRect& head)>;
    struct Head {
        IntRect box;  // right and bottom exclusive
        int code = 0; // 128 the bottom line, +1 a half space up, 136 the top line
    };
    // Most heads one box holds.
    static constexpr int kMaxHeads = 20;

    WholeNoteRecognizer(const CRunImage& image, const StaffTable& staves, Classifier classify);

    // The heads in box (right and bottom exclusive) on staff: true when one
    // was kept. Clears the heads of the box before.
    bool Locate(const IntRect& box, int staff);
    void AddHead(const IntRect& box, int code);
    int GetCount() const { return int(heads_.size()); }
    const Head& HeadAt(int i) const { return heads_[std::size_t(i)]; }
    void ClearHeads() { heads_.clear(); }

private:
    // Edges inclusive, as the walks read them.
    struct Box {
        int l = 0, t = 0, r = 0, b = 0;
        int W() const { return r - l + 1; }
        int H() const { return b - t + 1; }
    };
    // What TestHead measured of the box it saw last.
    struct Measures {
        bool onLine = false;
        int code = 0;
        int crossings = 0;
        double holeWidth = 0, holeHeight = 0, meanHoleWidth = 0, holeSlope = 0;
        double hu1 = 0, hu2 = 0;
        int ledgers = -1; // -1 when no ledger line was counted
    };
    // Fits the head in place; true when it passed and was stored.
    bool Fit(Box& box);
    bool TestHead(const Box& box);
    void FindChordNeighbours(const Box& head);
    void TrimRows(Box& box) const;
    void FitSides(Box& box) const;
    void ExtendRows(Box& box) const;
    bool CountLedgers(const Box& box, int code);
    int Crossings(const Box& box, int cy) const;
    // The run of column x holding row y: [start, end); true when black.
    bool ColumnRun(int x, int y, int& start, int& end) const;
    bool RowRun(int x, int y, int& start, int& end) const;
    struct Hole {
        bool ok = false;
        int width = 0, height = 0;
        double meanWidth = 0, slope = 0;
    };
    // The white region holding (x, y), inside box.
    Hole MeasureHole(int x, int y, const Box& box) const;

    const CRunImage& image_;
    const StaffTable& staves_;
    Classifier classify_;
    StaffEntry staff_{};
    double space_ = 0;
    std::vector<Head> heads_;
    double meanWidth_ = 0, meanHeight_ = 0;
    int acceptedCount_ = 0;
    Measures m_;
};

// The whole-note network of the engine, as the recogniser asks it.
WholeNoteRecognizer::Classifier WholeNoteNetwork(glyphon::Glyphon& engine);

// Keeps the hits whose head the recogniser fits and confirms about the
// hit's centre.
void KeepOutlinedHits(std::vector<WholeNoteHit>& hits, WholeNoteRecognizer& recognizer, const StaffTable& staves);

} // namespace qv
