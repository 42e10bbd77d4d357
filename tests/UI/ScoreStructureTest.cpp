// The structure commands and the navigation of the editing context in a
// score window: systems inserted and deleted, a part removed, the score
// header, and moves between pages, parts, systems and measures. Every
// change is one undo step; undo gives back the same score byte for byte
// (the same ids), and redo makes the same objects again.
#include "ScoreWindowKit.h"

#include "Ids/StringIds.h"
#include "Score/Pagging/StructureTools.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Measure.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/Transaction.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/LongChunk.h"
#include "Score/Ossia.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include "UI/GotoDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <functional>

namespace qv {
namespace {

using qv::testing::ProcessPendingEvents;
using qv::testing::ScoreWindowScene;
using qv::testing::SuiteFile;

using StructureBytes = std::vector<BYTE>;
using qv::testing::ScoreRozBytes;

// A score window on the suite's pitches (one staff of many measures).
class ScoreStructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const qv::testing::ScorePane pane = qv::testing::OpenScorePane(m_scene, SuiteFile("01a-Pitches-Pitches.xml"));
        m_pDocument = pane.pDocument;
        m_pView = pane.pView;
        ASSERT_NE(m_pView, nullptr);
        m_pContext = m_pView->GetContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pScore = m_pDocument->GetScore();
        m_pContext->EnsureSynced();
    }
    int LastUndoLabel() const
    {
        const std::vector<int> labels = m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO);
        return labels.empty() ? 0 : labels.front();
    }
    int UndoCount() const { return int(m_pDocument->GetHistory().GetListLabels(ID_EDIT_UNDO).size()); }
    int ColumnCount(int nPart = 0) const { return m_pScore->GetPart(nPart)->GetSystemManager()->GetSystemCount(); }
    // A second part after the first, laid out, the history left as it was.
    CPart* AddSecondPart()
    {
        CPart* pPart = m_pScore->InsertPartUndoable(m_pDocument->GetTransaction(), 1);
        m_pScore->RelayoutParts();
        m_pContext->EnsureSynced();
        return pPart;
    }
    // The score page index of the context's current page.
    int CurrentPage() { return m_pContext->GetPageIndex(); }
    const CSystemLayout* CurrentLayout()
    {
        m_pContext->EnsureSynced();
        return m_pContext->GetCurrentLayout();
    }

    // A desk pixel point on the middle line of the staff line, halfway along.
    CPoint PointOnLine(const CStaffLine* pLine)
    {
        CDrawContext& drawing = m_pContext->GetDrawContext();
        drawing.SetCurrentStaffLine(pLine);
        const DrawStaffEntry* pEntry = drawing.GetCurrentStaffEntry();
        if (pEntry == nullptr)
            return CPoint(-1, -1);
        return CPoint(drawing.ToPixels(pEntry->left + pLine->GetTotalWidth() / 2), pEntry->top + 2 * pEntry->space);
    }
    int StaffCount() const { return m_pScore->GetPart(0)->GetSystemManager()->GetStaffCount(); }
    // The pane painted: the lines learn where they stand, as a user sees them.
    void Paint()
    {
        m_pView->Invalidate(FALSE);
        ProcessPendingEvents();
        m_pContext->EnsureSynced();
    }
    ScoreWindowScene m_scene{1200, 900};
    CQuavermill4Doc* m_pDocument = nullptr;
    CQuavermill4View* m_pView = nullptr;
    ScoreContext* m_pContext = nullptr;
    CScore* m_pScore = nullptr;
};

