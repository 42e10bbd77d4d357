// Two-chord tremolos ('tre-'): the slanted bars between two chords of a
// voice that are played as a fast alternation of the two. The tremolo is
// bounded by the chords themselves (no markers); each chord points back to
// it. Its pieces ('tre~') draw the bars, clipped to their measures.
#pragma once

#include "Ids/ToolIds.h"
#include "Score/LongChunk.h"
#include "Score/TwoEndSpanner.h"

#include <vector>

namespace qv {

class CStemChunk;

extern template class CTwoEndSpannerData<CLongChunkData, CStemChunk>;

inline constexpr DWORD TAG_LONG_TREMOLO = MakeTag("tre-");

// One note of a played two-chord tremolo: its start from the first chord's
// start, its length, and which chord sounds (false the first).
struct TremoloNote {
    int start;
    int length;
    bool second;
    bool operator==(const TremoloNote&) const = default;
};
// The alternation the bars ask for over nDuration ticks (nQuarter to the
// quarter): n bars alternate in notes of a quarter / 2^n, the first chord
// first, the last note ending where the tremolo ends. The first chord
// alone over the whole duration when no alternation fits or the bar count
// is no valid one.
std::vector<TremoloNote> PlanTremolo(int nStrokes, int nDuration, int nQuarter);

class CLongTremoloChunkData : public CTwoEndSpannerData<CLongChunkData, CStemChunk> {
public:
    // The property index of the bar count, and the counts a tremolo may have.
    static constexpr int kPropertyStrokes = 2;
    static constexpr int kMinStrokes = 1;
    static constexpr int kMaxStrokes = 8;
    static bool IsValidStrokeCount(int nStrokes) { return nStrokes >= kMinStrokes && nStrokes <= kMaxStrokes; }

    explicit CLongTremoloChunkData(DWORD nId);
    // Lets both chords go and destroys the pieces.
    ~CLongTremoloChunkData() override;

    // The spanner body, the two chord ids and the bar count.
    void Read(CRozReader* pReader) override;
    // The first matching cell of the third row binds a chord.
    void Link(CScoreObject* pObject) override;
    // A bar count no alternation can be planned for (0, or more bars than a
    // tick can halve) marks the record as damaged: it is dropped.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    bool IsHidden() const override;
    // The pieces from the first chord's measure to the second's; the staff
    // lays them out.
    void Recalc() override;
    void AfterChange() override;
    // Inside the caller's step: the bar count recorded, both chords let go,
    // then the data. A transaction is required.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetProperty(int nIndex) const override;
    // A bar count outside the valid range is ignored.
    void SetProperty(int nIndex, int nValue) override;
    // The first chord's voice, else the second's.
    int GetVoice() const override;
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    // The chord is bound, the pieces rebuilt and laid out.
    bool AssociateChunk(CChunk* pChunk) override;
    bool DeassociateChunk(CChunk* pChunk) override;
    CLongChunk* NewPiece(DWORD nId) override;

    CStemChunk* GetFirstStem() const { return m_pFirstEnd; }
    CStemChunk* GetSecondStem() const { return m_pSecondEnd; }
    int GetStrokes() const { return m_nStrokes; }
    // How many of the bars join the stems (or span the room between two
    // stemless heads); the others float between the stems.
    int GetJoinedBars() const;
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetFirstY() const { return m_nFirstY; }
    int GetSecondY() const { return m_nSecondY; }
    // The chord takes the first empty end and points to the tremolo.
    void AssociateStem(CStemChunk* pStem);
    void ReleaseStem(CStemChunk* pStem);

protected:
    void BindEnd(CStemChunk* pStem) override { AssociateStem(pStem); }
    void UnbindEnd(CStemChunk* pStem) override { ReleaseStem(pStem); }

private:
    // Whole notes and breves have no stem for the bars to meet.
    static bool HasStem(const CStemChunk* pChord);
    // The edge the bars stack from so that they stand centred on the heads
    // of a chord without a stem.
    int BarsCentredOn(const CStemChunk* pChord) const;
    // The most two heads' bars slant: a staff space.
    static constexpr int kMaxHeadToHeadRise = 512;

    int m_nStrokes = 1;
    int m_nTotalWidth = 1;
    int m_nFirstY = 0;
    int m_nSecondY = 0;
};

class CLongTremoloChunk : public CLongChunk {
public:
    CLongTremoloChunk(DWORD nId, CLongTremoloChunkData* pData);

    // The bars from the first chord's stem end to the second's, clipped to
    // the piece.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The tremolo's deletion; true.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // A tremolo cannot be dragged.
    void AddHitItems(CHandlePool*, std::vector<int>*, ChunkGraphicEntry*) override {}
    void DragTo(CDrawnItem*, int, int, CTransaction*) override {}
    int GetToolId(CDrawnItem*) override { return 0; }

    CLongTremoloChunkData* GetKindData() const { return static_cast<CLongTremoloChunkData*>(m_pData); }
};

// What a two-chord tremolo tool (ID_TOOL_TWO_CHORD_TREMOLO_1..4: one to four bars) does to a
// chord, as one step "Insert tremolo": a chord in a tremolo gets the tool's
// bar count; otherwise, when its voice has a next chord along the staff, the
// beams of both chords go and a tremolo of that many bars joins them. The
// tremolo, or null when the tool does not apply.
CLongTremoloChunkData* ApplyTwoChordTremoloToolUndoable(CTransaction* pTransaction, CStemChunk* pStem, int nTool);

} // namespace qv
