/*
 * Reads a Standard MIDI File into a model and then prints that model with counts, lists its events
 * as sorted text, or writes it out again. Each command builds its own QvmidiFileModel and calls
 * Read first, so no model carries over between commands of a batch. When Read fails it has already
 * printed the reason, and the command just returns 1. The two printing commands walk part, track,
 * measure and event in that order, and take a tied chain as one note.
 */
#include "qvmidi_smf.h"

#include "MIDI/Files/MidiFileReader.h"
#include "MIDI/Files/MidiFileWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaText.h"
#include "MIDI/MidiModelDump.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/Core/Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

namespace {

// A model read from a file, with the list that keeps its instruments.
struct QvmidiFileModel {
    // Declared before the model because members are destroyed in reverse order: the list must
    // still exist while the model goes.
    CMidiInstrumentList instruments;
    CMidi midi;

    QvmidiFileModel() { midi.SetOwnInstrumentList(&instruments); }
    bool Read(const char* pszPath)
    {
        // The reader lives only for this call, so its error text and cursor have to be printed
        // here.
        CMidiFileReader reader{CString(pszPath)};
        if (reader.Read(&midi))
            return true;
        const CString& strError = reader.GetError();
        // The position is hexadecimal: a cursor of 22 prints as 16.
        std::fprintf(stderr, "qvmidi: %s: %s at position %X\n", pszPath,
                     strError.IsEmpty() ? "Error while opening MIDI file" : strError.GetString(),
                     unsigned(reader.GetCursor()));
        return false;
    }
};

} // namespace

int DumpMidiFile(const char* pszPath)
{
    QvmidiFileModel model;
    if (!model.Read(pszPath))
        return 1;
    std::fputs(DumpMidiModel(model.midi, pszPath).c_str(), stdout);
    int nTracks = 0;
    int nNotes = 0;
    int nTempos = 0;
    for (int p = 0; p < model.midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = model.midi.GetPart(p);
        // Counts the tracks of the built model, including those without a note.
        nTracks += pPart->GetTrackCount();
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            for (const CMidiMeasure* pMeasure = pPart->GetTrack(t)->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext()) {
                for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                    // A note tied on from the bar before is the same note-on.
                    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                        nNotes += pNote->GetTiePrevious() == nullptr ? 1 : 0;
                    else if (dynamic_cast<const CMidiTempo*>(pEvent) != nullptr)
                        ++nTempos;
                }
            }
        }
    }
    std::printf("tracks: %d\nnotes: %d\ntempo changes: %d\n", nTracks, nNotes, nTempos);
    return 0;
}

int ListMidiFileEvents(const char* pszPath)
{
    QvmidiFileModel model;
    if (!model.Read(pszPath))
        return 1;
    // Sorted, so that the order the chunks were merged in does not count.
    std::vector<std::string> lines;
    // Long enough for the widest line, a note: five numbers of up to 11 characters, with the word
    // and spaces, stay under 70.
    char szLine[128];
    for (int p = 0; p < model.midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = model.midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            for (const CMidiMeasure* pMeasure = pPart->GetTrack(t)->GetFirstMeasure(); pMeasure != nullptr;
                 pMeasure = pMeasure->GetNext()) {
                for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
                    if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
                        if (pNote->GetTiePrevious() != nullptr)
                            continue;
                        const CMidiInstrument* pInstrument = pNote->GetInstrument();
                        // Channel -1 marks a note without an instrument. Only the head of a tied
                        // chain gets here, so the total duration has to cover the whole chain.
                        std::snprintf(szLine, sizeof szLine, "note %d %d %d %d %d",
                                      pInstrument != nullptr ? pInstrument->GetChannel() : -1, pNote->GetPitch(),
                                      pNote->GetTime(), pNote->GetTotalDuration(MIDI_MODE_PERFORMED),
                                      pNote->GetVelocity());
                        lines.emplace_back(szLine);
                    } else if (const auto* pTempo = dynamic_cast<const CMidiTempo*>(pEvent)) {
                        std::snprintf(szLine, sizeof szLine, "tempo %d %d", pTempo->GetTime(),
                                      int(pTempo->GetMicrosecondsPerQuarter()));
                        lines.emplace_back(szLine);
                    } else if (const auto* pLyric = dynamic_cast<const CMidiLyricText*>(pEvent)) {
                        std::string line = "lyric " + std::to_string(pLyric->GetTime()) + " ";
                        // Lyric data has no fixed length, so it grows in a string, two digits a
                        // byte. Hex also keeps a line break inside the lyric from splitting the
                        // line.
                        for (const BYTE by : pLyric->GetData()) {
                            std::snprintf(szLine, sizeof szLine, "%02x", by);
                            line += szLine;
                        }
                        lines.push_back(line);
                    }
                }
            }
        }
    }
    // The order is that of text, not of time: "note 0 60 1000" comes before "note 0 60 240". Equal
    // lines all stay, so doubled notes remain visible.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        std::printf("%s\n", line.c_str());
    return 0;
}

int ConvertMidiFile(const char* pszIn, const char* pszOut, int nFormat)
{
    QvmidiFileModel model;
    if (!model.Read(pszIn))
        return 1;
    // Other values, such as the -1 RunCommand passes without --format, leave the model's format
    // alone.
    if (nFormat == 0 || nFormat == 1)
        model.midi.SetFileFormat(nFormat);
    CMidiFileWriter writer(&model.midi);
    CFileException error;
    if (!writer.Write(MIDI_MODE_PERFORMED, CString(pszOut), &error)) {
        // Starts empty so that the message below stays printable if no cause is filled in.
        char szCause[256] = "";
        error.GetErrorMessage(szCause, sizeof szCause);
        std::fprintf(stderr, "qvmidi: %s not written: %s\n", pszOut, szCause);
        return 1;
    }
    return 0;
}

} // namespace qv
