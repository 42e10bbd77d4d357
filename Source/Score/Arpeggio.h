// Arpeggios ('arpg'): the wavy line before a chord. An arpeggio belongs to
// one vertical event (not to its measure's chunk list) and covers a range of
// staff positions; arpeggios of events on consecutive staves may be
// connected, upper to lower, into a chain drawn as one line across the
// staves (a piano arpeggio over both hands). Playback spreads the onsets of
// the covered notes over a share of the chord's duration.
#pragma once

#include "Ids/ToolIds.h"
#include "Score/Chunk.h"

#include <vector>

namespace qv {

class CNoteChunk;
class CPasteAssociationsMap;
class CVerticalEventChunk;

inline constexpr DWORD TAG_ARPEGGIO = MakeTag("arpg");
inline constexpr int ARPEGGIO_PLAIN = 0;
inline constexpr int ARPEGGIO_ARROW = 1;

class CArpeggioChunk : public CChunk {
public:
    static constexpr int kDefaultSpread = 32;
    // Handle kinds of the chain's two ends.
    enum { HANDLE_TOP = 0, HANDLE_BOTTOM = 1 };

    CArpeggioChunk(DWORD nId, int nKind);
    // Leaves its event and its neighbours (which refresh their notes).
    ~CArpeggioChunk() override;

    // The whole chain is selected together.
    void SetPendingSelected() override;
    void ClearPendingSelected() override;
    // Event id, upper and lower ids, kind, top, bottom, spread.
    void Read(CRozReader* pReader) override;
    void Link(CScoreObject* pObject) override;
    // A neighbour that does not name this arpeggio back (a damaged file) is
    // let go, and a chain that comes round in a ring is cut, so that the
    // chain is a list both ways with a top and a bottom.
    void AfterLoad() override;
    // An arpeggio whose event was not found belongs to nobody: it goes.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Row 0 the event, row 2 the upper and lower arpeggio.
    void PrepareLinkIds() override;
    // The top handle (kind 0) or the bottom handle (kind 1), y a pitch
    // position; the other end gives way when it would be passed.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // Handles at the chain's ends only.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Only the lowest arpeggio of a chain draws, from the chain's top to its
    // own bottom across the staff lines; the others hand the drawing down
    // when nExtra (draw all) is set.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Delete arpeggio" that deletes the whole chain; undo brings
    // it back connected, with positions and spreads.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem*) override { return ID_TOOL_ARPEGGIO; }
    // Left of the event's x by the widest accidental of the chain's chords.
    void Place(CGraphicEntryPool* pPool, int nX, int nStaffSpace, std::vector<int>* pIndices);

    int GetKind() const { return m_nKind; }
    CArpeggioChunk* GetUpper() const { return m_pUpper; }
    CArpeggioChunk* GetLower() const { return m_pLower; }
    CVerticalEventChunk* GetVerticalEvent() const { return m_pEvent; }
    int GetTopPosition() const { return m_nTop; }
    int GetBottomPosition() const { return m_nBottom; }
    int GetPlaybackSpread() const { return m_nSpread; }
    // The first and last arpeggio of the chain.
    CArpeggioChunk* GetTopmost() const;
    CArpeggioChunk* GetLowest() const;

    // The event learns its arpeggio.
    void SetVerticalEvent(CVerticalEventChunk* pEvent);
    // Connects the arpeggio below (null: none); with bBothSides the old and
    // new lower ones learn their upper link.
    void ConnectNext(CArpeggioChunk* pLower, bool bBothSides);
    void SetPitchRange(int nTop, int nBottom);
    // The spread goes along the whole chain.
    void SetPlayback(int nSpread);
    // The notes the arpeggio spreads: each note of the event's chords whose
    // position lies in the range, or beyond it on the side of a neighbour.
    std::vector<CNoteChunk*> GetCoveredNotes() const;
    // Refills the MIDI note group from the covered notes (nothing until
    // arpeggios have their MIDI groups).
    void UpdateMidiNotes() {}
    // Leaves the event; destroys itself with bDestroy.
    void DetachAndDestroy(bool bDestroy);
    // Whether the events of the chain accept x: its own (unless both
    // directions are asked), the upper neighbours' and the lower ones'.
    bool ChainAccepts(int x, bool bUpward, bool bDownward) const;
    // Moves the events of the chain to x.
    bool MoveChain(CTransaction* pTransaction, int x, bool bUpward, bool bDownward);

    // ---- editing through atoms
    bool ChangePitchesUndoable(CTransaction* pTransaction, int nTop, int nBottom);
    bool SetPlaybackUndoable(CTransaction* pTransaction, int nSpread);
    bool ConnectUndoable(CTransaction* pTransaction, CArpeggioChunk* pLower);
    bool DisconnectUndoable(CTransaction* pTransaction, CArpeggioChunk* pNeighbour);
    // The copy of a paste on the target event, connected to the copies of
    // its neighbours pasted before it.
    CArpeggioChunk* InsertCopyUndoable(CVerticalEventChunk* pTarget, CTransaction* pTransaction,
                                       CPasteAssociationsMap* pMap);

private:
    int m_nKind;
    CArpeggioChunk* m_pUpper = nullptr;
    CArpeggioChunk* m_pLower = nullptr;
    CVerticalEventChunk* m_pEvent = nullptr;
    int m_nTop = 0x7FFFFFFF;
    int m_nBottom = 0;
    BYTE m_nSpread = kDefaultSpread;
};

} // namespace qv
