// CUndoHistory: the recorded steps of a document and a position among them.
// Steps up to the position are applied (undoable), the steps after it undone
// (redoable). Undo applies the inverse of the current step; redo applies the
// next step again; both find their targets by id. The history neither lays
// out nor repaints: its callers do.
#pragma once

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace qv {

class CListBox;
class CMultiOperation;
class IScoreDocument;

// Told after Undo or Redo applied a step of the document (the playback
// console shows again what the step put back).
using StepReplayedNotifier = void (*)(IScoreDocument* pDocument);
// Installs the notifier; returns the one installed before, for chaining.
StepReplayedNotifier SetStepReplayedNotifier(StepReplayedNotifier pfnNotifier);

class CUndoHistory {
public:
    // The most labels an undo or redo list shows.
    static constexpr int kMaxListEntries = 1000;

    explicit CUndoHistory(IScoreDocument* pDocument = nullptr);
    CUndoHistory(const CUndoHistory&) = delete;
    CUndoHistory& operator=(const CUndoHistory&) = delete;
    ~CUndoHistory();

    // The document whose autosave counts the changes.
    void SetDocument(IScoreDocument* pDocument) { m_pDocument = pDocument; }

    // Records a new step after the current one; the undone steps are
    // dropped. Takes ownership.
    void Push(CMultiOperation* pStep);
    bool Undo();
    bool Redo();
    // True while Undo or Redo applies a step: the recorded atoms put every
    // object back, so derived adjustments (a slur's end marker snapping to
    // its last chord) must not move anything meanwhile.
    bool IsReplaying() const { return m_bReplaying; }
    bool CanUndo() const { return m_nPosition > 0; }
    bool CanRedo() const { return m_nPosition < GetStepCount(); }
    // The last applied step, or null when none is.
    CMultiOperation* GetCurrentOperation() const;
    int GetUndoCount() const { return m_nPosition; }
    int GetRedoCount() const { return GetStepCount() - m_nPosition; }
    int GetStepCount() const { return int(m_steps.size()); }
    // Destroys the undone steps without applying anything.
    void DropRedo();

    // The label ids of the undo list (newest first) or the redo list (next
    // first), at most kMaxListEntries; empty for any other command.
    std::vector<int> GetListLabels(UINT nCommand) const;
    // Fills the list box with the texts of those labels.
    void FillUndoRedoList(CListBox* pListBox, UINT nCommand) const;

private:
    // One undoable change for the document's autosave.
    void CountChange();
    // Once the MIDI model followed a replayed step.
    void TellReplayed() const;

    std::vector<CMultiOperation*> m_steps;
    int m_nPosition = 0;
    bool m_bReplaying = false;
    IScoreDocument* m_pDocument;
};

} // namespace qv
