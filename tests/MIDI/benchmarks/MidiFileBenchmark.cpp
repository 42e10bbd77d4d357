// Standard MIDI Files of about 1 MB: the yardstick score of 16 parts x 1900
// measures (about 126,000 notes), its MIDI model written as format 1. The
// program's reader and writer are timed beside python3-mido reading the same
// file in the same run (the load inside the interpreter, its start-up not
// counted). Each runs once per repetition: the first repetition is the cold
// run, reported beside the warm median. Run by hand from a Release build.
#include "ColdAndWarmRuns.h"
#include "YardstickScore.h"

#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiTrackEvent.h"
#include "Shell/Quavermill4Doc.h"

#include <benchmark/benchmark.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace qv {
namespace {

class MidiFileYardstick {
public:
    MidiFileYardstick()
    {
        m_nNotes = BuildYardstickScore(&m_document, 20261214, YardstickSize{16, 1900});
        m_document.AttachMidiToScore();
        m_strPath = m_folder.filePath("yardstick.mid").toStdString();
        m_strWritten = m_folder.filePath("written.mid").toStdString();
        CMidiFileWriter writer(m_document.GetMidi());
        m_bReady = writer.Write(MIDI_MODE_PERFORMED, CString(m_strPath.c_str()));
        m_nBytes = writer.GetSize();
        std::fprintf(stderr, "yardstick 16 x 1900: %d notes, %d bytes as a Standard MIDI File\n", m_nNotes, m_nBytes);
    }
    bool IsReady() const { return m_bReady; }
    CMidi* Midi() { return m_document.GetMidi(); }
    const std::string& Path() const { return m_strPath; }
    const std::string& WrittenPath() const { return m_strWritten; }
    int Bytes() const { return m_nBytes; }
    int Notes() const { return m_nNotes; }

private:
    QTemporaryDir m_folder;
    CQuavermill4Doc m_document;
    std::string m_strPath;
    std::string m_strWritten;
    int m_nNotes = 0;
    int m_nBytes = 0;
    bool m_bReady = false;
};

MidiFileYardstick& TheMidiFileYardstick()
{
    static MidiFileYardstick yardstick;
    return yardstick;
}

void BM_ReadMidiFile(benchmark::State& state)
{
    MidiFileYardstick& yardstick = TheMidiFileYardstick();
    if (!yardstick.IsReady()) {
        state.SkipWithError("the yardstick's model was not written");
        return;
    }
    for (auto _ : state) {
        CMidi midi;
        midi.MakeOwnInstrumentList();
        CMidiFileReader reader{CString(yardstick.Path().c_str())};
        if (!reader.Read(&midi))
            state.SkipWithError("the file was not read");
    }
    state.counters["bytes"] = yardstick.Bytes();
    state.counters["notes"] = yardstick.Notes();
}
BENCHMARK(BM_ReadMidiFile)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

void BM_WriteMidiFile(benchmark::State& state)
{
    MidiFileYardstick& yardstick = TheMidiFileYardstick();
    for (auto _ : state) {
        CMidiFileWriter writer(yardstick.Midi());
        if (!writer.Write(MIDI_MODE_PERFORMED, CString(yardstick.WrittenPath().c_str())))
            state.SkipWithError("the file was not written");
    }
    state.counters["bytes"] = yardstick.Bytes();
}
BENCHMARK(BM_WriteMidiFile)->Unit(benchmark::kMillisecond)->Apply(ColdAndWarmRuns);

// python3-mido loading the same file; the time is taken inside the
// interpreter around the load alone.
void BM_MidoReadMidiFile(benchmark::State& state)
{
    MidiFileYardstick& yardstick = TheMidiFileYardstick();
    for (auto _ : state) {
        QProcess process;
        process.start("/usr/bin/python3",
                      {"-c",
                       "import sys, time, mido\n"
                       "start = time.perf_counter()\n"
                       "mido.MidiFile(sys.argv[1])\n"
                       "print(time.perf_counter() - start)\n",
                       QString::fromStdString(yardstick.Path())});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("python3-mido did not read the file");
            break;
        }
        state.SetIterationTime(process.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_MidoReadMidiFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(ColdAndWarmRuns);

} // namespace
} // namespace qv
