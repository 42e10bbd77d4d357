// The real yardstick scores of the benchmarks: the orchestral MusicXML file
// beside the checkout (16 parts, 400 measures; other lengths made by its
// generator) imported as the program opens MusicXML and saved by the
// program as a score file. Each file is made once into the build folder and
// kept there, so that a later process opens a file it did not make: its
// first run is the cold one a user waits for.
#pragma once

#include <string>

namespace qv {

class CQuavermill4Doc;

// The saved score file of the 16-part yardstick of the given length; empty
// (with the reason on standard error) when it cannot be made.
std::string RealYardstickRoz(int nMeasures);

// A new document opened from the score file as the program opens one (the
// file checked, read, linked and laid out); null when it does not open.
CQuavermill4Doc* OpenRealYardstick(const std::string& path);

} // namespace qv