TEST_F(ScoreStructureTest, SystemsInsertedAndDeletedAreOneStepEachThatUndoGivesBackWithTheSameIds)
{
    struct SystemEditCase {
        const char* name;
        std::function<void(ScoreContext*)> edit;
        int nLabel;
        int nColumnChange; // 0: the line's column count taken away
    };
    const SystemEditCase cases[] = {
        {"before", [](ScoreContext* p) { p->Structure().InsertSystemBefore(); }, IDS_UNDO_INSERT_SYSTEM_BEFORE, 1},
        {"after", [](ScoreContext* p) { p->Structure().InsertSystemAfter(); }, IDS_UNDO_INSERT_SYSTEM_AFTER, 1},
        {"delete", [](ScoreContext* p) { p->Structure().DeleteSystems(); }, IDS_UNDO_DELETE_SYSTEM, 0},
    };
    for (const SystemEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StructureBytes before = ScoreRozBytes(m_pScore);
        const int nColumns = ColumnCount();
        const int nLineColumns = CurrentLayout()->GetColumnCount();
        const int nSteps = UndoCount();
        c.edit(m_pContext);
        EXPECT_EQ(ColumnCount(), nColumns + (c.nColumnChange != 0 ? c.nColumnChange : -nLineColumns));
        EXPECT_EQ(UndoCount(), nSteps + 1);
        EXPECT_EQ(LastUndoLabel(), c.nLabel);
        EXPECT_FALSE(m_pContext->IsStale());
        const StructureBytes after = ScoreRozBytes(m_pScore);
        ASSERT_TRUE(m_pContext->Undo());
        EXPECT_EQ(ColumnCount(), nColumns);
        EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
        ASSERT_TRUE(m_pContext->Redo());
        EXPECT_TRUE(ScoreRozBytes(m_pScore) == after);
        ASSERT_TRUE(m_pContext->Undo());
    }
}

TEST_F(ScoreStructureTest, AnOssiaStaffComesWithARangeOverTheClickedMeasureInOneStep)
{
    const StructureBytes before = ScoreRozBytes(m_pScore);
    const int nStaves = StaffCount();
    const CStaffLine* pLine = m_pContext->GetCurrentStaffLine();
    ASSERT_NE(pLine, nullptr);
    m_pContext->Structure().InsertOssia(PointOnLine(pLine), false);
    ASSERT_EQ(StaffCount(), nStaves + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_OSSIA_BELOW);
    const CSystemManager* pManager = m_pScore->GetPart(0)->GetSystemManager();
    const CStaff* pOssia = pManager->GetStaff(1);
    ASSERT_TRUE(pOssia->IsOssiaStaff());
    EXPECT_EQ(pOssia->GetOssiaKind(), CStaff::KIND_OSSIA_BELOW);
    ASSERT_EQ(pOssia->GetLongChunks().size(), 1u);
    EXPECT_EQ(pOssia->GetLongChunks()[0]->GetTag(), TAG_OSSIA);
    const StructureBytes withOssia = ScoreRozBytes(m_pScore);

    // A click on the ossia line over its range deletes the range, and the
    // staff left without one goes in the same step "Delete ossia".
    const CSystemLayout* pLayout = CurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    const CStaffLine* pOssiaLine = nullptr;
    for (int i = 0; i < pLayout->GetLineCount(); ++i) {
        if (pLayout->GetLine(i)->m_pStaff == pOssia)
            pOssiaLine = pLayout->GetLine(i);
    }
    ASSERT_NE(pOssiaLine, nullptr);
    Paint();
    m_pContext->Structure().DeleteOssiaAt(PointOnLine(pOssiaLine));
    EXPECT_EQ(StaffCount(), nStaves);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_OSSIA);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == withOssia);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);

    // Off any ossia range nothing is deleted and nothing recorded.
    const int nSteps = UndoCount();
    m_pContext->Structure().DeleteOssiaAt(PointOnLine(m_pContext->GetCurrentStaffLine()));
    EXPECT_EQ(UndoCount(), nSteps);
}

