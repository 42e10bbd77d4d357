// qvmidi: a developer's view of the MIDI model.
//
//   qvmidi demo          builds a stand-alone model of one part with a 3/4
//                        and a 4/4 column, a few notes (one tied over the
//                        bar line) and a text, and prints it
//   qvmidi score FILE    opens a score file as the program does, attaches a
//                        model to the score and prints it
//
// The print lists the model's settings, then per part its columns (start
// tick, metrum, bars, length) and its tracks with their measures and every
// event at its bar:beat:tick. Exit status: 0 done, 1 the score does not
// open, 2 wrong use.
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace qv;

namespace {

int Usage()
{
    std::fputs("usage: qvmidi demo\n       qvmidi score FILE\n", stderr);
    return 2;
}

void PrintEvent(const CMidiPart* pPart, const CMidiTrackEvent* pEvent)
{
    const CString strTime = pPart->FormatTime(pEvent->GetTime(), MIDI_TIME_BAR_BEAT_TICK);
    std::printf("      %s (tick %d) %s, type %d", strTime.GetString(), pEvent->GetTime(),
                GetStatusName(pEvent->GetStoredStatus()).GetString(), pEvent->GetType());
    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
        std::printf(", pitch %d, duration %d", pNote->GetPitch(), pNote->GetDuration());
        if (pNote->GetTiePrevious() != nullptr)
            std::printf(", tied from");
        if (pNote->GetTieNext() != nullptr)
            std::printf(", tied on");
    }
    if (const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent))
        std::printf(", %d us a quarter", pTempo->GetMicrosecondsPerQuarter());
    else if (const auto* pMeta = dynamic_cast<const CMidiMetaEvent*>(pEvent)) {
        const std::vector<BYTE> data = pMeta->GetData();
        std::printf(", \"%.*s\"", int(data.size()), reinterpret_cast<const char*>(data.data()));
    }
    std::printf("\n");
}

void PrintModel(const CMidi& midi, const char* pszName)
{
    std::printf("model of \"%s\": division %d, %d parts, port volumes %X/%X, tempo %d us a quarter, end %d\n",
                pszName, midi.GetDivision(), midi.GetPartCount(), unsigned(midi.GetPortVolumeLeft(0)),
                unsigned(midi.GetPortVolumeRight(0)),
                midi.GetTempoEvent() != nullptr ? midi.GetTempoEvent()->GetMicrosecondsPerQuarter() : 0,
                midi.GetEndTime());
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        std::printf("part %d %s: %d tracks, %d systems, end %d\n", p, pPart->GetTitle(false).GetString(),
                    pPart->GetTrackCount(), pPart->GetSystemCount(), pPart->GetEndTime());
        for (const CMidiSystem* pSystem = pPart->GetFirstSystem(); pSystem != nullptr; pSystem = pSystem->GetNext()) {
            const MidiMetrum& metrum = pSystem->GetMetrum();
            std::printf("  system %d: start %d (%s), %d/%d, %d bar%s, length %d\n", pSystem->GetIndex(),
                        pSystem->GetStart(), pPart->FormatTime(pSystem->GetStart(), MIDI_TIME_BAR_BEAT_TICK).GetString(),
                        metrum.numerator, metrum.denominator, pSystem->GetBarCount(),
                        pSystem->GetBarCount() == 1 ? "" : "s", pSystem->GetLength());
        }
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            std::printf("  track %s%s: %d measures\n", pTrack->GetTitle(true).GetString(),
                        pTrack->IsControlTrack() ? " (control)" : "", pTrack->GetMeasureCount());
            int nMeasure = 0;
            for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext(), ++nMeasure) {
                std::printf("    measure %d (system %d): %d events\n", nMeasure,
                            pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetIndex() : -1,
                            pMeasure->GetEventCount());
                for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                    PrintEvent(pPart, pEvent);
            }
        }
    }
}

int Demo()
{
    // A new MIDI document's model: a part with its control track, one
    // ordinary track and columns with a measure in every track.
    CMidi midi;
    midi.Reset(nullptr);
    CMidiPart* pPart = midi.InsertNewPart(0);
    pPart->SetOwnName("Demo");
    auto* pTrack = new CMidiTrack(0, pPart, false);
    pTrack->SetName("Melody");
    pPart->AppendTrack(pTrack);
    pPart->AppendSystem(true)->SetMetrum(3, 4, 24, 8);
    pPart->AppendSystem(true)->SetMetrum(4, 4, 24, 8);

    auto* pText = new CMidiMetaEvent(0, 0x01);
    const char* pszText = "demo";
    pText->SetData(std::vector<BYTE>(pszText, pszText + std::strlen(pszText)));
    pPart->GetTrack(0)->MoveEventTo(pText, 0, false);
    // Three quarters, the last one held over the bar line.
    const int nPitches[] = {60, 64, 67};
    for (int i = 0; i < 3; ++i) {
        auto* pNote = new CMidiNote(0, nPitches[i], 80);
        pTrack->MoveNoteTo(pNote, i * 120, i == 2 ? 240 : 120);
    }
    PrintModel(midi, "demo");
    return 0;
}

int Score(const char* pszPath)
{
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* pszText, UINT, UINT) {
        std::fprintf(stderr, "qvmidi: %s\n", pszText);
        return 1;
    };
    auto pReader = std::make_unique<CRozReader>(CString(pszPath), nullptr);
    if (!pReader->Load()) {
        std::fprintf(stderr, "qvmidi: cannot open %s\n", pszPath);
        return 1;
    }
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    if (!pScore->OpenRoz(&document, pReader.get())) {
        std::fprintf(stderr, "qvmidi: %s is no score file this program opens\n", pszPath);
        return 1;
    }
    CMidi midi;
    midi.AttachScore(pScore);
    PrintModel(midi, pScore->GetTitle().GetString());
    // The score goes with the document; it must not name the model then.
    midi.AttachScore(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "demo") == 0)
        return Demo();
    if (argc == 3 && std::strcmp(argv[1], "score") == 0)
        return Score(argv[2]);
    return Usage();
}
