/*
 * Prints a MIDI model by walking it from the outside in: the model's settings, then for each part
 * its systems followed by its tracks, and within a track its measures and their events. Everything
 * is appended to one string in that order, and nothing in the model is changed. Indentation shows
 * the level, two more spaces for each step down.
 */
#include "MIDI/MidiModelDump.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiValueEvents.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"

#include <cstdarg>
#include <cstdio>

namespace qv {

namespace {

// Formats like printf and appends the result; the caller supplies the newline, so a line can be
// put together from several calls.
void AppendDumpLine(std::string* pText, const char* pszFormat, ...)
{
    // One call adds at most 511 characters, as vsnprintf cuts the rest and still ends the text
    // with a zero.
    char buffer[512];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(buffer, sizeof buffer, pszFormat, args);
    va_end(args);
    pText->append(buffer);
}

void DumpMidiEvent(std::string* pText, const CMidiPart* pPart, const CMidiTrackEvent* pEvent)
{
    const CString strTime = pPart->FormatTime(pEvent->GetTime(), MIDI_TIME_BAR_BEAT_TICK);
    // Strings go through the variable arguments as plain char pointers. The temporary from
    // GetStatusName lives until the whole call ends, so its pointer stays valid. The line is left
    // open for the details below.
    AppendDumpLine(pText, "      %s (tick %d) %s, type %d", strTime.GetString(), pEvent->GetTime(),
                   GetStatusName(pEvent->GetStoredStatus()).GetString(), pEvent->GetType());
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
        AppendDumpLine(pText, ", pitch %d, duration %d", pNote->GetPitch(), pNote->GetDuration());
        if (pNote->GetTiePrevious() != nullptr)
            pText->append(", tied from");
        if (pNote->GetTieNext() != nullptr)
            pText->append(", tied on");
    }
    if (const auto* pControl = dynamic_cast<const CMidiControlEvent*>(pEvent))
        AppendDumpLine(pText, ", value %d, channel %d", pControl->GetControlValue(), pControl->GetChannel());
    // Tempo is tested before the general meta event, so that its value is printed as a number and
    // not as raw data bytes.
    if (const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent)) {
        const int nMicroseconds = pTempo->GetMicrosecondsPerQuarter();
        // Whole beats only, rounded down: 500000 gives 120, and 700000 gives 85. The test keeps a
        // zero tempo from dividing and prints 0 bpm.
        AppendDumpLine(pText, ", %d us a quarter (%d bpm)", nMicroseconds,
                       nMicroseconds > 0 ? 60000000 / nMicroseconds : 0);
    } else if (const auto* pMeta = dynamic_cast<const CMidiMetaEvent*>(pEvent)) {
        const std::vector<BYTE> data = pMeta->GetData();
        // The data has no terminating zero, so the precision bounds the read to its size; empty
        // data prints as a pair of quotes.
        AppendDumpLine(pText, ", \"%.*s\"", int(data.size()), reinterpret_cast<const char*>(data.data()));
    }
    pText->append("\n");
}

} // namespace

std::string DumpMidiModel(const CMidi& midi, const char* pszName)
{
    std::string text;
    // A model without a tempo event prints a tempo of 0, and only the volumes of port 0 are shown.
    AppendDumpLine(&text, "model of \"%s\": division %d, %d parts, port volumes %X/%X, tempo %d us a quarter, end %d\n",
                   pszName, midi.GetDivision(), midi.GetPartCount(), unsigned(midi.GetPortVolumeLeft(0)),
                   unsigned(midi.GetPortVolumeRight(0)),
                   midi.GetTempoEvent() != nullptr ? midi.GetTempoEvent()->GetMicrosecondsPerQuarter() : 0,
                   midi.GetEndTime());
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        AppendDumpLine(&text, "part %d %s: %d tracks, %d systems, end %d\n", p, pPart->GetTitle(false).GetString(),
                       pPart->GetTrackCount(), pPart->GetSystemCount(), pPart->GetEndTime());
        for (const CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
            const MidiMetrum& metrum = pSystem->GetMetrum();
            AppendDumpLine(&text, "  system %d: start %d (%s), %d/%d, %d bar%s, length %d\n", pSystem->GetIndex(),
                           pSystem->GetStart(),
                           pPart->FormatTime(pSystem->GetStart(), MIDI_TIME_BAR_BEAT_TICK).GetString(),
                           metrum.numerator, metrum.denominator, pSystem->GetBarCount(),
                           pSystem->GetBarCount() == 1 ? "" : "s", pSystem->GetLength());
        }
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            AppendDumpLine(&text, "  track %s%s: %d measures\n", pTrack->GetTitle(true).GetString(),
                           pTrack->IsControlTrack() ? " (control)" : "", pTrack->GetMeasureCount());
            // Counted along the list from 0 within each track, separately from the system index
            // printed beside it.
            int nMeasure = 0;
            for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext(), ++nMeasure) {
                // A measure without a system prints -1 in place of an index.
                AppendDumpLine(&text, "    measure %d (system %d): %d events\n", nMeasure,
                               pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetIndex() : -1,
                               pMeasure->GetEventCount());
                for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                    DumpMidiEvent(&text, pPart, pEvent);
            }
        }
    }
    return text;
}

} // namespace qv