// A part inserted through the new-part dialog, and a staff of it removed,
// are one step each; undo gives back the score byte for byte and redo the
// score as the step left it, the very same objects with the same ids and
// layout; Cancel records nothing.
TEST_F(ScoreStructureTest, APartInsertedAndAStaffRemovedAreOneStepEachThatUndoAndRedoKeepWithTheSameIds)
{
    const StructureBytes original = ScoreRozBytes(m_pScore);
    const int nSteps = UndoCount();
    qv::testing::AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", false);
    m_pContext->InsertNewPart(true);
    EXPECT_EQ(m_pScore->GetPartCount(), 1);
    EXPECT_EQ(UndoCount(), nSteps);

    qv::testing::AnswerDialogComboLater("New Part Settings", "systemTypeComboBox", "Piano", true);
    m_pContext->InsertNewPart(true);
    ASSERT_EQ(m_pScore->GetPartCount(), 2);
    EXPECT_EQ(UndoCount(), nSteps + 1);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_INSERT_PART);
    EXPECT_EQ(m_pContext->GetPartIndex(), 1);
    CSystemManager* pPiano = m_pScore->GetPart(1)->GetSystemManager();
    ASSERT_EQ(pPiano->GetStaffCount(), 2);
    const StructureBytes withPiano = ScoreRozBytes(m_pScore);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(m_pScore->GetPartCount(), 1);
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == original);
    ASSERT_TRUE(m_pContext->Redo());
    ASSERT_EQ(m_pScore->GetPartCount(), 2);
    // Redo made the part's measures with their staff space and spaces
    // above and below at the defaults, not the dialog's, which only the
    // bytes show.
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == withPiano);

    // The piano's lower staff made current and removed from its line: its
    // measures there are emptied and hidden, in one step "Delete staff".
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_PART, 2));
    Paint();
    const CSystemLayout* pLayout = CurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    ASSERT_EQ(pLayout->GetLineCount(), 2);
    const CPoint pixel = PointOnLine(pLayout->GetLine(1));
    ASSERT_TRUE(m_pContext->PickAt(ScorePointerRecord{pixel, m_pContext->ToLayout(pixel)}, false, false));
    ASSERT_EQ(m_pContext->GetCurrentStaffLine(), pLayout->GetLine(1));
    pPiano = m_pScore->GetPart(1)->GetSystemManager();
    const CStaff* pLower = pPiano->GetStaff(1);
    // The line's columns, taken before the relayout replaces the line.
    const int nFirst = pPiano->IndexOfSystem(pLayout->GetColumnSystem(0));
    const int nColumns = pLayout->GetColumnCount();
    m_pContext->Structure().DeleteCurrentStaff();
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_STAFF);
    EXPECT_EQ(UndoCount(), nSteps + 2);
    for (int i = 0; i < pPiano->GetSystemCount(); ++i) {
        const CMeasure* pMeasure = pLower->GetMeasure(i);
        ASSERT_NE(pMeasure, nullptr);
        const bool bInLine = i >= nFirst && i < nFirst + nColumns;
        EXPECT_EQ(pMeasure->IsVisible(), !bInLine) << i;
        if (bInLine)
            EXPECT_EQ(pMeasure->CountEvents(), 0) << i;
    }
    const StructureBytes withoutStaff = ScoreRozBytes(m_pScore);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == withPiano);
    ASSERT_TRUE(m_pContext->Redo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == withoutStaff);
}

TEST_F(ScoreStructureTest, DeletingTheSystemsOfAOneColumnPartLeavesItOneEmptyColumn)
{
    CPart* pPart = AddSecondPart();
    ASSERT_NE(pPart, nullptr);
    ASSERT_EQ(ColumnCount(1), 1);
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_PART, 2));
    ASSERT_EQ(m_pContext->GetPartIndex(), 1);
    m_pContext->Structure().DeleteSystems();
    ASSERT_EQ(ColumnCount(1), 1);
    const CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);
    EXPECT_EQ(pMeasure->CountEvents(), 0);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_SYSTEM);
}

