// The guitar-chord dialogs: choosing a chord by its label among the library's
// variants, moving through the library, the diagram scale, the tonality
// forms, the library kept on Cancel too; the chord editor's mouse tools,
// "Add" with its "Ready" box and the question about a label that exists; the
// library management dialog; the "Ready" box and the augmentation list.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Mac/MacMFC/IO/WholeFile.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/GuchLibrary.h"
#include "UI/GuchAdvancedDlg.h"
#include "UI/GuchEditDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/GuchPopupDlg.h"
#include "UI/QVToolBtn.h"

#include "../Score/ChordRecords.h"
#include "ScoreWindowKit.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

#include <string>
#include <vector>

namespace qv {
namespace {

using test::ChordDiagram;
using test::ChordRecord;

// Tests the guitar-chord dialogs against a library held in memory and in a user file. The
// main-dialog tests hand in a chord and some records, work the widgets and compare the working
// chord, the current index and the variant line. The editor tests send mouse events to the diagram
// and read the string words they produce. The user file, the last chord and the message-box hook
// outlive a dialog, so the fixture and MessageAnswers set them up and put them back. A nested
// modal dialog blocks its caller, so its callback is registered through WhenDialogShows
// beforehand.
constexpr BYTE C = 1, D = 2, G = 5;

// The chord settings a score document declares in its own set.
class ChordSettings : public IPropertiesOwner {
public:
    ChordSettings()
    {
        CreateLocalSet(FALSE);
        // The tests rely on these starting values: the long form is on, so its box opens checked,
        // and the scale is 100.
        RegisterBool(PropertyId(PROP_CHORD_LONG_TONALITY), FALSE, TRUE);
        RegisterInt(PropertyId(PROP_CHORD_DIAGRAM_SCALE), FALSE, 100);
        CreateOwnerSet(FALSE);
    }
    // Both getters read the set itself, so a test sees what the dialog wrote through its property
    // owner and not what its widgets show.
    bool LongTonality() { return GetLocalSet()->GetBool(PropertyId(PROP_CHORD_LONG_TONALITY)) != FALSE; }
    int Scale() { return GetLocalSet()->GetInt(PropertyId(PROP_CHORD_DIAGRAM_SCALE)); }
};

// Answers message boxes and notes their ids.
class MessageAnswers {
public:
    // Each instance starts with an empty list of ids and installs the hook. The hook is a plain
    // function pointer, which a lambda can only become without captures, so the answer and the ids
    // have to be static.
    explicit MessageAnswers(int nAnswer)
    {
        s_ids.clear();
        s_nAnswer = nAnswer;
        AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char*, UINT, UINT nIDHelp) {
            s_ids.push_back(int(nIDHelp));
            return s_nAnswer;
        };
    }
    // The hook is cleared rather than put back to an earlier one, so two instances must not
    // overlap; the end of the inner one would switch off the outer one.
    ~MessageAnswers() { AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr; }
    const std::vector<int>& Ids() const { return s_ids; }

private:
    static inline std::vector<int> s_ids;
    static inline int s_nAnswer = IDOK;
};

// Finds a child by type and object name. A missing child is recorded as a failure, and the null
// pointer still goes back to the caller.
template <typename T>
T* Child(QWidget* pWindow, const char* pszName)
{
    T* pChild = pWindow->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

CString UserLibraryPath()
{
    CString path;
    CGuchLibrary::GetDefaultPath(path);
    // Dropping the last part of the path leaves its folder: "a/b/c" gives "a/b". The folder is
    // created here so that a test can rely on it when the library is saved.
    QDir().mkpath(QString::fromUtf8(path.GetString()).section('/', 0, -2));
    return path;
}

// A fresh user library file for each test.
class GuchDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no user file, a dialog that is given no records falls back to the built-in library,
        // which gives the tests a known starting point.
        QFile::remove(QString::fromUtf8(UserLibraryPath().GetString()));
        // The last chord is shared by all dialogs and changed by them, so it is kept here and put
        // back in TearDown.
        m_lastChord = LastGuitarChord().GetChordData();
    }
    void TearDown() override
    {
        QFile::remove(QString::fromUtf8(UserLibraryPath().GetString()));
        LastGuitarChord().SetChordData(m_lastChord);
    }
    // Opens the dialog modeless on a chord with these settings; the library
    // as given (the user's or built-in one when empty).
    void Open(CGuchMainDlg& dialog, const CGuitarChunkData& chord, const std::vector<CGuitarChunkData>& library)
    {
        // Records, chord and settings all go in before Create, because the dialog picks its
        // library and its first selection while it opens.
        for (const CGuitarChunkData& record : library)
            dialog.GetLibrary().Add(record);
        dialog.GetWorkingChord().SetChordData(chord);
        // The settings belong to the fixture and so outlive the dialog, which is a local of the
        // test.
        dialog.GetWorkingChord().SetPropertyOwner(&m_settings);
        ASSERT_TRUE(dialog.Create(CGuchMainDlg::IDD));
        dialog.GetSafeHwnd()->show();
        QCoreApplication::processEvents();
    }
    // The line reads as the variant's place among those with the same label, such as "2/2", and as
    // "0/0" when no record matches.
    static QString VariantLine(CGuchMainDlg& dialog)
    {
        return Child<QLabel>(dialog.GetSafeHwnd(), "labelFretboardPos")->text();
    }

