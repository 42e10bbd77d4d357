// Dynamics spanners: the crescendo word line ('cre-') and the hairpin
// ('dyn-') change the loudness over a stretch of a staff. Both cover the
// chords of their voice (or of every voice) between their markers, and
// both store the loudness at their two ends relative to the first covered
// note: in per mille of that note's velocity, so that the line follows
// when the note is made louder or softer.
//
// CDynamicCommonChunkData holds what the two kinds share (subtype, voice,
// the line's height, the covered chords); CRelativeDynamicChunkData adds
// the two per-mille factors; CDynamicCommonChunk is their piece in one
// measure. The kinds themselves are in Crescendo.h.
#pragma once

#include "Score/LongChunk.h"

#include <vector>

namespace qv {

class CStemChunk;

// The subtypes of both kinds.
enum DynamicsSpannerSubtype { DYNAMICS_LOUDER = 1, DYNAMICS_SOFTER = 2 };

// The velocity of a note none is given; the reference of a spanner that
// covers no note.
inline constexpr int DEFAULT_NOTE_VELOCITY = 85;

class CDynamicCommonChunkData : public CLongChunkData {
public:
    // The four tags of one kind: piece, data, start and end marker.
    class ChunkTypes {
    public:
        virtual ~ChunkTypes() = default;
        virtual DWORD GetPieceTag() const = 0;
        virtual DWORD GetDataTag() const = 0;
        virtual DWORD GetStartTag() const = 0;
        virtual DWORD GetEndTag() const = 0;
    };

    static constexpr DWORD kDefaultBasePitch = 0x08801000;

    // The loader creates a data with subtype 0; the record supplies it.
    CDynamicCommonChunkData(DWORD nId, const ChunkTypes* pTypes, int nSubtype);
    // Lets its chords go.
    ~CDynamicCommonChunkData() override;

    // The spanner body, then voice (from 524 on), subtype and base pitch.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool HasMarkers() const override { return true; }
    bool IsComplete() const override { return true; }
    int GetCreationParameter() const override { return int(m_nSubtype); }
    CLongChunk* NewPiece(DWORD nId) override { return CreatePiece(nId); }
    bool HasValue() const override { return true; }
    int GetValue() const override { return int(m_nBasePitch); }
    void SetValue(int nValue) override { m_nBasePitch = DWORD(nValue); }
    int GetVoice() const override { return m_nVoice; }
    void SetVoice(int nVoice) override { m_nVoice = nVoice; }
    void AfterVoiceChange() override { Recalc(); }
    int GetEndExtension(int nStaffSpace) const override { return nStaffSpace * 9 / 8; }
    // The chords of the voice between the markers.
    void CollectCovered() override { ReattachChords(); }
    // A copy at the places the paste map gives; none when a marker's
    // measure is not in the map.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    // Nothing until staves have MIDI peers: the crescendo modifier of the
    // MIDI model takes the covered notes from here.
    void UpdateMidiModifier() override {}
    void MarkCovered(bool bMark) override;

    // The kind's piece with the id.
    virtual CLongChunk* CreatePiece(DWORD nId) = 0;
    // The loudness at the two ends as MIDI velocities.
    virtual int GetBeginVelocity() const = 0;
    virtual int GetEndVelocity() const = 0;

    const ChunkTypes* GetTypes() const { return m_pTypes; }
    int GetSubtype() const { return int(m_nSubtype); }
    std::vector<CStemChunk*> GetChords() const { return m_chords; }
    // Kept by the chords' AddDynamics and RemoveDynamics.
    void AddChord(CStemChunk* pChord);
    void RemoveChord(CStemChunk* pChord);
    // Every chord drops the spanner.
    void ClearChords();
    // Attaches the chords of the voice between the markers (none when a
    // marker is missing or the voice is outside -1..3).
    void ReattachChords();

protected:
    // The label of the delete step by subtype (both kinds).
    int GetDeleteLabel() const override;

    const ChunkTypes* m_pTypes;
    DWORD m_nSubtype;
    std::vector<CStemChunk*> m_chords;
    int m_nVoice = -1;
    DWORD m_nBasePitch = kDefaultBasePitch;
};

// The tag tables of the two kinds, one instance each for the program's life.
const CDynamicCommonChunkData::ChunkTypes* GetCrescendoTypes();
const CDynamicCommonChunkData::ChunkTypes* GetHairpinTypes();

class CRelativeDynamicChunkData : public CDynamicCommonChunkData {
public:
    // Subtypes 1 and 2 take the application's percentages; any other
    // (the loader's 0) starts at 1000 per mille both ends.
    CRelativeDynamicChunkData(DWORD nId, const ChunkTypes* pTypes, int nSubtype);

    // Two u16 per-mille factors; files before 586 hold two velocity bytes
    // relative to 85 instead.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    int GetBeginVelocity() const override;
    int GetEndVelocity() const override;

    int GetBeginPermill() const { return m_nBeginPermill; }
    int GetEndPermill() const { return m_nEndPermill; }
    // No undo, no layout; the MIDI side follows.
    void SetBeginPermill(int nValue);
    void SetEndPermill(int nValue);
    // One step "Dynamics properties" (no direct path: without a
    // transaction nothing changes).
    bool SetBeginEndUndoable(CTransaction* pTransaction, int nBegin, int nEnd);
    // The velocity of the first note of the first covered chord that has
    // one, else 85.
    int GetReferenceVelocity() const;

protected:
    // Undo gives a re-created spanner the user's factors back.
    void RecordValuesUndoable(CTransaction* pTransaction) override;

    int m_nBeginPermill = 1000;
    int m_nEndPermill = 1000;
};

// The piece of a dynamics spanner in one measure.
class CDynamicCommonChunk : public CLongChunk {
public:
    CDynamicCommonChunk(DWORD nId, CDynamicCommonChunkData* pData);

    int GetToolId(CDrawnItem* pItem) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    // A hairpin's wedge, or the crescendo word with its extension line in
    // nudge and hidden-symbol modes, clipped to the piece (SpannerDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // From the piece's left to its right (plus the end extension), a step
    // below the line to two steps above it.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    CDynamicCommonChunkData* GetKindData() const { return static_cast<CDynamicCommonChunkData*>(m_pData); }
};

// The loudness a per-mille factor gives with the reference velocity.
int VelocityFromPermill(int nPermill, int nReference);

} // namespace qv