TEST_F(ScoreStructureTest, MovesGoThroughPagesPartsAndSystemsAndStopAtTheEnds)
{
    AddSecondPart();
    const int nPagesOfFirst = m_pScore->GetPart(0)->GetPageCount();
    ASSERT_GE(nPagesOfFirst, 1);
    // Nothing before the start.
    EXPECT_FALSE(m_pContext->CanPrevPage());
    EXPECT_FALSE(m_pContext->CanPrevPart());
    EXPECT_FALSE(m_pContext->CanPrevSystem());
    m_pContext->PrevSystem();
    EXPECT_EQ(CurrentPage(), 0);

    // The page after the first part's last page is the second part's first.
    for (int i = 1; i < nPagesOfFirst; ++i)
        m_pContext->NextPage();
    EXPECT_EQ(CurrentPage(), nPagesOfFirst - 1);
    m_pContext->NextPage();
    EXPECT_EQ(m_pContext->GetPartIndex(), 1);
    EXPECT_EQ(CurrentPage(), nPagesOfFirst);

    // Back a system: the last system of the previous page, whatever its count.
    m_pContext->PrevSystem();
    EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    const CSystemLayout* pLayout = CurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_TRUE(pLayout->IsLastOnPage());

    // Part moves: the next part's first page, the previous part's last page.
    m_pContext->NextPart();
    EXPECT_EQ(m_pContext->GetPartIndex(), 1);
    EXPECT_FALSE(m_pContext->CanNextPart());
    m_pContext->PrevPart();
    EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    EXPECT_EQ(CurrentPage(), nPagesOfFirst - 1);

    // The last system of the last page of the last part goes nowhere.
    m_pContext->NextPart();
    while (m_pContext->CanNextSystem())
        m_pContext->NextSystem();
    const int nLastPage = CurrentPage();
    const CSystemLayout* pLast = CurrentLayout();
    m_pContext->NextSystem();
    EXPECT_EQ(CurrentPage(), nLastPage);
    EXPECT_EQ(CurrentLayout(), pLast);
    EXPECT_TRUE(m_pContext->IsLastPage());
}

TEST_F(ScoreStructureTest, GoToMeasureShowsTheSystemOfThatMeasureAndRefusesNumbersNoSystemShows)
{
    const CPart* pPart = m_pScore->GetPart(0);
    const CSystemManager* pManager = pPart->GetSystemManager();
    const int nLast = pManager->GetSystem(pManager->GetSystemCount() - 1)->GetMeasureNumber();
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_MEASURE, nLast));
    const CSystemLayout* pLayout = CurrentLayout();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout, pPart->FindSystemLayoutOfMeasure(nLast));
    EXPECT_EQ(pLayout->GetLastSystem()->GetMeasureNumber(), nLast);

    // Numbers outside the limits move nothing.
    const int nPage = CurrentPage();
    const std::pair<int, int> refused[] = {{ScoreContext::GOTO_MEASURE, nLast + 50},
                                           {ScoreContext::GOTO_PAGE, 0},
                                           {ScoreContext::GOTO_PAGE, m_pScore->GetPageCount() + 1},
                                           {ScoreContext::GOTO_PART, 2},
                                           {7, 1}};
    for (const auto& [nTarget, nNumber] : refused) {
        EXPECT_FALSE(m_pContext->GoToTarget(nTarget, nNumber)) << nTarget << " " << nNumber;
        EXPECT_EQ(CurrentPage(), nPage);
        EXPECT_EQ(CurrentLayout(), pLayout);
    }
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_PAGE, 1));
    EXPECT_EQ(CurrentPage(), 0);
    EXPECT_TRUE(CurrentLayout()->IsFirstOnPage());
}

// The Go To dialog, once it shows: the number typed (none: left as it is),
// then OK or Cancel pressed.
void StructureAnswerGoToLater(const char* pszNumber, bool bAccept)
{
    QTimer::singleShot(0, [pszNumber, bAccept] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        if (pszNumber != nullptr) {
            auto* pEdit = pDialog->findChild<QLineEdit*>();
            ASSERT_NE(pEdit, nullptr);
            pEdit->setText(pszNumber);
        }
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(pButtons, nullptr);
        pButtons->button(bAccept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
}

TEST_F(ScoreStructureTest, GoToTakesTheDialogsTargetOnOkAndCancelChangesNothing)
{
    AddSecondPart();
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_PART, 2));
    const int nPage = CurrentPage();
    ASSERT_GT(nPage, 0);
    SetGoToSelectedKind(kGoToScorePart);
    StructureAnswerGoToLater("1", false);
    m_pContext->GoTo();
    EXPECT_EQ(CurrentPage(), nPage);
    EXPECT_EQ(m_pContext->GetPartIndex(), 1);
    SetGoToSelectedKind(kGoToScorePart);
    StructureAnswerGoToLater("1", true);
    m_pContext->GoTo();
    EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    EXPECT_EQ(CurrentPage(), 0);
}

