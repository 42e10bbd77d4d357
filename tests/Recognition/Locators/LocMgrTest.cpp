// Location managers: the emission order by staff and right to left, the
// stave selection on the builder's cursor, the overlap questions, and clefs
// and note groups emitted into a real page score.
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/LocMgr.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

IntRect Box(int left, int top, int width = 10, int height = 10)
{
    return {left, top, left + width, top + height};
}

// Records each emitted item with the stave the builder's cursor had then.
class RecordingMgr : public CLocMgr {
public:
    void EmitItem(int i, CScoreBuilder& builder, int nCursor) override
    {
        emitted.push_back({GetAt(i).staff, GetAt(i).rect.left, builder.CurrentPageStave(nCursor)});
    }
    struct Emitted {
        int staff, left, selected;
        bool operator==(const Emitted&) const = default;
    };
    std::vector<Emitted> emitted;
};

} // namespace

class LocMgrEmitTest : public ::testing::Test {
protected:
    LocMgrEmitTest()
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_pBuilder = std::make_unique<CScoreBuilder>(m_pScore);
        // A grand staff and a one-staff system below it.
        m_table.staffCount = 3;
        m_table.entries[0] = LevelStaffEntry(200, 2200, 400, 20);
        m_table.entries[1] = LevelStaffEntry(200, 2200, 600, 20);
        m_table.entries[2] = LevelStaffEntry(200, 2200, 1000, 20);
        m_table.entries[0].systemFlags = kSystemJoinsBelow;
        m_table.entries[1].systemFlags = kSystemJoinsAbove;
        m_pBuilder->StartPart();
        EXPECT_TRUE(m_pBuilder->BeginPage(CString(), 1, 2480, 3508, 300));
        m_pBuilder->BuildSystems(m_table);
    }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    StaffTable m_table;
    std::unique_ptr<CScoreBuilder> m_pBuilder;
};

TEST_F(LocMgrEmitTest, ItemsGoOutByStaffAndRightToLeftWithTheirStaveSelected)
{
    RecordingMgr mgr;
    mgr.EmitAll(*m_pBuilder, 0);
    EXPECT_TRUE(mgr.emitted.empty());

    mgr.AddValueItem(1, Box(5, 600), 0);
    mgr.AddValueItem(0, Box(10, 400), 0);
    mgr.AddValueItem(0, Box(50, 400), 0);
    // Beyond the page's systems: the cursor keeps the staff before it.
    mgr.AddValueItem(7, Box(30, 1500), 0);
    mgr.EmitAll(*m_pBuilder, 2);
    const std::vector<RecordingMgr::Emitted> expected = {{0, 50, 0}, {0, 10, 0}, {1, 5, 1}, {7, 30, 1}};
    EXPECT_EQ(mgr.emitted, expected);
}

TEST_F(LocMgrEmitTest, ClefsStandInTheMeasuresOfTheirStaves)
{
    CLocMgrClef clefs;
    clefs.AddValueItem(2, Box(230, 990, 30, 100), CClefChunk::TYPE_BASS);
    clefs.AddValueItem(0, Box(230, 380, 30, 120), CClefChunk::TYPE_TREBLE);
    clefs.AddValueItem(1, Box(230, 590, 30, 100), CClefChunk::TYPE_BASS);
    clefs.EmitAll(*m_pBuilder, 0);

    const std::vector<CSystem*>& systems = m_pBuilder->GetPageSystems();
    ASSERT_EQ(systems.size(), 2u);
    auto clefTypes = [](const CMeasure* pMeasure) {
        std::vector<int> types;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks())
            if (auto* pClef = dynamic_cast<CClefChunk*>(pChunk))
                types.push_back(pClef->GetType());
        return types;
    };
    EXPECT_EQ(clefTypes(systems[0]->GetMeasure(0)), std::vector<int>{CClefChunk::TYPE_TREBLE});
    EXPECT_EQ(clefTypes(systems[0]->GetMeasure(1)), std::vector<int>{CClefChunk::TYPE_BASS});
    int shown = 0;
    for (int m = 0; m < systems[1]->GetMeasureCount(); ++m)
        shown += int(clefTypes(systems[1]->GetMeasure(m)).size());
    EXPECT_EQ(shown, 1);
}

TEST(LocMgr, OverlapQuestions)
{
    CLocMgr mgr;
    EXPECT_EQ(mgr.MaxOverlap({0, 0, 10, 10}), 0);
    mgr.AddValueItem(0, {0, 0, 1000, 1}, 0);

    bool reached = true;
    EXPECT_EQ(mgr.OverlapPermille({10, 0, 0, 5}, 0, &reached), 0);
    EXPECT_FALSE(reached);
    EXPECT_EQ(mgr.OverlapPermille({10, 0, 5, 0}, 0, &reached), 0);
    EXPECT_FALSE(reached);

    // 700 of 1000 pixels inside the item: taken; 699: free.
    EXPECT_FALSE(mgr.AddIfFree(0, {300, 0, 1300, 1}));
    EXPECT_EQ(mgr.GetCount(), 1);
    EXPECT_TRUE(mgr.AddIfFree(0, {301, 0, 1301, 1}));
    EXPECT_EQ(mgr.GetCount(), 2);

    // Sharing an edge is touching, and the item's box is handed back.
    IntRect r{1301, 1, 1400, 50};
    EXPECT_EQ(mgr.FindOverlapping(r), 1);
    EXPECT_EQ(r, (IntRect{301, 0, 1301, 1}));
    IntRect apart{1302, 2, 1400, 50};
    EXPECT_FALSE(mgr.HasOverlapping(apart));
}

