// The velocity and duration dialog: what it opens with, the texts its
// fields refuse, a number beyond the bar's end, the bar's steps, OK with a
// field left empty, and the form in German.
#include "ScoreWindowKit.h"

#include "UI/MidiVelocityDurationDialog.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTranslator>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>

namespace qv {
namespace {

// Each test builds its own dialog, opens it with OpenPercentDialog and then works from two sides.
// It writes text into the Qt widgets, found by object name through PercentChild, and it calls the
// dialog's handlers directly in place of focus loss, bar movement or the OK button. Results are
// read from the dialog's percent members and from the widgets, so a number that reaches one but
// not the other shows up. The dialog has to be created before a child is looked up, because the
// lookup starts at its window.
template <typename T>
T* PercentChild(CMidiVelocityDurationDialog& dialog, const char* pszName)
{
    T* pChild = dialog.GetSafeHwnd()->findChild<T*>(pszName);
    // This is an EXPECT because a fatal assertion compiles only in a function that returns void.
    // The streamed name tells which child was not found.
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

void OpenPercentDialog(CMidiVelocityDurationDialog& dialog)
{
    ASSERT_TRUE(dialog.Create(CMidiVelocityDurationDialog::IDD));
    // A child widget counts as visible only when its ancestors are shown, so the visibility checks
    // depend on this call.
    dialog.GetSafeHwnd()->show();
    QCoreApplication::processEvents();
}

TEST(MidiVelocityDurationDialog, OpensAtOneHundredPercentOnBarsFromZeroTo200)
{
    CMidiVelocityDurationDialog dialog;
    OpenPercentDialog(dialog);
    EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Velocity and Duration"));
    for (const char* pszName : {"Velocity", "Duration"}) {
        SCOPED_TRACE(pszName);
        const std::string strName(pszName);
        // The joined name is a temporary that lives until the end of the full expression, long
        // enough for the lookup: "Velocity" gives "editVelocity" here and "scrollVelocity" below.
        EXPECT_EQ(PercentChild<QLineEdit>(dialog, ("edit" + strName).c_str())->text(), QString("100"));
        auto* pBar = PercentChild<QScrollBar>(dialog, ("scroll" + strName).c_str());
        EXPECT_EQ(pBar->minimum(), 0);
        EXPECT_EQ(pBar->maximum(), 200);
        EXPECT_EQ(pBar->value(), 100);
    }
    // The half marks and the fixed alignment are not offered.
    for (const char* pszHidden : {"static3", "static5", "static10", "static12", "static14"})
        EXPECT_FALSE(PercentChild<QLabel>(dialog, pszHidden)->isVisible()) << pszHidden;
    EXPECT_FALSE(PercentChild<QRadioButton>(dialog, "radioLeft")->isVisible());
    // A label that must be visible proves that the hidden ones above are not hidden merely because
    // the whole window is.
    EXPECT_TRUE(PercentChild<QLabel>(dialog, "static4")->isVisible());
    EXPECT_EQ(dialog.m_nAlignment, -1);
    qv::testing::KeepWindowShot(dialog.GetSafeHwnd(), "MidiVelocityDurationDialog");
}

TEST(MidiVelocityDurationDialog, RefusedTextsComeBackAsTheLastAcceptedText)
{
    // A leading zero alone is no reason to refuse a text: "05" stays as typed, while "0" and "00"
    // are turned back because their value is zero.
    const struct {
        const char* pszTyped;
        const char* pszShown;
    } kTypedPercents[] = {
        {"0", "100"},   {"00", "100"}, {"5x", "100"}, {"-5", "100"}, {"1.5", "100"},
        {"", ""},       // an empty field is left to the leaving of it
        {"05", "05"},   {"250", "250"},
    };
    CMidiVelocityDurationDialog dialog;
    OpenPercentDialog(dialog);
    auto* pEdit = PercentChild<QLineEdit>(dialog, "editVelocity");
    for (const auto& entry : kTypedPercents) {
        SCOPED_TRACE(entry.pszTyped);
        // Going back to 100 before each row gives them all the same last accepted text, so no
        // result depends on the row before.
        pEdit->setText("100");
        pEdit->setText(entry.pszTyped);
        EXPECT_EQ(pEdit->text(), QString(entry.pszShown));
        // No row types 100 itself, so finding it here means that the typed text was refused.
        if (pEdit->text() == "100")
            EXPECT_EQ(pEdit->selectedText(), QString("100")); // selected again
    }
    EXPECT_EQ(dialog.m_nVelocityPercent, 100u); // typing alone sets no value
}

TEST(MidiVelocityDurationDialog, LeavingAFieldReadsItsNumberAndWidensTheBar)
{
    CMidiVelocityDurationDialog dialog;
    OpenPercentDialog(dialog);
    auto* pEdit = PercentChild<QLineEdit>(dialog, "editDuration");
    auto* pBar = PercentChild<QScrollBar>(dialog, "scrollDuration");
    pEdit->setText("250");
    dialog.OnDurationKillFocus();
    EXPECT_EQ(dialog.m_nDurationPercent, 250u);
    EXPECT_EQ(pBar->maximum(), 250);
    EXPECT_EQ(pBar->value(), 250);
    // The field is rewritten from the number it was read as, which drops the leading zeros.
    pEdit->setText("007");
    dialog.OnDurationKillFocus();
    EXPECT_EQ(pEdit->text(), QString("7"));
    EXPECT_EQ(pBar->value(), 7);
    // Emptied and left: the last number comes back.
    pEdit->setText("");
    dialog.OnDurationKillFocus();
    EXPECT_EQ(pEdit->text(), QString("7"));
    EXPECT_EQ(dialog.m_nDurationPercent, 7u);
    // Digits past any int are held at the largest.
    pEdit->setText("99999999999");
    dialog.OnDurationKillFocus();
    EXPECT_EQ(pEdit->text(), QString("2147483647"));
}

TEST(MidiVelocityDurationDialog, TheBarStepsByOneAndTenWithinItsRangeAndNeverBelowOne)
{
    // nPos matters only to the thumb row. Page steps are ten, so 195 goes to 205 and is held at
    // 200. No start lies above 200, so the bar is not widened between rows and SB_BOTTOM ends at
    // 200.
    const struct {
        UINT nStart;
        UINT nCode;
        UINT nPos;
        UINT nResult;
    } kScrollSteps[] = {
        {5, SB_PAGEUP, 0, 1}, // clamped to 0, then raised to 1
        {195, SB_PAGEDOWN, 0, 200},
        {100, SB_LINEUP, 0, 99},
        {200, SB_LINEDOWN, 0, 200},
        {100, SB_TOP, 0, 1},
        {100, SB_BOTTOM, 0, 200},
        {100, SB_THUMBTRACK, 42, 42},
        {100, SB_ENDSCROLL, 0, 100}, // changes nothing
    };
    CMidiVelocityDurationDialog dialog;
    OpenPercentDialog(dialog);
    auto* pEdit = PercentChild<QLineEdit>(dialog, "editVelocity");
    for (const auto& entry : kScrollSteps) {
        SCOPED_TRACE(::testing::Message() << entry.nStart << " code " << entry.nCode);
        // The start value goes in by way of the field and the leaving of it, since typing alone
        // would leave the number and the bar where the last row put them.
        pEdit->setText(QString::number(entry.nStart));
        dialog.OnVelocityKillFocus();
        dialog.OnHScroll(entry.nCode, entry.nPos, &dialog.m_scrollVelocity);
        EXPECT_EQ(dialog.m_nVelocityPercent, entry.nResult);
        EXPECT_EQ(pEdit->text(), QString::number(entry.nResult));
        EXPECT_EQ(PercentChild<QScrollBar>(dialog, "scrollVelocity")->value(), int(entry.nResult));
    }
    // The bar of the other field is not touched.
    EXPECT_EQ(dialog.m_nDurationPercent, 100u);
}

TEST(MidiVelocityDurationDialog, OkReadsBothFieldsAndAnEmptyOneKeepsItsNumber)
{
    CMidiVelocityDurationDialog dialog;
    OpenPercentDialog(dialog);
    PercentChild<QLineEdit>(dialog, "editVelocity")->setText("50");
    PercentChild<QLineEdit>(dialog, "editDuration")->setText("");
    // No kill-focus handler is called first, so OnOK itself has to read the 50 out of the field.
    dialog.OnOK();
    EXPECT_EQ(dialog.m_nVelocityPercent, 50u);
    EXPECT_EQ(dialog.m_nDurationPercent, 100u);
    EXPECT_EQ(PercentChild<QLineEdit>(dialog, "editDuration")->text(), QString("100"));
}

TEST(MidiVelocityDurationDialogGerman, TheFormSpeaksGerman)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the dialog while the translator is still installed. The
        // translator is removed afterwards so that later tests see the untranslated texts.
        CMidiVelocityDurationDialog dialog;
        OpenPercentDialog(dialog);
        EXPECT_EQ(dialog.GetSafeHwnd()->windowTitle(), QString("Anschlagstärke und Dauer"));
        EXPECT_EQ(PercentChild<QLabel>(dialog, "static0")->text(), QString("Anschlagstärke"));
        EXPECT_EQ(PercentChild<QLabel>(dialog, "static7")->text(), QString("Dauer"));
        qv::testing::KeepWindowShot(dialog.GetSafeHwnd(), "MidiVelocityDurationDialog_de");
    }
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
} // namespace qv
