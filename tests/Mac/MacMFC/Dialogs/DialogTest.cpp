/*
 * Runs CDialog forms through their whole life: the widget is built by a registered form factory,
 * the data is loaded, the buttons are pressed, and the data is saved or dropped. CFormDialog
 * supplies the form, the exchanged members and counters that show which steps ran. A modal run
 * blocks the test, so the user's actions are queued before DoModal and carried out inside its
 * event loop. The later tests cover CSignalBlocker and the colour, font and print dialogs, which
 * follow the same DoModal pattern.
 */
#include "Mac/MacMFC/Dialogs/CommonDialogs.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Core/Exceptions.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ModalBoxDriver.h"
#include "SignalCounter.h"
#include "ui_DialogTestForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QKeyEvent>

#include <functional>

namespace qv {
namespace {

using testing::ModalBoxDriver;

constexpr UINT kDialogIdd = 3100;
constexpr int kIdName = 1001;
constexpr int kIdCount = 1002;
constexpr int kIdRatio = 1003;
constexpr int kIdOption = 1004;
constexpr int kIdMode = 1005;

// A dialog over the test form: name, a count between 0 and 100, a ratio, an
// option and a mode; the extra push button closes it (id 8).
class CFormDialog : public CDialog {
public:
    explicit CFormDialog(UINT nIDTemplate = kDialogIdd, bool bRegister = true) : CDialog(nIDTemplate, nullptr)
    {
        // Without registration the dialog has a template id but nothing to build its widget from,
        // which some tests need.
        if (bRegister)
            RegisterFormFactory<Ui::DialogTestForm>([this](Ui::DialogTestForm& ui, QVQtDialog*) {
                ++m_nFactoryCalls;
                SetControlID(ui.editName, kIdName, 0);
                SetControlID(ui.editCount, kIdCount, 0);
                SetControlID(ui.editRatio, kIdRatio, 0);
                SetControlID(ui.checkOption, kIdOption, 0);
                // Only the first radio button gets an id; m_nMode is the position within its
                // group, so 1 means radioSecond.
                SetControlID(ui.radioFirst, kIdMode, 0);
                SetControlID(ui.buttonClose, IDCLOSE, 0);
                // Connected while the form is being built, before the data is loaded, so a load
                // that fires signals would show up in the counter.
                QObject::connect(ui.editName, &QLineEdit::textChanged, [this] { ++m_nNameChanges; });
            });
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        ++m_nExchanges;
        DDX_Text(pDX, kIdName, m_strName);
        DDX_TextInt(pDX, kIdCount, m_nCount);
        // Must follow the exchange of its own field: it checks the value just stored, and a
        // failure puts the focus on the control exchanged last.
        DDV_MinMaxInt(pDX, m_nCount, 0, 100);
        DDX_TextDouble(pDX, kIdRatio, m_dRatio);
        DDX_Check(pDX, kIdOption, m_nOption);
        DDX_Radio(pDX, kIdMode, m_nMode);
        // Fails at the end of a load, when all fields have already been filled. Saving is not
        // affected.
        if (m_bFailLoading && !pDX->m_bSaveAndValidate)
            AfxThrowUserException();
    }

    BOOL OnInitDialog() override
    {
        // The hook runs after the base class, so tests see the dialog as the standard
        // initialisation leaves it.
        const BOOL bResult = CDialog::OnInitDialog();
        if (m_onInit)
            m_onInit(*this);
        return bResult;
    }

    // Null before the widget is built and again after it is destroyed, so callers must use it
    // while the dialog exists.
    Ui::DialogTestForm* Form() { return GetDialogWidget() ? GetDialogWidget()->GetForm<Ui::DialogTestForm>() : nullptr; }