    ChordSettings m_settings;
    CGuitarChunkData m_lastChord;
};

// Two variants of C (the second written Cmaj) and a D.
std::vector<CGuitarChunkData> SmallLibrary()
{
    // Each word describes one string, in the form the editor tests below build: 0x20 is muted,
    // 0x10 open, and 0x13 a dot on row 3. The first C is therefore muted, 3, 2, open, 1, open.
    return {ChordDiagram(C, "", "", {0x20, 0x13, 0x12, 0x10, 0x11, 0x10}),
            ChordDiagram(C, "maj", "", {0x20, 0x13, 0x15, 0x15, 0x15, 0x13}, 3),
            ChordDiagram(D, "", "", {0x20, 0x20, 0x10, 0x12, 0x13, 0x12})};
}

// ------------------------------------------------------------ main dialog

TEST_F(GuchDialogTest, TypingALabelSelectsItsFirstVariantAndAMissingOneHidesTheDiagram)
{
    CGuchMainDlg dialog;
    Open(dialog, SmallLibrary()[2], SmallLibrary());
    QWidget* pWindow = dialog.GetSafeHwnd();
    // D is the third record and the only one with its label, hence index 2 and "1/1".
    EXPECT_EQ(dialog.GetCurrentIndex(), 2);
    EXPECT_EQ(VariantLine(dialog), "1/1");

    Child<QComboBox>(pWindow, "comboBoxRoot")->setCurrentIndex(0); // C
    EXPECT_EQ(dialog.GetCurrentIndex(), 0);
    // The plain C and the Cmaj record count as variants of one chord, so there are two, and the
    // first is chosen.
    EXPECT_EQ(VariantLine(dialog), "1/2");
    EXPECT_EQ(dialog.GetWorkingChord().GetChordData(), SmallLibrary()[0]);
    EXPECT_EQ(Child<QLineEdit>(pWindow, "lineEditPreview")->text(), "C");
    EXPECT_EQ(Child<QSpinBox>(pWindow, "spinBoxFretboardPos")->value(), 1);
    EXPECT_TRUE(Child<QPushButton>(pWindow, "btnChange")->isEnabled());
    QCoreApplication::processEvents();
    // This label takes the place of a missing diagram: hidden while C is shown, visible once C7
    // finds no record.
    EXPECT_FALSE(Child<QLabel>(pWindow, "labelMatrix")->isVisible());
    qv::testing::KeepWindowShot(pWindow, "GuchMainDlg-C");

    // The slider moves to the second variant.
    Child<QSlider>(pWindow, "slider")->setValue(1);
    EXPECT_EQ(VariantLine(dialog), "2/2");
    EXPECT_EQ(dialog.GetWorkingChord().GetChordData(), SmallLibrary()[1]);

    // The label becomes C7, which the library lacks. The selection falls to -1, the buttons that
    // need a record go off, and the working chord loses its diagram.
    Child<QComboBox>(pWindow, "comboBoxExtension")->setEditText("7");
    EXPECT_EQ(dialog.GetCurrentIndex(), -1);
    EXPECT_EQ(VariantLine(dialog), "0/0");
    EXPECT_FALSE(Child<QPushButton>(pWindow, "btnChange")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(pWindow, "btnDelete")->isEnabled());
    EXPECT_EQ(dialog.GetWorkingChord().GetChordData().StringWord(1), 0) << "no diagram for C7";
    dialog.GetSafeHwnd()->repaint();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Child<QLabel>(pWindow, "labelMatrix")->isVisible());
    qv::testing::KeepWindowShot(pWindow, "GuchMainDlg-NoEntry");

    // The slider at its top deselects.
    Child<QComboBox>(pWindow, "comboBoxExtension")->setEditText("");
    ASSERT_EQ(dialog.GetCurrentIndex(), 0);
    // Slider values are library indexes, and the extra value -1 below the first record stands for
    // none, as it does in GetCurrentIndex.
    Child<QSlider>(pWindow, "slider")->setValue(-1);
    EXPECT_EQ(dialog.GetCurrentIndex(), -1);
    EXPECT_FALSE(Child<QPushButton>(pWindow, "btnDelete")->isEnabled());
}

