// Create Automatic Drum Track Pattern (22466): offered while the model has
// percussion; "Generate >>>" turns the percussion notes of a range of
// measures into a drum pattern style in the user's style folder (one pattern
// measure per measure, beats and offsets in thousandths of a beat, a tie
// chain as one step), asks before replacing a user style, and stays open on
// an empty name or a range without percussion. The document's pattern keeps
// the name and genre. Driven through the real dialog; a picture of it is kept
// among the artefacts.
#include "MIDI/Midi.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/DrumData.h"
#include "ScoreWindowKit.h"
#include "UI/DrumTrackCreateDialog.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using qv::testing::KeepWindowShot;
using qv::testing::WhenDialogShows;
using DrumStepRow = std::array<int, 6>; // measure, beat, offset, key, length, velocity

// A format-1 file at 120 ticks a quarter in 4/4 (480 a measure), six
// measures long. "Drums" (channel 10): bass drum in measure 1, hi-hat on
// measure 3's downbeat, snare at tick 300 of measure 4 for 60 ticks, a crash
// on measure 4's last beat held into measure 5. "Piano": a note in measures
// 2 and 4.
QByteArray DrumTrackFile()
{
    const auto chunk = [](const char* pszId, const QByteArray& body) {
        QByteArray bytes(pszId);
        for (int shift : {24, 16, 8, 0})
            bytes.append(char(body.size() >> shift & 0xFF));
        return bytes + body;
    };
    const auto delta = [](int nTicks) {
        QByteArray bytes(1, char(nTicks & 0x7F));
        for (nTicks >>= 7; nTicks > 0; nTicks >>= 7)
            bytes.prepend(char(0x80 | (nTicks & 0x7F)));
        return bytes;
    };
    struct Event {
        int nTick;
        QByteArray bytes;
    };
    const auto track = [&](const char* pszName, std::vector<Event> events) {
        QByteArray body = delta(0) + QByteArray("\xFF\x03", 2) + char(qstrlen(pszName)) + pszName;
        int nNow = 0;
        events.push_back({2880, QByteArray("\xFF\x2F\x00", 3)});
        for (const Event& event : events) {
            body += delta(event.nTick - nNow) + event.bytes;
            nNow = event.nTick;
        }
        return chunk("MTrk", body);
    };
    const auto message = [](int nStatus, int nKey, int nVelocity) {
        QByteArray bytes;
        bytes.append(char(nStatus)).append(char(nKey)).append(char(nVelocity));
        return bytes;
    };
    const auto note = [&](int nChannel, int nKey, int nVelocity) { return message(0x90 | nChannel, nKey, nVelocity); };
    const auto off = [&](int nChannel, int nKey) { return message(0x80 | nChannel, nKey, 0); };
    QByteArray file = chunk("MThd", QByteArray("\x00\x01\x00\x03\x00\x78", 6));
    file += track("Tempo", {{0, QByteArray("\xFF\x58\x04\x04\x02\x18\x08", 7)},
                            {0, QByteArray("\xFF\x51\x03\x07\xA1\x20", 6)}});
    file += track("Drums", {{0, note(9, 36, 90)},
                            {60, off(9, 36)},
                            {960, note(9, 42, 80)},
                            {1020, off(9, 42)},
                            {1740, note(9, 38, 100)},
                            {1800, off(9, 38)},
                            {1800, note(9, 49, 70)},
                            {2040, off(9, 49)}});
    file += track("Piano", {{480, note(0, 60, 64)},
                            {600, off(0, 60)},
                            {1440, note(0, 60, 64)},
                            {1560, off(0, 60)}});
    return file;
}

std::vector<DrumStepRow> DrumStepsOf(const CDrumData& style)
{
    std::vector<DrumStepRow> steps;
    for (const DrumStep& step : style.GetSteps())
        steps.push_back({step.measure, step.beat, step.offset, step.key, step.length, step.velocity});
    return steps;
}

// Message boxes answered without showing; the ids asked are kept.
class DrumMessageAnswers {
public:
    explicit DrumMessageAnswers(int nAnswer)
    {
        s_ids.clear();
        s_nAnswer = nAnswer;
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT nIDHelp) {
            s_ids.push_back(int(nIDHelp));
            return s_nAnswer;
        };
    }
    ~DrumMessageAnswers() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
    void Answer(int nAnswer) { s_nAnswer = nAnswer; }
    std::vector<int> Take() { return std::exchange(s_ids, {}); }

