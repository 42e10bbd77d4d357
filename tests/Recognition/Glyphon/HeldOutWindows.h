// The committed held-out windows of a network (tests/Recognition/Glyphon/heldout).
#pragma once

#include "SampleFile.h"

#include <string>
#include <vector>

namespace glyphon::test {

inline std::vector<trainer::Sample> HeldOutWindows(const std::string& pathName)
{
    std::vector<trainer::Sample> samples;
    std::string error;
    trainer::ReadSamples(std::string(GLYPHON_HELDOUT_DIR) + "/" + pathName + ".glys", samples, error);
    return samples;
}

} // namespace glyphon::test