TEST_F(GuchDialogTest, ATypedIndexAndScaleAreBroughtIntoRange)
{
    CGuchMainDlg dialog;
    Open(dialog, ChordRecord(C), {});
    QWidget* pWindow = dialog.GetSafeHwnd();
    // The index cases below depend on this size, so the test stops here if it differs.
    ASSERT_EQ(dialog.GetLibrary().GetSize(), 757) << "the built-in library";
    EXPECT_EQ(Child<QLabel>(pWindow, "labelIndex")->text(), "Index (1..757)");
    // The field counts from 1 and the library from 0. "9999" is brought down to 757, which is
    // index 756, and "0" is raised to 1, which is index 0.
    const struct {
        const char* pszTyped;
        int nShown;
    } indexCases[] = {{"12", 12}, {"0", 1}, {"9999", 757}};
    for (const auto& entry : indexCases) {
        SCOPED_TRACE(entry.pszTyped);
        dialog.SetDlgItemText(CGuchMainDlg::IDC_INDEX_EDIT, entry.pszTyped);
        EXPECT_EQ(Child<QSpinBox>(pWindow, "spinBoxFretboardPos")->value(), entry.nShown);
        EXPECT_EQ(dialog.GetCurrentIndex(), entry.nShown - 1);
        EXPECT_EQ(Child<QSlider>(pWindow, "slider")->value(), entry.nShown - 1);
        EXPECT_EQ(dialog.GetWorkingChord().GetChordData(), dialog.GetLibrary()[entry.nShown - 1]);
    }
    // The scale is kept within 10 and 500: 5 becomes 10, 900 becomes 500, and 150 is left alone.
    const struct {
        const char* pszTyped;
        int nScale;
    } scaleCases[] = {{"5", 10}, {"900", 500}, {"150", 150}};
    for (const auto& entry : scaleCases) {
        SCOPED_TRACE(entry.pszTyped);
        dialog.SetDlgItemText(CGuchMainDlg::IDC_SCALE_EDIT, entry.pszTyped);
        EXPECT_EQ(Child<QSpinBox>(pWindow, "spinBoxScale")->value(), entry.nScale);
        // The document's setting must receive the corrected scale, not the number that was typed.
        EXPECT_EQ(m_settings.Scale(), entry.nScale);
    }
}

TEST_F(GuchDialogTest, TheShortTonalityFormChangesTheItemsThePreviewAndTheDocument)
{
    CGuchMainDlg dialog;
    Open(dialog, ChordRecord(C, "maj", "7"), {});
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(Child<QLineEdit>(pWindow, "lineEditPreview")->text(), "Cmaj7");
    auto* pBox = Child<QCheckBox>(pWindow, "checkBoxLongTonality");
    ASSERT_TRUE(pBox->isChecked());
    // One click has three effects, checked in turn: the document's setting changes, the tonality
    // items are rewritten in short form, and the preview goes from "Cmaj7" to "CM7".
    pBox->click();
    EXPECT_FALSE(m_settings.LongTonality());
    auto* pTonality = Child<QComboBox>(pWindow, "comboBoxTonality");
    EXPECT_EQ(pTonality->itemText(1), "M");
    EXPECT_EQ(pTonality->itemText(2), "m");
    EXPECT_EQ(Child<QLineEdit>(pWindow, "lineEditPreview")->text(), "CM7");
}

