// Whether a box the symbol passes left unplaced holds a trill sign above a
// staff: the sign is rebuilt from up to three blobs of ink (the t, its dot
// or hook, the r), its proportions and the spread of its ink are checked,
// letters inside recognised text are ruled out, and the trill network is
// asked about a square window around it.
#pragma once

#include "Recognition/Glyphon/SymbolBox.h"
#include "Recognition/Glyphon/SymbolData.h"
#include "Recognition/PageAnalysis/RegionGrower.h"

#include <functional>
#include <vector>

namespace qv {

struct StaffTable;

class TrillLocator {
public:
    using Classifier = std::function<glyphon::SymbolData(const glyphon::SymbolBox&)>;

    // The image is the engine's copy of the page (ink 0); the table gives
    // the staves; textLines are the boxes of recognised text lines (none
    // when the page has no text engine).
    TrillLocator(const EngineImage& image, const StaffTable& table, Classifier classify,
                 std::vector<glyphon::SymbolBox> textLines = {});

    // The network's result for the sign rebuilt from box, its box the
    // sign's; all zero when a test ruled the box out before the network
    // was asked.
    glyphon::SymbolData LocateTrill(const glyphon::SymbolBox& box);
    // The sign's second part right of the first part p (the dot or hook of
    // a narrow t), or a zero box.
    glyphon::SymbolBox FindTrillDot(const glyphon::SymbolBox& p, int s);

private:
    int Ink(const glyphon::SymbolBox& box) const;
    bool InPage(const glyphon::SymbolBox& box) const;
    // The lines of staff i at column x, top first; their number.
    int LinesAt(int i, int x, int* pLines) const;

    EngineImage m_image;
    const StaffTable& m_table;
    Classifier m_classify;
    std::vector<glyphon::SymbolBox> m_textLines;
    RegionGrower m_grower;
};

} // namespace qv
