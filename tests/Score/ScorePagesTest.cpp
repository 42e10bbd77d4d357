// Score pages of a laid-out score: the room for systems on Letter pages, the
// walk from line to line across pages, the lookups of editing and the page
// drawing through the drawing context: title and composer lines, staff
// labels and the view's tempo curve.

#include "Ids/PropertyIds.h"
#include "Pagging/StaffDesk.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/LayoutViewState.h"
#include "Score/Pagging/RecordPools.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

class ScorePagesTest : public testing::Test {
protected:
    // Parts of one staff with the systems each, on the default Letter pages.
    void Build(int nParts, int nSystems)
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_document.CreateTransaction();
        CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
        for (int p = 0; p < nParts; ++p) {
            CPart* pPart = m_pScore->InsertPartUndoable(&builder, p);
            for (int i = 1; i < nSystems; ++i)
                pPart->GetSystemManager()->InsertSystemUndoable(&builder, i, false);
        }
        m_pScore->RelayoutParts();
    }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
};

TEST_F(ScorePagesTest, LetterPagesKeepRoomForTitleAndComposerOnTheFirstPageOnly)
{
    Build(2, 120);
    CPart* pSecond = m_pScore->GetPart(1);
    pSecond->SetParam(CPart::PARAM_SHOW_TITLE, 1);
    pSecond->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
    m_pScore->RelayoutParts();
    ASSERT_GE(pSecond->GetPageCount(), 2);
    const CScorePage* pFirst = pSecond->GetPage(0);
    const CScorePage* pLater = pSecond->GetPage(1);
    EXPECT_EQ(pFirst->GetPrintableHeight() - pFirst->m_nTitleBand - pFirst->m_nComposerBand, 83820);
    EXPECT_EQ(pLater->GetPrintableHeight() - pLater->m_nTitleBand - pLater->m_nComposerBand, 91440);
    EXPECT_LE(pFirst->m_nUsedHeight, 83820);
    EXPECT_LE(pLater->m_nUsedHeight, 91440);
    // The pages of both parts are numbered through the score.
    EXPECT_EQ(pFirst->m_nScorePageIndex, m_pScore->GetPart(0)->GetPageCount());
    EXPECT_EQ(m_pScore->GetScorePage(pFirst->m_nScorePageIndex), pFirst);
}

TEST_F(ScorePagesTest, LinesFollowEachOtherAcrossPages)
{
    Build(1, 120);
    const CPart* pPart = m_pScore->GetPart(0);
    ASSERT_GE(pPart->GetPageCount(), 2);
    const CScorePage* pFirst = pPart->GetPage(0);
    const CScorePage* pLast = pPart->GetPage(pPart->GetPageCount() - 1);
    CSystemLayout* pLastOfFirst = pFirst->GetLayout(pFirst->GetLayoutCount() - 1);
    EXPECT_EQ(pFirst->GetNextLayout(pLastOfFirst, true), pPart->GetPage(1)->GetLayout(0));
    EXPECT_EQ(pFirst->GetNextLayout(pLastOfFirst, false), nullptr);
    EXPECT_EQ(pPart->GetPage(1)->GetPreviousLayout(pPart->GetPage(1)->GetLayout(0), true), pLastOfFirst);
    EXPECT_EQ(pLast->GetNextLayout(pLast->GetLayout(pLast->GetLayoutCount() - 1), true), nullptr);
    EXPECT_EQ(pFirst->GetNextLayout(nullptr, true), pFirst->GetLayout(0));
    // Finding the line of a column.
    const CSystem* pSystem = pPart->GetSystemManager()->GetSystem(5);
    CSystemLayout* pLayout = pFirst->FindLayoutOfSystem(pSystem);
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pFirst->FindLayoutBySystemIndex(5), pLayout);
    EXPECT_EQ(pFirst->FindLayoutBySystemIndex(119), nullptr);
    EXPECT_TRUE(pFirst->GetLayout(0)->IsFirstOfPart());
    EXPECT_FALSE(pPart->GetPage(1)->GetLayout(0)->IsFirstOfPart());
}

