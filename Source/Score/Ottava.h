// Ottava lines ('al8-'): the "8va" or "8vb" sign (or "15ma", "15mb" for
// two octaves, "22ma", "22mb" for three) and a dashed line with an end hook
// over a stretch of one voice (or all four) between the markers 'al8[' and
// 'al8]'. The covered chords sound one, two or three octaves higher (kind 5)
// or lower (any other kind); each lists the ottava and shifts by it. Pieces
// are 'al8~'.
#pragma once

#include "Score/CoveringLine.h"

namespace qv {

inline constexpr DWORD TAG_OTTAVA = MakeTag("al8-");
inline constexpr int OTTAVA_ALTA = 5;
inline constexpr int OTTAVA_BASSA = 6;
// Added to the kind as a creation parameter: a line of two octaves. The
// stored kind stays 5 or 6; the record's own trailing field says two
// octaves, so files without such a line read and write exactly as before.
inline constexpr int OTTAVA_TWO_OCTAVES = 0x10000;
// The same for a line of three octaves; the trailing field then says 3.
inline constexpr int OTTAVA_THREE_OCTAVES = 0x20000;

class CAll8ChunkData : public CCoveringLineData {
public:
    // Three spaces below the bottom line for kind 6, one staff height above
    // the top line for any other kind.
    static constexpr DWORD kBelowPosition = 0x087FFA00;
    static constexpr DWORD kAbovePosition = 0x08801000;

    // nKind: 5 or 6, with OTTAVA_TWO_OCTAVES or OTTAVA_THREE_OCTAVES for a
    // line of two or three octaves.
    CAll8ChunkData(DWORD nId, int nKind);
    ~CAll8ChunkData() override;

    // The spanner body, then kind, voice and position; a line of two or
    // three octaves then writes its octaves (2 or 3).
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetCreationParameter() const override
    {
        return m_nKind | (m_nOctaves == 2 ? OTTAVA_TWO_OCTAVES : m_nOctaves == 3 ? OTTAVA_THREE_OCTAVES : 0);
    }
    CLongChunk* NewPiece(DWORD nId) override;
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther) override;

    int GetKind() const { return m_nKind; }
    // Recognition corrects a recognised sign with it (no undo).
    void SetKind(int nKind) { m_nKind = nKind; }
    bool IsAlta() const { return m_nKind == OTTAVA_ALTA; }
    // 1, or 2 for a 15ma or 15mb line, 3 for a 22ma or 22mb line.
    int GetOctaves() const { return m_nOctaves; }
    // The octaves its chords sound above (positive) or below their notes.
    int GetShift() const { return IsAlta() ? m_nOctaves : -m_nOctaves; }

protected:
    void CoverStem(CStemChunk* pStem) override;
    void UncoverStem(CStemChunk* pStem) override;
    // Voice -1, then the base's position and hidden flag.
    void RecordValuesUndoable(CTransaction* pTransaction) override;
    int GetDeleteLabel() const override;

private:
    int m_nKind;
    int m_nOctaves = 1;
};

class CAll8Chunk : public CCoveringLinePiece {
public:
    CAll8Chunk(DWORD nId, CAll8ChunkData* pData);

    int GetVoice() const override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    // The sign on the first piece, then the dashed line with its end hook,
    // clipped to the piece (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
};

} // namespace qv
