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
//   qvmidi events FILE.mid
//                        reads a Standard MIDI File as the program opens it
//                        and prints its notes (channel, pitch, tick, length,
//                        velocity), tempo changes and lyrics, sorted
//   qvmidi convert [--format 0|1] IN.mid OUT.mid
//                        reads IN and writes its model as a Standard MIDI
//                        File (in the format read unless one is given)
//   qvmidi batch         reads commands from the standard input, one a line
//                        with its words separated by tabs (paths may hold
//                        spaces), and runs each as if given on the command
//                        line; after each it prints "%%qvmidi exit N" on the
//                        standard output and the error output. Checking a
//                        whole folder of files costs one start of the
//                        program instead of one a file.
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
#include "Shell/Quavermill4Doc.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "qvmidi_smf.h"

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

int Usage()
{
    std::fputs("usage: qvmidi demo\n       qvmidi score FILE\n       qvmidi dump FILE.mid\n       qvmidi events FILE.mid\n"
               "       qvmidi convert [--format 0|1] IN.mid OUT.mid\n       qvmidi batch  (commands from the standard input)\n",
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

int RunCommand(const std::vector<std::string>& args)
{
    const auto is = [&](std::size_t i, const char* psz) { return args[i] == psz; };
    if (args.size() == 1 && is(0, "demo"))
        return Demo();
    if (args.size() == 2 && is(0, "score"))
        return Score(args[1].c_str());
    if (args.size() == 2 && is(0, "dump"))
        return DumpMidiFile(args[1].c_str());
    if (args.size() == 2 && is(0, "events"))
        return ListMidiFileEvents(args[1].c_str());
    if (args.size() == 3 && is(0, "convert"))
        return ConvertMidiFile(args[1].c_str(), args[2].c_str(), -1);
    if (args.size() == 5 && is(0, "convert") && is(1, "--format") && (is(2, "0") || is(2, "1")))
        return ConvertMidiFile(args[3].c_str(), args[4].c_str(), args[2][0] - '0');
    return Usage();
}

int Batch()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
            args.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        args.push_back(line.substr(start));
        const int nExit = args.front() == "batch" ? Usage() : RunCommand(args);
        std::fprintf(stdout, "%%%%qvmidi exit %d\n", nExit);
        std::fprintf(stderr, "%%%%qvmidi exit %d\n", nExit);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "batch") == 0)
        return Batch();
    if (argc < 2)
        return Usage();
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc));
}
