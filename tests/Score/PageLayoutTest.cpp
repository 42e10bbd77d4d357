// The line and page breaker of a part: which systems share a line, which
// lines share a page, and how the long view puts everything on one line.

#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Barline.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SpacingSnapshot.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qv {
namespace {

// Columns per line, page by page.
using Pages = std::vector<std::vector<int>>;

constexpr int kMargin = 4572;
// Three systems of 10668 fit a room of 40000, four do not.
constexpr int kRoom = 40000;
constexpr int kSystemWidth = 10668;
// Distances 2286 above and below, five lines 609 apart.
constexpr int kLineHeight = 2286 + 2286 + 4 * 609;

class PageLayoutTest : public testing::Test {
protected:
    // One part of one staff with the systems, on pages with the room given
    // (first page and later pages may differ) and the height.
    void Build(int nSystems, int nPageHeight = 100584, int nFirstRoom = kRoom, int nLaterRoom = kRoom)
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_document.CreateTransaction();
        // Built at once, as a loaded score is.
        CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
        m_pPart = m_pScore->InsertPartUndoable(&builder, 0);
        CSystemManager* pManager = m_pPart->GetSystemManager();
        for (int i = 1; i < nSystems; ++i)
            pManager->InsertSystemUndoable(&builder, i, false);
        for (CSystem* pSystem : pManager->GetSystems())
            pSystem->SetWidth(kSystemWidth);
        CPageTemplates templates;
        templates.SetMode(CPageTemplates::MODE_FIRST_PAGE);
        CPageTemplate page;
        page.height = nPageHeight;
        page.leftMargin = page.rightMargin = page.topMargin = page.bottomMargin = kMargin;
        page.width = nLaterRoom + 2 * kMargin;
        templates.SetVariant(0, page);
        page.width = nFirstRoom + 2 * kMargin;
        templates.SetVariant(1, page);
        m_pPart->SetPageTemplates(templates);
    }

    CSystem* System(int nIndex) const { return m_pPart->GetSystemManager()->GetSystem(nIndex); }
    void SetBreak(int nSystem, int nMark) { System(nSystem)->GetLeftBarline()->SetParam(2, nMark); }

    // Columns per line, page by page.
    std::vector<std::vector<int>> PageLayoutLines()
    {
        m_pPart->Layout(false);
        return CurrentPages();
    }
    std::vector<std::vector<int>> CurrentPages() const
    {
        std::vector<std::vector<int>> pages;
        for (int p = 0; p < m_pPart->GetPageCount(); ++p) {
            pages.emplace_back();
            const CScorePage* pPage = m_pPart->GetPage(p);
            for (int l = 0; l < pPage->GetLayoutCount(); ++l)
                pages.back().push_back(pPage->GetLayout(l)->GetColumnCount());
        }
        return pages;
    }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    CPart* m_pPart = nullptr;
};


TEST_F(PageLayoutTest, LinesTakeTheSystemsThatFitTheRoom)
{
    Build(9);
    EXPECT_EQ(PageLayoutLines(), (Pages{{3, 3, 3}}));
    // Every line is justified to the room: 3 x 10668 stretched to 40000.
    const CSystemLayout* pLine = m_pPart->GetPage(0)->GetLayout(0);
    EXPECT_EQ(pLine->GetUsedWidth(), 3 * kSystemWidth);
    EXPECT_EQ(pLine->GetAvailableWidth(), kRoom);
    EXPECT_EQ(System(0)->GetJustifiedWidth(), int(kSystemWidth * (double(kRoom) / (3 * kSystemWidth))));
    EXPECT_EQ(m_pPart->GetPage(0)->m_nUsedHeight, 3 * kLineHeight);
}

// The lines are chosen over the whole part, as evenly full as the columns
// let them be: filled one by one, the first line took the two short
// columns and left the next one a long column alone, stretched to twice
// its width.
TEST_F(PageLayoutTest, LinesAreEvenlyFullOverThePart)
{
    Build(5);
    const int widths[] = {30000, 5000, 5000, 30000, 30000};
    for (int i = 0; i < 5; ++i)
        System(i)->SetWidth(widths[i]);
    EXPECT_EQ(PageLayoutLines(), (Pages{{2, 2, 1}}));
    // Kept systems stay on one line, and a forced break still starts its
    // own, whatever the search would rather do.
    const std::pair<std::vector<std::pair<int, int>>, Pages> cases[] = {
        {{{1, CBarlineChunk::BREAK_NEVER}, {2, CBarlineChunk::BREAK_NEVER}}, {{3, 1, 1}}},
        {{{1, CBarlineChunk::BREAK_PAGE}}, {{1}, {3, 1}}},
        {{{1, CBarlineChunk::BREAK_LINE}}, {{1, 3, 1}}},
    };
    for (const auto& [marks, shape] : cases) {
        Build(5);
        for (int i = 0; i < 5; ++i)
            System(i)->SetWidth(widths[i]);
        for (const auto& [system, mark] : marks)
            SetBreak(system, mark);
        EXPECT_EQ(PageLayoutLines(), shape);
    }
}

