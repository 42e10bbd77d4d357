// The score view's commands in the running program: the print preview takes
// the main window's ribbon to its Print Preview mode and Main View brings the
// score's mode back; note-editing keys bring the Note Editor page forward; a
// command whose dialog is not built yet says so on the
// status bar and leaves the score alone.
#include "AppTestSupport.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Shell/MainFrm.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Score.h"
#include "UI/BlueTabBar.h"
#include "UI/Quavermill4View.h"
#include "UI/ScrStrucDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

namespace qv {
namespace {

// A score window of a new one-part score, made as "New score from part"
// makes it; null when it could not be made.
CQuavermill4Doc* OpenScoreWindowOfOnePart()
{
    CQuavermill4Doc source;
    auto* pScore = new CScore;
    source.SetScore(pScore);
    pScore->InsertPartUndoable(source.CreateTransaction(), 0);
    CQuavermill4Doc* pDocument = testing::TheApp().CreateDocumentFromPart(&source, pScore->GetPart(0));
    testing::RunPostedTasks();
    return pDocument;
}

TEST(ScoreViewRibbonTest, PrintPreviewIsRibbonModeFourAndMainViewGoesBackToTheScore)
{
    CQuavermill4Doc* pDocument = OpenScoreWindowOfOnePart();
    ASSERT_NE(pDocument, nullptr);
    CMainFrame* pFrame = testing::TheApp().GetMainFrame();
    ASSERT_EQ(pFrame->GetRibbonMode(), kRibbonModeScore);
    ASSERT_NE(dynamic_cast<CQuavermill4View*>(QVQtAction::ResolveTarget(kCommandLevelView)), nullptr);

    GetCommandRegistry().FindAction(ID_FILE_PRINT_PREVIEW)->trigger();
    testing::RunPostedTasks();
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModePrintPreview);
    GetCommandRegistry().FindAction(ID_MAIN_VIEW)->trigger();
    testing::RunPostedTasks();
    EXPECT_EQ(pFrame->GetRibbonMode(), kRibbonModeScore);

    // A note-editing key brings the Note Editor page forward.
    pFrame->GetRibbon()->SetCurrentPage(RIBBON_TOOLS);
    ASSERT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_TOOLS);
    // Unify Signatures (U) and Transpose ask their dialogs, which are cancelled.
    QTimer cancelDialogs;
    QObject::connect(&cancelDialogs, &QTimer::timeout, [] {
        // The dialogs end through their close box as the user's Cancel.
        if (QWidget* pDialog = QApplication::activeModalWidget())
            pDialog->close();
    });
    cancelDialogs.start(10);
    GetCommandRegistry().FindAction(ID_UNIFY_SIGNATURES)->trigger();
    EXPECT_EQ(pFrame->GetRibbon()->GetCurrentPage(), RIBBON_NOTE_EDITOR);
    GetCommandRegistry().FindAction(ID_TRANSPOSE)->trigger(); // Transpose
    cancelDialogs.stop();
    EXPECT_EQ(pDocument->GetHistory().GetUndoCount(), 0);

    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

// Answers every hint box that comes up while it lives: records its text and
// ticks "do not show again" or not, as the next of the given answers says.
class RibbonHintAnswers {
public:
    explicit RibbonHintAnswers(std::vector<bool> ticks)
        : m_ticks(std::move(ticks))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* pBox = QApplication::activeModalWidget();
            if (pBox == nullptr || !pBox->isVisible() || pBox->objectName() != "CCheckedMessageBox")
                return;
            auto* pMessage = pBox->findChild<QLabel*>("label2");
            m_texts.push_back(pMessage != nullptr ? pMessage->text() : QString());
            const bool bTick = m_texts.size() <= m_ticks.size() && m_ticks[m_texts.size() - 1];
            pBox->findChild<QCheckBox*>("checkBox1")->setChecked(bTick);
            pBox->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        m_timer.start(10);
    }
    const std::vector<QString>& Texts() const { return m_texts; }

private:
    std::vector<bool> m_ticks;
    std::vector<QString> m_texts;
    QTimer m_timer;
};