TEST(LocMgr, IndexesOutsideTheListThrowTheirNumber)
{
    CLocMgr mgr;
    mgr.AddValueItem(0, Box(0, 0), 1);
    mgr.AddValueItem(0, Box(20, 0), 2);
    try {
        mgr.RemoveAt(2);
        FAIL() << "no exception";
    } catch (const CLocExc_BadNum& e) {
        EXPECT_EQ(e.GetNumber(), 2);
        EXPECT_EQ(std::string(e.GetText()), "CLocExc_BadNum(2)");
    }
    EXPECT_THROW(mgr.GetAt(-1), CLocExc_BadNum);
    const auto removed = mgr.RemoveAt(1);
    EXPECT_EQ(static_cast<CLocMgr::TValueData&>(*removed).value, 2);
    EXPECT_EQ(mgr.GetCount(), 1);
    mgr.Clear();
    EXPECT_EQ(mgr.GetCount(), 0);
}

TEST_F(LocMgrEmitTest, NoteGroupsBecomeChordsOfTheirStaves)
{
    CPageLocator locator(nullptr, nullptr);
    auto group = [&](int staff, int x, std::vector<std::pair<int, int>> heads, bool solid) -> CLocStem& {
        CLocStave& stave = *locator.ObtainStave(staff);
        CLocStem stem(&locator);
        stem.StemRect = stem.Bounds = {x, 340 + 200 * staff, x + 2, 441 + 200 * staff};
        for (const auto& [pos, y] : heads) {
            CLocNote& note = stem.Note(stem.NoteCount++);
            note.Take(pos, {x - 20, y - 9, x, y + 9});
            note.LeftOfStem = 1;
            note.Solid = solid;
        }
        stem.HasSolid = solid;
        stave.InsertStemAt(stave.StemCount(), stem);
        return stave.GetStem(stave.StemCount() - 1);
    };
    // A quarter chord (middle and fourth line) and a half on the staff below.
    CLocStem& chord = group(0, 700, {{132, 441}, {134, 421}}, true);
    CLocStem& half = group(1, 900, {{131, 651}}, false);
    CLocStem& empty = group(1, 1100, {}, true);
    // A stem down with two beam lines leaving its bottom end: a sixteenth.
    CLocStem& sixteenth = group(1, 1000, {{133, 631}}, true);
    sixteenth.Ends[1].leftCount = 2;
    // A quarter whose stem hangs down from its head (a second voice's).
    CLocStem& down = group(0, 800, {{140, 361}}, true);
    down.Direction = 1;
    locator.EmitPage(*m_pBuilder, 0);
    EXPECT_EQ(chord.Emitted, 1);
    EXPECT_EQ(half.Emitted, 1);
    EXPECT_EQ(empty.Emitted, 0); // nothing to play
    EXPECT_EQ(sixteenth.Emitted, 1);

    struct Chord {
        int code;
        std::vector<int> steps; // pitch words less 0x7F80: the position codes
        bool operator==(const Chord&) const = default;
    };
    auto chords = [](const CMeasure* pMeasure) {
        std::vector<Chord> found;
        for (CMeasureChunk* pChunk : pMeasure->GetChunks())
            if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0))) {
                    Chord chord{pStem->GetDurationCode(), {}};
                    for (const CNoteChunk* pNote : pStem->GetNotes())
                        chord.steps.push_back(int(pNote->GetPitchWord() & 0xFFFF) - 0x7F80);
                    std::sort(chord.steps.begin(), chord.steps.end());
                    found.push_back(chord);
                }
        return found;
    };
    const std::vector<CSystem*>& systems = m_pBuilder->GetPageSystems();
    ASSERT_FALSE(systems.empty());
    EXPECT_EQ(chords(systems[0]->GetMeasure(0)), (std::vector<Chord>{{4, {132, 134}}, {4, {140}}}));
    // Each chord keeps its printed stem: up from the head nearest its end
    // to the stem's top (8 steps), down from its head to the bottom.
    std::vector<int> heights;
    for (CMeasureChunk* pChunk : systems[0]->GetMeasure(0)->GetChunks())
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                heights.push_back(pStem->GetStoredStemHeight() / 256);
    EXPECT_EQ(heights, (std::vector<int>{8, -8}));
    EXPECT_EQ(chords(systems[0]->GetMeasure(1)), (std::vector<Chord>{{3, {131}}, {6, {133}}}));
}

} // namespace qv::test
