// The last symbol pass of a page: the boxes of ink that the locators did
// not explain become the exact boxes of single blobs (the stave lines taken
// out), those of a plausible size against the staff space are classified by
// the musical-symbols network, and the rests, accidentals and pedal marks
// among them are accepted by their place on the staff.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/RegionGrower.h"

#include <functional>
#include <utility>
#include <vector>

namespace qv {

struct StaffTable;

class SymbolCandidates {
public:
    struct Classified {
        glyphon::SymbolBox box;
        glyphon::SymbolCode code = 0;
        float confidence = 0;
    };
    // An accepted symbol: its staff, box, code and, for a rest, its
    // duration code (2 whole ... 9 hundred-twenty-eighth).
    struct Accepted {
        int staff = -1;
        glyphon::SymbolBox box;
        glyphon::SymbolCode code = 0;
        int kind = 0;
        float confidence = 0;
    };
    using Classifier = std::function<Classified(const glyphon::SymbolBox&)>;
    // Gives an accidental to the notehead of staff `staff` just right of the
    // point (x, y) that has none yet: the accidental's byte (0x80 sharp, 0x20
    // flat, 0x08 natural, 0x30 double flat, 0xC0 double sharp) and its box.
    // False when no such head stands there.
    using NoteheadSearch = std::function<bool(int staff, int x, int y, int accidental, const glyphon::SymbolBox&)>;

    // The image is the engine's copy of the page; the table gives the
    // staves; pedal marks are accepted only with the pedals option.
    SymbolCandidates(const EngineImage& image, const StaffTable& table, Classifier classify, bool bPedals);

    // The page's recognised text lines (page pixels, right and bottom
    // exclusive): ink in them is letters, not symbols.
    void SetTextLines(std::vector<IntRect> lines) { m_textLines = std::move(lines); }
    // Whether box belongs to a text line: it overlaps one by at least 40 %
    // of the smaller of the two, and less than 60 % of its height lies
    // between the outer lines of the staff whose line span is nearest (a
    // sign on the staff that a lyric line's box reaches stays a sign).
    bool InText(const glyphon::SymbolBox& box) const;

    // The whole pass over the input boxes (page pixels). Boxes in text are
    // neither grown nor classified.
    void SelectCandidateBoxes(const std::vector<glyphon::SymbolBox>& input);
    // Sorts the accepted results into rests, accidentals and pedal marks.
    // With a notehead search the accidentals are then given to their notes
    // (those no head takes are unhandled).
    void DispatchSymbols(const NoteheadSearch& search = {});

    // Each input box grown to its blob; (-1, -1, -1, -1) for a box without
    // ink. By x, then y, without repeats.
    const std::vector<glyphon::SymbolBox>& ComponentBoxes() const { return m_components; }
    const std::vector<glyphon::SymbolBox>& ClassifiableBoxes() const { return m_classifiable; }
    // The input boxes, and the grown ones, that the text test gave to text.
    const std::vector<glyphon::SymbolBox>& InputBoxesInText() const { return m_inputInText; }
    const std::vector<glyphon::SymbolBox>& ComponentBoxesInText() const { return m_componentsInText; }
    const std::vector<Classified>& AcceptedResults() const { return m_accepted; }
    const std::vector<Accepted>& Rests() const { return m_rests; }
    const std::vector<Accepted>& Accidentals() const { return m_accidentals; }
    const std::vector<Accepted>& Pedals() const { return m_pedals; }
    const std::vector<Classified>& UnhandledSymbols() const { return m_unhandled; }
    // The accidentals a notehead took.
    const std::vector<Accepted>& HandledAccidentals() const { return m_handled; }

    // The point an accidental's note is looked for from: its box's right
    // edge, level with its middle, or with its bowl (two thirds down) for
    // the flats; and its byte in a note. Byte 0 for another code.
    static int AccidentalByte(glyphon::SymbolCode code);
    static void AccidentalReference(const glyphon::SymbolBox& box, glyphon::SymbolCode code, int* pX, int* pY);

