// A page score being built: one system of one level staff (top line at
// row 200, space 20, from x 100 to 1900) on a 2000 x 400 page at 300 dpi,
// the builder's cursor 0 on its stave.
#pragma once

#include "Shell/Quavermill4Doc.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

struct OneStaffPageScore {
    OneStaffPageScore()
    {
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(100, 1900, 200, 20);
        pScore = new CScore;
        document.SetScore(pScore);
        builder = std::make_unique<CScoreBuilder>(pScore);
        builder->StartPart();
        begun = builder->BeginPage(CString(), 1, 2000, 400, 300);
        builder->BuildSystems(table);
        begun = begun && builder->SelectStave(0, 0);
    }

    StaffTable table;
    CQuavermill4Doc document;
    CScore* pScore = nullptr;
    std::unique_ptr<CScoreBuilder> builder;
    bool begun = false;
};

} // namespace qv::test