TEST_F(PageLayoutTest, BreakMarksOfTheOpeningBarline)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> marks; // (system, mark)
        Pages shape;
    };
    const Case cases[] = {
        // The kept pair is measured as one group: it would overflow the
        // first line after two systems, so it opens the second.
        {"the third and fourth system kept together", {{3, CBarlineChunk::BREAK_NEVER}}, {{2, 3, 3, 1}}},
        {"a chain of kept systems stays on one line however long",
         {{1, CBarlineChunk::BREAK_NEVER}, {2, CBarlineChunk::BREAK_NEVER}, {3, CBarlineChunk::BREAK_NEVER},
          {4, CBarlineChunk::BREAK_NEVER}},
         {{5, 3, 1}}},
        {"a new page before a later system, with room on both", {{1, CBarlineChunk::BREAK_PAGE}}, {{1}, {3, 3, 2}}},
        {"a new page at the first system changes nothing", {{0, CBarlineChunk::BREAK_PAGE}}, {{3, 3, 3}}},
        {"a new line before a later system, on the same page", {{1, CBarlineChunk::BREAK_LINE}}, {{1, 3, 3, 2}}},
        {"a new line that its line would not reach anyway", {{6, CBarlineChunk::BREAK_LINE}}, {{3, 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(9);
        for (const auto& [system, mark] : c.marks)
            SetBreak(system, mark);
        EXPECT_EQ(PageLayoutLines(), c.shape);
    }
}

TEST_F(PageLayoutTest, FullPagesContinueOnPagesOfTheNextTemplate)
{
    // Two lines fit a page. The first page is narrower (two systems a line),
    // later pages as wide as before.
    Build(9, 2 * kMargin + 2 * kLineHeight + kLineHeight / 2, 2 * kSystemWidth + 100);
    EXPECT_EQ(PageLayoutLines(), (Pages{{2, 2}, {3, 2}}));
    EXPECT_EQ(m_pPart->GetPage(1)->GetPageIndex(), 1);
    EXPECT_EQ(m_pPart->GetPage(1)->GetPrintableWidth(), kRoom);
    // The score's list numbers the pages through.
    ASSERT_EQ(m_pScore->GetPageCount(), 2);
    EXPECT_EQ(m_pScore->GetScorePage(1), m_pPart->GetPage(1));
    EXPECT_EQ(m_pPart->GetPage(1)->m_nScorePageIndex, 1);

    // A line refused by the first page is measured again against the wider
    // second page, which then takes a third system on it.
    Build(6, 2 * kMargin + kLineHeight + kLineHeight / 2, 2 * kSystemWidth + 100);
    EXPECT_EQ(PageLayoutLines(), (Pages{{2}, {3}, {1}}));

    // A refused line that closes on the next page as well is justified to
    // that page's room, whether it is a little wider or the same.
    for (const int nLaterRoom : {2 * kSystemWidth + 500, 2 * kSystemWidth + 100}) {
        SCOPED_TRACE(nLaterRoom);
        Build(4, 2 * kMargin + kLineHeight + kLineHeight / 2, 2 * kSystemWidth + 100, nLaterRoom);
        EXPECT_EQ(PageLayoutLines(), (Pages{{2}, {2}}));
        const CSystemLayout* pLine = m_pPart->GetPage(1)->GetLayout(0);
        EXPECT_EQ(pLine->GetAvailableWidth(), nLaterRoom);
        EXPECT_EQ(System(2)->GetJustifiedWidth(), int(kSystemWidth * (double(nLaterRoom) / (2 * kSystemWidth))));
        EXPECT_EQ(m_pPart->GetPage(1)->m_nUsedHeight, kLineHeight);
    }
}

// A page that another follows is filled to its bottom margin: the room
// below its last line goes between its lines, though no gap grows by more
// than six staff spaces; the last page keeps its lines at the top.
TEST_F(PageLayoutTest, FullPagesAreFilledToTheBottomMargin)
{
    const int space = CMeasure::kDefaultStaffSpace;
    // Three lines a page and a little room (less than six spaces a gap).
    Build(12, 2 * kMargin + 3 * kLineHeight + 2 * space);
    EXPECT_EQ(PageLayoutLines(), (Pages{{3, 3, 3}, {3}}));
    const CScorePage* pFull = m_pPart->GetPage(0);
    EXPECT_EQ(pFull->GetSpread(), space);
    EXPECT_EQ(pFull->GetLayoutTop(pFull->GetLayout(2)), kMargin + 2 * kLineHeight + 2 * space);
    EXPECT_EQ(m_pPart->GetPage(1)->GetSpread(), 0);
    // Nearly a line's room left under two lines: the gap grows by six
    // spaces only.
    Build(8, 2 * kMargin + 3 * kLineHeight - 10);
    EXPECT_EQ(PageLayoutLines(), (Pages{{3, 3}, {2}}));
    EXPECT_EQ(m_pPart->GetPage(0)->GetSpread(), 6 * space);
}

TEST_F(PageLayoutTest, TitleAndComposerTakeRoomOnTheFirstPageOnly)
{
    // A part without systems has one empty page.
    Build(1);
    auto* pEmpty = new CPart(99);
    pEmpty->AttachEmpty(m_pScore);
    m_pScore->AddPart(pEmpty);
    pEmpty->SetParam(CPart::PARAM_SHOW_TITLE, 1);
    pEmpty->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
    pEmpty->Layout(false);
    ASSERT_EQ(pEmpty->GetPageCount(), 1);
    EXPECT_EQ(pEmpty->GetPage(0)->GetLayoutCount(), 0);
    EXPECT_EQ(pEmpty->GetPage(0)->m_nTitleBand, PART_TITLE_AREA);
    EXPECT_EQ(pEmpty->GetPage(0)->m_nComposerBand, PART_COMPOSER_AREA);

    // With systems the bands push the lines down; later pages have none.
    Build(12, 2 * kMargin + 2 * kLineHeight + PART_TITLE_AREA + PART_COMPOSER_AREA);
    m_pPart->SetParam(CPart::PARAM_SHOW_TITLE, 1);
    m_pPart->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
    EXPECT_EQ(PageLayoutLines(), (Pages{{3, 3}, {3, 3}}));
    EXPECT_EQ(m_pPart->GetPage(1)->m_nTitleBand, 0);
    EXPECT_EQ(m_pPart->GetPage(0)->GetLayoutTop(m_pPart->GetPage(0)->GetLayout(1)),
              kMargin + PART_TITLE_AREA + PART_COMPOSER_AREA + kLineHeight);
}

TEST_F(PageLayoutTest, LongViewPutsEverySystemOnOneLineOfOnePage)
{
    Build(9);
    SetBreak(4, CBarlineChunk::BREAK_PAGE);
    m_pPart->Layout(true);
    EXPECT_EQ(CurrentPages(), (Pages{{9}}));
    const CScorePage* pPage = m_pPart->GetPage(0);
    EXPECT_EQ(pPage->GetWidth(), 2 * kMargin + 9 * kSystemWidth);
    EXPECT_EQ(pPage->GetHeight(), 2 * kMargin + kLineHeight);
    // The score lays its parts out so in view mode 3.
    m_pScore->SetViewMode(CScore::kLongViewMode);
    EXPECT_EQ(CurrentPages(), (Pages{{9}}));
    m_pScore->SetViewMode(0);
    EXPECT_EQ(CurrentPages(), (Pages{{3, 1}, {3, 2}}));
}

TEST_F(PageLayoutTest, TemplatesOfAnyNumbersLayOutWithoutOverflow)
{
    // Margins a damaged file can hold: the room is worked out wide, and the
    // columns of a line that cannot fit still get a line each.
    Build(3);
    CPageTemplates templates;
    CPageTemplate page;
    page.width = INT_MIN + 10;
    page.leftMargin = INT_MAX;
    page.rightMargin = INT_MAX;
    templates.SetVariant(0, page);
    m_pPart->SetPageTemplates(templates);
    EXPECT_EQ(PageLayoutLines(), (Pages{{1, 1, 1}}));
    EXPECT_EQ(m_pPart->GetPage(0)->GetPrintableWidth(), INT_MIN);
}

TEST_F(PageLayoutTest, LayoutMovesTheChangeCounterPastZero)
{
    Build(3);
    m_pScore->SetChangeCounter(-1);
    m_pPart->Layout(false);
    EXPECT_NE(m_pScore->GetChangeCounter(), 0);
    EXPECT_NE(m_pScore->GetChangeCounter(), -1);
    const int before = m_pScore->GetChangeCounter();
    m_pPart->Layout(false);
    EXPECT_GE(m_pScore->GetChangeCounter() - before, 2);
}

TEST_F(PageLayoutTest, LinesJustifyShrinkAndShowAtLeastOneStaff)
{
    Build(2);
    System(0)->SetWidth(10000);
    System(1)->SetWidth(20000);
    CSystemLayout line;
    line.AddColumn(System(0));
    line.AddColumn(System(1));
    line.SetWidth(27000);
    EXPECT_EQ(System(0)->GetJustifiedWidth(), 9000);
    EXPECT_EQ(System(1)->GetJustifiedWidth(), 18000);

    // A hidden staff still gives the line its first staff.
    System(0)->GetMeasure(0)->SetVisible(false);
    System(1)->GetMeasure(0)->SetVisible(false);
    CSystemLayout hidden;
    hidden.AddColumn(System(0));
    hidden.AddColumn(System(1));
    hidden.BuildStaffLines();
    ASSERT_EQ(hidden.GetLineCount(), 1);
    EXPECT_EQ(hidden.GetHeight(), kLineHeight);
    // Less than the free room is taken from both sides alike; more takes
    // all of it: an empty staff keeps half a space either side, so that
    // the staves of a system too tall for its page never overprint.
    hidden.Shrink(2286);
    EXPECT_EQ(hidden.GetLine(0)->m_nDistAbove, 1143);
    EXPECT_EQ(hidden.GetHeight(), kLineHeight - 2286);
    hidden.Shrink(100000);
    const int half = hidden.GetLine(0)->m_nSpace / 2;
    EXPECT_EQ(hidden.GetLine(0)->m_nDistAbove, half);
    EXPECT_EQ(hidden.GetLine(0)->m_nDistBelow, half);
    EXPECT_EQ(hidden.GetHeight(), kLineHeight - 2 * (2286 - half));
}

class SpacingSnapshotTest : public PageLayoutTest {
protected:
    // PageLayoutLines of 3, 3 and 1 columns on pages kRoom wide go to pages of the
    // room given, with the spacing kept.
    void KeepSpacingAcross(int nRoom)
    {
        Build(7);
        System(0)->SetWidth(8000);
        System(1)->SetWidth(12000);
        System(2)->SetWidth(10000);
        ASSERT_EQ(PageLayoutLines(), (Pages{{3, 3, 1}}));
        CSpacingSnapshot snapshot(nullptr, m_pPart);
        snapshot.Capture(true);
        ASSERT_EQ(snapshot.GetLines().size(), 3u);
        EXPECT_EQ(snapshot.GetLines()[0].availableWidth, kRoom);
        const std::vector<int> first = snapshot.GetLines()[0].columnWidths;
        EXPECT_EQ(first, (std::vector<int>{System(0)->GetJustifiedWidth(), System(1)->GetJustifiedWidth(),
                                           System(2)->GetJustifiedWidth()}));

        CPageTemplates templates = m_pPart->GetPageTemplates();
        for (int variant : {0, 1}) {
            CPageTemplate page = templates.GetTemplate(variant);
            page.width = nRoom + 2 * kMargin;
            templates.SetVariant(variant, page);
        }
        m_pPart->SetPageTemplates(templates);
        CTransaction* pTransaction = m_document.GetTransaction();
        pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        snapshot.Restore(pTransaction);
        pTransaction->End();

        EXPECT_EQ(PageLayoutLines(), (Pages{{3, 3, 1}}));
        const double factor = double(nRoom) / kRoom;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(System(k)->GetWidth(), int(factor * first[size_t(k)])) << k;
        ASSERT_TRUE(m_document.GetHistory().Undo());
        EXPECT_EQ(System(1)->GetWidth(), 12000);
    }
};

TEST_F(SpacingSnapshotTest, WiderPagesKeepTheLineBreaks)
{
    KeepSpacingAcross(60000);
}

TEST_F(SpacingSnapshotTest, NarrowerPagesKeepTheLineBreaks)
{
    KeepSpacingAcross(20000);
}

} // namespace
} // namespace qv
