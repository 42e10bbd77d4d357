// The rulers of the score view: the markers the editing context gives them
// for the current system and its staves, drawn at the place of what they
// stand for at any zoom, and a marker dragged to a new place changing the
// score in one undo step.
#include "ScoreWindowKit.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/Ruler.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <algorithm>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::ScoreRozBytes;
using qv::testing::SuiteFile;

const RulerMarker* FindRulerMarker(const CRuler* pRuler, int nId)
{
    const std::vector<RulerMarker>& markers = pRuler->GetMarkers();
    const auto found = std::find_if(markers.begin(), markers.end(), [nId](const RulerMarker& m) { return m.id == nId; });
    return found != markers.end() ? &*found : nullptr;
}

class ScoreRulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qv::testing::ScorePane pane = qv::testing::OpenScorePane(m_scene, SuiteFile("01a-Pitches-Pitches.xml"));
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        ASSERT_NE(m_pView, nullptr);
        ScoreWindowScene::FrameOf(m_pView)->GetSafeHwnd()->showMaximized();
        Repaint();
        m_pContext = m_pView->GetContext();
        m_pScore = m_pDocument->GetScore();
    }
    void Repaint()
    {
        m_pView->Invalidate(FALSE);
        for (int i = 0; i < 5; ++i)
            ProcessPendingEvents();
    }
    // The client pixel along the ruler of a layout position of the page.
    int RulerPixel(const CRuler* pRuler, int nPosition)
    {
        const CPoint origin = m_pView->GetDocOrigin(TRUE);
        const CPoint scroll = m_pView->GetScrollPosition();
        const int o = pRuler->IsVertical() ? origin.y - scroll.y : origin.x - scroll.x;
        return CRuler::kSize + int(double(nPosition) * m_pView->GetZoom() / 100.0) + o;
    }
    // Presses the marker (in its half of the strip), drags it to the
    // position and lets go.
    void DragMarker(CRuler* pRuler, const RulerMarker& marker, int nTo)
    {
        const int nAlong = RulerPixel(pRuler, marker.position);
        const int nAcross = marker.outerHalf != 0 ? 5 : 15;
        ASSERT_TRUE(pRuler->IsVertical() ? pRuler->OnLButtonDown(nAcross, nAlong, 0)
                                         : pRuler->OnLButtonDown(nAlong, nAcross, 0));
        pRuler->OnMouseMove(RulerPixel(pRuler, nTo));
        pRuler->OnLButtonUp();
    }
    int LastUndoLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    QImage Shot(const char* pszName)
    {
        QWidget* pWidget = ScoreWindowScene::FrameOf(m_pView)->GetSafeHwnd();
        const QImage image = m_pView->GetSafeHwnd()->grab().toImage();
        const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
        QDir().mkpath(strFolder);
        EXPECT_TRUE(pWidget->grab().toImage().save(strFolder + "/" + pszName + ".png"));
        return image;
    }

    ScoreWindowScene m_scene{1200, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
};

TEST_F(ScoreRulerTest, TheRulersMarkTheCurrentSystemAndItsStaffAtTwoZooms)
{
    CRuler* pHorz = m_pView->GetHorzRuler();
    CRuler* pVert = m_pView->GetVertRuler();
    for (const int nId : {256, 512})
        EXPECT_NE(FindRulerMarker(pHorz, nId), nullptr) << nId;
    for (const int nId : {1024, 1280, 1536, 1792})
        EXPECT_NE(FindRulerMarker(pVert, nId), nullptr) << nId;
    const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    const CStaffLine* pLine = pLayout->GetLine(0);
    EXPECT_EQ(FindRulerMarker(pVert, 1280)->position, pLayout->GetLineTop(pLine));
    EXPECT_EQ(FindRulerMarker(pVert, 1536)->position, pLayout->GetLineTop(pLine) + pLine->GetStaffHeight());

    // The red top-of-staff marker stands where the staff's top is, at
    // either zoom; the blue bottom one in the inner half below it.
    const char* names[] = {"ScoreRulerTest_Zoom1", "ScoreRulerTest_Zoom2"};
    for (int nZoom = 0; nZoom < 2; ++nZoom) {
        SCOPED_TRACE(nZoom);
        if (nZoom == 1) {
            m_pView->SetZoom(m_pView->GetZoom() * 2.0);
            Repaint();
        }
        const QImage image = Shot(names[nZoom]);
        const int yTop = RulerPixel(pVert, FindRulerMarker(pVert, 1280)->position);
        const int yBottom = RulerPixel(pVert, FindRulerMarker(pVert, 1536)->position);
        ASSERT_GT(yBottom, yTop);
        const QColor top = image.pixelColor(5, yTop + 1);
        EXPECT_GT(top.red(), 200);
        EXPECT_LT(top.blue(), 100);
        const QColor bottom = image.pixelColor(14, yBottom - 1);
        EXPECT_GT(bottom.blue(), 200);
        EXPECT_LT(bottom.red(), 100);
        // The scale's corner square and the white band of the page.
        EXPECT_EQ(image.pixelColor(5, 5).rgb() & 0xFFFFFF, 0xEFEFEFu);
    }
}