TEST_F(ScorePagesTest, PagesRegisterTheirStaffLinesWithTheDrawingContext)
{
    Build(1, 12);
    CScorePage* pPage = m_pScore->GetPart(0)->GetPage(0);
    CDrawContext context(&m_pScore->GetTextStyles());
    context.Reset(ARRANGE_PRINT);
    pPage->AddToDrawContext(&context);
    int lines = 0;
    for (int l = 0; l < pPage->GetLayoutCount(); ++l)
        lines += pPage->GetLayout(l)->GetLineCount();
    ASSERT_EQ(context.GetPageCount(), 1);
    EXPECT_EQ(int(context.GetPageEntry(0)->staffEntries.size()), lines);
    // The first staff's top line lies below the margin, the layout's extra
    // space and vertical margin and the staff's distance above.
    const CSystemLayout* pLayout = pPage->GetLayout(0);
    const CStaffLine* pLine = pLayout->GetLine(0);
    EXPECT_EQ(context.GetPageEntry(0)->staffEntries[0].top,
              context.ToPixels(pPage->GetTemplate().topMargin + pLayout->GetExtraSpace() +
                               pLayout->GetVerticalMargin() + pLine->m_nDistAbove));
    EXPECT_EQ(pLayout->GetLineTop(pLine), pPage->GetTemplate().topMargin + pLayout->GetExtraSpace() +
                                              pLayout->GetVerticalMargin() + pLine->m_nDistAbove);
    // Drawing without a device places every line's chunks and positions.
    pPage->Draw(&context, nullptr, nullptr);
    EXPECT_TRUE(pLine->IsPlaced());
    EXPECT_EQ(pLine->m_nStartX, pPage->GetTemplate().leftMargin + pLayout->GetLeftIndent());
    EXPECT_EQ(pLine->m_nEndX - pLine->m_nStartX, pLine->GetTotalWidth());
}

// Every text the page draws, through a device context that records them.
std::vector<std::string> DrawnTexts(CScore* pScore, CScorePage* pPage, const ILayoutViewState* pState = nullptr)
{
    test::ImageDC image(800, 1100);
    CDrawContext context(&pScore->GetTextStyles());
    context.SetScale(1.0);
    context.Reset(ARRANGE_PRINT);
    pPage->AddToDrawContext(&context);
    context.Begin(&image, false, false);
    pPage->Draw(&context, pState, nullptr);
    context.End();
    std::vector<std::string> texts;
    for (const test::WrittenText& text : image.Written())
        texts.push_back(text.bytes);
    return texts;
}

int Count(const std::vector<std::string>& texts, const std::string& text)
{
    return int(std::count(texts.begin(), texts.end(), text));
}

TEST_F(ScorePagesTest, TheFirstPageDrawsTitleAndComposerLines)
{
    Build(2, 2);
    m_pScore->SetTitle("Sonata");
    m_pScore->SetComposer("Anon");
    m_pScore->GetPart(1)->SetName("Piano");
    for (int part : {0, 1}) {
        m_pScore->GetPart(part)->SetParam(CPart::PARAM_SHOW_TITLE, 1);
        m_pScore->GetPart(part)->SetParam(CPart::PARAM_SHOW_COMPOSER, part);
    }
    m_pScore->RelayoutParts();
    // An unnamed part's title line is the title alone.
    const std::vector<std::string> unnamed = DrawnTexts(m_pScore, m_pScore->GetPart(0)->GetPage(0));
    EXPECT_EQ(Count(unnamed, "Sonata"), 1);
    EXPECT_EQ(Count(unnamed, "Anon"), 0);
    const std::vector<std::string> named = DrawnTexts(m_pScore, m_pScore->GetPart(1)->GetPage(0));
    EXPECT_EQ(Count(named, "Sonata - Piano"), 1);
    EXPECT_EQ(Count(named, "Anon"), 1);
}

