// CSlurChunkData: a slur ("legato"), a curve over chords of one voice that
// are played smoothly. It is an arc bounded by the markers 'slu[' and
// 'slu]'; between them it covers the chords of its voice, which list it in
// turn. Its shape is the user's: the control points are set when it is
// placed and changed by its handles, only its length follows the layout.
// CSlurChunk ('slu~') is its piece in one measure.
#pragma once

#include "Ids/StringIds.h"
#include "Ids/ToolIds.h"
#include "Score/Arc.h"

#include <vector>

namespace qv {

class CDurationChunk;
class CMeasure;
class CScore;
class CStemChunk;
class CVerticalEventChunk;

// The drag handles of a slur piece.
enum SlurHandle { SLUR_HANDLE_START = 0, SLUR_HANDLE_FIRST_INNER = 1, SLUR_HANDLE_SECOND_INNER = 2, SLUR_HANDLE_END = 3 };

class CSlurChunkData : public CArcChunkData {
public:
    static constexpr DWORD kDefaultEndPitch = 0x08800A00;
    static constexpr BYTE kExtensionOff = 0x80;

    explicit CSlurChunkData(DWORD nId);
    // Lets its chords go.
    ~CSlurChunkData() override;

    // The arc body, then voice, extension and flag bytes; an end height
    // without staff bits refers to the own staff.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool HasMarkers() const override { return true; }
    CLongChunk* NewPiece(DWORD nId) override;
    void AfterChange() override;
    // The chords of the voice between the markers; the end marker then
    // stands one unit after the last covered event. While the document
    // records an edit the marker's move is recorded with it, so that undo
    // puts the marker back and the slur covers again what it covered.
    void CollectCovered() override;
    // The end marker to the place in the measure (another measure of the
    // staff too), the pieces and covered chords following, but with no
    // snapping of the marker: what undo and redo of a recorded move need.
    bool MoveEndTo(CMeasure* pMeasure, int nPlace);
    int GetVoice() const override { return m_nVoice; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
    void AfterVoiceChange() override { Recalc(); }
    // The curve starts 9/16 of a space right of the start marker and ends
    // three quarters of a head beyond the end marker.
    int GetStartExtension(int nStaffSpace) const override;
    int GetEndExtension(int nStaffSpace) const override;
    // One step "Delete legato"; a transaction is required. True when the
    // slur was deleted, with or without history.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    // A copy for a paste (none on tablature): markers at the places the map
    // gives, the properties, and the ends shifted by the notes' distance.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    // The four points and the legato extension.
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther) override;
    void MarkCovered(bool bMark) override;

    // ---- covered chords (kept by the chords' AddSlur and RemoveSlur)
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    void ClearStems();
    const std::vector<CStemChunk*>& GetStems() const { return m_stems; }
    bool IsFirstCoveredEvent(const CVerticalEventChunk* pEvent) const;
    bool IsLastCoveredEvent(const CVerticalEventChunk* pEvent) const;
    // Runs of covered chords that share one event count once.
    int CountCoveredEvents() const;
    // Puts the ends two steps beyond the outermost note or stem end of the
    // first and last covered events, on the side asked for, and fits the
    // curvature to them, then raises the curve (its inner points, and its
    // ends where those would have to rise more than three spaces) until it
    // passes half a space clear of every event between. Every spanner of
    // the staff is recalculated first, or only this slur when the caller
    // has just recalculated the staff (fitting many slurs of one staff in
    // a row).
    void FitToNotesUndoable(CTransaction* pTransaction, bool bBelow, bool bWholeStaff = true);

    // ---- legato extension: percent of each note's length, and off
    int GetLegatoExtension() const { return m_nLegatoExtension & 0x7F; }
    bool IsLegatoExtensionOff() const { return (m_nLegatoExtension & kExtensionOff) != 0; }
    BYTE GetLegatoExtensionByte() const { return m_nLegatoExtension; }
    void SetLegatoExtension(int nPercent, bool bOn);
    bool GetSlurFlag() const { return m_bSlurFlag; }
    void SetSlurFlag(bool bFlag) { m_bSlurFlag = bFlag; }
    // How the curve is drawn: a solid engraved curve, dashes or dots (an
    // editorial slur). Stored after the record's fields only when not solid.
    enum LineType : BYTE { LINE_SOLID = 0, LINE_DASHED = 1, LINE_DOTTED = 2 };
    LineType GetLineType() const { return m_nLineType; }
    void SetLineType(LineType nType) { m_nLineType = nType; }
    // One step "Slur properties".
    bool SetLegatoExtensionUndoable(CTransaction* pTransaction, int nPercent, bool bOn);

    // The curve of a piece: the whole slur's four points seen from the
    // piece's entry; with clip the inner points are kept between the ends.
    void ComputeCurve(const CLongChunk* pPiece, int nEntryLeft, int nEntryRight, int nStaffSpace, bool bClip,
                      ArcPoint* pPoints) const;
    // Moves a handle of the curve to (x, y) (the handle standing at
    // nHandleX with its offset); the end handles take their marker along.
    void DragHandle(int nHandle, int x, int y, int nHandleX, int nOffset, CTransaction* pTransaction);

protected:
    void RecordValuesUndoable(CTransaction*) override {}
    int GetDeleteLabel() const override { return IDS_UNDO_DELETE_SLUR; }

private:
    // The chords of the voice between the markers, and nothing more.
    void CoverChords();
    // The last step of the fit to the notes: the curve raised clear of the
    // events between its ends.
    void ClearCoveredUndoable(CTransaction* pTransaction, bool bBelow);
    // Puts the end marker at the place, directly.
    void PlaceEnd(CMeasure* pMeasure, int nPlace);

    std::vector<CStemChunk*> m_stems;
    int m_nVoice = -1;
    BYTE m_nLegatoExtension;
    bool m_bSlurFlag = false;
    LineType m_nLineType = LINE_SOLID;
};

class CSlurChunk : public CArcChunk {
public:
    CSlurChunk(DWORD nId, CSlurChunkData* pData);

    bool IsPendingSelected() const override;
    void SetPendingSelected() override;
    void ClearPendingSelected() override;
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // The start and first inner handle on the first piece, the second inner
    // and end handle on the last, each pair linked.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    int GetToolId(CDrawnItem*) override { return ID_TOOL_LEGATO; }
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // The curve clipped to the piece, in the slur colour (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // From the extended start to the extended end, collapsed at the left
    // end when that range would be inverted; vertically the curve's points.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CSlurChunkData* GetKindData() const { return static_cast<CSlurChunkData*>(m_pData); }
};

// Every slur of the score takes the chords between its markers, its end
// marker moving to one unit after the last of them, recorded in the step
// the document's transaction has open. An edit that changed what a slur
// covers without moving its marker (its last chord deleted) keeps the move
// in its own step: the layout would otherwise make it outside any step,
// and undo would give the slur back short.
void SnapSlurEndsUndoable(CScore* pScore);

// A slur with both markers on the start measure's staff.
CSlurChunkData* CreateSlurUndoable(CTransaction* pTransaction, CMeasure* pStartMeasure, int nStartX,
                                   CMeasure* pEndMeasure, int nEndX);

} // namespace qv