    CString m_strName = "Flute";
    int m_nCount = 4;
    double m_dRatio = 0.5;
    int m_nOption = 1;
    int m_nMode = 1;
    bool m_bFailLoading = false;
    int m_nFactoryCalls = 0;
    int m_nExchanges = 0;
    int m_nNameChanges = 0;
    std::function<void(CFormDialog&)> m_onInit;
};

// Runs fn once the dialog's modal loop is running; ends a dialog that is
// still open afterwards, so that a failing test cannot hang.
void DialogWhileRunning(CFormDialog& dialog, std::function<void(CFormDialog&)> fn)
{
    // A zero timer fires only once an event loop runs, here the one inside DoModal, so this must
    // be called before DoModal. The dialog is captured by reference and has to outlive the run; fn
    // is copied.
    QTimer::singleShot(0, [&dialog, fn] {
        fn(dialog);
        // The step may have closed the dialog, so the widget is fetched again instead of being
        // remembered. The result 99 matches none that a test expects.
        if (QVQtDialog* pWidget = dialog.GetDialogWidget(); pWidget != nullptr && pWidget->isVisible()) {
            ADD_FAILURE() << "dialog still open";
            dialog.EndDialog(99);
        }
    });
}

QPushButton* DialogBoxButton(CFormDialog& dialog, QDialogButtonBox::StandardButton button)
{
    return dialog.Form()->buttonBox->button(button);
}

// Escape reaches the dialog through its shortcut.
void PressEscape(QVQtDialog* pDialog)
{
    // Emitting the signal directly needs no active window, unlike a real key press. The context
    // check makes sure the shortcut works for the dialog and its children only.
    for (QShortcut* pShortcut : pDialog->findChildren<QShortcut*>()) {
        if (pShortcut->key() == QKeySequence(Qt::Key_Escape)) {
            EXPECT_EQ(pShortcut->context(), Qt::WidgetWithChildrenShortcut);
            emit pShortcut->activated();
            return;
        }
    }
    ADD_FAILURE() << "no Escape shortcut";
}

TEST(DialogTest, OkLoadsAndSavesTheFormDataAndReturnsOne)
{
    CFormDialog dialog;
    DialogWhileRunning(dialog, [](CFormDialog& d) {
        Ui::DialogTestForm* pUi = d.Form();
        // The loaded defaults: the count 4 as "4", the ratio 0.5 with two decimals as "0.50", and
        // mode 1 as the second radio button.
        EXPECT_EQ(pUi->editName->text(), "Flute");
        EXPECT_EQ(pUi->editCount->text(), "4");
        EXPECT_EQ(pUi->editRatio->text(), "0.50");
        EXPECT_TRUE(pUi->radioSecond->isChecked());
        EXPECT_EQ(d.m_nNameChanges, 0) << "loading must not reach the change handlers";
        EXPECT_FALSE(d.GetDialogWidget()->windowFlags() & Qt::WindowContextHelpButtonHint);

        pUi->editName->setText("Oboe");
        pUi->editCount->setText("17");
        pUi->radioFirst->setChecked(true);
        DialogBoxButton(d, QDialogButtonBox::Ok)->click();
    });
    // The queued step above runs inside this call. The changed fields have to be back in the
    // members when it returns, although the widget is gone by then.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.m_strName, "Oboe");
    EXPECT_EQ(dialog.m_nCount, 17);
    EXPECT_EQ(dialog.m_nMode, 0);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr) << "the widget is destroyed after the run";
}

TEST(DialogTest, CancelEscapeCloseButtonAndClosingTheWindowGiveTwoWithoutSaving)
{
    // Four ways out that must all behave like Cancel. Each one runs on a new dialog whose name was
    // edited first, so an unwanted save would show as "changed".
    const std::function<void(CFormDialog&)> ways[] = {
        [](CFormDialog& d) { DialogBoxButton(d, QDialogButtonBox::Cancel)->click(); },
        [](CFormDialog& d) { PressEscape(d.GetDialogWidget()); },
        [](CFormDialog& d) { d.Form()->buttonClose->click(); },
        [](CFormDialog& d) { d.GetDialogWidget()->close(); },
    };
    for (const auto& way : ways) {
        CFormDialog dialog;
        DialogWhileRunning(dialog, [&way](CFormDialog& d) {
            d.Form()->editName->setText("changed");
            way(d);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_STREQ(dialog.m_strName, "Flute");
    }
}

TEST(DialogTest, TheEscapeKeyCancelsWithOrWithoutAFocusedControl)
{
    // Focus in a text field, in a list, and nowhere (a dialog whose focused
    // control was disabled): the key goes to the focused control or else to
    // the dialog itself.
    for (int nCase = 0; nCase < 3; ++nCase) {
        SCOPED_TRACE(nCase);
        CFormDialog dialog;
        // Window activation arrives at some later time, so the test polls every 10 ms and gives up
        // after 500 ticks, about five seconds. The timer belongs to the dialog and goes away with
        // it.
        auto* pTimer = new QTimer(&dialog);
        int nTicks = 0;
        QObject::connect(pTimer, &QTimer::timeout, [&dialog, &nTicks, pTimer, nCase] {
            QVQtDialog* pWidget = dialog.GetDialogWidget();
            // Keys reach the active window only.
            if (pWidget == nullptr || QApplication::activeWindow() != pWidget) {
                if (++nTicks == 500) {
                    ADD_FAILURE() << "the dialog never became active";
                    pTimer->stop();
                    dialog.EndDialog(99);
                }
                return;
            }
            // Stopped before the key is sent, so that a later tick cannot press Escape a second
            // time.
            pTimer->stop();
            Ui::DialogTestForm* pUi = dialog.Form();
            pUi->editName->setText("changed");
            if (nCase == 0)
                pUi->editName->setFocus();
            else if (nCase == 1)
                pUi->listItems->setFocus();
            else if (QWidget* pFocus = QApplication::focusWidget())
                pFocus->clearFocus();
            // With no focused control the dialog itself has to handle the key.
            QWidget* pReceiver = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : pWidget;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // sendEvent returns after the key has been handled, so the check that follows already
            // sees the outcome. The widget may be gone by then, hence the null test.
            QApplication::sendEvent(pReceiver, &press);
            if (dialog.GetDialogWidget() != nullptr && dialog.GetDialogWidget()->isVisible()) {
                ADD_FAILURE() << "dialog still open";
                dialog.EndDialog(99);
            }
        });
        pTimer->start(10);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_STREQ(dialog.m_strName, "Flute");
    }
}

TEST(DialogTest, DialogWidgetIgnoresQDialogAcceptAndReject)
{
    CFormDialog dialog;
    DialogWhileRunning(dialog, [](CFormDialog& d) {
        // QDialog would normally close on these calls. Here the dialog must stay open, so that it
        // ends only through its own commands, such as the Cancel click below.
        d.GetDialogWidget()->accept();
        d.GetDialogWidget()->reject();
        EXPECT_TRUE(d.GetDialogWidget()->isVisible());
        DialogBoxButton(d, QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogTest, InvalidEntryShowsTheMessageFocusesTheFieldAndKeepsTheDialogOpen)
{
    CFormDialog dialog;
    DialogWhileRunning(dialog, [](CFormDialog& d) {
        Ui::DialogTestForm* pUi = d.Form();
        struct Case {
            const char* count;
            const char* ratio;
            QString message;
            QLineEdit* field;
        };
        // 2147483648 does not fit an int and fails while it is read, but 101 is read and stored
        // before the range check refuses it, hence the two messages. In the last case the count 5
        // passes and the ratio is the first field to fail.
        const Case cases[] = {
            {"1-2", "1", "Please enter an integer", pUi->editCount},
            {"2147483648", "1", "Please enter an integer", pUi->editCount},
            {"101", "1", "Please enter an integer between 0 and 100.", pUi->editCount},
            {"5", "1e3", "Please enter an real value", pUi->editRatio},
        };
        for (const Case& c : cases) {
            pUi->editCount->setText(c.count);
            pUi->editRatio->setText(c.ratio);
            // Focus is moved elsewhere first, so finding it on the faulty field shows that the
            // failure put it there.
            pUi->editName->setFocus();
            ModalBoxDriver box(QMessageBox::Ok);
            DialogBoxButton(d, QDialogButtonBox::Ok)->click();
            EXPECT_TRUE(box.m_bShown) << c.count;
            EXPECT_EQ(box.m_strText, c.message) << c.count;
            EXPECT_TRUE(d.GetDialogWidget()->isVisible()) << c.count;
            EXPECT_EQ(d.GetDialogWidget()->focusWidget(), c.field) << c.count;
        }
        // After four refusals the same dialog still accepts valid input.
        pUi->editCount->setText("7");
        pUi->editRatio->setText("2,5");
        DialogBoxButton(d, QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nCount, 7);
    EXPECT_DOUBLE_EQ(dialog.m_dRatio, 2.5);
}

TEST(DialogTest, FailedLoadingEndsWithMinusOneWithoutEnteringTheLoop)
{
    CFormDialog dialog;
    dialog.m_bFailLoading = true;
    bool bShownByLoop = false;
    // If the loop were entered after all, this step would find a visible widget, note it and end
    // the dialog, so the test fails instead of hanging.
    QTimer::singleShot(0, [&dialog, &bShownByLoop] {
        QVQtDialog* pWidget = dialog.GetDialogWidget();
        bShownByLoop = pWidget != nullptr && pWidget->isVisible();
        if (bShownByLoop)
            dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), -1);
    // Runs the queued step now, while the local variables it refers to still exist.
    QApplication::processEvents();
    EXPECT_FALSE(bShownByLoop);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(DialogTest, DialogWithoutFactoryShowsNotImplementedAndReturnsTwo)
{
    CFormDialog dialog(kDialogIdd, false);
    ModalBoxDriver box(QMessageBox::Ok);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(box.m_bShown);
    EXPECT_EQ(box.m_strText, "Not implemented yet. ");
}

TEST(DialogTest, DialogWithoutTemplateReturnsTwoWithoutBuildingItsWidget)
{
    // A factory is registered here, yet template id 0 ends the run before the factory is called.
    CFormDialog dialog(0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_nFactoryCalls, 0);
}

TEST(DialogTest, EachDialogUsesOnlyItsOwnFactory)
{
    // Held by pointer so that it can be destroyed halfway through the test.
    auto pFirst = std::make_unique<CFormDialog>();
    CFormDialog second;
    // Keys are handed out in sequence, so the dialog created next gets the next number.
    EXPECT_EQ(second.GetDialogKey(), pFirst->GetDialogKey() + 1);

    // A dialog whose template id equals another dialog's key does not take
    // that dialog's form, nor does destroying it remove that form.
    {
        CFormDialog stranger(UINT(second.GetDialogKey()), false);
        ModalBoxDriver box(QMessageBox::Ok);
        EXPECT_EQ(stranger.DoModal(), IDCANCEL);
        EXPECT_TRUE(box.m_bShown);
    }
    // Destroying the first dialog must remove only its own factory; the second one still has to
    // build its form, exactly once.
    pFirst.reset();
    DialogWhileRunning(second, [](CFormDialog& d) { DialogBoxButton(d, QDialogButtonBox::Ok)->click(); });
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(second.m_nFactoryCalls, 1);
}

TEST(DialogTest, ButtonBoxButtonsGetTheStandardIds)
{
    CFormDialog dialog;
    // The form's factory gives no ids to these two buttons, so they must have received them from
    // the dialog by the time OnInitDialog runs. The dialog's own control id is its template id.
    dialog.m_onInit = [](CFormDialog& d) {
        QWidget* pFound = nullptr;
        EXPECT_TRUE(FindChildByControlID(d.GetSafeHwnd(), ControlID{IDOK, kKindButton}, &pFound));
        EXPECT_EQ(pFound, DialogBoxButton(d, QDialogButtonBox::Ok));
        EXPECT_TRUE(FindChildByControlID(d.GetSafeHwnd(), ControlID{IDCANCEL, kKindButton}, &pFound));
        EXPECT_EQ(pFound, DialogBoxButton(d, QDialogButtonBox::Cancel));
        EXPECT_EQ(d.GetDlgCtrlID(), int(kDialogIdd));
    };
    DialogWhileRunning(dialog, [](CFormDialog& d) { DialogBoxButton(d, QDialogButtonBox::Cancel)->click(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogTest, ModelessDialogIsBuiltHiddenAndEndsThroughItsButtons)
{
    CFormDialog dialog;
    // Set before Create, which applies it: a fixed width has equal lower and upper limits, while
    // the minimum policy takes the built height as the lower limit and leaves the upper one open.
    dialog.SetSizePolicy(kSizePolicyFixed, kSizePolicyMinimum);
    ASSERT_TRUE(dialog.Create(kDialogIdd, nullptr));
    QVQtDialog* pWidget = dialog.GetDialogWidget();
    ASSERT_NE(pWidget, nullptr);
    EXPECT_FALSE(pWidget->isVisible());
    EXPECT_EQ(dialog.Form()->editName->text(), "Flute");
    EXPECT_EQ(pWidget->minimumWidth(), pWidget->maximumWidth());
    EXPECT_EQ(pWidget->minimumHeight(), pWidget->height());
    EXPECT_EQ(pWidget->maximumHeight(), QWIDGETSIZE_MAX);

    pWidget->show();
    dialog.Form()->editName->setText("Horn");
    // No event loop is needed, since click() runs the handlers before it returns.
    DialogBoxButton(dialog, QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(pWidget->isVisible());
    EXPECT_STREQ(dialog.m_strName, "Horn");
    EXPECT_EQ(dialog.GetSafeHwnd(), pWidget) << "a modeless dialog keeps its hidden widget";
    // A modeless dialog is only hidden by OK, so its widget has to be destroyed explicitly.
    dialog.DestroyWindow();
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST(DialogTest, ModelessCreateFailsWhenTheDataCannotBeLoaded)
{
    CFormDialog dialog;
    dialog.m_bFailLoading = true;
    // A failed load must leave no half-built widget behind.
    EXPECT_FALSE(dialog.Create(kDialogIdd, nullptr));
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);

    CFormDialog withoutFactory(kDialogIdd, false);
    EXPECT_FALSE(withoutFactory.Create(kDialogIdd, nullptr));
}

TEST(SignalBlockerTest, BlocksListedObjectsButNotTheSpinBoxBuddyAndAlwaysUnblocks)
{
    QVQtSpinBox spin;
    spin.setRange(0, 100);
    QLineEdit edit;
    edit.blockSignals(true);
    testing::SignalCounter<QString> editChanges(&edit, &QLineEdit::textChanged);
    {
        // Null entries are allowed. The buddy edit is passed over although it is listed, because
        // its text change is what moves the spin box: blocked, typing 42 would not reach the
        // value.
        CSignalBlocker blocker({&edit, spin.GetBuddyEdit(), nullptr});
        spin.GetBuddyEdit()->setText("42");
        edit.setText("quiet");
    }
    EXPECT_EQ(spin.value(), 42) << "the buddy edit still moves the spin value";
    EXPECT_EQ(editChanges.count(), 0);
    EXPECT_FALSE(edit.signalsBlocked()) << "the guard unblocks what it blocked, whatever the state before";
}

TEST(CommonDialogTest, ColorDialogConvertsColourReferences)
{
    // Colour references store blue in the high byte and red in the low one, so 0x00FF0000 is pure
    // blue. Likewise red 10, green 20 and blue 30 come back as 0x001E140A.
    CColorDialog dialog(0x00FF0000);
    EXPECT_EQ(dialog.currentColor(), QColor(0, 0, 255));
    QTimer::singleShot(0, [&dialog] {
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetColor(), COLORREF(0x001E140A));
}

TEST(CommonDialogTest, FontDialogWritesTheChosenFontIntoTheCallersRecordOnlyOnOk)
{
    LOGFONT logFont{};
    logFont.lfHeight = -20;
    std::strcpy(logFont.lfFaceName, "DejaVu Sans");
    const LOGFONT initial = logFont;
    // The dialog keeps the address of the caller's record, which therefore has to outlive it.
    CFontDialog dialog(&logFont);
    EXPECT_EQ(dialog.m_cf.lpLogFont, &logFont);
    EXPECT_EQ(dialog.m_cf.lStructSize, 104u);
    EXPECT_TRUE(dialog.m_cf.Flags & CF_INITTOLOGFONTSTRUCT);

    // The font is changed before the rejection, so the comparison below shows that merely choosing
    // one does not touch the record.
    QTimer::singleShot(0, [&dialog] {
        dialog.setCurrentFont(QFont("DejaVu Sans", 40));
        dialog.reject();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(std::memcmp(&logFont, &initial, sizeof logFont), 0) << "Cancel leaves the record alone";

    QTimer::singleShot(0, [&dialog] {
        dialog.setCurrentFont(QFont("DejaVu Sans", 40));
        dialog.accept();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CFont chosen;
    // The expected record is made by converting the selected font in the same way, so no pixel
    // height that depends on the screen has to be written into the test.
    chosen.CreateFromQFont(dialog.selectedFont(), &dialog);
    EXPECT_EQ(std::memcmp(&logFont, &chosen.GetLogFontRef(), sizeof logFont), 0);
    EXPECT_GT(std::abs(logFont.lfHeight), 20);
}

TEST(CommonDialogTest, PrintDialogKeepsItsRecordAndShowsNothing)
{
    CPrintDialog setup(TRUE);
    EXPECT_EQ(setup.DoModal(), 0);
    EXPECT_EQ(setup.GetDialogKey(), 0x7009);
    EXPECT_EQ(setup.GetPrintRecord().lStructSize, 120u);
    EXPECT_EQ(setup.GetPrintRecord().Flags, PD_PRINTSETUP | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);

    CPrintDialog print(FALSE, PD_RETURNIC);
    EXPECT_EQ(print.GetDialogKey(), 0x7008);
    EXPECT_EQ(print.GetPrintRecord().Flags, PD_RETURNDC | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK);
    // The caller owns the returned dialog, but both use one and the same print record rather than
    // copies. It is declared after print and so destroyed before it.
    std::unique_ptr<CPrintDialog> pShared(print.AttachOnSetup());
    EXPECT_EQ(&pShared->GetPrintRecord(), &print.GetPrintRecord());
    EXPECT_STREQ(print.GetRuntimeClass()->m_lpszClassName, "CPrintDialog");
}

TEST(CommonDialogTest, PrintInfoStartsWithTheDefaults)
{
    CPrintInfo info;
    EXPECT_TRUE(info.m_bContinuePrinting);
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_EQ(info.m_nJobNumber, -1);
    // The page limits are kept by the embedded print dialog, not by CPrintInfo itself.
    EXPECT_EQ(info.m_dialog.minPage(), 1);
    EXPECT_EQ(info.m_dialog.maxPage(), 0xFFFF);
}

} // namespace
} // namespace qv