TEST_F(ScorePagesTest, LinesLabelTheirStavesAsTheDocumentAsks)
{
    Build(1, 40);
    CPart* pPart = m_pScore->GetPart(0);
    pPart->GetSystemManager()->GetStaff(0)->SetNames("Violin", "Vl.");
    CScorePage* pPage = pPart->GetPage(0);
    // A score of one part: its name stays out of the title line.
    m_pScore->SetTitle("Sonata");
    pPart->SetName("Violin");
    EXPECT_EQ(pPage->GetTitleLine(), CString("Sonata"));
    const int later = pPage->GetLayoutCount() - 1;
    ASSERT_GE(later, 1);
    struct Case {
        int show;
        int names;         // drawn on the first line
        int abbreviations; // drawn on all lines
        int numbers;
    };
    for (const Case& c : {Case{0, 1, later, 0}, Case{1, 1, 0, 0}, Case{2, 0, later + 1, 0}, Case{3, 0, 1, 0},
                          Case{4, 0, 0, later + 1}, Case{5, 0, 0, 0}}) {
        m_pScore->GetDocumentProperties()->SetLocalInt(PROP_SHOW_PART_NAMES, c.show);
        const std::vector<std::string> texts = DrawnTexts(m_pScore, pPage);
        EXPECT_EQ(Count(texts, "Violin"), c.names) << c.show;
        EXPECT_EQ(Count(texts, "Vl."), c.abbreviations) << c.show;
        EXPECT_EQ(Count(texts, "1."), c.numbers) << c.show;
    }
}

// A line is indented as far as the labels it prints need, and no further
// than the indent stored with it when none are printed.
TEST_F(ScorePagesTest, LinesAreIndentedForTheLabelsTheyPrint)
{
    Build(1, 40);
    CPart* pPart = m_pScore->GetPart(0);
    CSystemManager* pManager = pPart->GetSystemManager();
    pManager->GetStaff(0)->SetNames("Violoncello and Double Bass", "Vc.");
    const int stored = pManager->GetSystem(0)->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT);
    const auto indents = [&](int show) {
        m_pScore->GetDocumentProperties()->SetLocalInt(PROP_SHOW_PART_NAMES, show);
        m_pScore->RelayoutParts();
        const CScorePage* pPage = pPart->GetPage(0);
        EXPECT_GE(pPage->GetLayoutCount(), 2);
        return std::pair<int, int>(pPage->GetLayout(0)->GetLeftIndent(), pPage->GetLayout(1)->GetLeftIndent());
    };
    const auto [hiddenFirst, hiddenLater] = indents(kPartNamesHidden);
    EXPECT_EQ(hiddenFirst, stored);
    EXPECT_EQ(hiddenLater, 0);
    const auto [namedFirst, namedLater] = indents(0);
    // The long name is wider than the stored indent; the abbreviation is not.
    EXPECT_GT(namedFirst, stored);
    EXPECT_GT(namedLater, 0);
    EXPECT_LT(namedLater, namedFirst);
    const auto [onlyFirst, onlyLater] = indents(1);
    EXPECT_EQ(onlyFirst, namedFirst);
    EXPECT_EQ(onlyLater, 0);
}

// Lyrics are drawn unless the document hides them (property 8247).
TEST_F(ScorePagesTest, LinesDrawTheirLyricsUnlessTheDocumentHidesThem)
{
    Build(1, 2);
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
    CVerticalEventChunk* pEvent = builder.InsertVerticalEvent(pMeasure, 8000);
    ASSERT_NE(pEvent, nullptr);
    ASSERT_NE(builder.InsertRest(pEvent, 0, 4), nullptr);
    pEvent->SetLyricTextUndoable(&builder, 0, CString("la"), ' ');
    for (int appearance : {0, 1}) {
        m_pScore->GetDocumentProperties()->SetLocalInt(PROP_LYRIC_APPEARANCE, appearance);
        m_pScore->RelayoutParts();
        CScorePage* pPage = m_pScore->GetPart(0)->GetPage(0);
        EXPECT_EQ(Count(DrawnTexts(m_pScore, pPage), "la"), appearance == 0 ? 1 : 0) << appearance;
    }
}

