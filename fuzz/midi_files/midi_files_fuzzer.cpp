// Fuzz target: bytes read as a Standard MIDI File (bare or RIFF RMID) into
// a MIDI model, as the document opens a ".mid" file.
//
// A file that reads is written as format 1 and as format 0; each written
// file must read again: the writer must never produce what the reader
// refuses. Format 1 written, read and written again must then stay the same
// bytes. (The first round may still change a file: a fine controller value
// is not written, so a stand-alone fine controller at the time of its coarse
// one joins it when read back and is gone from the next file.)
#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiTrackEvent.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qv;

namespace {

// A model with the list its instruments go to, which outlives it.
struct MidiFuzzModel {
    CMidiInstrumentList instruments;
    CMidi midi;

    MidiFuzzModel() { midi.SetOwnInstrumentList(&instruments); }
    bool Read(const BYTE* pBytes, size_t nSize)
    {
        CMidiFileReader reader(int(nSize), pBytes);
        return reader.Read(&midi);
    }
};

std::vector<BYTE> WriteMidiFuzzModel(CMidi* pMidi, int nFormat)
{
    pMidi->SetFileFormat(nFormat);
    CMidiFileWriter writer(pMidi);
    if (!writer.Assemble(MIDI_MODE_PERFORMED)) {
        std::fprintf(stderr, "a model that was read cannot be written as format %d\n", nFormat);
        std::abort();
    }
    return std::vector<BYTE>(writer.GetData(), writer.GetData() + writer.GetSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (size_t(1) << 24))
        return 0;
    MidiFuzzModel model;
    if (!model.Read(pData, nSize))
        return 0;
    for (int nFormat = 0; nFormat <= 1; ++nFormat) {
        const std::vector<BYTE> written = WriteMidiFuzzModel(&model.midi, nFormat);
        MidiFuzzModel again;
        if (!again.Read(written.data(), written.size())) {
            std::fprintf(stderr, "the file written as format %d does not read again\n", nFormat);
            std::abort();
        }
        if (nFormat == 1) {
            const std::vector<BYTE> second = WriteMidiFuzzModel(&again.midi, 1);
            MidiFuzzModel third;
            if (!third.Read(second.data(), second.size()) || WriteMidiFuzzModel(&third.midi, 1) != second) {
                std::fprintf(stderr, "format 1 read and written again gives other bytes\n");
                std::abort();
            }
        }
    }
    return 0;
}
