// The recognised pages of a run collected and merged: pages built in any
// order by their workers come out in the order they were started, a failed
// page leaves nothing behind, and the summary counts the pages merged.
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Lexicon.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/RecogResults.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

// A page of one system of n staves, its image named after the page;
// addSymbols puts its symbols on it.
void BuildPage(CScoreBuilder* pBuilder, const std::string& name, int nStaves,
               const std::function<void(CScoreBuilder*)>& addSymbols = {})
{
    StaffTable table;
    table.staffCount = nStaves;
    for (int i = 0; i < nStaves; ++i) {
        StaffEntry& entry = table.entries[i];
        entry.left = 200, entry.right = 2200, entry.lineSpacing = 20, entry.breakpointCount = 2;
        for (int b = 0; b < 2; ++b) {
            entry.breakpoints[b].x = b == 0 ? 200 : 2200;
            entry.breakpoints[b].lineCount = 5;
            for (int line = 0; line < 5; ++line)
                entry.breakpoints[b].lineY[line] = 400 + 250 * i + 20 * line;
        }
        // Neighbouring staves are chained into one system. With three staves the flags are below,
        // below and above, then above; a lone staff gets 0.
        entry.systemFlags = (i + 1 < nStaves ? kSystemJoinsBelow : 0) | (i > 0 ? kSystemJoinsAbove : 0);
    }
    // The order matters: the systems must stand before addSymbols selects a stave in them, and
    // EndPage closes the page only after its symbols are in.
    pBuilder->StartPart();
    // An A4 sheet at 300 dpi. A failed ASSERT leaves only this helper, so the calling test would
    // run on with a page that was never built.
    ASSERT_TRUE(pBuilder->BeginPage(CString(name.c_str()), 1, 2480, 3508, 300));
    pBuilder->BuildSystems(table);
    if (addSymbols)
        addSymbols(pBuilder);
    pBuilder->EndPage();
}

// Each image is given as "part:path", so one comparison checks both the page order and the split
// into parts.
std::vector<std::string> ImagesOf(const CScore* pScore)
{
    std::vector<std::string> names;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CPageImageList& images = pScore->GetPart(p)->GetPageImages();
        for (int i = 0; i < images.GetCount(); ++i)
            names.push_back(std::to_string(p) + ":" + images.GetEntry(i)->path.GetString());
    }
    return names;
}

class RecogResultsTest : public ::testing::Test {
protected:
    RecogResultsTest()
    {
        m_pTarget = new CScore;
        m_document.SetScore(m_pTarget);
    }
    CQuavermill4Doc m_document;
    CScore* m_pTarget = nullptr;
};

TEST_F(RecogResultsTest, PagesMergeInTheOrderTheyWereStartedAndTheSummaryCountsThem)
{
    // Every page's builder corrects its texts with the run's word list.
    Lexicon lexicon;
    CRecogResults results(m_pTarget, &lexicon);
    CScoreBuilder* pFirst = results.NewPageBuilder(true);
    CScoreBuilder* pSecond = results.NewPageBuilder(false);
    CScoreBuilder* pThird = results.NewPageBuilder(false);
    EXPECT_EQ(pThird->GetLexicon(), &lexicon);
    // The workers finish their pages in another order.
    BuildPage(pThird, "p3.tif", 3);
    BuildPage(pFirst, "p1.tif", 2);
    BuildPage(pSecond, "p2.tif", 3);

    // The pages have 2, 3 and 3 staves in the order they were started. The largest size, 3, occurs
    // twice and is credited to page 2, the earlier started of the two, although p3 was built
    // first. Pages count from 1.
    const RecognitionSummary summary = results.Summarize();
    EXPECT_EQ(summary.systems, 3);
    EXPECT_EQ(summary.pages, 3);
    EXPECT_EQ(summary.largestStaves, 3);
    EXPECT_EQ(summary.largestCount, 2);
    EXPECT_EQ(summary.largestPage, 2);
    EXPECT_EQ(summary.smallestStaves, 2);
    EXPECT_EQ(summary.smallestCount, 1);
    EXPECT_EQ(summary.smallestPage, 1);

    ASSERT_TRUE(results.MergeIntoScore());
    // One part: the later pages joined the first.
    EXPECT_EQ(ImagesOf(m_pTarget), (std::vector<std::string>{"0:p1.tif", "0:p2.tif", "0:p3.tif"}));
    // The joined part has the three staves of its largest pages, though its first page brought
    // only two.
    EXPECT_EQ(m_pTarget->GetPart(0)->GetSystemManager()->GetStaffCount(), 3);
    // Merging does not empty the summary; it can still be asked for afterwards.
    EXPECT_EQ(results.Summarize().pages, 3);
    results.FinishScore(nullptr);
    EXPECT_EQ(m_pTarget->GetParam(CScore::PARAM_RECOGNISED_LAYOUT), 1);
}

