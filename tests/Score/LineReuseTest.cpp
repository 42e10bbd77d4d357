// A layout after edits keeps the printed lines they did not change
// (CScore::RelayoutEdited): the pages must come out as a full layout makes
// them, line by line and symbol by symbol, after every edit of a seeded run
// of random edits and every undo and redo; and a note inserted into a long
// part keeps the other lines as they were placed, only its own line (and a
// neighbour's) placed again.
#include "Ids/StringIds.h"
#include "Score/benchmarks/RandomEditDriver.h"
#include "Score/benchmarks/YardstickScore.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/Chunk.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

// Every line placed, as drawing every page places it.
void PlaceEveryLine(CScore* pScore)
{
    for (int p = 0; p < pScore->GetPageCount(); ++p) {
        const CScorePage* pPage = pScore->GetScorePage(p);
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            const CSystemLayout* pLayout = pPage->GetLayout(i);
            for (int k = 0; k < pLayout->GetLineCount(); ++k)
                pLayout->GetLine(k)->PlaceForDrawing();
        }
    }
}

// The pages as text: each page's lines (columns, width, height, place) and
// each staff line's distances and placed symbols (kind, id, rectangle),
// the symbols sorted, so that two layouts compare by what they draw.
std::vector<std::string> DescribePages(CScore* pScore)
{
    std::map<const CStaffLine*, std::vector<std::tuple<int, int, int, int, unsigned, unsigned, int>>> symbols;
    CGraphicEntryPool& pool = pScore->GetRecordPools()->entries;
    for (int i = 0; i < pool.GetCapacity(); ++i) {
        const ChunkGraphicEntry& entry = pool[i];
        if (entry.pool == nullptr || entry.owner == nullptr)
            continue;
        const unsigned tag = entry.chunk != nullptr ? unsigned(entry.chunk->GetTag()) : 0u;
        const unsigned id = entry.chunk != nullptr ? unsigned(entry.chunk->GetId()) : 0u;
        symbols[entry.owner].emplace_back(entry.left, entry.bottom, entry.right, entry.top, tag, id,
                                          entry.entryFlags & ~int(ENTRY_LISTED));
    }
    std::vector<std::string> pages;
    for (int p = 0; p < pScore->GetPageCount(); ++p) {
        const CScorePage* pPage = pScore->GetScorePage(p);
        std::ostringstream text;
        text << "page " << p << " spread " << pPage->GetSpread() << "\n";
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            const CSystemLayout* pLayout = pPage->GetLayout(i);
            text << " line " << pLayout->GetSystem()->GetIndex() << ".." << pLayout->GetLastSystem()->GetIndex()
                 << " width " << pLayout->GetJustifiedWidth() << " top " << pPage->GetLayoutTop(pLayout) << " height "
                 << pLayout->ComputeHeight() << "\n";
            for (int k = 0; k < pLayout->GetLineCount(); ++k) {
                const CStaffLine* pLine = pLayout->GetLine(k);
                auto placed = symbols[pLine];
                std::sort(placed.begin(), placed.end());
                text << "  staff " << k << " distances " << pLine->m_nDistAbove << "/" << pLine->m_nDistBelow
                     << " symbols " << placed.size() << ":";
                for (const auto& [left, bottom, right, top, tag, id, flags] : placed)
                    text << " " << tag << "#" << id << "[" << left << "," << bottom << "," << right << "," << top
                         << "]" << flags;
                text << "\n";
            }
        }
        pages.push_back(text.str());
    }
    return pages;
}

// The layout kept after the edit against a full layout of the same score:
// the first page that differs, or nothing.
std::string KeptAgainstFullLayout(CQuavermill4Doc* pDocument, int* pKeptLines)
{
    CScore* pScore = pDocument->GetScore();
    std::set<const CStaffLine*> before;
    for (int p = 0; p < pScore->GetPageCount(); ++p) {
        const CScorePage* pPage = pScore->GetScorePage(p);
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            for (int k = 0; k < pPage->GetLayout(i)->GetLineCount(); ++k)
                before.insert(pPage->GetLayout(i)->GetLine(k));
        }
    }
    pScore->RelayoutEdited();
    for (int p = 0; p < pScore->GetPageCount(); ++p) {
        const CScorePage* pPage = pScore->GetScorePage(p);
        for (int i = 0; i < pPage->GetLayoutCount(); ++i) {
            for (int k = 0; k < pPage->GetLayout(i)->GetLineCount(); ++k) {
                const CStaffLine* pLine = pPage->GetLayout(i)->GetLine(k);
                if (before.count(pLine) != 0 && pLine->IsPlaced())
                    ++*pKeptLines;
            }
        }
    }
    PlaceEveryLine(pScore);
    const std::vector<std::string> kept = DescribePages(pScore);
    pScore->RelayoutParts();
    PlaceEveryLine(pScore);
    const std::vector<std::string> full = DescribePages(pScore);
    if (kept.size() != full.size())
        return "kept " + std::to_string(kept.size()) + " pages, a full layout " + std::to_string(full.size());
    for (size_t p = 0; p < kept.size(); ++p) {
        if (kept[p] != full[p])
            return "kept:\n" + kept[p] + "full layout:\n" + full[p];
    }
    return {};
}