TEST_F(ScoreStructureTest, RemovingAPartIsOneStepThatUndoRestoresAndASinglePartStays)
{
    // A score of one part keeps it, and records nothing.
    const int nSteps = UndoCount();
    EXPECT_FALSE(m_pContext->CanRemovePart());
    m_pContext->RemovePart();
    EXPECT_EQ(m_pScore->GetPartCount(), 1);
    EXPECT_EQ(UndoCount(), nSteps);

    AddSecondPart();
    const DWORD nFirstId = m_pScore->GetPart(0)->GetId();
    const int nFirstColumns = ColumnCount(0);
    CPart* pSecond = m_pScore->GetPart(1);
    const StructureBytes beforeRemoval = ScoreRozBytes(m_pScore);
    // Removing the first part makes the new first part current.
    m_pContext->RemovePart();
    ASSERT_EQ(m_pScore->GetPartCount(), 1);
    EXPECT_EQ(m_pScore->GetPart(0), pSecond);
    EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_DELETE_PART);
    // Undo brings the part back in its place under its id, with its columns.
    ASSERT_TRUE(m_pContext->Undo());
    ASSERT_EQ(m_pScore->GetPartCount(), 2);
    EXPECT_EQ(m_pScore->GetPart(0)->GetId(), nFirstId);
    EXPECT_EQ(m_pScore->GetPart(1), pSecond);
    EXPECT_EQ(ColumnCount(0), nFirstColumns);
    // Its signatures and settings too: the saved score is the one of before.
    EXPECT_EQ(ScoreRozBytes(m_pScore), beforeRemoval);

    // Removing the second part makes the part before it current.
    ASSERT_TRUE(m_pContext->GoToTarget(ScoreContext::GOTO_PART, 2));
    m_pContext->RemovePart();
    ASSERT_EQ(m_pScore->GetPartCount(), 1);
    EXPECT_EQ(m_pContext->GetPartIndex(), 0);
    EXPECT_EQ(CurrentPage(), 0);
}

TEST_F(ScoreStructureTest, TheScoreHeaderAddsTheMissingStylesInsteadOfOverwritingTheDefaultStyle)
{
    // A table of two styles, as older files may have.
    CETextStyleMgr shortTable = m_pScore->GetTextStyles();
    shortTable.SetSize(2);
    m_pScore->GetTextStyles() = shortTable;
    const tagETextStyle defaultStyle = *m_pScore->GetTextStyles().GetStyle(0);
    const StructureBytes before = ScoreRozBytes(m_pScore);

    ScoreContext::ScoreHeaderSettings settings;
    m_pContext->FillScoreHeader(settings);
    // The dialog shows the standard title and composer styles.
    const CETextStyleMgr standard;
    EXPECT_EQ(std::memcmp(&settings.titleFont, &standard.GetStyle(2)->font, sizeof(LOGFONT)), 0);
    settings.strTitle = "Sonatine";
    settings.strComposer = "A. Composer";
    settings.bShowTitle = true;
    settings.titleFont.lfHeight = -31;
    settings.titleColor = 0x0000FF;
    settings.composerFont.lfHeight = -17;
    m_pContext->ApplyScoreHeader(settings);

    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_HEADER);
    const CETextStyleMgr& styles = m_pScore->GetTextStyles();
    ASSERT_EQ(styles.GetSize(), 4);
    EXPECT_TRUE(styles.GetStyle(0)->IsEqualStyle(defaultStyle));
    EXPECT_EQ(std::memcmp(styles.GetStyle(0), &defaultStyle, sizeof(tagETextStyle)), 0);
    EXPECT_EQ(styles.GetStyle(2)->font.lfHeight, -31);
    EXPECT_EQ(styles.GetStyle(2)->color, 0x0000FFu);
    EXPECT_EQ(styles.GetStyle(3)->font.lfHeight, -17);
    EXPECT_STREQ(styles.GetStyle(3)->name, standard.GetStyle(3)->name);
    EXPECT_EQ(m_pScore->GetTitle(), CString("Sonatine"));
    EXPECT_EQ(m_pScore->GetPart(0)->GetParam(CPart::PARAM_SHOW_TITLE), 1);

    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_EQ(m_pScore->GetTextStyles().GetSize(), 2);
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
}