TEST_F(GuchDialogTest, PrimaryOnTheThirdVariantMakesItTheFirstAndCancelStillSavesTheLibrary)
{
    // The three records share the label G7 and differ in their diagrams, so the layout shows which
    // of them was moved.
    const std::vector<CGuitarChunkData> g7 = {ChordDiagram(G, "", "7", {0x13, 0x12, 0x10, 0x10, 0x10, 0x11}),
                                              ChordDiagram(G, "", "7", {0x13, 0x15, 0x13, 0x14, 0x13, 0x13}, 3),
                                              ChordDiagram(G, "", "7", {0x20, 0x20, 0x10, 0x10, 0x10, 0x11})};
    CGuchMainDlg dialog;
    Open(dialog, g7[2], {g7[0], g7[1], g7[2], ChordRecord(D)});
    QWidget* pWindow = dialog.GetSafeHwnd();
    ASSERT_EQ(VariantLine(dialog), "3/3");
    auto* pPrimary = Child<QCheckBox>(pWindow, "checkBoxPrimary");
    EXPECT_TRUE(pPrimary->isEnabled());

    bool bReadyShown = false;
    // Registered before the click, because the click doesn't return until the Ready box has
    // closed.
    qv::testing::WhenDialogShows("CGuchPopupDlg", [&bReadyShown](QWidget* pPopup) {
        bReadyShown = Child<QLabel>(pPopup, "label")->text() == "Ready";
    });
    QElapsedTimer clock;
    clock.start();
    pPrimary->click();
    EXPECT_TRUE(bReadyShown);
    // The box is meant to stay half a second; 450 leaves room for the timer.
    EXPECT_GE(clock.elapsed(), 450);
    // The three G7 records stood at 0 to 2 with D at 3. Now D comes before them, and the chosen
    // one leads its group at index 1.
    EXPECT_EQ(dialog.GetCurrentIndex(), 1) << "after D, first of the G7s";
    EXPECT_EQ(VariantLine(dialog), "1/3");
    EXPECT_TRUE(dialog.GetLibrary()[1].IsPrimary());
    // Only the layouts are compared, since the moved record now carries the primary mark and no
    // longer equals the original.
    EXPECT_EQ(CompareChordLayouts(dialog.GetLibrary()[1], g7[2]), 0);
    EXPECT_TRUE(pPrimary->isChecked());

    // Delete it, then Cancel: the user file holds the three records left.
    Child<QPushButton>(pWindow, "btnDelete")->click();
    EXPECT_EQ(dialog.GetLibrary().GetSize(), 3);
    EXPECT_EQ(VariantLine(dialog), "1/2");
    dialog.OnCancel();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(UserLibraryPath().GetString(), &bytes));
    // The file is a 12-byte header followed by 56 bytes for each record, so three records make 180
    // bytes.
    EXPECT_EQ(bytes.size(), 12u + 56u * 3u);
    // Cancel also leaves the working chord behind as the last chord, where the next dialog can
    // find it.
    EXPECT_EQ(LastGuitarChord().GetChordData(), dialog.GetWorkingChord().GetChordData());
}

TEST_F(GuchDialogTest, TheFirstChordOfARunIsTheLibrarysFirstAndTheNotesReadPlain)
{
    CGuitarChunkData nothingYet;
    // This value in the augmentation marks a chord as not chosen yet. Both the last chord and the
    // one handed in carry it, so the dialog has to fall back to the first record of its library.
    nothingYet.SetAugmentation(kNothingChosenYet);
    LastGuitarChord().SetChordData(nothingYet);
    CGuchMainDlg dialog;
    Open(dialog, nothingYet, {});
    // The built-in library: C, then C/D.
    EXPECT_EQ(dialog.GetWorkingChord().GetChordData(), dialog.GetLibrary()[0]);
    EXPECT_EQ(LastGuitarChord().GetChordData(), dialog.GetLibrary()[0]);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(Child<QSpinBox>(pWindow, "spinBoxFretboardPos")->value(), 1);
    EXPECT_EQ(Child<QLineEdit>(pWindow, "lineEditPreview")->text(), "C");
    EXPECT_EQ(Child<QComboBox>(pWindow, "comboBoxBass")->currentText(), "none");
    // Every note of both lists is its letter alone.
    for (const char* pszCombo : {"comboBoxRoot", "comboBoxBass"}) {
        // A name equal to its trimmed form has no padding around it; both lists are walked to the
        // end to show it.
        auto* pCombo = Child<QComboBox>(pWindow, pszCombo);
        for (int i = 0; i < pCombo->count(); ++i)
            EXPECT_EQ(pCombo->itemText(i), pCombo->itemText(i).trimmed()) << pszCombo << " " << i;
    }
    Child<QComboBox>(pWindow, "comboBoxBass")->setCurrentIndex(2);
    EXPECT_EQ(Child<QComboBox>(pWindow, "comboBoxBass")->currentText(), "D");
    EXPECT_EQ(Child<QLineEdit>(pWindow, "lineEditPreview")->text(), "C/D");
    qv::testing::KeepWindowShot(pWindow, "GuchMainDlg-FirstOfARun");

    // A chord of the score handed in keeps its own record.
    LastGuitarChord().SetChordData(nothingYet);
    CGuchMainDlg change;
    Open(change, SmallLibrary()[2], {});
    EXPECT_EQ(change.GetWorkingChord().GetChordData(), SmallLibrary()[2]);
}

