// CLongChunkData: the stored data of a spanner (a symbol that runs over a
// stretch of one staff: beams, slurs, ties, tuplets, hairpins, ottavas ...).
// It belongs to its staff, not to a measure; the chunks that bound it
// (markers in measures, or stems and notes) are its start and end.
#pragma once

#include "Score/ScoreObject.h"

namespace qv {

class CChunk;
class CRozWriter;
class CStaff;

class CLongChunkData : public CScoreObject {
public:
    CLongChunkData(DWORD nTag, DWORD nId);

    // Staff id, start and end ids, hidden byte; the kind's body follows.
    void Read(CRozReader* pReader) override;
    // Kinds bind their ends by their marker tags; the staff that lists the
    // data binds it (SetStaffPointer).
    void Link(CScoreObject* pObject) override;

    virtual bool IsHidden() const { return m_bHidden; }
    virtual void SetHidden(bool bHidden) { m_bHidden = bHidden; }
    // The kind's subtype, its second constructor value; 0 by default.
    virtual int GetCreationParameter() const;
    // Exactly three rows: the staff, the two ends, and a row for the kind.
    virtual void PrepareLinkIds();
    virtual void Write(CRozWriter* pWriter);
    virtual void WriteBody(CRozWriter* pWriter, bool bSelectionOnly);

    CChunk* GetStart() const { return m_pStart; }
    CChunk* GetEnd() const { return m_pEnd; }
    CStaff* GetStaff() const { return m_pStaff; }
    // Only the staff's own bookkeeping: the staff that holds the data.
    void SetStaffPointer(CStaff* pStaff) { m_pStaff = pStaff; }

protected:
    CChunk* m_pStart = nullptr;
    CChunk* m_pEnd = nullptr;
    CStaff* m_pStaff = nullptr;
    bool m_bHidden = false;
};

} // namespace qv
