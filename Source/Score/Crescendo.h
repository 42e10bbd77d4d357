// The two dynamics spanners. The crescendo word line ('cre-', pieces
// 'cre~') prints "crescendo" or "decrescendo", or the user's own text,
// where its stretch begins. The hairpin ('dyn-', pieces 'dyn~') draws the
// opening (subtype 1) or closing (2) wedge across the whole stretch and is
// reshaped by its handles. Chord tracking and the per-mille factors are
// those of DynamicsSpanner.h.
#pragma once

#include "Score/DynamicsSpanner.h"

namespace qv {

inline constexpr DWORD TAG_CRESCENDO = MakeTag("cre-");
inline constexpr DWORD TAG_HAIRPIN = MakeTag("dyn-");

// Hairpin handle kind bits beyond the framework's (1 start, 2 end, 4 line).
enum HairpinHandleBits { HAIRPIN_HANDLE_OPENING = 8, HAIRPIN_HANDLE_UPPER = 16, HAIRPIN_HANDLE_LOWER = 32 };

class CCrescendoChunkData : public CRelativeDynamicChunkData {
public:
    CCrescendoChunkData(DWORD nId, int nSubtype);

    // The relative dynamics body, then the text (from 577 on).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // Base pitch, voice, text and factors of the source.
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource) override;
    void SetUncommonName(const CString& strName) override { m_strText = strName; }
    CString GetUncommonName() const override { return m_strText; }
    CLongChunk* CreatePiece(DWORD nId) override;

private:
    CString m_strText;
};

class CHairpinChunkData : public CRelativeDynamicChunkData {
public:
    static constexpr DWORD kDefaultBasePitch = 0x08801300;
    static constexpr int kDefaultOpening = 512;
    // A wedge never closes below half a step each way.
    static constexpr int kMinOpening = 128;

    CHairpinChunkData(DWORD nId, int nSubtype);

    // The relative dynamics body, then the opening (i32).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool IsHairpin() const override { return true; }
    // The half height of the open end, in pitch-position units.
    int GetProperty0() const override { return m_nOpening; }
    void SetProperty0(int nValue) override { m_nOpening = nValue; }
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pSource) override;
    CLongChunk* CreatePiece(DWORD nId) override;
    // A wedge that starts or stops where a dynamics mark of its height
    // stands keeps a small gap to the mark's letters instead of running
    // through them; it never gets shorter than two staff spaces for it.
    int GetStartLineX() const override;
    int GetEndExtension(int nStaffSpace) const override;

protected:
    void RecordValuesUndoable(CTransaction* pTransaction) override;

private:
    int m_nOpening = kDefaultOpening;
};

class CCrescendoChunk : public CDynamicCommonChunk {
public:
    CCrescendoChunk(DWORD nId, CCrescendoChunkData* pData);
};

// The hairpin's piece.
class CHarpinChunk : public CDynamicCommonChunk {
public:
    CHarpinChunk(DWORD nId, CHairpinChunkData* pData);

    // Opening handles set the opening; the line handle moves the wedge;
    // end handles drag their marker.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // The closed end's handle and the open end's two, on the first and last
    // piece by subtype.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    int GetToolId(CDrawnItem* pItem) override;
    // The wedge's rectangle: the opening above and below the line.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CHairpinChunkData* GetHairpinData() const { return static_cast<CHairpinChunkData*>(m_pData); }
};

} // namespace qv