// Add opens the editor on the working chord; what the editor added is
// selected and saved when the dialog closes.
TEST_F(GuchDialogTest, AChordAddedInTheEditorIsSelectedAndSaved)
{
    CGuchMainDlg dialog;
    Open(dialog, ChordRecord(C, "", "7"), SmallLibrary());
    // C7 isn't among the records, so nothing is selected and the editor has a new chord to add.
    ASSERT_EQ(dialog.GetCurrentIndex(), -1);
    qv::testing::WhenDialogShows("CGuchEditDlg", [](QWidget* pEditor) {
        EXPECT_EQ(pEditor->windowTitle(), "Add Guitar Chords");
        auto* pButtons = Child<QDialogButtonBox>(pEditor, "buttonBox");
        QPushButton* pAdd = pButtons->button(QDialogButtonBox::Ok);
        EXPECT_EQ(pAdd->text(), "Add");
        EXPECT_EQ(pButtons->button(QDialogButtonBox::Cancel)->text(), "Done");
        // Pending events are handled first so that the button's state is up to date; click() does
        // nothing on a disabled button.
        QCoreApplication::processEvents();
        pAdd->click();
        // Add leaves the editor open, so the callback has to close it, or OnAdd below would never
        // return.
        pEditor->close();
    });
    dialog.OnAdd();
    EXPECT_EQ(dialog.GetLibrary().GetSize(), 4);
    // The new record is appended after the three others, which gives it index 3, and it is the
    // only C7.
    EXPECT_EQ(dialog.GetCurrentIndex(), 3);
    EXPECT_EQ(VariantLine(dialog), "1/1");
    EXPECT_TRUE(dialog.IsLibraryModified());
    dialog.OnOK();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(UserLibraryPath().GetString(), &bytes));
    // Four records after the header: 12 + 224 = 236 bytes.
    EXPECT_EQ(bytes.size(), 12u + 56u * 4u);
}

