// CClefChunk: a clef standing at a place in a measure. From there on along
// the staff it maps staff positions to pitches; it marks percussion and
// tablature staves and carries a tablature staff's open-string tuning. It
// keeps the lists of the measures and vertical events that point to it, so
// that none keeps a pointer to a destroyed clef.
#pragma once

#include "Score/MeasureChunk.h"

#include <array>
#include <vector>

namespace qv {

class CVeBaseChunk;

inline constexpr DWORD TAG_CLEF = MakeTag("clef");

// The open string of a tablature line when the clef stores no tuning: a
// guitar on six lines, a bass an octave lower otherwise.
int DefaultTabStringPitch(int nLineCount, int nString);

// The staff positions (32768 the bottom line) of the first to seventh
// accidental of a key signature in the clef, in the order sharps or flats
// are written; all on the bottom line for percussion and tablature clefs.
// A type outside the table reads as a treble clef.
std::array<int, 7> ClefKeySignaturePositions(int nClefType, bool bFlats);

class CClefChunk : public CMeasureChunk {
public:
    enum Type {
        TYPE_TREBLE = 1,
        TYPE_BASS = 2,
        TYPE_TREBLE_8_ABOVE = 6,
        TYPE_TREBLE_8_BELOW = 7,
        TYPE_BASS_8_ABOVE = 8,
        TYPE_BASS_8_BELOW = 9,
        TYPE_PERCUSSION = 10,
        TYPE_TABLATURE = 11,
        TYPE_C_LINE_1 = 12,
        // Clefs on lines the table above has none for: the F clef on the
        // third (baritone) and fifth line (sub-bass), the G clef on the
        // first (French violin) and the C clef on the fifth line.
        TYPE_F_LINE_3 = 13,
        TYPE_F_LINE_5 = 14,
        TYPE_G_LINE_1 = 15,
        TYPE_C_LINE_5 = 16,
        // Added to an octave clef (6 to 9): its figure is a 15, two octaves.
        // The stored type byte keeps the octave clef; the record's own
        // trailing field says two octaves, so files without such a clef
        // read and write exactly as before.
        TWO_OCTAVES = 0x100,
        TYPE_TREBLE_15_ABOVE = TWO_OCTAVES | TYPE_TREBLE_8_ABOVE,
        TYPE_TREBLE_15_BELOW = TWO_OCTAVES | TYPE_TREBLE_8_BELOW,
        TYPE_BASS_15_ABOVE = TWO_OCTAVES | TYPE_BASS_8_ABOVE,
        TYPE_BASS_15_BELOW = TWO_OCTAVES | TYPE_BASS_8_BELOW,
    };
    // Whether the type is one of the table's (1 to 16), or an octave clef
    // with two octaves: any other value comes from a damaged file or a
    // caller's fault.
    static bool IsKnownType(int nType)
    {
        return (nType >= TYPE_TREBLE && nType <= TYPE_C_LINE_5)
               || (nType >= TYPE_TREBLE_15_ABOVE && nType <= TYPE_BASS_15_BELOW);
    }
    // The clef of the table a type is drawn and keyed as: an octave clef for
    // its two-octave form.
    static int BaseType(int nType) { return nType & ~TWO_OCTAVES; }
    // The octaves between the written and the sounding notes: up (above)
    // positive, 0 for clefs without a figure.
    static int OctaveChange(int nType);

    explicit CClefChunk(DWORD nId);
    // Every measure and event that points to it lets go of it.
    ~CClefChunk() override;

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // A clef whose stored type is outside the table leaves its measure and
    // is destroyed (logged as damaged).
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    // Reports the pending selection and selects the clef whatever it was.
    bool CommitSelection() override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One handle that moves the clef along the measure, except on the copy
    // that stands at a system's start.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // A clef inside a measure is never dragged onto its start: x <= 0 becomes 1.
    bool SetPositionUndoable(CTransaction* pTransaction, int x) override;
    // A drag stops a margin before the neighbouring event or clef.
    bool AdjustPosition(int x, int* pProposed, int nExtra) override;
    // Pastes a copy at its offset place (moving on to following measures);
    // with paste options only where they allow clefs. Nothing is pasted
    // beyond the last measure of the staff.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    int GetToolId(CDrawnItem* pItem) override;
    // Lets go of every measure and event that pointed to it, then moves.
    bool SetMeasure(CMeasure* pMeasure) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;

    int GetType() const { return m_nType; }
    // False, and nothing changes, for a type outside the table.
    bool SetType(int nType);
    // With an undo history an atom; otherwise the change is made at once.
    // False for a type outside the table.
    bool SetTypeUndoable(CTransaction* pTransaction, int nType);
    void SetTabStringPitchUndoable(CTransaction* pTransaction, int nString, int nPitch);
    // One step "Delete clef": with history the type, visibility and tuning
    // are recorded first, so that undo brings the clef back as it was.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    // The stored pitch of the string, else the default tuning for the line
    // count of the clef's measure.
    int GetTabStringPitch(int nString) const;
    // Grows the tuning to the string when needed.
    void SetTabStringPitch(int nString, int nPitch);
    const std::vector<int>& GetTabStringPitches() const { return m_tabStringPitches; }
    int GetWidth(int nStaffSpace, bool bSmall) const;
    // The staff position (32768 the bottom line of five) of the top of the
    // clef's ink as placed in the entry (full size at a line's start, small
    // inside it), its octave figure included: what a measure number above
    // it keeps clear of.
    int GetInkTopPosition(const ChunkGraphicEntry& entry) const;
    // The staff positions of the lowest and highest ink of the clef, full
    // size or small; the clef's entry spans them.
    struct InkRange {
        int bottom;
        int top;
    };
    InkRange GetInk(bool bSmall) const;
    // The staff position (32768 the bottom line) at which middle C is
    // written; 0 for percussion and tablature clefs.
    int GetMiddleCPosition() const;
    // The diatonic step of a staff position: 35 is middle C, 7 an octave.
    int DiatonicFromStaffPosition(int nPosition) const;
    // The staff position of a step (C 0 .. B 6) in an octave, middle C's
    // octave being 5.
    int StaffPositionFromDiatonic(int nStep, int nOctave) const;
    // The glyph the drawing routine draws and the staff position of its
    // reference point (a treble clef's for a type outside the table).
    int GetGlyph() const;
    int GetGlyphPosition() const;

    // The back-lists, kept in ascending system index.
    void AddStartMeasure(CMeasure* pMeasure);
    void RemoveStartMeasure(CMeasure* pMeasure);
    void AddEndMeasure(CMeasure* pMeasure);
    void RemoveEndMeasure(CMeasure* pMeasure);
    void AddEvent(CVeBaseChunk* pEvent);
    void RemoveEvent(CVeBaseChunk* pEvent);
    const std::vector<CMeasure*>& GetStartMeasures() const { return m_startMeasures; }
    const std::vector<CMeasure*>& GetEndMeasures() const { return m_endMeasures; }
    const std::vector<CVeBaseChunk*>& GetClefEvents() const { return m_clefEvents; }

private:
    // Lets every measure and event of the lists drop its pointer.
    void ReleaseUsers();

    std::vector<CMeasure*> m_startMeasures;
    std::vector<CMeasure*> m_endMeasures;
    std::vector<CVeBaseChunk*> m_clefEvents;
    int m_nType = TYPE_TREBLE;
    std::vector<int> m_tabStringPitches;
};

} // namespace qv
