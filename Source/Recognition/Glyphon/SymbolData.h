// Classification results of the engine.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolCodes.h"

#include <vector>

namespace glyphon {

// The best class of an area and how far it stood ahead of the runner-up.
struct SymbolData {
    SymbolBox box;
    SymbolCode code = 0; // 0: nothing was classified
    float confidence = 0;
};

struct SymbolCandidate {
    SymbolCode code = 0;
    float score = 0;         // 0 to 1
    std::uint32_t flags = 0; // bit 0: two dots were found above the character
};

enum : std::uint32_t { kCandidateDiaeresis = 1 };

// An area with its best classes, best first; whoever creates the record sizes
// the candidate list.
struct ComplexSymbolData {
    SymbolBox box;
    std::vector<SymbolCandidate> candidates;

    ComplexSymbolData() = default;
    ComplexSymbolData(const SymbolBox& box, std::size_t candidateCount) : box(box), candidates(candidateCount) {}
};

} // namespace glyphon