private:
    static inline std::vector<int> s_ids;
    static inline int s_nAnswer = IDOK;
};

template <typename T>
T* DrumChild(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

class DrumTrackCreateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString strPath = m_folder.filePath("drums.mid");
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(DrumTrackFile());
        file.close();
        ASSERT_TRUE(m_document.OnOpenDocument(strPath.toUtf8().constData()));
        ASSERT_NE(m_document.GetMidi(), nullptr);
        QFile::remove(StylePath("Test Groove"));
    }
    void TearDown() override { QFile::remove(StylePath("Test Groove")); }

    static QString StylePath(const char* pszName)
    {
        CDrumData style;
        style.SetName(pszName);
        return style.GetFilePath(CDrumData::PLACE_USER).ToQString();
    }
    static CDrumData Saved(const char* pszName)
    {
        CDrumData style;
        style.SetName(pszName);
        EXPECT_TRUE(style.Load(true));
        return style;
    }
    // Runs the command; the step gets the open dialog and closes it.
    int RunCommand(const std::function<void(QWidget*)>& step)
    {
        int nShown = 0;
        WhenDialogShows("CDrumTrackCreateDialog", [&](QWidget* pDialog) {
            ++nShown;
            step(pDialog);
            if (QApplication::activeModalWidget() == pDialog)
                DrumChild<QDialogButtonBox>(pDialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        m_document.OnDrumTrackPattern();
        return nShown;
    }
    static void Choose(QWidget* pDialog, const char* pszTrack, int nStart, int nLength, const char* pszName)
    {
        auto* pTrack = DrumChild<QComboBox>(pDialog, "comboBoxTrack");
        pTrack->setCurrentIndex(pTrack->findText(pszTrack, Qt::MatchEndsWith));
        DrumChild<QSpinBox>(pDialog, "spinBoxBegMeasure")->setValue(nStart);
        DrumChild<QSpinBox>(pDialog, "spinBoxLength")->setValue(nLength);
        DrumChild<QLineEdit>(pDialog, "lineEditName")->setText(pszName);
    }
    static bool Generate(QWidget* pDialog)
    {
        DrumChild<QPushButton>(pDialog, "btnGenerate")->click();
        return QApplication::activeModalWidget() != pDialog;
    }

    QTemporaryDir m_folder;
    CQuavermill4Doc m_document;
};

TEST_F(DrumTrackCreateDialogTest, OfferedWhileTheModelHasPercussion)
{
    QAction action;
    CCmdUI ui;
    ui.m_pAction = &action;
    m_document.OnUpdateDrumTrackPattern(&ui);
    EXPECT_TRUE(action.isEnabled());

    CQuavermill4Doc noDrums;
    ASSERT_TRUE(noDrums.OnOpenDocument((std::string(QV_SHARED_DATA_DIR) + "/midi-suite/test-2-tracks-type-1.mid").c_str()));
    noDrums.OnUpdateDrumTrackPattern(&ui);
    EXPECT_FALSE(action.isEnabled());
    CQuavermill4Doc empty;
    empty.OnUpdateDrumTrackPattern(&ui);
    EXPECT_FALSE(action.isEnabled());
    // Without a model nothing opens.
    int nShown = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&nShown] {
        if (auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++nShown;
            pDialog->reject();
        }
    });
    watch.start(10);
    empty.OnDrumTrackPattern();
    EXPECT_EQ(nShown, 0);
}

