// The automatic drum track dialog's way out: "Modify" opens a user style as
// a score of one drum staff holding its notes, "New Pattern" a new score of
// the drum template; both show the banner whose "Save Pattern" writes the
// style, prefilled with the document's pattern. Screenshots of both windows
// are kept among the artefacts.
#include "AppTestSupport.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/DrumData.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/DrumPatternBanner.h"
#include "UI/Quavermill4View.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace qv {
namespace {

using qv::testing::OpenScoreDocuments;
using qv::testing::RunPostedTasks;
using qv::testing::ScorePaneOf;
using qv::testing::TheApp;
using StepRow = std::array<int, 6>; // measure, beat, offset, key, length, velocity

// Where, which drum and how long; the velocity is left out, since a score's
// notes play at the velocity of their dynamics.
std::vector<std::array<int, 5>> PlacesOf(const CDrumData& style)
{
    std::vector<std::array<int, 5>> steps;
    for (const DrumStep& step : style.GetSteps())
        steps.push_back({step.measure, step.beat, step.offset, step.key, step.length});
    std::sort(steps.begin(), steps.end());
    return steps;
}

// Two bars of 4/4: kick, snare and hi-hats, then two eighth kicks and a
// half-note snare.
CDrumData GrooveStyle()
{
    CDrumData style;
    style.SetName("Test Groove");
    style.SetStyle(9);
    for (const StepRow& row : std::vector<StepRow>{{0, 0, 0, 36, 1000, 100},
                                                   {0, 1, 0, 38, 1000, 90},
                                                   {0, 2, 500, 42, 500, 80},
                                                   {0, 3, 0, 38, 1000, 90},
                                                   {1, 0, 0, 36, 500, 100},
                                                   {1, 0, 500, 36, 500, 100},
                                                   {1, 2, 0, 38, 2000, 90}})
        style.AddStep(DrumStep{WORD(row[0]), BYTE(row[1]), WORD(row[2]), BYTE(row[3]), WORD(row[4]), BYTE(row[5])});
    return style;
}

// The document a call opens, or null.
template <typename Open>
CQuavermill4Doc* OpenedBy(Open open)
{
    const std::vector<CDocument*> before = OpenScoreDocuments();
    open();
    RunPostedTasks();
    for (CDocument* pDocument : OpenScoreDocuments())
        if (std::find(before.begin(), before.end(), pDocument) == before.end())
            return dynamic_cast<CQuavermill4Doc*>(pDocument);
    return nullptr;
}

// The banner of the document's score pane, shown, or null.
CDrumPatternBanner* ShownBanner(CQuavermill4Doc* pDocument)
{
    CQuavermill4View* pView = ScorePaneOf(pDocument);
    CDrumPatternBanner* pBanner = pView != nullptr ? pView->FindDrumPatternBanner() : nullptr;
    return pBanner != nullptr && pBanner->isVisible() ? pBanner : nullptr;
}

void KeepShot(CQuavermill4Doc* pDocument, const char* pszName)
{
    CQuavermill4View* pView = ScorePaneOf(pDocument);
    ASSERT_NE(pView, nullptr);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    EXPECT_TRUE(pView->GetScrollArea()->window()->grab().save(strFolder + "/" + pszName));
}

void CloseDocument(CQuavermill4Doc* pDocument)
{
    pDocument->SetModifiedFlag(FALSE);
    pDocument->OnCloseDocument();
    RunPostedTasks();
}

// Message boxes answered without showing; the ids asked are kept.
class AnsweredMessages {
public:
    explicit AnsweredMessages(int nAnswer)
    {
        s_ids.clear();
        s_nAnswer = nAnswer;
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT nIDHelp) {
            s_ids.push_back(int(nIDHelp));
            return s_nAnswer;
        };
    }
    ~AnsweredMessages() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
    std::vector<int> Take() { return std::exchange(s_ids, {}); }

private:
    static inline std::vector<int> s_ids;
    static inline int s_nAnswer = IDOK;
};

