// qvmidi: a developer's view of the MIDI model.
//
//   qvmidi demo          builds a stand-alone model of one part with a 3/4
//                        and a 4/4 column, a few notes (one tied over the
//                        bar line) and a text, and prints it
//   qvmidi score FILE    opens a score file as the program does and prints
//                        the model the document builds from the score
//   qvmidi dump FILE.mid reads a Standard MIDI File as the program opens it
//                        and prints its model, then its track, note and
//                        tempo-change counts
//   qvmidi convert [--format 0|1] IN.mid OUT.mid
//                        reads IN and writes its model as a Standard MIDI
//                        File (in the format read unless one is given)
//
// The print lists the model's settings, then per part its columns (start
// tick, metrum, bars, length) and its tracks with their measures and every
// event at its bar:beat:tick. Exit status: 0 done, 1 the file does not
// open (or is not written), 2 wrong use.
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "qvmidi_smf.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace qv;

namespace {

int Usage()
{
    std::fputs("usage: qvmidi demo\n       qvmidi score FILE\n       qvmidi dump FILE.mid\n"
               "       qvmidi convert [--format 0|1] IN.mid OUT.mid\n",
               stderr);
    return 2;
}

void PrintModel(const CMidi& midi, const char* pszName)
{
    std::fputs(DumpMidiModel(midi, pszName).c_str(), stdout);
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
    // The document builds the score's model as the program does on opening.
    document.AttachMidiToScore();
    PrintModel(*document.GetMidi(), pScore->GetTitle().GetString());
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
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return DumpMidiFile(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "convert") == 0)
        return ConvertMidiFile(argv[2], argv[3], -1);
    if (argc == 6 && std::strcmp(argv[1], "convert") == 0 && std::strcmp(argv[2], "--format") == 0
        && (std::strcmp(argv[3], "0") == 0 || std::strcmp(argv[3], "1") == 0))
        return ConvertMidiFile(argv[4], argv[5], argv[3][0] - '0');
    return Usage();
}
