// The tempo dialog: the beat unit keeps the speed of the music, the tempo
// stays within 30 to 200, and the slider follows the tempo to the nearest
// ten.
#include "UI/TempoDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSpinBox>

#include <string>

namespace qv {
namespace {

// Finds a child of the dialog's window by object name and type. It uses EXPECT because gtest's
// fatal assertions need a function that returns void; a missing child is reported by its name and
// null is returned.
template <typename T>
T* TempoChild(CTempoDlg& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// Fields that the controls should start from, such as m_nBeatUnit and m_nTempo, have to be set
// before this call. The event pass after show() lets the window handle what showing it has queued
// before a test looks at it.
void OpenTempo(CTempoDlg& dialog)
{
    ASSERT_TRUE(dialog.Create(CTempoDlg::IDD));
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

// Sets raw text through the control id instead of a number through the spin box, so that text out
// of range or not a number can be tried as well.
void TypeTempo(CTempoDlg& dialog, const char* pszText)
{
    dialog.SetDlgItemText(CTempoDlg::IDC_TEMPO_EDIT, pszText);
}

TEST(TempoDlg, OpensOnAQuarterAt120AndShowsTheMark)
{
    CTempoDlg dialog;
    OpenTempo(dialog);
    QWidget* pWindow = dialog.GetSafeHwnd();
    EXPECT_EQ(pWindow->windowTitle(), QString("Tempo"));
    auto* pList = TempoChild<QComboBox>(dialog, "comboBox");
    EXPECT_EQ(pList->currentText(), QString("quarter"));
    EXPECT_EQ(TempoChild<QSpinBox>(dialog, "spinBox")->value(), 120);
    EXPECT_EQ(TempoChild<QSlider>(dialog, "slider")->value(), 12);
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWindow->grab().save(strFolder + "/TempoDlg.png");
    // The preview is drawn in the music font: it is not the bare background.
    const QImage preview = TempoChild<QWidget>(dialog, "paintFrame")->grab().toImage();
    // Counts the pixels darker than grey level 100. Asking for more than 50 makes a blank preview
    // fail, without tying the test to the exact shape of the glyphs.
    int nDark = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            nDark += qGray(preview.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(nDark, 50);
}

TEST(TempoDlg, AnotherBeatUnitKeepsTheSpeedOfTheMusic)
{
    // The tempo is scaled by old unit length over new unit length, then held to the range. A
    // dotted quarter lasts one and a half quarters, so 120 becomes 120 / 1.5 = 80; quarter to
    // eighth doubles 120 to 240, which is cut to 200.
    const struct {
        int nUnit, nDots, nTempo; // opened on
        const char* pszItem;      // chosen
        int nExpected;
    } kTempoUnitCases[] = {
        {5, 0, 120, "half", 30},             // 120 x 0x2000 / 0x8000
        {3, 0, 30, "eighth", 120},           // and back
        {4, 0, 120, "eighth", 200},          // 240 is above the range
        {4, 0, 120, "half", 60},
        {4, 0, 120, "dotted quarter", 80},
    };
    for (const auto& entry : kTempoUnitCases) {
        SCOPED_TRACE(std::string(entry.pszItem) + " from " + std::to_string(entry.nTempo));
        CTempoDlg dialog;
        dialog.m_nBeatUnit = entry.nUnit;
        dialog.m_nDots = entry.nDots;
        dialog.m_nTempo = entry.nTempo;
        OpenTempo(dialog);
        auto* pList = TempoChild<QComboBox>(dialog, "comboBox");
        pList->setCurrentText(entry.pszItem);
        EXPECT_EQ(TempoChild<QSpinBox>(dialog, "spinBox")->value(), entry.nExpected);
        // The spin box changes as soon as the unit is chosen, but the dialog's fields are compared
        // only after OK has stored the choice.
        TempoChild<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dialog.m_nTempo, entry.nExpected);
        const int nItem = pList->currentIndex();
        // Indexed by list row: eighth, quarter, dotted quarter, half. Rows 1 and 2 share unit 4,
        // so only the dot count, 1 for row 2, tells them apart.
        const int kUnits[] = {5, 4, 4, 3};
        EXPECT_EQ(dialog.m_nBeatUnit, kUnits[nItem]);
        EXPECT_EQ(dialog.m_nDots, nItem == 2 ? 1 : 0);
    }
}

TEST(TempoDlg, ATypedTempoStaysWithin30And200AndMovesTheSliderToTheNearestTen)
{
    // 124 goes down to slider position 12 and the halfway value 125 goes up to 13. Text with no
    // number in it ends at the lower limit, 30, just as 25 does.
    const struct {
        const char* pszTyped;
        int nTempo, nSlider;
    } kTempoTypedCases[] = {
        {"25", 30, 3}, {"250", 200, 20}, {"124", 124, 12}, {"125", 125, 13}, {"abc", 30, 3}, {"", 30, 3},
    };
    for (const auto& entry : kTempoTypedCases) {
        SCOPED_TRACE(entry.pszTyped);
        CTempoDlg dialog;
        OpenTempo(dialog);
        TypeTempo(dialog, entry.pszTyped);
        // The slider is read before OnOK(), which shows that it follows the typing itself and not
        // the closing of the dialog.
        EXPECT_EQ(TempoChild<QSlider>(dialog, "slider")->value(), entry.nSlider);
        dialog.OnOK();
        EXPECT_EQ(dialog.m_nTempo, entry.nTempo);
    }
}

TEST(TempoDlg, TheSliderSetsTheTempoInTens)
{
    CTempoDlg dialog;
    OpenTempo(dialog);
    auto* pSlider = TempoChild<QSlider>(dialog, "slider");
    // One slider step is worth ten: from 120 the slider goes from 12 to 13 and the spin box shows
    // 130. The minimum position is 3, hence the 30 below.
    pSlider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(TempoChild<QSpinBox>(dialog, "spinBox")->value(), 130);
    pSlider->triggerAction(QAbstractSlider::SliderToMinimum);
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nTempo, 30);
}

TEST(TempoDlg, AnOpeningBeatUnitNotInTheListShowsQuarterAndOkReturnsAQuarter)
{
    CTempoDlg dialog;
    dialog.m_nBeatUnit = 2; // a whole note
    // Above the range on purpose: with no edit made in the dialog, OK still stores 200.
    dialog.m_nTempo = 240;
    OpenTempo(dialog);
    EXPECT_EQ(TempoChild<QComboBox>(dialog, "comboBox")->currentText(), QString("quarter"));
    EXPECT_EQ(dialog.m_nBeatUnit, 2) << "the fields stay until OK";
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nBeatUnit, 4);
    EXPECT_EQ(dialog.m_nTempo, 200);
}

} // namespace
} // namespace qv
