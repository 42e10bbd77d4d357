// CLocStem: one stem of a staff with the note group that hangs on it (a
// chord of up to 16 noteheads), the beam summaries of its two ends and the
// notehead candidates searched along it. CLocNote is one notehead of it.
//
// NotePos, the position code of a note: 128 plus the half staff spaces above
// the bottom stave line; on a five-line staff 128 is the bottom line, 136
// the top line, 127 the space below the staff, 138 the first ledger line
// above it. Lines have even codes, spaces odd ones.
#pragma once

#include "Recognition/PageAnalysis/BeamSegment.h"
#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CPageLocator;
struct StaveParams;

inline constexpr int kMaxStemNotes = 16;
inline constexpr int kMaxNoteTries = 56;
// The adding steps refuse a note once a group holds this many.
inline constexpr int kMaxSearchedNotes = 15;
// Notehead symbol codes of the classifier networks.
inline constexpr int kCodeSolidHead = 169;
inline constexpr int kCodeHollowHead = 170;
inline constexpr int kCodeNoHead = 171;

// Unites b into a; an empty rectangle on either side adds nothing.
void UniteRect(IntRect& a, const IntRect& b);

struct CLocNote {
    int32_t FromSecondList = 0;
    int32_t Taken = 0; // 0 marks a note for removal
    IntRect HeadRect;
    int32_t LeftOfStem = 0;
    int32_t Solid = 0;
    double FitScore = 0;
    int32_t NotePos = 0;
    IntRect AccidentalRect;
    int32_t AccidentalKind = -1;
    int32_t AccidentalValue = 0;
    int32_t DotCount = 0;
    IntRect DotRect;
    int32_t StaffOffset = 0; // -1 the staff above, +1 the staff below
    uint8_t ClassifyHollow = 0;
    uint8_t FirstAttempt = 0;
    int32_t HollowMeasure = 0;
    CPageLocator* pLocator = nullptr;

    // Everything but the page locator cleared; no accidental.
    void Reset();
    // A note at position code and head rectangle; the rest reset.
    void Take(int nNotePos, const IntRect& head);
};

// The beam lines leaving one end of a stem (end 0 the top, 1 the bottom).
struct EndSummary {
    int32_t leftCount = 0;
    int32_t rightCount = 0;
    int32_t stackStartY = 0;
    int32_t leftInnerY = 0;
    int32_t rightInnerY = 0;
    int32_t thickness = 0; // positive at the top end, negative at the bottom end
    double slope = 0;

    bool HasLines() const { return leftCount > 0 || rightCount > 0; }
};

// A place along a stem where a notehead is looked for.
struct NoteTry {
    IntRect rect;
    int32_t side = 0; // 0 left of the stem, 1 right
    int32_t NotePos = 0;
};

class CLocStem {
public:
    CLocStem() = default;
    // Bound to the page locator (the stem, both beam segments and every
    // note point to it) and reset.
    explicit CLocStem(CPageLocator* pLocator);
    // Copies every field but SecondTries; NoteOrder points into the copy.
    CLocStem(const CLocStem& other) { Assign(other); }
    CLocStem& operator=(const CLocStem& other)
    {
        Assign(other);
        return *this;
    }

    void Reset();
    void Assign(const CLocStem& source);

    // Note i (0 to 15); CLocExc_BadNumNote(i) for any other index.
    CLocNote& Note(int i);
    const CLocNote& Note(int i) const;
    bool HasNotePos(int nNotePos) const;
    // Adds a note taken directly (from a symbol of the dispatcher) and grows
    // the group's boxes over it. A full group (16 notes) refuses it with
    // CLocExc_NoEmptyNote.
    CLocNote& AddNote(int nNotePos, const IntRect& head);
    // The end's beam segment; CLocExc_NotRecognizedBeam when it has none.
    BeamSegment& EndSegment(int nEnd);
    BeamSegment& EndSegmentRaw(int nEnd) { return m_beams[nEnd & 1]; }

    // The places along the stem where a head may sit: on every line
    // position beside it (ledger and stave lines) and in the spaces between,
    // on both sides, into Tries (at most 56); the ledger lines of the side
    // with more of them into LedgerCount and LedgerRect. Nothing changes
    // when Tries is already filled. Returns the number of places.
    int BuildTries(const StaveParams& params);
    // A note for each candidate at which a head is measured (on a page of
    // thin stems a failed candidate is tried once more 3 pixels further
    // from the stem). CLocExc_NoEmptyNote once 15 notes are held.
    void MeasureTries(const StaveParams& params);
    // The full notehead search of the stem; 1 when it became a note group.
    int LocateNotes(StaveParams& params);

    void UpdateNoteRects();
    void UpdateBounds(bool bRecompute);
    // 0 when the heads hang at the bottom end (stem up), 1 at the top end.
    void UpdateDirection();

    int32_t NotesLocated = 0;
    int32_t CrossStaffCandidate = 0;
    IntRect StemRect;
    IntRect Bounds;
    uint32_t Direction = 0;
    CPageLocator* pLocator = nullptr;
    EndSummary Ends[2];
    NoteTry Tries[kMaxNoteTries];
    int32_t TryCount = 0;
    NoteTry SecondTries[kMaxNoteTries];
    int32_t SecondTryCount = 0;
    CLocNote Notes[kMaxStemNotes];
    CLocNote* NoteOrder[kMaxStemNotes] = {};
    int32_t NoteCount = 0;
    IntRect NotesRect;
    IntRect NotesAccRect;
    int32_t HasSolid = 1;
    int32_t AddedByDispatcher = 0;
    int32_t Breve = 0; // a stemless group whose head stands between upright strokes
    int32_t LeftCount = 0;
    int32_t RightCount = 0;
    int32_t LedgerCount = 0;
    IntRect LedgerRect;
    int32_t GroupDotCount = 0;
    int32_t DotsRight = 0;
    IntRect MarkRects[16];
    int32_t MarkFlags = 0;
    int32_t FlagCount = 0;
    IntRect FlagsRect;
    int32_t Emitted = 0;
    uint8_t QuickSearch = 0;

private:
    BeamSegment m_beams[2];
};

// NotePos of the middle of the rectangle on the staff of the parameters
// (ties between a line and a space go to the upper one).
int StavePosCode(const StaveParams& params, const IntRect& rect);

} // namespace qv