TEST_F(RecogResultsTest, AFailedPageIsLeftOutAndANewPartFlagStartsAPart)
{
    CRecogResults results(m_pTarget, nullptr);
    // The first page is a part whatever its flag says.
    CScoreBuilder* pFirst = results.NewPageBuilder(false);
    CScoreBuilder* pFailed = results.NewPageBuilder(false);
    CScoreBuilder* pThird = results.NewPageBuilder(true);
    BuildPage(pFirst, "p1.tif", 2);
    // Four staves, more than the other pages have, so a trace of this page in the summary would
    // show as a largest size of 4 instead of 2.
    BuildPage(pFailed, "p2.tif", 4);
    BuildPage(pThird, "p3.tif", 2);
    EXPECT_TRUE(results.DiscardPage(pFailed));
    EXPECT_EQ(results.GetPageCount(), 2);

    const RecognitionSummary summary = results.Summarize();
    EXPECT_EQ(summary.pages, 2);
    EXPECT_EQ(summary.systems, 2);
    EXPECT_EQ(summary.largestStaves, 2);
    EXPECT_EQ(summary.largestCount, 2);
    ASSERT_TRUE(results.MergeIntoScore());
    // p3 opens part 1 because its builder was made with true; p1 is in part 0 although its flag
    // was false.
    EXPECT_EQ(ImagesOf(m_pTarget), (std::vector<std::string>{"0:p1.tif", "1:p3.tif"}));
}

TEST_F(RecogResultsTest, TheFinishedScoresLyricsAreCorrectedWithTheRunsWordList)
{
    Lexicon lexicon;
    // The bar stands where the word divides into the two syllables sung below.
    lexicon.AddWord(CString("Toch|ter"));
    CRecogResults results(m_pTarget, &lexicon);
    // The reader took the e of Tochter for a c.
    BuildPage(results.NewPageBuilder(true), "p1.tif", 2, [](CScoreBuilder* pBuilder) {
        ASSERT_TRUE(pBuilder->SelectStave(0, 0));
        // The hyphen ties "Toch" to the syllable after it, the space ends the word. Joined they
        // read "Tochtcr", one letter away from the list's word.
        const std::pair<const char*, char> syllables[] = {{"Toch", '-'}, {"tcr", ' '}};
        int x = 600;
        for (const auto& [text, separator] : syllables) {
            CStemChunk* pChord = pBuilder->EmitChord(0, x, 4, 0, 0);
            ASSERT_NE(pChord, nullptr);
            // The head's box is centred on the chord's x and on y 440, the middle line of the
            // upper staff (400 + 2 * 20). The chords stand at x 600 and 1000, both inside the
            // staff.
            ASSERT_NE(pBuilder->EmitNote(0x84, 0, 0, {x - 10, 431, x + 10, 449}), nullptr);
            pChord->GetVerticalEvent()->SetLyricLine(LyricSyllable(CString(text), separator, 0), 0);
            x += 400;
        }
    });
    ASSERT_TRUE(results.MergeIntoScore());
    results.FinishScore(nullptr);
    std::vector<std::string> sung;
    const CMeasure* pMeasure = m_pTarget->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    // Passing null asks for the measure's first event, and a null result ends the walk.
    for (CVerticalEventChunk* pEvent = pMeasure->FindNextEvent(nullptr); pEvent != nullptr;
         pEvent = pMeasure->FindNextEvent(pEvent))
        sung.push_back(pEvent->GetLyricLine(0).Text.GetString());
    // The corrected letter lands in the second syllable, and the word stays divided between its
    // two chords.
    EXPECT_EQ(sung, (std::vector<std::string>{"Toch", "ter"}));
}

TEST_F(RecogResultsTest, NothingToMergeGivesNoScore)
{
    CRecogResults results(m_pTarget, nullptr);
    const RecognitionSummary empty = results.Summarize();
    EXPECT_EQ(empty.systems, 0);
    EXPECT_EQ(empty.pages, 0);
    EXPECT_EQ(empty.largestStaves, 0);
    // With no page to lower it, the smallest size stays at the largest 32-bit int, so a caller
    // must look at the page count before using it.
    EXPECT_EQ(empty.smallestStaves, 2147483647);
    EXPECT_FALSE(results.MergeIntoScore());

    // Every page failed.
    CScoreBuilder* pOnly = results.NewPageBuilder(true);
    BuildPage(pOnly, "p1.tif", 2);
    // With its only page discarded the run is back to the empty case, even though that page was
    // fully built.
    results.DiscardPage(pOnly);
    EXPECT_FALSE(results.MergeIntoScore());
    // The refused merge leaves the target score without even an empty part.
    EXPECT_EQ(m_pTarget->GetPartCount(), 0);
}

} // namespace
} // namespace qv