TEST(DrumPatternDocument, ModifyOpensTheStyleOnADrumStaffAndSavePatternWritesItBack)
{
    const CDrumData groove = GrooveStyle();
    ASSERT_TRUE(groove.Save());
    CDrumData edited;
    edited.SetName(groove.GetName());
    ASSERT_TRUE(edited.Load(true));

    CQuavermill4Doc* pDocument = OpenedBy([&edited] { TheApp().NewDrumPatternDocument(edited); });
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(TheApp().m_nFlags & (kAppFlagDrumPattern | kAppFlagDrumScore), 0u);
    EXPECT_EQ(pDocument->GetDrumData().GetName(), groove.GetName());
    // One part of one drum staff, a bar per pattern measure.
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    ASSERT_EQ(pScore->GetPartCount(), 1);
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    EXPECT_TRUE(pManager->GetStaff(0)->IsPercussion());
    EXPECT_EQ(pManager->GetSystemCount(), 2);
    // The score plays the style's notes: (tick, key) at the model's ticks
    // a quarter.
    const int q = pDocument->GetMidi()->GetDivision();
    ASSERT_EQ(q, CMidi::kScoreDivision);
    std::vector<std::pair<int, int>> played;
    for (const CMidiTrack* pTrack = pDocument->GetMidi()->GetFirstTrack(); pTrack != nullptr;
         pTrack = pDocument->GetMidi()->GetNextTrack(pTrack))
        for (const CMidiMeasure* pMeasure = pTrack->GetFirstMeasure(); pMeasure != nullptr; pMeasure = pMeasure->GetNext())
            for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents())
                if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent)) {
                    played.emplace_back(pNote->GetTime(), pNote->GetPitch());
                    // "Save Pattern" takes percussion notes only.
                    EXPECT_TRUE(pNote->GetInstrument() != nullptr && pNote->GetInstrument()->IsPercussion());
                }
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<std::pair<int, int>>{
                          {0, 36}, {q, 38}, {5 * q / 2, 42}, {3 * q, 38}, {4 * q, 36}, {9 * q / 2, 36}, {6 * q, 38}}));
    // Save Pattern is offered: the staff's drums are used.
    CDrumPatternBanner* pBanner = ShownBanner(pDocument);
    ASSERT_NE(pBanner, nullptr);
    GetCommandRegistry().UpdateAllActions();
    EXPECT_TRUE(pBanner->findChild<QPushButton*>("btnSavePattern")->isEnabled());
    KeepShot(pDocument, "DrumPatternModify.png");

    // Save Pattern offers the document's pattern; Generate writes the notes
    // back as the style, replacing the user's file after asking.
    AnsweredMessages answers(IDYES);
    QString strOffered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answer, &strOffered] {
        QWidget* pDialog = QApplication::activeModalWidget();
        auto* pName = pDialog != nullptr ? pDialog->findChild<QLineEdit*>("lineEditName") : nullptr;
        auto* pGenerate = pDialog != nullptr ? pDialog->findChild<QPushButton*>("btnGenerate") : nullptr;
        if (pName == nullptr || pGenerate == nullptr)
            return;
        answer.stop();
        strOffered = pName->text();
        pGenerate->click();
    });
    answer.start(10);
    // A dialog still open after the click (a message kept it) is closed so
    // that the failure shows instead of a hang. The timer goes with the test:
    // left running, it cancelled the dialog of whatever test ran 20 s later.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [] {
        QWidget* pDialog = QApplication::activeModalWidget();
        auto* pButtons = pDialog != nullptr ? pDialog->findChild<QDialogButtonBox*>("buttonBox") : nullptr;
        if (pButtons != nullptr && pButtons->button(QDialogButtonBox::Cancel) != nullptr) {
            ADD_FAILURE() << "the generation dialog stayed open";
            pButtons->button(QDialogButtonBox::Cancel)->click();
        }
    });
    failsafe.start(20000);
    pDocument->OnDrumTrackPattern();
    EXPECT_EQ(strOffered, QString("Test Groove"));
    EXPECT_EQ(answers.Take(), (std::vector<int>{61468}));
    CDrumData saved;
    saved.SetName(groove.GetName());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(PlacesOf(saved), PlacesOf(groove));
    EXPECT_EQ(saved.GetBeats(), 4);
    EXPECT_EQ(saved.GetMeasures(), 2);
    EXPECT_EQ(saved.GetStyle(), 9);
    CloseDocument(pDocument);
}

TEST(DrumPatternDocument, NewPatternOpensADrumScoreWithTheBanner)
{
    CQuavermill4Doc* pDocument = OpenedBy([] { TheApp().NewDrumScore(); });
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(TheApp().m_nFlags & kAppFlagDrumScore, 0u);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    EXPECT_TRUE(pManager->GetStaff(0)->IsPercussion());
    EXPECT_TRUE(pDocument->GetDrumData().GetName().IsEmpty());
    ASSERT_NE(ShownBanner(pDocument), nullptr);
    KeepShot(pDocument, "DrumPatternNew.png");
    CloseDocument(pDocument);

    // A score of other staves has no banner.
    CQuavermill4Doc* pPlain = OpenedBy([] { qv::testing::NewScoreDocument(); });
    ASSERT_NE(pPlain, nullptr);
    EXPECT_EQ(ShownBanner(pPlain), nullptr);
    CloseDocument(pPlain);
}

} // namespace
} // namespace qv
