/*
 * Operates the rotation and threshold dialogs through their real widgets and checks the values and
 * return codes they leave behind. DoModal blocks, so each test first queues a zero-delay timer;
 * its callback runs inside the modal loop, finds widgets by object name, changes them and presses
 * a button, which lets DoModal return. WhileRunning does this for a dialog the test owns, while
 * tests of AskThreshold, which opens its own, look up the active modal widget. The object names in
 * the forms are therefore part of what the tests rely on.
 */
#include "Image/ImageFiles.h"
#include "Image/TiffFile.h"
#include "ImageEditor/RotateDlg.h"
#include "ImageEditor/ThresholdDlg.h"

#include "Image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>

#include <functional>

namespace qv {
namespace {

// Runs fn on the dialog's widget once its modal loop runs; a dialog still
// open afterwards is ended so that a failing test cannot hang.
void WhileRunning(CDialog& dialog, std::function<void(QWidget&)> fn)
{
    // The timer cannot fire before an event loop runs, so this must be called before DoModal. The
    // function is copied because the parameter is gone by then; the dialog is held by reference
    // and has to outlive the loop.
    QTimer::singleShot(0, [&dialog, fn] {
        QWidget* pWidget = dialog.GetDialogWidget();
        ASSERT_NE(pWidget, nullptr);
        fn(*pWidget);
        // The widget is asked for again because fn may have closed the dialog, and the earlier
        // pointer may no longer be valid.
        if (pWidget = dialog.GetDialogWidget(); pWidget != nullptr && pWidget->isVisible()) {
            ADD_FAILURE() << "dialog still open";
            dialog.EndDialog(99);
        }
    });
}

template <typename T>
T* Child(QWidget& widget, const char* lpszName)
{
    // The search needs both the type and the name to match. EXPECT is used because GoogleTest's
    // ASSERT macros cannot stand in a function that returns a value.
    T* pChild = widget.findChild<T*>(lpszName);
    EXPECT_NE(pChild, nullptr) << lpszName;
    return pChild;
}

void Press(QWidget& widget, QDialogButtonBox::StandardButton button)
{
    // click() sends the button box's usual signals, so the dialog's own handlers run as for a real
    // click.
    Child<QDialogButtonBox>(widget, "buttonBox")->button(button)->click();
}

// Moves the slider as the user would, through its action signal.
void MoveSlider(QWidget& widget, int nValue)
{
    auto* pSlider = Child<QSlider>(widget, "slider");
    // The position is set first because SliderMove moves nothing by itself: triggerAction emits
    // the signal and then adopts the current position as the value.
    pSlider->setSliderPosition(nValue);
    pSlider->triggerAction(QAbstractSlider::SliderMove);
}

QString Percent(QWidget& widget)
{
    return Child<QLabel>(widget, "percentLabel")->text();
}

TEST(RotateDlgTest, ShowsTheDefaultsAndReturnsTheUsersChoice)
{
    CRotateDlg dialog;
    WhileRunning(dialog, [](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Rotate");
        EXPECT_EQ(w.objectName(), "CRotateDlg");
        EXPECT_EQ(Child<QLineEdit>(w, "lineEdit")->text(), "45");
        EXPECT_TRUE(Child<QRadioButton>(w, "radioButtonExpand")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(w, "radioButtonClip")->isChecked());
        Child<QLineEdit>(w, "lineEdit")->setText("30.7");
        Child<QRadioButton>(w, "radioButtonClip")->setChecked(true);
        Press(w, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_DOUBLE_EQ(dialog.m_dAngle, 30.7);
    // Mode 0 stands for clipping once the user has chosen it.
    EXPECT_EQ(dialog.m_nMode, 0);
}

TEST(RotateDlgTest, CancelKeepsTheValuesAndModeZeroChecksNothing)
{
    CRotateDlg dialog;
    dialog.m_nMode = 0;
    // The 15 decimals must survive the conversion to text, and Cancel must discard the 12 typed
    // over them.
    dialog.m_dAngle = -0.123456789012345;
    WhileRunning(dialog, [](QWidget& w) {
        EXPECT_EQ(Child<QLineEdit>(w, "lineEdit")->text(), "-0.123456789012345");
        // Opening with mode 0 checks neither button, although choosing to clip returns that very
        // value; the dialog does not show a stored 0 as a choice.
        EXPECT_FALSE(Child<QRadioButton>(w, "radioButtonExpand")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(w, "radioButtonClip")->isChecked());
        Child<QLineEdit>(w, "lineEdit")->setText("12");
        Press(w, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_DOUBLE_EQ(dialog.m_dAngle, -0.123456789012345);
}

TEST(ThresholdDlgTest, TheLabelShowsTheThresholdAsAPercentage)
{
    CThresholdDlg dialog;
    dialog.m_nThreshold = 128;
    WhileRunning(dialog, [](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Thresholding");
        auto* pSlider = Child<QSlider>(w, "slider");
        EXPECT_EQ(pSlider->maximum(), 255);
        EXPECT_EQ(pSlider->value(), 128);
        EXPECT_EQ(Percent(w), "50%");
        // The label shows whole percents of 255: 128 is 50.2 and reads 50%, 3 is 1.2 and reads 1%,
        // 200 is 78.4 and reads 78%. The order matters, since the last step leaves the slider at
        // the 200 expected after OK.
        const std::pair<int, const char*> steps[] = {{0, "0%"}, {255, "100%"}, {1, "0%"}, {3, "1%"}, {200, "78%"}};
        for (const auto& [nValue, lpszText] : steps) {
            MoveSlider(w, nValue);
            EXPECT_EQ(Percent(w), lpszText) << nValue;
        }
        EXPECT_EQ(Child<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Apply)->text(), "Preview");
        EXPECT_FALSE(Child<QCheckBox>(w, "applyToAllCheckBox")->isHidden());
        EXPECT_FALSE(Child<QLabel>(w, "descriptionLabel")->isHidden());
        Press(w, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nThreshold, 200);
    // The check box is not touched, so 1 is the dialog's default passing through OK unchanged.
    EXPECT_EQ(dialog.m_bApplyToAll, 1);
}

TEST(ThresholdDlgTest, PreviewTakesTheValuesAndRemembersTheWindow)
{
    CThresholdDlg dialog;
    dialog.m_bMultiPage = 0;
    dialog.HideDescription();
    WhileRunning(dialog, [](QWidget& w) {
        EXPECT_TRUE(Child<QCheckBox>(w, "applyToAllCheckBox")->isHidden()) << "a single page never offers all pages";
        EXPECT_TRUE(Child<QLabel>(w, "descriptionLabel")->isHidden());
        MoveSlider(w, 90);
        Press(w, QDialogButtonBox::Apply);
    });
    // Apply ends the modal loop as OK does, but with its own code, and it also transfers the
    // slider value. The caller tells a preview from a final choice by this code.
    EXPECT_EQ(dialog.DoModal(), kThresholdPreview);
    EXPECT_EQ(dialog.m_nThreshold, 90);
    EXPECT_FALSE(dialog.m_rcSaved.IsRectNull());
}

TEST(ThresholdDlgTest, AskThresholdKeepsTheInitialValueUnlessOk)
{
    // The slider goes to 60 in each round, so the button alone decides the result: OK returns 60,
    // while Apply and Cancel give back the initial 140.
    for (auto button : {QDialogButtonBox::Apply, QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        QTimer::singleShot(0, [button] {
            QWidget* pWidget = QApplication::activeModalWidget();
            ASSERT_NE(pWidget, nullptr);
            EXPECT_TRUE(Child<QCheckBox>(*pWidget, "applyToAllCheckBox")->isHidden());
            EXPECT_FALSE(Child<QLabel>(*pWidget, "descriptionLabel")->isHidden());
            MoveSlider(*pWidget, 60);
            Press(*pWidget, button);
        });
        EXPECT_EQ(AskThreshold(140), button == QDialogButtonBox::Ok ? 60 : 140) << int(button);
    }
}

TEST(ThresholdDlgTest, TheFormsSpeakGerman)
{
    QTranslator german;
    ASSERT_TRUE(german.load("Quavermill_de.qm", QCoreApplication::applicationDirPath() + "/translations/"));
    // The translator has to be installed before the dialogs are opened, so that their forms pick
    // up the German text.
    QCoreApplication::installTranslator(&german);
    CThresholdDlg threshold;
    WhileRunning(threshold, [](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Schwellenwert");
        EXPECT_EQ(Child<QCheckBox>(w, "applyToAllCheckBox")->text(), "Auf alle Seiten anwenden");
        EXPECT_EQ(Child<QDialogButtonBox>(w, "buttonBox")->button(QDialogButtonBox::Apply)->text(), "Vorschau");
        Press(w, QDialogButtonBox::Cancel);
    });
    threshold.DoModal();
    CRotateDlg rotate;
    WhileRunning(rotate, [](QWidget& w) {
        EXPECT_EQ(w.windowTitle(), "Drehen");
        EXPECT_EQ(Child<QRadioButton>(w, "radioButtonClip")->text(), "Bild beschneiden");
        Press(w, QDialogButtonBox::Cancel);
    });
    rotate.DoModal();
    // Translators apply to the whole application, and other tests compare English titles.
    QCoreApplication::removeTranslator(&german);
}

TEST(ThresholdDlgTest, TheAskingLoaderOffersTheComputedThresholdAndUsesTheChoice)
{
    // Levels 40 and 200: the computed threshold is 60; the user moves the
    // slider to 250, which makes every pixel black. The loader asks through
    // the dialog the program installs at start-up.
    const ThresholdQuestion pFormer = SetThresholdQuestion(&AskThreshold);
    testing::ScratchFolder folder;
    const std::string strPath = folder.Path("grey.tif");
    testing::ImagePtr pGrey = testing::MakeImage(kImageGrey, 16, 4, [](int x, int) { return x < 4 ? 40 : 200; });
    ASSERT_EQ(SaveImage(strPath.c_str(), pGrey.get(), kFormatTiffRawLong), kImageOk);
    int nOffered = -1;
    // Queued before the load, because LoadImagePagesBinarized blocks while the question is open.
    // nOffered stays at -1 if no dialog appears.
    QTimer::singleShot(0, [&nOffered] {
        QWidget* pWidget = QApplication::activeModalWidget();
        ASSERT_NE(pWidget, nullptr);
        nOffered = Child<QSlider>(*pWidget, "slider")->value();
        MoveSlider(*pWidget, 250);
        Press(*pWidget, QDialogButtonBox::Ok);
    });
    std::uint16_t nCompression = 0;
    testing::ShellPtr pPages(LoadImagePagesBinarized(strPath.c_str(), &nCompression, 1));
    ASSERT_TRUE(pPages);
    // The question is shared state that outlasts this test, so the former one is put back.
    SetThresholdQuestion(pFormer);
    EXPECT_EQ(nOffered, 60);
    // Both levels, 40 and 200, lie below 250, so all 64 pixels are black. Had the loader kept its
    // own 60, only the 4 x 4 dark ones would be.
    EXPECT_EQ(testing::CountSet(GetShellImage(pPages.get(), 0)), 16 * 4);
}

} // namespace
} // namespace qv
