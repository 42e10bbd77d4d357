// The palette's signatures: clefs, key signatures and time signatures.
#pragma once

#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class SignatureTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    // The clef tool's clef at the measure under the click, or the picked
    // clef takes it (a percussion staff only changes a picked one).
    void InsertClef(const ScorePointerRecord& click);
    // The time signature of the tool (16497: the given values) at the
    // measure column under x; the key signature of the tool at the measure
    // under x (never on percussion or tablature staves).
    void InsertTimeSignature(int x, int nTool, int nNumerator, int nDenominator, bool bHidden);
    void InsertKeySignature(int x, int nTool, bool bHidden);
};

} // namespace qv
