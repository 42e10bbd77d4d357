#include "MIDI/NotePreview.h"

namespace qv {

namespace {

// Set and read on the GUI thread only, like the editing that previews.
INotePreviewPlayer* g_pPreviewPlayer = nullptr;

} // namespace

void SetNotePreviewPlayer(INotePreviewPlayer* pPlayer)
{
    g_pPreviewPlayer = pPlayer;
}

INotePreviewPlayer* GetNotePreviewPlayer()
{
    return g_pPreviewPlayer;
}

void PlayPreviewNote(int nPitch, int nTicks, CMidiInstrument* pInstrument, int nFlags)
{
    if (g_pPreviewPlayer != nullptr)
        g_pPreviewPlayer->PlayNote(nPitch, nTicks, pInstrument, nFlags);
}

void StopPreviewNote()
{
    if (g_pPreviewPlayer != nullptr)
        g_pPreviewPlayer->StopNote();
}

} // namespace qv