// Hidden Symbols explains its mode each time it is switched on, and Show Last
// Used Symbols its button each time it is pressed, until the user ticks the
// box; the choice is kept in the application's properties.
TEST(ScoreViewRibbonTest, HintBoxesExplainUntilTheUserTicksTheirBox)
{
    CQuavermill4Doc* pDocument = OpenScoreWindowOfOnePart();
    ASSERT_NE(pDocument, nullptr);
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    const struct {
        UINT nCommand;
        PropertyId nProperty;
        bool bPreference; // a setting of the preferences dialog's pages
        int nPresses;
        const char* pszText;
    } kHints[] = {
        // On (box, not ticked), off, on (box, ticked), off, on: no box.
        {ID_HIDDEN_SYMBOLS, 1061, true, 5, "1. All ROZ objects entered in this mode become hidden."},
        // Each press while the property holds: box, box (ticked), then none.
        {ID_LAST_USED_SYMBOLS, 8348, false, 3, "When activated, this button will cycle the last selected symbols."},
    };
    for (const auto& hint : kHints) {
        SCOPED_TRACE(hint.nCommand);
        auto shown = [&] {
            return hint.bPreference ? pProperties->GetLocalBool(hint.nProperty) : pProperties->GetBool(hint.nProperty);
        };
        if (hint.bPreference)
            pProperties->SetLocalBool(hint.nProperty, TRUE);
        else
            pProperties->SetBool(hint.nProperty, TRUE);
        ASSERT_TRUE(shown());
        RibbonHintAnswers answers({false, true});
        for (int i = 0; i < hint.nPresses; ++i) {
            GetCommandRegistry().FindAction(hint.nCommand)->trigger();
            testing::RunPostedTasks();
        }
        ASSERT_EQ(answers.Texts().size(), 2u);
        for (const QString& text : answers.Texts())
            EXPECT_TRUE(text.contains(QString::fromUtf8(hint.pszText))) << text.toStdString();
        EXPECT_FALSE(shown()) << "a ticked box is not shown again";
    }
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

// Two settings of the preferences that dialogs show and keep: Unify shows
// "do not launch after recognition" from the setting and keeps the box as
// the user leaves it, even on Cancel; the score structure's warning on mixed
// voices stops once its box is ticked.
TEST(ScoreViewRibbonTest, DialogsKeepTheirPreferenceSettings)
{
    CQuavermill4Doc* pDocument = OpenScoreWindowOfOnePart();
    ASSERT_NE(pDocument, nullptr);
    IPropertiesOwner* pProperties = testing::TheApp().GetAppProperties();
    ASSERT_NE(pProperties, nullptr);
    pProperties->SetLocalBool(PROP_UNIFY_SIGNATURES_AFTER_RECOGNITION, TRUE);
    std::vector<bool> doNotLaunchShown;
    QTimer cancelUnify;
    QObject::connect(&cancelUnify, &QTimer::timeout, [&doNotLaunchShown] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || !pDialog->isVisible() || pDialog->objectName() != "CUnifyScoreDlg")
            return;
        auto* pBox = pDialog->findChild<QCheckBox*>("doNotLaunchCheckBox");
        doNotLaunchShown.push_back(pBox->isChecked());
        pBox->click();
        pDialog->close();
    });
    cancelUnify.start(10);
    for (int i = 0; i < 2; ++i)
        GetCommandRegistry().FindAction(ID_UNIFY_SIGNATURES)->trigger();
    cancelUnify.stop();
    EXPECT_EQ(doNotLaunchShown, (std::vector<bool>{false, true}));
    EXPECT_TRUE(pProperties->GetLocalBool(PROP_UNIFY_SIGNATURES_AFTER_RECOGNITION));

    // A voice of one staff dropped on another staff's part, twice: the
    // warning shows once, ticked, and not again.
    pProperties->SetLocalBool(CScrStrucDlg::kShowMixedVoicesWarning, TRUE);
    CScrStrucDlg dialog;
    for (const char* pszName : {"Right", "Flute"}) {
        CScrStrucItem part;
        part.m_names = {CString(pszName)};
        const int nPart = dialog.m_initial.AppendItem(CScrStrucTable::COLUMN_PARTS, part);
        CScrStrucItem voice;
        voice.m_nParentKey = dialog.m_initial.Items(CScrStrucTable::COLUMN_PARTS)[size_t(nPart)].m_nKey;
        voice.m_names = {CString(pszName)};
        dialog.m_initial.AppendItem(CScrStrucTable::COLUMN_VOICES, voice);
    }
    for (int nColumn : {CScrStrucTable::COLUMN_PARTS, CScrStrucTable::COLUMN_VOICES})
        for (CScrStrucItem& item : dialog.m_initial.Items(nColumn))
            item.m_sourceKeys = {item.m_nKey};
    ASSERT_TRUE(dialog.Create(CScrStrucDlg::IDD));
    dialog.GetSafeHwnd()->show();
    RibbonHintAnswers answers({true});
    const int w = dialog.GetSafeHwnd()->findChild<QLabel*>("labelScoreParts")->x();
    const auto point = [&dialog, w](int nColumn, int nIndex) {
        return CPoint(nColumn * w + 10, dialog.m_working.Items(nColumn)[size_t(nIndex)].m_nLine * 19 + 5);
    };
    for (int i = 0; i < 2; ++i) {
        const CPoint to = point(CScrStrucTable::COLUMN_PARTS, 1);
        dialog.GridButtonDown(MK_LBUTTON, point(CScrStrucTable::COLUMN_VOICES, 0));
        dialog.GridMouseMove(MK_LBUTTON, to);
        dialog.GridButtonUp(0, to);
        testing::RunPostedTasks();
    }
    EXPECT_EQ(answers.Texts().size(), 1u);
    EXPECT_FALSE(pProperties->GetLocalBool(CScrStrucDlg::kShowMixedVoicesWarning));
    pProperties->SetLocalBool(CScrStrucDlg::kShowMixedVoicesWarning, TRUE);
    dialog.EndDialog(IDCANCEL);
    pDocument->OnCloseDocument();
    testing::RunPostedTasks();
}

} // namespace
} // namespace qv
