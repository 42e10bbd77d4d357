// The accelerando line ('acc-', pieces 'acc~', markers 'acc[' and 'acc]'):
// "accel.", "decel." or "rit." followed by a line over the stretch in
// which the tempo speeds up or slows down, or the user's own text. Its
// begin and end values are percent of the tempo in force at its start.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Score/TempoSpanner.h"

namespace qv {

inline constexpr DWORD TAG_ACCELERANDO = MakeTag("acc-");

// The kinds of accelerando lines.
enum AccelerandoSubtype { ACCEL_ACCELERANDO = 3, ACCEL_DECELERANDO = 4, ACCEL_RITARDANDO = 9 };

class CAccelerandoChunkData : public CTempoChunkData {
public:
    static constexpr DWORD kDefaultBasePitch = 0x08801000;

    // A kind other than 3, 4 or 9 becomes an accelerando from 100 to 150
    // percent (the record then supplies what it stores).
    CAccelerandoChunkData(DWORD nId, int nSubtype);

    // The tempo spanner body, then subtype, begin and end (u16 each) and
    // the text (from 577 on).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool HasMarkers() const override { return true; }
    bool IsComplete() const override { return true; }
    int GetCreationParameter() const override { return m_nSubtype; }
    CLongChunk* NewPiece(DWORD nId) override;
    int GetEndExtension(int nStaffSpace) const override { return nStaffSpace * 9 / 8; }
    // A copy at the places the paste map gives, carried into the following
    // measures; none when a marker's measure is not in the map.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    // Base pitch, values and text of the source.
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource) override;
    void SetUncommonName(const CString& strName) override { m_strText = strName; }
    CString GetUncommonName() const override { return m_strText; }

    int GetSubtype() const { return m_nSubtype; }
    // One step "Accelerando/decelerando properties" (no direct path).
    bool SetBeginEndValuesUndoable(CTransaction* pTransaction, int nBegin, int nEnd);

protected:
    // The values undo gives a re-created line back.
    void RecordValuesUndoable(CTransaction* pTransaction) override;
    // "Delete accelerando", "Delete decelerando" or "Delete ritenuto".
    int GetDeleteLabel() const override;

private:
    int m_nSubtype;
    CString m_strText;
};

class CAccelerandoChunk : public CLongChunk {
public:
    CAccelerandoChunk(DWORD nId, CAccelerandoChunkData* pData);

    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // By kind; any other kind reports the accelerando's tool.
    int GetToolId(CDrawnItem* pItem) override;
    // "accel.", "decel." or "rit." (or the text) where the line begins.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // From the piece's left to its right (plus the end extension), a step
    // below the line to two steps above it.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CAccelerandoChunkData* GetKindData() const { return static_cast<CAccelerandoChunkData*>(m_pData); }
};

} // namespace qv