    // The box of the blob whose first ink pixel lies in box, on the copy
    // with the stave lines taken out (a line's pixels are its columns' runs
    // up to a fifth of a space and a row longer than the staff's commonest
    // run; a symbol's ink on a line keeps them);
    // pieces of line the blob touches are put back and the blob grown again
    // until it stops changing. It reaches at most a staff height across and
    // twice that down from its first ink.
    glyphon::SymbolBox GrowBoxFromInk(const glyphon::SymbolBox& box);
    // Whether box (spacing a) is no larger than a sign before a note.
    static bool OfASignsSize(const glyphon::SymbolBox& box, int a);

private:
    int NearestStaff(const glyphon::SymbolBox& box) const;
    // Whether the box has a size a symbol can have against its staff's
    // space (more than half a space each way, at most five and a half wide
    // and ten tall).
    bool OfASymbolsSize(const glyphon::SymbolBox& box) const;
    // The lines of staff i at column x, top first; their number.
    int LinesAt(int i, int x, int* pLines) const;
    bool WithinStaff(int i, const glyphon::SymbolBox& box, int margin) const;
    bool IsBlockRest(int i, const glyphon::SymbolBox& box, int* pKind) const;
    void EraseStaveLines();
    bool RestoreTouchingLinePieces(const glyphon::SymbolBox& box);
    // The blob from seed within clip, line pieces it touches put back.
    glyphon::SymbolBox GrowWithin(InkPoint seed, const glyphon::SymbolBox& clip);
    // The box a note's sign may take about its probe box (a space spacing
    // a), no further left than column least.
    glyphon::SymbolBox SignReach(const glyphon::SymbolBox& box, int a, int least) const;
    // The blob of a note's sign from its probe box, grown only within a
    // sign's reach (a space spacing a), no further left than column least,
    // and its thin strokes beside it (a slur's that touched it) taken off.
    glyphon::SymbolBox GrowSignFromInk(const glyphon::SymbolBox& box, int a, int least);
    // The blob GrowSignFromInk's reach holds from the probe's first ink with
    // the gaps of a fifth of a space or less (two pixels at least) down
    // each column bridged: a sign whose thin strokes a scan broke, whole.
    glyphon::SymbolBox GrowBrokenSign(const glyphon::SymbolBox& box, int a, int least) const;
    // A blob that reaches the probe's end (column probeEnd, exclusive), cut
    // at its thinnest column, of a quarter of a space's ink or less, in its
    // last half space (spacing a), its rows trimmed to the ink left of the
    // cut; -1s where it has no such column.
    glyphon::SymbolBox CutAtJoin(const glyphon::SymbolBox& blob, int probeEnd, int a) const;
    // The end of probe box nearest its head: half a space (spacing a) up to
    // its last inked column; empty when the probe holds no ink. With
    // bPastHeadInk, the ink touching the probe's end (the head's own edge
    // or its ledger line) is passed over to the ink before the gap left of
    // it; empty when no such ink or gap is there.
    glyphon::SymbolBox NearHeadEnd(const glyphon::SymbolBox& box, int a, bool bPastHeadInk = false) const;
    void ResolveGroupedSymbols(const NoteheadSearch& search);

    EngineImage m_source;
    const StaffTable& m_table;
    Classifier m_classify;
    bool m_bPedals;
    std::vector<uint8_t> m_copy;
    struct LinePiece {
        int x, y0, y1; // a column's run of line pixels, both rows inclusive
    };
    std::vector<LinePiece> m_erased;
    std::vector<uint8_t> m_bare; // the copy as the lines left it, no piece put back
    std::vector<IntRect> m_textLines;
    std::vector<glyphon::SymbolBox> m_inputInText;
    std::vector<glyphon::SymbolBox> m_componentsInText;
    std::vector<glyphon::SymbolBox> m_components;
    std::vector<glyphon::SymbolBox> m_classifiable;
    std::vector<glyphon::SymbolBox> m_other;
    std::vector<Classified> m_accepted;
    std::vector<Classified> m_rejected;
    std::vector<Classified> m_unhandled;
    std::vector<Accepted> m_rests;
    std::vector<Accepted> m_accidentals;
    std::vector<Accepted> m_handled;
    std::vector<Accepted> m_pedals;
};

} // namespace qv
