/*
 * Keeps a linear list of owned steps and moves a position through it to undo and redo. Push cuts
 * off whatever lies after the position and appends, while Undo and Redo move the position by one
 * and keep the list as it is. Both replay in the same order: apply the atoms with the replaying
 * flag up, let the MIDI model follow, then tell the notifier and count the change.
 */
#include "Score/Operations/UndoHistory.h"

#include "Mac/MacMFC/Controls/ListBox.h"
#include "MIDI/MidiScoreSync.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/ScoreDocument.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qv {

namespace {

StepReplayedNotifier s_pfnStepReplayed = nullptr;

} // namespace

StepReplayedNotifier SetStepReplayedNotifier(StepReplayedNotifier pfnNotifier)
{
    return std::exchange(s_pfnStepReplayed, pfnNotifier);
}

CUndoHistory::CUndoHistory(IScoreDocument* pDocument)
    : m_pDocument(pDocument)
{
}

CUndoHistory::~CUndoHistory()
{
    for (CMultiOperation* pStep : m_steps)
        delete pStep;
}

void CUndoHistory::CountChange()
{
    // Without a document, or while the document has no score, nothing is counted.
    if (m_pDocument != nullptr && m_pDocument->GetScore() != nullptr)
        m_pDocument->OnHistoryMoved();
}

void CUndoHistory::Push(CMultiOperation* pStep)
{
    CountChange();
    DropRedo();
    m_steps.push_back(pStep);
    m_nPosition = GetStepCount();
}

bool CUndoHistory::Undo()
{
    if (m_nPosition == 0)
        return false;
    // The inverse is a temporary for this one undo; the step itself stays in the list for Redo.
    std::unique_ptr<CMultiOperation> pInverse(m_steps[size_t(m_nPosition - 1)]->CreateInverse());
    m_bReplaying = true;
    pInverse->Apply();
    m_bReplaying = false;
    if (m_pDocument != nullptr)
        SyncMidiAfterStep(m_pDocument->GetMidi(), pInverse.get());
    // The position moves only now, so during Apply and the MIDI sync GetCurrentOperation still
    // answers the step being undone. Redo moves it first, to the same effect.
    --m_nPosition;
    TellReplayed();
    // Counted once the step is undone: a recovery copy this change writes
    // holds the score without it.
    CountChange();
    return true;
}

bool CUndoHistory::Redo()
{
    if (m_nPosition == GetStepCount())
        return false;
    ++m_nPosition;
    m_bReplaying = true;
    m_steps[size_t(m_nPosition - 1)]->Apply();
    m_bReplaying = false;
    if (m_pDocument != nullptr)
        SyncMidiAfterStep(m_pDocument->GetMidi(), m_steps[size_t(m_nPosition - 1)]);
    TellReplayed();
    CountChange();
    return true;
}

void CUndoHistory::TellReplayed() const
{
    if (m_pDocument != nullptr && s_pfnStepReplayed != nullptr)
        s_pfnStepReplayed(m_pDocument);
}

CMultiOperation* CUndoHistory::GetCurrentOperation() const
{
    return m_nPosition > 0 ? m_steps[size_t(m_nPosition - 1)] : nullptr;
}

void CUndoHistory::DropRedo()
{
    // With 5 steps and position 3, indexes 3 and 4 are deleted. The resize must follow, or the
    // destructor would delete them again.
    for (size_t i = size_t(m_nPosition); i < m_steps.size(); ++i)
        delete m_steps[i];
    m_steps.resize(size_t(m_nPosition));
}

std::vector<int> CUndoHistory::GetListLabels(UINT nCommand) const
{
    std::vector<int> labels;
    if (nCommand == ID_EDIT_UNDO) {
        // With 5 steps and position 3, undo lists indexes 2, 1, 0 and redo lists 3, 4.
        for (int i = m_nPosition - 1; i >= 0 && int(labels.size()) < kMaxListEntries; --i)
            labels.push_back(m_steps[size_t(i)]->GetLabelId());
    } else if (nCommand == ID_EDIT_REDO) {
        for (int i = m_nPosition; i < GetStepCount() && int(labels.size()) < kMaxListEntries; ++i)
            labels.push_back(m_steps[size_t(i)]->GetLabelId());
    }
    return labels;
}

void CUndoHistory::FillUndoRedoList(CListBox* pListBox, UINT nCommand) const
{
    pListBox->ResetContent();
    for (int nLabel : GetListLabels(nCommand)) {
        CString strLabel;
        strLabel.LoadString(StringId(nLabel));
        pListBox->AddString(strLabel);
    }
}

} // namespace qv
