// The MIDI model as text, for developers and tests: the model's settings,
// then per part its columns (start tick, metrum, bars, length) and its
// tracks with their measures and every event at its bar:beat:tick. Two
// models that play the same print the same.
#pragma once

#include <string>

namespace qv {

class CMidi;

std::string DumpMidiModel(const CMidi& midi, const char* pszName);

} // namespace qv
