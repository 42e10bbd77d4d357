// Dynamics marks and expressions, two simple symbols at a free place of a
// measure. A dynamics mark ('dyns': ppp .. fff, sf, sfz, pppp, ffff, fp)
// carries a MIDI velocity: from its place on, along its staff, the notes
// play at that loudness. The measures and vertical events of the staff
// point to the mark in force at their start, end and time; the mark keeps
// the lists of them, so that its destruction leaves no pointer behind. An
// expression ('expr': "dolce", "espressivo" ...) is only printed.
#pragma once

#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/SimpleMeasureChunk.h"

#include <vector>

namespace qv {

class CVerticalEventChunk;

inline constexpr DWORD TAG_DYNAMICS_SYMBOL = MakeTag("dyns");
inline constexpr DWORD TAG_EXPRESSION = MakeTag("expr");

class CDynaSymbolChunk : public CSimpleMeasureChunk {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;
    static constexpr int kLevels = 16;
    // Which list of measures: those starting, or ending, under the mark.
    enum MeasureList { START_MEASURES = 0, END_MEASURES = 1 };

    // The level is limited to 0..15; the velocity is the application's
    // for the level.
    CDynaSymbolChunk(DWORD nId, int nLevel);
    // Measures and events under the mark lose it.
    ~CDynaSymbolChunk() override;

    // The simple symbol's body, then the velocity (u16) and the text.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The letters of its level, or its own text (SymbolDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Delete symbol" that records position, visibility, velocity
    // and text first.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    void SetUncommonName(const CString& strName) override;
    CString GetUncommonName() const override { return m_strText; }
    // A copy with position, text and velocity.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    // The text's length in bytes, else the level's width; levels without
    // letters of their own keep the width they have.
    void UpdateWidthFactor() override;
    // The letters stand on a baseline half a space under the mark's
    // position: the tall f rises a space and a half over it, the tails
    // reach a space under it.
    int GetStepsAbove() const override { return 3; }
    int GetStepsBelow() const override { return 2; }

    int GetLevel() const { return m_nSubtype; }
    int GetVelocity() const { return m_nVelocity; }
    // No undo; the MIDI notes under the mark follow at once.
    void SetVelocity(int nVelocity);
    // The MIDI notes of the event take the loudness of the mark now in
    // force over it (none: the notes' own).
    static void PlayLoudnessOf(const CVerticalEventChunk* pEvent);
    // One step "Dynamic symbol properties" (no direct path).
    bool SetVelocityUndoable(CTransaction* pTransaction, int nVelocity);

    // Kept by the measures (CMeasure::SetStartDynamics, SetEndDynamics),
    // ordered by the measures' system index.
    void AddMeasure(CMeasure* pMeasure, int nWhich);
    void RemoveMeasure(CMeasure* pMeasure, int nWhich);
    const std::vector<CMeasure*>& GetMeasures(int nWhich) const;
    // Kept by the vertical events (CVerticalEventChunk::SetDynamics).
    void AddEvent(CVerticalEventChunk* pEvent);
    void RemoveEvent(CVerticalEventChunk* pEvent);
    const std::vector<CVerticalEventChunk*>& GetEvents() const { return m_events; }

private:
    int m_nVelocity;
    CString m_strText;
    std::vector<CMeasure*> m_startMeasures;
    std::vector<CMeasure*> m_endMeasures;
    std::vector<CVerticalEventChunk*> m_events;
};

class CExpressionChunk : public CSimpleMeasureChunk {
public:
    static constexpr DWORD kDefaultPitchPos = 0x08800C00;

    explicit CExpressionChunk(DWORD nId);

    // The simple symbol's body, then the words.
    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The words (SymbolDrawing.cpp).
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Delete expression": the words are recorded first.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem*) override { return ID_TOOL_EXPRESSION; }
    // The words and the width they take (so that an expression that undo
    // brings back gets its width with its words).
    void SetUncommonName(const CString& strName) override
    {
        m_strText = strName;
        UpdateWidthFactor();
    }
    CString GetUncommonName() const override { return m_strText; }
    // A copy with position and words.
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;
    // The words' length in bytes.
    void UpdateWidthFactor() override { m_nWidthFactor = m_strText.GetLength(); }

private:
    CString m_strText;
};

} // namespace qv