// The Score Header command asks the header dialog: it shows the score's and
// the part's header, typing into an empty field ticks its box, and OK is one
// step "Change header" that undo takes back; Cancel changes nothing.
TEST_F(ScoreStructureTest, TheHeaderDialogShowsTheHeaderAndItsOkIsOneStep)
{
    CTransaction* pTransaction = m_pDocument->GetTransaction();
    pTransaction->Begin(0);
    pTransaction->Execute(new COpScoreTitleComposer(m_pScore, "Sonatine", ""));
    m_pScore->GetPart(0)->SetNameUndoable(pTransaction, "Flute");
    m_pScore->GetPart(0)->SetParamUndoable(pTransaction, CPart::PARAM_SHOW_TITLE, 1);
    m_pScore->GetPart(0)->SetParamUndoable(pTransaction, CPart::PARAM_SHOW_COMPOSER, 0);
    pTransaction->End();
    const StructureBytes before = ScoreRozBytes(m_pScore);
    const int nSteps = UndoCount();

    for (const bool bOk : {false, true}) {
        std::vector<std::string> shown;
        std::vector<bool> checks;
        qv::testing::WhenDialogShows("CFirstPageDlg", [&](QWidget* pDialog) {
            auto edit = [pDialog](const char* pszName) { return pDialog->findChild<QLineEdit*>(pszName); };
            auto box = [pDialog](const char* pszName) { return pDialog->findChild<QCheckBox*>(pszName); };
            for (const char* pszName : {"lineEditTitle", "lineEditComposer", "lineEditPartName"})
                shown.push_back(edit(pszName)->text().toStdString());
            checks = {box("checkBoxTitle")->isChecked(), box("checkBoxComposer")->isChecked(),
                      box("checkBoxPartName")->isChecked()};
            edit("lineEditComposer")->setText("A");
            edit("lineEditComposer")->setText("A. Composer");
            edit("lineEditTitle")->clear();
            checks.push_back(box("checkBoxComposer")->isChecked());
            checks.push_back(box("checkBoxTitle")->isChecked());
            edit("lineEditTitle")->setText("Sonatina");
            edit("lineEditPartName")->setText("Flauto");
            if (bOk)
                qv::testing::KeepWindowShot(pDialog, "FirstPageDlg");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")
                ->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        m_pContext->EditScoreHeader();
        EXPECT_EQ(shown, (std::vector<std::string>{"Sonatine", "", "Flute"}));
        // The composer's box came on with its first character; clearing the
        // title left the title's box on.
        EXPECT_EQ(checks, (std::vector<bool>{true, false, true, true, true}));
        EXPECT_EQ(UndoCount(), nSteps + (bOk ? 1 : 0));
        if (!bOk) {
            EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
        }
    }
    EXPECT_EQ(LastUndoLabel(), IDS_UNDO_CHANGE_HEADER);
    EXPECT_EQ(m_pScore->GetTitle(), CString("Sonatina"));
    EXPECT_EQ(m_pScore->GetComposer(), CString("A. Composer"));
    EXPECT_EQ(m_pScore->GetPart(0)->GetName(), CString("Flauto"));
    EXPECT_EQ(m_pScore->GetPart(0)->GetParam(CPart::PARAM_SHOW_COMPOSER), 1);
    EXPECT_EQ(m_pScore->GetPart(0)->GetParam(CPart::PARAM_SHOW_TITLE), 1);
    ASSERT_TRUE(m_pContext->Undo());
    EXPECT_TRUE(ScoreRozBytes(m_pScore) == before);
}

} // namespace
} // namespace qv
