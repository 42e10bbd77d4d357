#include "MIDI/MidiModelPlayback.h"

namespace qv {
namespace {

// Set and read on the GUI thread only, like the model.
IMidiModelPlayback* g_pModelPlayback = nullptr;

} // namespace

void SetMidiModelPlayback(IMidiModelPlayback* pPlayback)
{
    g_pModelPlayback = pPlayback;
}

IMidiModelPlayback* GetMidiModelPlayback()
{
    return g_pModelPlayback;
}

} // namespace qv