TEST(LineReuseTest, EditsLaidOutAgainMatchAFullLayout)
{
    // Two long parts, so that most edits leave most lines alone; the edits
    // reach every kind the driver makes (clefs, keys, spanners, columns).
    const ScoreBuilder build = [](CQuavermill4Doc* pDocument) {
        if (BuildYardstickScore(pDocument, 20261214, YardstickSize{2, 24}) <= 0)
            return false;
        pDocument->GetScore()->RelayoutParts();
        PlaceEveryLine(pDocument->GetScore());
        return true;
    };
    int keptLines = 0;
    RandomEditOptions options;
    options.seed = 3;
    options.steps = 60;
    options.afterEach = [&keptLines](CQuavermill4Doc* pDocument) { return KeptAgainstFullLayout(pDocument, &keptLines); };
    const RandomEditResult result = RunRandomEdits(build, options);
    EXPECT_TRUE(result.passed) << result.failure;
    EXPECT_GE(result.kinds.size(), 15u);
    // Lines were kept, not all made again.
    EXPECT_GT(keptLines, result.recorded * 4);
}

TEST(LineReuseTest, ANoteInsertedPlacesOnlyItsOwnLineAgain)
{
    CQuavermill4Doc document;
    ASSERT_GT(BuildYardstickScore(&document, 20261214, YardstickSize{1, 40}), 0);
    CScore* pScore = document.GetScore();
    pScore->RelayoutParts();
    PlaceEveryLine(pScore);
    CPart* pPart = pScore->GetPart(0);
    ASSERT_GT(pPart->GetPageCount(), 1);
    std::vector<const CSystemLayout*> lines;
    for (int p = 0; p < pPart->GetPageCount(); ++p) {
        for (int i = 0; i < pPart->GetPage(p)->GetLayoutCount(); ++i)
            lines.push_back(pPart->GetPage(p)->GetLayout(i));
    }
    ASSERT_GT(lines.size(), 6u);
    CSystem* pSystem = pPart->GetSystemManager()->GetSystem(20);
    const CSystemLayout* pEdited = pPart->FindLayoutOfSystem(pSystem);
    ASSERT_NE(pEdited, nullptr);
    CTransaction* pTransaction = document.GetTransaction();
    pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    ASSERT_NE(pSystem->GetMeasure(0)->InsertNoteAt(pTransaction, 67, 0.375, 1 << 6, 3), nullptr);
    pTransaction->End();

    pScore->RelayoutEdited(pPart);
    int kept = 0;
    bool bEditedKept = false;
    for (int p = 0; p < pPart->GetPageCount(); ++p) {
        for (int i = 0; i < pPart->GetPage(p)->GetLayoutCount(); ++i) {
            const CSystemLayout* pLayout = pPart->GetPage(p)->GetLayout(i);
            if (std::find(lines.begin(), lines.end(), pLayout) == lines.end())
                continue;
            ++kept;
            bEditedKept = bEditedKept || pLayout == pEdited;
            EXPECT_TRUE(pLayout->GetLine(0)->IsPlaced()) << "a kept line lost its placement";
        }
    }
    EXPECT_FALSE(bEditedKept);
    // The edited line and at most one neighbour made again.
    EXPECT_GE(kept, int(lines.size()) - 2);
    // A full layout keeps no line.
    pScore->RelayoutParts(pPart);
    for (int p = 0; p < pPart->GetPageCount(); ++p) {
        for (int i = 0; i < pPart->GetPage(p)->GetLayoutCount(); ++i)
            EXPECT_FALSE(pPart->GetPage(p)->GetLayout(i)->GetLine(0)->IsPlaced());
    }
}

} // namespace
} // namespace qv