TEST_F(DrumTrackCreateDialogTest, GenerateWritesThePercussionOfTheRangeAsAStyle)
{
    DrumMessageAnswers answers(IDOK);
    m_document.GetDrumData().SetName("Test Groove");
    m_document.GetDrumData().SetStyle(16);
    const int nShown = RunCommand([&](QWidget* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), QString("Generate Automatic Drum Track Pattern"));
        auto* pTrack = DrumChild<QComboBox>(pDialog, "comboBoxTrack");
        EXPECT_EQ(pTrack->currentText(), QString("All"));
        EXPECT_EQ(pTrack->currentIndex(), pTrack->count() - 1);
        auto* pGenre = DrumChild<QComboBox>(pDialog, "comboBoxStyle");
        ASSERT_EQ(pGenre->count(), 24);
        EXPECT_EQ(pGenre->itemText(0), QString("Rock"));
        EXPECT_EQ(pGenre->itemText(23), QString("Waltz"));
        EXPECT_EQ(pGenre->currentText(), QString("Swing"));
        EXPECT_EQ(DrumChild<QLineEdit>(pDialog, "lineEditName")->text(), QString("Test Groove"));

        // A start past the end is pulled back to the last measure, and the
        // length cut so that the range ends there.
        auto* pStart = DrumChild<QSpinBox>(pDialog, "spinBoxBegMeasure");
        auto* pLength = DrumChild<QSpinBox>(pDialog, "spinBoxLength");
        pStart->setValue(99);
        const int nLastMeasure = pStart->value();
        EXPECT_GE(nLastMeasure, 6);
        EXPECT_EQ(pStart->maximum(), nLastMeasure);
        EXPECT_EQ(pLength->maximum(), 1);
        pStart->setValue(1);
        EXPECT_EQ(pLength->maximum(), nLastMeasure);

        // An empty name, then a range that only the piano plays: the dialog
        // says so and stays.
        Choose(pDialog, "All", 3, 3, "");
        EXPECT_FALSE(Generate(pDialog));
        EXPECT_EQ(answers.Take(), (std::vector<int>{61467}));
        Choose(pDialog, "All", 2, 1, "Test Groove");
        EXPECT_FALSE(Generate(pDialog));
        EXPECT_EQ(answers.Take(), (std::vector<int>{61469}));
        EXPECT_FALSE(QFile::exists(StylePath("Test Groove")));

        Choose(pDialog, "All", 3, 3, "Test Groove");
        pGenre->setCurrentIndex(9);
        KeepWindowShot(pDialog, "DrumTrackCreateDialog");
        EXPECT_TRUE(Generate(pDialog));
        EXPECT_TRUE(answers.Take().empty());
    });
    EXPECT_EQ(nShown, 1);
    // Measures 3 to 5 from 0: the hi-hat on the downbeat, the snare half a
    // beat after beat 2 for half a beat, the crash on beat 3 held two beats
    // (its continuation in measure 5 is no step of its own); the piano and
    // the bass drum of measure 1 are left out; three measures though the
    // last holds no new note.
    const CDrumData saved = Saved("Test Groove");
    EXPECT_EQ(DrumStepsOf(saved), (std::vector<DrumStepRow>{{0, 0, 0, 42, 500, 80}, {1, 2, 500, 38, 500, 100},
                                                 {1, 3, 0, 49, 2000, 70}}));
    EXPECT_EQ(saved.GetStyle(), 9);
    EXPECT_EQ(saved.GetBeats(), 4);
    EXPECT_EQ(saved.GetMeasures(), 3);
    EXPECT_EQ(QFile(StylePath("Test Groove")).size(), 15 + 9 * 3);
    EXPECT_EQ(m_document.GetDrumData().GetName(), CString("Test Groove"));
    EXPECT_EQ(m_document.GetDrumData().GetStyle(), 9);

    // The same name again: No keeps the dialog and the file, Yes replaces
    // it (one track this time: the drums alone give the same notes).
    RunCommand([&](QWidget* pDialog) {
        answers.Answer(IDNO);
        Choose(pDialog, "Drums", 4, 1, "Test Groove");
        EXPECT_FALSE(Generate(pDialog));
        EXPECT_EQ(answers.Take(), (std::vector<int>{61468}));
        EXPECT_EQ(Saved("Test Groove").GetMeasures(), 3);
        answers.Answer(IDYES);
        EXPECT_TRUE(Generate(pDialog));
        EXPECT_EQ(answers.Take(), (std::vector<int>{61468}));
    });
    EXPECT_EQ(DrumStepsOf(Saved("Test Groove")),
              (std::vector<DrumStepRow>{{0, 2, 500, 38, 500, 100}, {0, 3, 0, 49, 2000, 70}}));

    // Cancel leaves the document's pattern as it was.
    RunCommand([](QWidget* pDialog) { DrumChild<QLineEdit>(pDialog, "lineEditName")->setText("Other"); });
    EXPECT_EQ(m_document.GetDrumData().GetName(), CString("Test Groove"));
}

} // namespace
} // namespace qv