TEST_F(ScoreRulerTest, AMarkerPressedInItsHalfAndDraggedStopsAtTheOriginAndMovesItsTwins)
{
    CRuler* pHorz = m_pView->GetHorzRuler();
    pHorz->GetMarkers().clear();
    pHorz->AddMarker(-40, 7, true, false);
    EXPECT_EQ(pHorz->GetMarkers().back().position, 0);
    pHorz->GetMarkers().clear();
    // An outer and an inner marker at one place; two markers sharing an id.
    pHorz->AddMarker(3000, 11, true, false);
    pHorz->AddMarker(3000, 12, false, false);
    pHorz->AddMarker(6000, 12, false, false);
    const int x = RulerPixel(pHorz, 3000);
    ASSERT_TRUE(pHorz->OnLButtonDown(x, 15, 0));
    EXPECT_EQ(pHorz->GetDragId(), 12);
    pHorz->OnMouseMove(RulerPixel(pHorz, 4000));
    EXPECT_EQ(pHorz->GetMarkers()[1].position, pHorz->GetMarkers()[2].position);
    EXPECT_NEAR(pHorz->GetMarkers()[1].position, 4000, 100.0 / m_pView->GetZoom() + 1);
    EXPECT_EQ(pHorz->GetMarkers()[0].position, 3000);
    // Left of the page origin the marker stops at 0.
    pHorz->OnMouseMove(RulerPixel(pHorz, 0) - 50);
    EXPECT_EQ(pHorz->GetMarkers()[1].position, 0);
    ASSERT_TRUE(pHorz->OnLButtonDown(x, 5, 0));
    EXPECT_EQ(pHorz->GetDragId(), 11);
    // Far from any marker nothing is picked.
    EXPECT_FALSE(pHorz->OnLButtonDown(RulerPixel(pHorz, 9000), 5, 0));
}

TEST_F(ScoreRulerTest, DraggingAStaffMarkerIsOneStepWithTheMinimumStaffSpaceAndNoNegativeDistance)
{
    CRuler* pVert = m_pView->GetVertRuler();
    const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
    const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    CStaffLine* pLine = pLayout->GetLine(0);
    const int nTop = pLayout->GetLineTop(pLine);
    // The bottom of a five-line staff 8 units below its top: space 2.
    const RulerMarker* pBottom = FindRulerMarker(pVert, 1536);
    ASSERT_NE(pBottom, nullptr);
    m_pContext->ApplyRulerDrag(1536, nTop + 8);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_POSITION);
    pLine = m_pContext->GetCurrentLayout()->GetLine(0);
    EXPECT_EQ(pLine->m_nSpace, 2);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);

    // Below the last staff, dragged above the staff's bottom: distance 0.
    Repaint();
    const RulerMarker* pBelow = FindRulerMarker(pVert, 1792);
    ASSERT_NE(pBelow, nullptr);
    DragMarker(pVert, *pBelow, m_pContext->GetCurrentLayout()->GetLineTop(m_pContext->GetCurrentLayout()->GetLine(0)));
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_POSITION);
    // The measures keep 0; the layout may still make room for notes below.
    const CStaffLine* pAfter = m_pContext->GetCurrentLayout()->GetLine(0);
    ASSERT_FALSE(pAfter->m_measures.empty());
    EXPECT_EQ(pAfter->m_measures.front()->GetSpaceBelow(), 0);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);

    // The left indent by the horizontal ruler.
    Repaint();
    CRuler* pHorz = m_pView->GetHorzRuler();
    const RulerMarker* pIndent = FindRulerMarker(pHorz, 256);
    ASSERT_NE(pIndent, nullptr);
    const int nIndent = m_pContext->GetCurrentLayout()->GetLeftIndent();
    DragMarker(pHorz, *pIndent, pIndent->position + 720);
    EXPECT_NEAR(m_pContext->GetCurrentLayout()->GetLeftIndent(), nIndent + 720, 200.0 / m_pView->GetZoom() + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_POSITION);
}

