// Long pedals ('ped-'): the damper-pedal line under a staff, bounded by its
// pedal steps ('ped^', measure chunks where the pedal goes down, changes and
// goes up). Kind 7 joins two end hooks by a rising line; every other kind
// (8 in practice) is a level line with a notch at each middle step. Pieces
// are 'ped~'. Each step keeps a never-stored visitor ('lpv~') in the other
// staves of its staff group, so that their tracks get the pedal too; steps
// and visitors send their controller events through IControlChange.
#pragma once

#include "Score/ControlChunk.h"
#include "Score/LongChunk.h"
#include "Score/PedalCopyChunk.h"

#include <vector>

namespace qv {

class CLongPedalStepChunk;
class CLongPedalStepVisitingChunk;

inline constexpr DWORD TAG_LONG_PEDAL = MakeTag("ped-");
inline constexpr DWORD TAG_PEDAL_STEP = MakeTag("ped^");
inline constexpr DWORD TAG_PEDAL_STEP_VISITOR = MakeTag("lpv~");
inline constexpr int LONG_PEDAL_BRACKET = 7;
inline constexpr int LONG_PEDAL_LINE = 8;

// The other staves of the staff's group: upwards while a staff carries the
// group flag, stopping after the group's first staff, then downwards,
// stopping after its last. Empty for a staff outside any group.
std::vector<CStaff*> OtherStavesOfPedalGroup(const CStaff* pStaff);
// The visitors of a pedal symbol follow it: those outside its staff group or
// its system leave their measures and are destroyed, the others take its X,
// and every other staff of the group without one gets one, made by pCreate
// with the next id of the document's counter, in that staff's measure of
// the symbol's system.
void UpdatePedalVisitors(CMeasureChunk* pOwner, std::vector<CMeasureChunk*>* pVisitors,
                         CMeasureChunk* (*pCreate)(DWORD nId, CMeasureChunk* pOwner));
// The measures whose MIDI events go with those of a pedal symbol: its
// visitors' and, for a long pedal's step, every step's of its pedal (whose
// roles follow from their order) and their visitors'. Each added to the list
// once; nothing for other chunks.
void CollectPedalMeasures(CMeasureChunk* pChunk, std::vector<CMeasure*>* pMeasures);
// Destroys every visitor (each leaves its measure first).
void DestroyPedalVisitors(std::vector<CMeasureChunk*>* pVisitors);
// What a pedal symbol does when the MIDI model moves its controller events
// to a time of a MIDI system: into its staff's measure of that system's
// score column, then to the x of the time there (the nearest place the
// measure accepts), unless it stands there already.
void MovePedalToTimeUndoable(CMeasureChunk* pChunk, CTransaction* pTransaction, CMidiSystem* pSystem, int nTime);

// The controller answers of a pedal symbol, by its role: a press (a pedal
// mark 'Ped' or a long pedal's first step), a change (a middle step) or a
// release ('*', a last step). For each of the four voices a press sends a
// release then a press, a change two releases then a press, a release one
// release; all on the damper controller.
enum class PedalRole { None, Press, Change, Release };
int PedalEventCount(PedalRole role);
int PedalEventVoice(PedalRole role, int nIndex);
int PedalEventValue(PedalRole role, int nIndex);

class CLongPedalChunkData : public CLongChunkData {
public:
    static constexpr DWORD kDefaultPosition = 0x087FF000;
    static constexpr int kDefaultHeight = 2304;

    CLongPedalChunkData(DWORD nId, int nKind);
    // Its steps leave their measures and are destroyed with it (a step in
    // no measure is only let go).
    ~CLongPedalChunkData() override;

    bool CommitSelection() override;
    // The spanner body, kind, position, height and the step ids.
    void Read(CRozReader* pReader) override;
    // A step named by the record joins the list.
    void Link(CScoreObject* pObject) override;
    // Sorts the steps, rebuilds the pieces from the first step's measure to
    // the last's and lays them out.
    void Recalc() override;
    void AfterChange() override;
    bool IsComplete() const override { return m_steps.size() >= 2; }
    void AttachEnd(CChunk*) override {}
    void DetachEnd(CChunk* pChunk) override;
    int GetCreationParameter() const override { return m_nKind; }
    // One step "Delete pedal": position and height recorded, every step
    // deleted, then the data.
    bool DeleteUndoable(CTransaction* pTransaction, int nExtra) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool HasValue() const override { return true; }
    int GetValue() const override { return int(m_nPosition); }
    void SetValue(int nValue) override { m_nPosition = DWORD(nValue); }
    int GetProperty0() const override { return m_nHeight; }
    void SetProperty0(int nValue) override { m_nHeight = nValue; }
    // A copy of the same kind, position and height whose steps stand at the
    // places the paste map gives, shifted by the offset.
    CLongChunkData* CreateEndsUndoable(CStaff* pStaff, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                                       int nIgnored, int nOffsetX) override;
    void CopyPropertiesUndoable(CTransaction* pTransaction, CLongChunkData* pOther) override;
    bool AssociateChunk(CChunk* pChunk) override;
    bool DeassociateChunk(CChunk* pChunk) override;
    CLongChunk* NewPiece(DWORD nId) override;
    CMeasure* GetStartMeasure() const override;
    CMeasure* GetEndMeasure() const override;
    int GetStartLineX() const override;
    int GetEndLineX() const override;

