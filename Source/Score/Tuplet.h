// CTupletChunkData: a tuplet, a group of notes and rests of one voice played
// in the time of a different number of normal notes (ActualNotes in the
// time of NormalNotes). It is a spanner bounded by the markers 'tup[' and
// 'tup]'; the duration chunks of its voice between them are its members,
// and every member lists the tuplets it belongs to and scales its length by
// each of them. CTupletChunk ('tup~') is its piece in one measure.
#pragma once

#include "Ids/StringIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/LongChunk.h"

#include <utility>
#include <vector>

namespace qv {

class CDurationChunk;
class CMeasure;

// A pair (normal, actual).
using TupletRatio = std::pair<int, int>;
// The five standard pairs: (2, 3), (3, 4), (4, 5), (4, 6), (4, 7).
const std::vector<TupletRatio>& GetStandardRatios();
// a * actual / normal.
int ScaleByRatio(const TupletRatio& ratio, int a);
// The number a group shows: "2", "3", ... for the standard groups, else
// "actual:normal".
CString FormatTupletText(int nNormal, int nActual);

class CTupletChunkData : public CLongChunkData {
public:
    static constexpr DWORD kDefaultBracketPitch = 0x08801000;

    explicit CTupletChunkData(DWORD nId);
    // The members forget the tuplet.
    ~CTupletChunkData() override;

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // A tuplet whose numbers cannot scale a length (either is 0) is damaged:
    // it lets go of its members and is destroyed.
    bool DropIfIncomplete(CTransaction* pTransaction) override;
    // A tuplet stays even without markers (it then has no members).
    bool IsComplete() const override { return true; }
    bool HasMarkers() const override { return true; }
    CLongChunk* NewPiece(DWORD nId) override;
    void CollectCovered() override { RebuildMembers(); }
    int GetVoice() const override { return m_nVoice; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
    void AfterVoiceChange() override { RebuildMembers(); }
    // A note head and a quarter beyond the last member (half on tablature).
    int GetEndExtension(int nStaffSpace) const override;
    // A copy for a paste: markers at the places the map gives (nothing
    // when it gives none), with the ratio, text and voice.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    // The ratio and text, then the voice; the bracket heights stay.
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther) override;

    int GetActualNotes() const { return m_nActualNotes; }
    int GetNormalNotes() const { return m_nNormalNotes; }
    const CString& GetText() const { return m_strText; }
    // Both numbers positive: the ratio may scale lengths.
    bool HasValidRatio() const { return m_nActualNotes > 0 && m_nNormalNotes > 0; }
    // Sets the ratio and text; a ratio with a number below 1 is refused.
    bool SetRatio(int nActual, int nNormal, const CString& strText);
    // Always through the atom.
    bool SetRatioUndoable(CTransaction* pTransaction, int nActual, int nNormal, const CString& strText);
    // The text from the standard table for the pair.
    bool SetRatioFromPairUndoable(CTransaction* pTransaction, const TupletRatio& ratio);
    // From a recognised number 2..10; others change nothing.
    void SetFromRecognisedNumber(int n);
    // The palette tool of the ratio.
    int GetToolIdOfRatio() const;

    // ---- bracket
    DWORD GetBracketPitch(int nIndex) const;
    void SetBracketPitch(int nIndex, DWORD nWord);
    // Through the atom with a history, else directly.
    void SetBracketPitchUndoable(CTransaction* pTransaction, int nIndex, DWORD nWord);
    // Both bracket ends three steps beyond the members' outermost point
    // (above or below as the bracket stands now).
    void FitBracketUndoable(CTransaction* pTransaction);
    // The bracket moved above or below the members and fitted there.
    void PlaceBracketUndoable(CTransaction* pTransaction, bool bBelow);

    // ---- members (kept by the duration chunks' AddTuplet and RemoveTuplet)
    void AddChunk(CDurationChunk* pChunk);
    void RemoveChunk(CDurationChunk* pChunk);
    const std::vector<CDurationChunk*>& GetMembers() const { return m_members; }
    CDurationChunk* GetNextMember(const CDurationChunk* pChunk) const;
    void DetachAllMembers();
    // The duration chunks of the voice (all four with voice -1) between the
    // markers become the members; the measures whose lengths changed
    // rebuild their vertical events.
    void RebuildMembers();
    // Takes the voice of the outermost member (on the bracket's side) and
    // moves the markers so that the group and the beams agree: a group that
    // covers most of one beam takes the whole beam, one that ends or starts
    // inside another beam stops at its edge. The bracket is fitted again.
    void NormalizeToBeams();
    // True when the group's chords are one beam and nothing else: the beam
    // starts and ends on the group's first and last members and holds every
    // chord of it (rests may stand between). Such a group is read by its
    // beam and shows its number without a bracket.
    bool IsOneBeam() const;
    // The written note value of one unit of the group, with the quarter as
    // q units: duration code and dots; false when the members do not divide
    // evenly.
    bool GetUnitValue(int q, int* pCode, int* pDots) const;

protected:
    void RecordValuesUndoable(CTransaction* pTransaction) override;
    int GetDeleteLabel() const override { return IDS_UNDO_DELETE_TUPLET; }

private:
    std::vector<CDurationChunk*> m_members;
    int m_nActualNotes = 3;
    int m_nNormalNotes = 2;
    CString m_strText;
    int m_nVoice = -1;
    DWORD m_nStartBracketPitch = kDefaultBracketPitch;
    DWORD m_nEndBracketPitch = kDefaultBracketPitch;
};

class CTupletChunk : public CLongChunk {
public:
    CTupletChunk(DWORD nId, CTupletChunkData* pData);

    bool IsPendingSelected() const override;
    void SetPendingSelected() override;
    void ClearPendingSelected() override;
    int GetToolId(CDrawnItem* pItem) override;
    // Style 0 or 3 (flat or none) moves both bracket ends together; else
    // kind bit 1 the start and bit 2 the end; the marker follows.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // The bracket's two end handles on the first and last piece.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Bracket styles: flat, angled, curved, and the number alone.
    static constexpr int kNumberOnlyStyle = 3;
    // The bracket style of the document (property 8208), 0 without one.
    int GetBracketStyle() const;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // The bracket in the document's style with its number, clipped to the
    // piece; the number alone over a group that is one beam
    // (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // The bracket's share of the line, two steps around its ends.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CTupletChunkData* GetKindData() const { return static_cast<CTupletChunkData*>(m_pData); }
};

// A tuplet with both markers, through atoms with a history (ids from the
// transaction) or directly (ids from the document's counter).
CTupletChunkData* CreateTupletUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                       CMeasure* pEndMeasure, int nEndX);

} // namespace qv