// Every marker the view shows, dragged and let go, is one step "Change
// position" after which the marker stands where it was dropped: what it
// stands for (indent, right end, label offset, system top, staff top and
// bottom, room below, the title's and composer's lines) moved with it. Undo
// gives back the score's bytes.
TEST_F(ScoreRulerTest, EveryMarkerDroppedElsewhereMovesWhatItStandsForInOneStep)
{
    // Part names left of every line (so the label offset has a marker),
    // and the part's first page shows its title and composer lines.
    m_pDocument->GetDocumentProperties()->SetLocalInt(PROP_SHOW_PART_NAMES, 0);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_CHANGE_HEADER);
    m_pScore->GetPart(0)->SetParamUndoable(pTransaction, CPart::PARAM_SHOW_TITLE, 1);
    m_pScore->GetPart(0)->SetParamUndoable(pTransaction, CPart::PARAM_SHOW_COMPOSER, 1);
    pTransaction->End();
    m_pScore->RelayoutParts();
    Repaint();
    struct RulerDragCase {
        int nId;
        bool bVertical;
        int nMove;      // layout units from where the marker stands
        int nTolerance; // what the value's own units round away
    };
    const RulerDragCase cases[] = {
        {256, false, 720, 0},  {512, false, -900, 0},  {768, false, 300, 0},    {1024, true, 400, 0},
        {1280, true, 500, 0},  {1536, true, 180, 12}, {1792, true, 600, 0},    {2560, true, -200, 0},
        {2816, true, 350, 0},
    };
    for (const RulerDragCase& c : cases) {
        SCOPED_TRACE(c.nId);
        m_pContext->UpdateRulers(m_pView->GetVertRuler(), m_pView->GetHorzRuler());
        CRuler* pRuler = c.bVertical ? m_pView->GetVertRuler() : m_pView->GetHorzRuler();
        const RulerMarker* pMarker = FindRulerMarker(pRuler, c.nId);
        ASSERT_NE(pMarker, nullptr);
        const int nTo = pMarker->position + c.nMove;
        const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
        const int nSteps = int(m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).size());
        m_pContext->ApplyRulerDrag(c.nId, nTo);
        EXPECT_EQ(int(m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).size()), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_POSITION);
        m_pContext->UpdateRulers(m_pView->GetVertRuler(), m_pView->GetHorzRuler());
        pMarker = FindRulerMarker(pRuler, c.nId);
        ASSERT_NE(pMarker, nullptr);
        EXPECT_NEAR(pMarker->position, nTo, c.nTolerance);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
    }
}

// The page margins' markers (print preview of a part whose pages are its
// own entries fitted to the paper) move the margin of the current page to
// where they are dropped, one step each.
TEST_F(ScoreRulerTest, AMarginMarkerDroppedElsewhereMovesThatMarginOfThePage)
{
    CPart* pPart = m_pScore->GetPart(0);
    CPageTemplates fitted = pPart->GetPageTemplates();
    fitted.AddPageTemplate(m_pScore->GetScorePage(0)->GetTemplate());
    fitted.SetMode(CPageTemplates::MODE_FITTED_LIST);
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(IDS_UNDO_PAGE_SETTINGS);
    pPart->SetPageTemplatesUndoable(pTransaction, fitted, false, nullptr);
    pTransaction->End();
    m_pScore->RelayoutParts();
    m_pContext->EnsureSynced();
    struct MarginCase {
        int nId;
        int nMove;
        int CPageTemplate::*pMargin;
        bool bFromFarEdge; // the marker stands at width (height) less the margin
    };
    const MarginCase cases[] = {{2048, 300, &CPageTemplate::topMargin, false},
                                {2304, -400, &CPageTemplate::bottomMargin, true},
                                {3072, 250, &CPageTemplate::leftMargin, false},
                                {3328, -350, &CPageTemplate::rightMargin, true}};
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.nId);
        const CPageTemplate page = m_pScore->GetScorePage(m_pContext->GetPageIndex())->GetTemplate();
        const int nSide = c.nId == 2304 ? page.height : page.width;
        const int nAt = c.bFromFarEdge ? nSide - page.*c.pMargin : page.*c.pMargin;
        const std::vector<BYTE> before = ScoreRozBytes(m_pScore);
        m_pContext->ApplyRulerDrag(c.nId, nAt + c.nMove);
        EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_POSITION);
        const CPageTemplate moved = m_pScore->GetScorePage(m_pContext->GetPageIndex())->GetTemplate();
        EXPECT_EQ(moved.*c.pMargin, page.*c.pMargin + (c.bFromFarEdge ? -c.nMove : c.nMove));
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
    }
}

} // namespace
} // namespace qv
