// Pedal marks ('pedl'): the single glyph 'Ped' (the damper pedal goes down,
// subtype 1) or '*' (it comes up, any other subtype) under a staff. A mark
// sends its controller events through IControlChange and keeps a
// never-stored, never-drawn copy ('pdv~') in each other staff of its staff
// group, so that their tracks get the pedal too.
#pragma once

#include "Score/ControlChunk.h"
#include "Score/PedalCopyChunk.h"
#include "Score/SimpleMeasureChunk.h"

#include <vector>

namespace qv {

inline constexpr DWORD TAG_PEDAL_MARK = MakeTag("pedl");
inline constexpr DWORD TAG_PEDAL_MARK_VISITOR = MakeTag("pdv~");
inline constexpr int PEDAL_MARK_UP = 0;
inline constexpr int PEDAL_MARK_DOWN = 1;

// The controller answers shared by the stored mark and its copies.
class CPedalBaseChunk : public CSimpleMeasureChunk, public IControlChange {
public:
    // Seven steps below the bottom line.
    static constexpr DWORD kDefaultPitchPos = 0x087FF900;

    CPedalBaseChunk(DWORD nId, DWORD nTag, int nSubtype);

    bool IsPedalDown() const { return m_nSubtype == PEDAL_MARK_DOWN; }

    // ---- IControlChange: 'Ped' a release and a press per voice, '*' a
    // release per voice, all at the mark's time.
    int GetEventCount() const override;
    int GetControlVoice(int nIndex) const override;
    int GetController(int) const override { return MIDI_CONTROLLER_SUSTAIN; }
    int GetValue(int nIndex) const override;
    void SetValueUndoable(CTransaction*, int, int) override {}
    int GetControlTime(int) const override { return GetTime(); }
};

class CPedalChunk : public CPedalBaseChunk {
public:
    CPedalChunk(DWORD nId, int nSubtype);
    // Its copies leave their measures and are destroyed.
    ~CPedalChunk() override;

    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    bool SetMeasure(CMeasure* pMeasure) override;
    void SetPosition(int x) override;
    void AfterLoad() override;
    // 3 staff spaces for 'Ped', 2 for '*'; other subtypes keep theirs.
    void UpdateWidthFactor() override;
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) override;

    // The label of the editor's step that inserts a mark of the subtype.
    static int GetInsertLabel(int nSubtype);

    const std::vector<CMeasureChunk*>& GetVisitors() const { return m_visitors; }
    void ForgetVisitor(CMeasureChunk* pVisitor);
    void UpdateVisitors();

private:
    std::vector<CMeasureChunk*> m_visitors;
};

class CVisitingPedalChunk : public CPedalCopyChunk<CPedalBaseChunk, CPedalChunk> {
public:
    CVisitingPedalChunk(DWORD nId, CPedalChunk* pOwner);

    void UpdateWidthFactor() override {}
    // The owner's.
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) override;
};

} // namespace qv
