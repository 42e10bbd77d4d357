// The Standard MIDI File commands of qvmidi.
#pragma once

namespace qv {

// Reads the file as the program opens it and prints the model, then the
// lines "tracks: N", "notes: N" (note-ons of non-zero velocity) and
// "tempo changes: N". 0 when read, 1 when the file is refused (the reason
// and position go to the error output).
int DumpMidiFile(const char* pszPath);
// Reads the file as the program opens it and prints, sorted, one line for
// every note ("note CHANNEL PITCH TICK LENGTH VELOCITY", a tied chain as
// one note), tempo change ("tempo TICK MICROSECONDS") and lyric ("lyric
// TICK HEX-BYTES"), so that other readers' findings compare line by line.
int ListMidiFileEvents(const char* pszPath);
// Reads IN and writes its model to OUT in format 0 or 1 (-1: the format
// read; a format-2 file is written as format 1). 0 when written, 1 when
// reading or writing failed.
int ConvertMidiFile(const char* pszIn, const char* pszOut, int nFormat);

} // namespace qv