// In properties mode the view's current line draws a handle for every
// staff, found again under the mouse.
TEST_F(ScorePagesTest, TheCurrentLineDrawsSystemHandlesInPropertiesMode)
{
    Build(1, 2);
    CScorePage* pPage = m_pScore->GetPart(0)->GetPage(0);
    CSystemLayout* pLayout = pPage->GetLayout(0);
    struct PropertiesView : ILayoutViewState {
        int GetPaletteMode() const override { return PALETTE_MODE_PROPERTIES; }
        const CSystemLayout* GetCurrentLayout() const override { return pLayout; }
        const CSystemLayout* pLayout = nullptr;
    } view;
    view.pLayout = pLayout;
    DrawnTexts(m_pScore, pPage, &view);
    ASSERT_EQ(pLayout->GetStaffEntryCount(), 1);
    const SystemStaffEntry* pEntry = pLayout->GetStaffEntry(0);
    ASSERT_FALSE(pEntry->handleRect.IsRectEmpty());
    EXPECT_EQ(pLayout->FindStaffEntryAt(pEntry->handleRect.CenterPoint()), pEntry);
    EXPECT_EQ(pLayout->FindStaffEntryAt(CPoint(pEntry->handleRect.right + 5, pEntry->handleRect.top)), nullptr);
}

// The view shows the tempo curve: the metronome marks' tempi stand on it.
TEST_F(ScorePagesTest, TheTempoOverlayShowsTheMarksTempi)
{
    Build(1, 2);
    CMeasure* pMeasure = m_pScore->GetPart(0)->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
    CTempoMarkChunk* pMark = builder.InsertTempoMark(pMeasure, 4000, builder.NewObjectId());
    ASSERT_NE(pMark, nullptr);
    pMark->Set(4, 0, 96, true);
    m_pScore->RelayoutParts();
    struct TempoView : ILayoutViewState {
        bool ShowsTempoOverlay() const override { return true; }
    } view;
    CScorePage* pPage = m_pScore->GetPart(0)->GetPage(0);
    EXPECT_EQ(Count(DrawnTexts(m_pScore, pPage, &view), "BPM=96"), 1);
    EXPECT_EQ(Count(DrawnTexts(m_pScore, pPage), "BPM=96"), 0);
}

// Every line of a two-staff system shows the closing barline (a barline
// draws its strokes from the system's first staff down, once for all).
TEST_F(ScorePagesTest, ABarlineReachesEveryStaffOfItsSystem)
{
    Build(1, 1);
    CPart* pPart = m_pScore->GetPart(0);
    CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
    ASSERT_NE(pPart->InsertStaffUndoable(&builder, CStaff::KIND_NORMAL, 1), nullptr);
    m_pScore->RelayoutParts();
    CScorePage* pPage = pPart->GetPage(0);
    const CSystemLayout* pLayout = pPage->GetLayout(0);
    ASSERT_EQ(pLayout->GetLineCount(), 2);

    test::ImageDC image(1600, 2100);
    CDrawContext context(&m_pScore->GetTextStyles());
    context.SetScale(2.0);
    context.Reset(ARRANGE_PRINT);
    pPage->AddToDrawContext(&context);
    context.Begin(&image, false, false);
    pPage->Draw(&context, nullptr, nullptr);
    context.End();
    const QImage& drawn = image.Image();
    for (int l = 0; l < 2; ++l) {
        const CStaffLine* pLine = pLayout->GetLine(l);
        ASSERT_FALSE(pLine->GetBarlineEntries().empty());
        const ChunkGraphicEntry* pClosing = pLine->GetEntry(pLine->GetBarlineEntries().back());
        const int x = context.ToPixels(pLine->m_nStartX + pClosing->anchor);
        // The stroke runs from the top staff line to the bottom one.
        const int height = context.ToPixels(pLine->GetStaffHeight());
        int longest = 0;
        for (int dx = -2; dx <= 2; ++dx) {
            for (const auto& [top, length] : test::InkRunsDownColumn(drawn, x + dx))
                longest = std::max(longest, length);
        }
        EXPECT_GE(longest, height) << "line " << l;
    }
}

} // namespace
} // namespace qv
