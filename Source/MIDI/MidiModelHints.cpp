/*
 * Keeps a single notifier for the whole program and hands each notice to it directly, within the
 * call that reports the change.
 */
#include "MIDI/MidiModelHints.h"

namespace qv {

namespace {

MidiViewNotifier s_pfnMidiViewNotifier = nullptr;

} // namespace

CMidiTrackRemoveHint::CMidiTrackRemoveHint(int nKind, CMidiTrack* pTrack, int nTrackId)
    : CHint(nKind), m_pTrack(pTrack), m_nTrackId(nTrackId)
{
}

CMidiPartRemoveHint::CMidiPartRemoveHint(int nKind, CMidiPart* pPart, int nPartId)
    : CHint(nKind), m_pPart(pPart), m_nPartId(nPartId)
{
}

MidiViewNotifier SetMidiViewNotifier(MidiViewNotifier pfnNotifier)
{
    // Saved before it is overwritten, so that the caller can put the earlier notifier back.
    const MidiViewNotifier pfnPrevious = s_pfnMidiViewNotifier;
    s_pfnMidiViewNotifier = pfnNotifier;
    return pfnPrevious;
}

void NotifyMidiViews(IScoreDocument* pDocument, int nHint, CHint* pHint)
{
    if (pDocument != nullptr && s_pfnMidiViewNotifier != nullptr)
        s_pfnMidiViewNotifier(pDocument, nHint, pHint);
}

} // namespace qv