// Change... edits the selected variant's diagram in place.
TEST_F(GuchDialogTest, AChangedVariantReplacesItsRecord)
{
    CGuchMainDlg dialog;
    Open(dialog, SmallLibrary()[2], SmallLibrary());
    ASSERT_EQ(dialog.GetCurrentIndex(), 2);
    qv::testing::WhenDialogShows("CGuchEditDlg", [](QWidget* pEditor) {
        EXPECT_EQ(pEditor->windowTitle(), "Change Guitar Chord");
        Child<CQVToolBtn>(pEditor, "toolBtnClear")->click();
        // In this mode OK closes the editor by itself, so no separate close is needed as it is
        // after Add.
        Child<QDialogButtonBox>(pEditor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    dialog.OnChange();
    EXPECT_EQ(dialog.GetLibrary().GetSize(), 3);
    // The D record held 0x12 for this string. Clearing takes the diagram away but leaves the
    // label, as the next check shows.
    EXPECT_EQ(dialog.GetLibrary()[2].StringWord(3), 0) << "the diagram cleared";
    EXPECT_EQ(GetChordLabel(dialog.GetLibrary()[2], true), "D");
    EXPECT_EQ(dialog.GetWorkingChord().GetChordData(), dialog.GetLibrary()[2]);
    EXPECT_TRUE(dialog.IsLibraryModified());
}

// ---------------------------------------------------------------- editor

class GuchEditTest : public GuchDialogTest {
protected:
    // Hides the fixture's Open for the main dialog. The chord is set before Create so that the
    // editor opens on it.
    void Open(CGuchEditDlg& editor, const CGuitarChunkData& chord)
    {
        editor.GetChord().SetChordData(chord);
        ASSERT_TRUE(editor.Create(CGuchEditDlg::IDD));
        editor.GetSafeHwnd()->show();
        auto* pTabs = Child<QTabWidget>(editor.GetSafeHwnd(), "tabWidget");
        // The diagram sits on the frets tab. It is brought forward and painted before any test
        // asks it for positions through At.
        if (pTabs->isTabEnabled(CGuchEditDlg::kTabFrets))
            pTabs->setCurrentIndex(CGuchEditDlg::kTabFrets);
        editor.GetSafeHwnd()->repaint();
        QCoreApplication::processEvents();
    }
    // A point of the diagram on a string, in the middle of a row (row 0:
    // above the nut).
    static QPoint At(const CGuchEditDlg& editor, int nString, int nRow)
    {
        const auto& x = editor.GetDiagram().StringPositions();
        const auto& y = editor.GetDiagram().LinePositions();
        // Row n lies between lines n-1 and n, and row 0 is taken five pixels above the first line.
        // With lines at 20, 40 and 60, row 2 is at 50 and row 0 at 15.
        const int yRow = nRow == 0 ? y[0] - 5 : (y[size_t(nRow) - 1] + y[size_t(nRow)]) / 2;
        return {x[size_t(nString)], yRow};
    }
    static void Mouse(CGuchEditDlg& editor, QEvent::Type type, Qt::MouseButton button, QPoint point)
    {
        QWidget* pMatrix = Child<QWidget>(editor.GetSafeHwnd(), "matrix");
        // Qt reports the buttons still held after the event, so a release carries none, while a
        // press or a move carries the button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, point, pMatrix->mapToGlobal(point), button, held, Qt::NoModifier);
        // sendEvent delivers at once and leaves ownership with the caller, so a local event is
        // enough and the chord can be checked straight afterwards.
        QApplication::sendEvent(pMatrix, &event);
    }
    static void Click(CGuchEditDlg& editor, Qt::MouseButton button, QPoint point)
    {
        Mouse(editor, QEvent::MouseButtonPress, button, point);
        Mouse(editor, QEvent::MouseButtonRelease, button, point);
    }
    static void Tool(CGuchEditDlg& editor, const char* pszButton)
    {
        Child<CQVToolBtn>(editor.GetSafeHwnd(), pszButton)->click();
    }
};

TEST_F(GuchEditTest, DotMuteAndBarreClicksBuildTheStringWords)
{
    // Declared before the editor, which keeps a pointer to it, so that it is destroyed after the
    // editor.
    CGuchLibrary library;
    CGuchEditDlg editor(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
    Open(editor, ChordRecord(C));
    // A reference to the editor's own record, so each check below sees the latest click without
    // fetching it again.
    const CGuitarChunkData& data = editor.GetChord().GetChordData();
    // Clicks are placed by these positions; if the strings didn't spread from left to right, the
    // points below would not mean separate strings.
    ASSERT_GT(editor.GetDiagram().StringPositions()[5], editor.GetDiagram().StringPositions()[0]);

    Tool(editor, "toolBtnStringMarker");
    Click(editor, Qt::LeftButton, At(editor, 0, 3));
    EXPECT_EQ(data.StringWord(0), 0x13);
    Click(editor, Qt::LeftButton, At(editor, 2, 0));
    EXPECT_EQ(data.StringWord(2), 0x10) << "an open string";

    // The barre from string 0 to string 5 on row 3 keeps the dot below it.
    Tool(editor, "toolBtnBarreMarker");
    // A barre is a drag: the press fixes the first string, the moves stretch it, and the release
    // ends it.
    Mouse(editor, QEvent::MouseButtonPress, Qt::LeftButton, At(editor, 0, 3));
    Mouse(editor, QEvent::MouseMove, Qt::LeftButton, At(editor, 3, 3));
    Mouse(editor, QEvent::MouseMove, Qt::LeftButton, At(editor, 5, 3));
    Mouse(editor, QEvent::MouseButtonRelease, Qt::LeftButton, At(editor, 5, 3));
    // Every bit of the dot's 0x13 is still set in this word, so the barre was added to the dot and
    // did not replace it.
    EXPECT_EQ(data.StringWord(0), 0x5393);
    // A barre released on its own string covers nothing and goes.
    Click(editor, Qt::LeftButton, At(editor, 3, 2));
    EXPECT_EQ(data.StringWord(3), 0);

    Tool(editor, "toolBtnMuteMarker");
    Click(editor, Qt::LeftButton, At(editor, 1, 0));
    EXPECT_EQ(data.StringWord(1), 0x20) << "muted above the nut";
    // On a row below the nut, the mute tool both sets a dot and hands over to the dot tool, so the
    // static current tool and the pressed button must change together.
    Click(editor, Qt::LeftButton, At(editor, 4, 2));
    EXPECT_EQ(data.StringWord(4), 0x12) << "lower down the mute tool sets a dot";
    EXPECT_EQ(CGuchEditDlg::GetCurrentTool(), CGuchEditDlg::IDC_TOOL_STRING);
    EXPECT_TRUE(Child<CQVToolBtn>(editor.GetSafeHwnd(), "toolBtnStringMarker")->isChecked());

    // The right button clears a string, barre and all.
    Click(editor, Qt::RightButton, At(editor, 0, 1));
    // The click was on row 1 while the dot was on row 3, so the row plays no part; the whole
    // string word goes to 0.
    EXPECT_EQ(data.StringWord(0), 0);
    editor.GetSafeHwnd()->repaint();
    qv::testing::KeepWindowShot(editor.GetSafeHwnd(), "GuchEditDlg-Frets");

    // "8 x 6" and "12 Fr".
    Child<QComboBox>(editor.GetSafeHwnd(), "comboBoxStringFrets")->setCurrentIndex(15);
    Child<QComboBox>(editor.GetSafeHwnd(), "comboBoxPosSelector")->setCurrentIndex(10);
    // Both combos write straight into the chord, with no OK needed.
    EXPECT_EQ(data.Grid(), 0x87);
    EXPECT_EQ(data.FirstFret(), 12);
}

TEST_F(GuchEditTest, AddShowsReadyAndALabelThatExistsIsAskedAbout)
{
    CGuchLibrary library;
    library.Add(SmallLibrary()[0]);
    CGuchEditDlg editor(IDS_ADD_GUITAR_CHORDS, nullptr, &library);
    Open(editor, SmallLibrary()[0]);
    QCoreApplication::processEvents();
    QPushButton* pAdd = Child<QDialogButtonBox>(editor.GetSafeHwnd(), "buttonBox")->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(pAdd->isEnabled()) << "the chord is in the library";

    // Another diagram of C: asked about; No adds nothing.
    Tool(editor, "toolBtnStringMarker");
    // This turns the open string 5 into a dot on row 3. The diagram is now new, which enables Add,
    // but the label is still C, which leads to the question.
    Click(editor, Qt::LeftButton, At(editor, 5, 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pAdd->isEnabled());
    {
        // Each answer gets its own scope, so the hook of the first is gone before the second
        // installs its own.
        MessageAnswers answers(IDNO);
        editor.OnOK();
        EXPECT_EQ(answers.Ids(), std::vector<int>{int(IDS_CHORD_LABEL_EXISTS)});
        EXPECT_EQ(library.GetSize(), 1);
    }
    {
        MessageAnswers answers(IDYES);
        bool bReady = false;
        qv::testing::WhenDialogShows("CGuchPopupDlg", [&bReady](QWidget* pPopup) {
            bReady = Child<QLabel>(pPopup, "label")->text() == "Ready";
        });
        QElapsedTimer clock;
        clock.start();
        // OnOK asks about the label, is answered Yes, adds the chord and then waits while the
        // Ready box shows.
        editor.OnOK();
        EXPECT_GE(clock.elapsed(), 450) << "the Ready box stays half a second";
        EXPECT_TRUE(bReady);
        EXPECT_EQ(library.GetSize(), 2);
        EXPECT_EQ(library[1], editor.GetChord().GetChordData());
        // The chord just added now equals a library record, so Add goes off again, as it was when
        // the editor opened.
        EXPECT_FALSE(pAdd->isEnabled());
    }
    EXPECT_TRUE(editor.GetSafeHwnd()->isVisible()) << "Add leaves the editor open";
    Child<QTabWidget>(editor.GetSafeHwnd(), "tabWidget")->setCurrentIndex(CGuchEditDlg::kTabLabel);
    editor.GetSafeHwnd()->repaint();
    qv::testing::KeepWindowShot(editor.GetSafeHwnd(), "GuchEditDlg-Label");
}

TEST_F(GuchEditTest, InChangeModeOnlyTheDiagramIsEditedAndOkCloses)
{
    // Change mode is opened without a library, since it edits one record and hands it back through
    // the chord.
    CGuchEditDlg editor(IDS_CHANGE_GUITAR_CHORD, nullptr, nullptr);
    Open(editor, SmallLibrary()[2]);
    QWidget* pWindow = editor.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), "Change Guitar Chord");
    auto* pTabs = Child<QTabWidget>(pWindow, "tabWidget");
    // The label tab is off because a change may touch only the diagram, so the editor has to open
    // on the frets tab.
    EXPECT_FALSE(pTabs->isTabEnabled(CGuchEditDlg::kTabLabel));
    EXPECT_EQ(pTabs->currentIndex(), CGuchEditDlg::kTabFrets);
    // Copy, then paste onto a cleared diagram.
    Child<CQVToolBtn>(pWindow, "toolBtnCopy")->click();
    EXPECT_TRUE(Child<CQVToolBtn>(pWindow, "toolBtnPaste")->isEnabled());
    Child<CQVToolBtn>(pWindow, "toolBtnClear")->click();
    // String 3 held 0x12, so the zero proves that the diagram was really emptied before the paste
    // brings it back.
    EXPECT_EQ(editor.GetChord().GetChordData().StringWord(3), 0);
    Child<CQVToolBtn>(pWindow, "toolBtnPaste")->click();
    EXPECT_EQ(editor.GetChord().GetChordData(), SmallLibrary()[2]);
    Child<QDialogButtonBox>(pWindow, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(pWindow->isVisible());
}

// ------------------------------------------------- management, Ready box

TEST_F(GuchDialogTest, TheManagementDialogExportsImportsResetsAndClears)
{
    QTemporaryDir folder;
    const QString exported = folder.filePath("mine.gcl");
    const QString foreign = folder.filePath("foreign.gcl");
    // Twelve bytes with no records after them; the import below turns this file down.
    ASSERT_TRUE(WriteWholeFile(foreign.toUtf8().constData(), "GLIB\3\0\0\0\0\0\0\0", 12));
    QString answer;
    // Stands in for the system's file dialog. It returns the current answer, and an empty answer
    // acts as a cancelled dialog. The lambda holds a reference to the local variable, so the
    // earlier runner must be put back before the test ends.
    const FileDialogRunner previous =
        QVQtFileDialog::SetRunner([&answer](FileDialogRequest&) { return answer.isEmpty() ? QStringList() : QStringList{answer}; });
    // Runs the dialog modally, clicks one button and returns the result code. Some actions close
    // the window themselves; if it is still visible the callback closes it, since DoModal would
    // otherwise not return.
    const auto run = [](CGuchLibrary* pLibrary, const char* pszButton) {
        CGuchAdvancedDlg dialog(pLibrary);
        qv::testing::WhenDialogShows("CGuchAdvancedDlg", [pszButton](QWidget* pWindow) {
            Child<QPushButton>(pWindow, pszButton)->click();
            if (pWindow->isVisible())
                pWindow->close();
        });
        return dialog.DoModal();
    };
    CGuchLibrary library;
    for (const CGuitarChunkData& record : SmallLibrary())
        library.Add(record);
    EXPECT_EQ(run(&library, "btnExport"), CGuchAdvancedDlg::kNothing) << "file dialog cancelled";
    answer = exported;
    EXPECT_EQ(run(&library, "btnExport"), CGuchAdvancedDlg::kExported);
    // A 12-byte header and three records of 56 bytes make 180 bytes.
    EXPECT_EQ(QFileInfo(exported).size(), 12 + 3 * 56);
    {
        MessageAnswers answers(IDOK);
        answer = foreign;
        // The result is kImported for a refused file too, so the message id and the unchanged size
        // are what tell the two cases apart.
        EXPECT_EQ(run(&library, "btnImport"), CGuchAdvancedDlg::kImported);
        EXPECT_EQ(answers.Ids(), std::vector<int>{IDS_NOT_A_CHORD_LIBRARY});
        EXPECT_EQ(library.GetSize(), 3) << "the chords are kept";
    }
    EXPECT_EQ(run(&library, "btnClear"), CGuchAdvancedDlg::kCleared);
    EXPECT_EQ(library.GetSize(), 0);
    answer = exported;
    // The library was just emptied, so the three records can only come from the exported file.
    EXPECT_EQ(run(&library, "btnImport"), CGuchAdvancedDlg::kImported);
    EXPECT_EQ(library.GetSize(), 3);
    EXPECT_EQ(run(&library, "btnDefault"), CGuchAdvancedDlg::kReset);
    // A reset replaces the three imported records with the built-in 757 and doesn't add to them.
    EXPECT_EQ(library.GetSize(), 757);
    QVQtFileDialog::SetRunner(previous);
}

TEST(GuchPopupDlg, TheReadyBoxStaysAtLeastATenthOfASecondAndAtMostFive)
{
    // The time asked for is kept within 100 and 5000 milliseconds: 50 is raised to 100, and 10000
    // is lowered to 5000.
    EXPECT_EQ(CGuchPopupDlg(50).GetMilliseconds(), 100);
    EXPECT_EQ(CGuchPopupDlg(10000).GetMilliseconds(), 5000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(ShowReadyPopup(50), IDOK);
    // The request for 50 is raised to 100, and the bound of 90 leaves the timer a little room. A
    // box that had really used 50 would fail here.
    EXPECT_GE(clock.elapsed(), 90);
}

TEST(GuchPopupDlg, TheAugmentationListReplacesWhatTheBoxHeld)
{
    QComboBox box;
    box.addItems({"x", "y"});
    FillAugmentationList(&box);
    // Nineteen items and an empty first one show that "x" and "y" are gone; appending would have
    // given 21. The test stops here on a wrong count, because item 18 is read below.
    ASSERT_EQ(box.count(), 19);
    EXPECT_EQ(box.itemText(0), "");
    EXPECT_EQ(box.itemText(1), "(b5)");
    EXPECT_EQ(box.itemText(18), "O");
}

} // namespace
} // namespace qv
