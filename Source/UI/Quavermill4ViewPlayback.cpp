// The score pane while the document plays: the notes that sound are drawn
// highlighted over the score, and a note that starts sounding outside the
// visible part of the pane brings the pane to it, so that the pane follows
// the music.
#include "UI/Quavermill4View.h"

#include "MIDI/MidiNote.h"
#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "MIDI/Playback/MidiSequencer.h"
#include "MIDI/PlayHints.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Chunk.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"

#include <algorithm>

namespace qv {

namespace {

// The sequencer of the playback that plays this document's model, or null.
const CMidiSequencer* ScoreViewPlayingSequencer(const CScoreWindowDoc* pDocument)
{
    const CMidiPlayback* pPlayback = FindMidiPlayback();
    const CMidiPlayer* pPlayer = pPlayback != nullptr ? pPlayback->GetPlayer() : nullptr;
    if (pDocument == nullptr || pPlayer == nullptr || pPlayer->GetMidi() == nullptr ||
        pPlayer->GetMidi() != pDocument->GetMidi())
        return nullptr;
    return pPlayer->GetSequencer();
}

} // namespace

bool CQuavermill4View::IsDocumentPlaying() const
{
    const CMidiPlayback* pPlayback = FindMidiPlayback();
    return pPlayback != nullptr && pPlayback->IsPlaying() && ScoreViewPlayingSequencer(GetScoreDocument()) != nullptr;
}

bool CQuavermill4View::GetEntryDeskPoint(ChunkGraphicEntry* pItem, CPoint& point) const
{
    if (pItem == nullptr || pItem->owner == nullptr || m_pContext == nullptr)
        return false;
    CDrawContext& drawContext = m_pContext->GetDrawContext();
    drawContext.SetCurrentStaffLine(pItem->owner);
    const DrawStaffEntry* pStaff = drawContext.GetCurrentStaffEntry();
    if (pStaff == nullptr)
        return false; // not on a page of this pane's part
    point.x = drawContext.ToPixels(pStaff->left + (pItem->left + pItem->right) / 2);
    point.y = pStaff->top + pStaff->space * std::max(pStaff->lineCount - 1, 0) / 2;
    return true;
}

std::vector<ChunkGraphicEntry*> CQuavermill4View::GetPlayHighlightItems() const
{
    std::vector<ChunkGraphicEntry*> items;
    const CMidiSequencer* pSequencer = ScoreViewPlayingSequencer(GetScoreDocument());
    if (pSequencer == nullptr || m_pContext == nullptr)
        return items;
    for (CMidiTrackEvent* pEvent : pSequencer->GetSoundingNotes()) {
        // The sounding note is the first of its tie chain; each tied note
        // stands for a note head of its own measure.
        for (auto* pNote = dynamic_cast<CMidiNote*>(pEvent); pNote != nullptr; pNote = pNote->GetTieNext()) {
            const auto* pChunk = dynamic_cast<const CChunk*>(pNote->GetScorePartner());
            if (ChunkGraphicEntry* pItem = pChunk != nullptr ? pChunk->GetFirstDrawnItem() : nullptr)
                items.push_back(pItem);
        }
    }
    return items;
}

void CQuavermill4View::OnPlayHighlight(const CPlayHighlight* pHint)
{
    if (pHint == nullptr || !IsScorePane() || m_pContext == nullptr)
        return;
    const CChunk* pChunk = pHint->IsOn() ? pHint->GetScoreChunk() : nullptr;
    CPoint point;
    if (pChunk != nullptr && GetEntryDeskPoint(pChunk->GetFirstDrawnItem(), point)) {
        CRect client;
        GetClientRect(&client);
        const CPoint scroll = GetScrollPosition();
        const CRect visible(scroll.x, scroll.y, scroll.x + client.right - m_nRulerLeft,
                            scroll.y + client.bottom - m_nRulerTop);
        if (!visible.PtInRect(point))
            ScrollToPoint(point, 0, TRUE); // centred, the partner pane along
    }
    Invalidate(FALSE);
}

void CQuavermill4View::DrawPlayHighlights()
{
    if (m_pContext == nullptr)
        return;
    for (ChunkGraphicEntry* pItem : GetPlayHighlightItems())
        m_pContext->HighlightItem(pItem, true, false);
}

} // namespace qv