    int GetKind() const { return m_nKind; }
    int GetHeight() const { return m_nHeight; }
    const std::vector<CLongPedalStepChunk*>& GetSteps() const { return m_steps; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    // The step joins the list, which stays sorted by system and x.
    void AssociateStep(CLongPedalStepChunk* pStep);
    void ReleaseStep(CLongPedalStepChunk* pStep);
    bool IsFirstStep(const CLongPedalStepChunk* pStep) const;
    bool IsLastStep(const CLongPedalStepChunk* pStep) const;
    // The role the step plays for the controller events.
    PedalRole RoleOf(const CLongPedalStepChunk* pStep) const;
    // By system, then x.
    void SortSteps();
    // The MIDI measures of every step and visitor are filled again once the
    // present step of score edits is applied: their roles changed.
    void RequestMidiResync();

private:

    std::vector<CLongPedalStepChunk*> m_steps;
    int m_nKind;
    DWORD m_nPosition = kDefaultPosition;
    int m_nHeight = kDefaultHeight;
    int m_nTotalWidth = 1;
};

// A piece: the line in one measure, with the steps that stand there.
class CLongPedalChunk : public CLongChunk {
public:
    CLongPedalChunk(DWORD nId, CLongPedalChunkData* pData);

    // Every step of the piece adds its handles.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // The bracket (kind 7) or the line with a notch at each middle step.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    // From the piece's left to its right, from the line up to the hooks' top.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    int GetVoice() const override { return -1; }

    CLongPedalChunkData* GetKindData() const { return static_cast<CLongPedalChunkData*>(m_pData); }
    const std::vector<CLongPedalStepChunk*>& GetPieceSteps() const { return m_pieceSteps; }
    void SetPieceSteps(std::vector<CLongPedalStepChunk*> steps) { m_pieceSteps = std::move(steps); }
    void ForgetStep(const CLongPedalStepChunk* pStep) { std::erase(m_pieceSteps, pStep); }

private:
    std::vector<CLongPedalStepChunk*> m_pieceSteps;
};

class CLongPedalStepChunk : public CLongChunkEnd, public IControlChange {
public:
    explicit CLongPedalStepChunk(DWORD nId);
    // Its visitors leave their measures and are destroyed.
    ~CLongPedalStepChunk() override;

    // Handle kind bits: 2 moves the line, 4 sets the hooks' height from the
    // line, 1 moves the step along the staff.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // The first and last steps: a handle at the line and one at the hooks'
    // top; a middle step one halfway up.
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;
    // Leaves its pedal first, then is deleted as a measure chunk.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool SetMeasure(CMeasure* pMeasure) override;
    void SetPosition(int x) override;
    // The other staves' measures exist once the whole file is linked.
    void AfterLoad() override;

    // ---- IControlChange
    int GetEventCount() const override;
    int GetControlVoice(int nIndex) const override;
    int GetController(int) const override { return MIDI_CONTROLLER_SUSTAIN; }
    int GetValue(int nIndex) const override;
    void SetValueUndoable(CTransaction*, int, int) override {}
    int GetControlTime(int) const override { return GetTime(); }
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) override;

    CLongPedalChunkData* GetPedal() const;
    const std::vector<CLongPedalStepChunk*>* GetSiblings() const;
    const std::vector<CMeasureChunk*>& GetVisitors() const { return m_visitors; }
    // A visitor destroyed on its own leaves the list.
    void ForgetVisitor(CMeasureChunk* pVisitor);
    // Drops visitors outside the group or the system, moves the others to X
    // and gives every other staff of the group one.
    void UpdateVisitors();

private:
    std::vector<CMeasureChunk*> m_visitors;
};

// The never-stored, never-drawn copy of a step on another staff of its group.
class CLongPedalStepVisitingChunk : public CPedalCopyChunk<CMeasureChunk, CLongPedalStepChunk>, public IControlChange {
public:
    CLongPedalStepVisitingChunk(DWORD nId, CLongPedalStepChunk* pOwner);

    // ---- IControlChange: the owner's answers.
    int GetEventCount() const override;
    int GetControlVoice(int nIndex) const override;
    int GetController(int nIndex) const override;
    int GetValue(int nIndex) const override;
    void SetValueUndoable(CTransaction*, int, int) override {}
    int GetControlTime(int nIndex) const override;
    void SetTimeUndoable(CTransaction* pTransaction, CMidiSystem* pSystem, int nIgnored, int nTime) override;
};

} // namespace qv
