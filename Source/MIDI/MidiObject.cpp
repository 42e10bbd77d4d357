/*
 * Spreads marks and selection through the containers of the MIDI model and pairs an object with
 * its score counterpart. Each container operation asks GetSelectionChildren for the direct
 * children, recurses into those that are containers and flags the others itself. Selection can be
 * built in two steps: pending flags are set first, and a commit then copies them into the selected
 * flags. The bSelf argument decides whether containers flag themselves too; other children are
 * flagged either way.
 */
#include "MIDI/MidiObject.h"

namespace qv {

bool CMidiObject::CommitSelection()
{
    // The pending flag is copied, not cleared, so a second commit gives the same result until the
    // pending state changes.
    SetSelected(IsPendingSelected());
    return IsSelected();
}

void CMidiObject::LinkScoreObject(CScoreSyncObject* pScore)
{
    if (GetScorePartner() == pScore)
        return;
    // This object's old link goes first, and the score object's below, so both sides are free when
    // they are paired. With null the call just unlinks.
    Unlink();
    if (pScore == nullptr)
        return;
    if (pScore->GetMidiPartner() != nullptr)
        pScore->Unlink();
    Pair(pScore, this);
}

namespace {

// Children that are containers take the container operation; events take
// the flag operation directly.
template <class ContainerCall, class FlagCall>
void ForEachSelectionChild(const std::vector<CMidiObject*>& children, ContainerCall onContainer, FlagCall onObject)
{
    for (CMidiObject* pChild : children) {
        if (auto* pContainer = dynamic_cast<CMidiRangeSelectionObject*>(pChild))
            onContainer(pContainer);
        else
            onObject(pChild);
    }
}

} // namespace

void CMidiRangeSelectionObject::MarkAll(bool bSelf)
{
    if (bSelf)
        SetMarked();
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->MarkAll(bSelf); }, [](CMidiObject* p) { p->SetMarked(); });
}

void CMidiRangeSelectionObject::ClearMarkedAll(bool bSelf)
{
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->ClearMarkedAll(bSelf); },
        [](CMidiObject* p) { p->ClearMarked(); });
    if (bSelf)
        ClearMarked();
}

void CMidiRangeSelectionObject::SetPendingSelectedAll(bool bSelf)
{
    // Selecting everything makes the last range meaningless, so it is reset to open; clearing does
    // the same.
    m_nRangeFrom = m_nRangeTo = -1;
    if (bSelf)
        SetPendingSelected();
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->SetPendingSelectedAll(bSelf); },
        [](CMidiObject* p) { p->SetPendingSelected(); });
}

void CMidiRangeSelectionObject::ClearPendingSelectedAll(bool bSelf)
{
    m_nRangeFrom = m_nRangeTo = -1;
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->ClearPendingSelectedAll(bSelf); },
        [](CMidiObject* p) { p->ClearPendingSelected(); });
    if (bSelf)
        ClearPendingSelected();
}

void CMidiRangeSelectionObject::SetSelectedAll(bool bValue, bool bSelf)
{
    // Sets the selected flags directly, without touching the pending flags or the stored range.
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->SetSelectedAll(bValue, bSelf); },
        [&](CMidiObject* p) { p->SetSelected(bValue); });
    if (bSelf)
        SetSelected(bValue);
}

void CMidiRangeSelectionObject::CommitSelectionAll(bool bSelf)
{
    std::vector<CMidiObject*> children;
    GetSelectionChildren(&children);
    ForEachSelectionChild(
        children, [&](CMidiRangeSelectionObject* p) { p->CommitSelectionAll(bSelf); },
        [](CMidiObject* p) { p->CommitSelection(); });
    if (bSelf)
        CommitSelection();
}

void CMidiRangeSelectionObject::StoreRange(int nFrom, int nTo, int nEnd)
{
    // A range from 1920 in a container that ends at 1920 covers nothing of it and is stored as -1,
    // -1. Otherwise both values are kept as given, even if nTo lies past the end.
    if (nFrom >= nEnd) {
        m_nRangeFrom = m_nRangeTo = -1;
    } else {
        m_nRangeFrom = nFrom;
        m_nRangeTo = nTo;
    }
}

} // namespace qv
