// The message box with a check box: its buttons and answers per button set,
// the check state handed in and out, custom captions and the default button,
// and the box that was never prepared.
#include "UI/CheckedMessageBox.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <functional>
#include <vector>

namespace qv {
namespace {

// These are string ids. The functions under test take the caption, message and check box text by
// id and look the texts up themselves.
constexpr int kCheckedBoxCaptionId = 0xE000;
constexpr int kCheckedBoxMessageId = 132;   // the hint on hidden symbols
constexpr int kCheckedBoxCheckTextId = 30;  // "Do not display this dialog box in the future"

// What the user sees of a running box.
struct CheckedBoxView {
    // The pointers belong to the running box. They may be used only inside the user function,
    // before the box is destroyed.
    QWidget* pWindow = nullptr;
    QLabel* pMessage = nullptr;
    QCheckBox* pCheck = nullptr;
    // Positions follow the order of the captions, not the place on the screen. An entry is null
    // when the box has no such button.
    QPushButton* buttons[3] = {};

    // The texts of the visible buttons, first to third.
    std::vector<QString> VisibleButtons() const
    {
        std::vector<QString> texts;
        // A button can exist and still be hidden when the set needs fewer than three, so both
        // conditions are checked.
        for (QPushButton* pButton : buttons)
            if (pButton != nullptr && pButton->isVisible())
                texts.push_back(pButton->text());
        return texts;
    }
};

// Runs pfnUser on the box as soon as the modal box is on screen; the user
// must end it.
void WhenCheckedBoxShows(std::function<void(CheckedBoxView&)> user)
{
    // The box blocks its caller in its own event loop, so the user function has to be started by a
    // timer inside that loop. Call this before opening the box.
    auto* pTimer = new QTimer(QCoreApplication::instance());
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, user] {
        QWidget* pWindow = QApplication::activeModalWidget();
        if (pWindow == nullptr || !pWindow->isVisible() || pWindow->objectName() != "CCheckedMessageBox")
            return;
        // Stopped before user runs, because a user function may process events itself and a second
        // tick would run it again on the same box.
        pTimer->stop();
        pTimer->deleteLater();
        CheckedBoxView view;
        view.pWindow = pWindow;
        view.pMessage = pWindow->findChild<QLabel*>("label2");
        view.pCheck = pWindow->findChild<QCheckBox*>("checkBox1");
        auto* pBox = pWindow->findChild<QDialogButtonBox*>("buttonBox");
        // The Ok and Cancel buttons serve as the first and second button of every set, whatever
        // their caption: in the Abort, Retry, Ignore set they read "Abort" and "Retry". The third
        // is a button of its own.
        view.buttons[0] = pBox->button(QDialogButtonBox::Ok);
        view.buttons[1] = pBox->button(QDialogButtonBox::Cancel);
        view.buttons[2] = pWindow->findChild<QPushButton*>("pushButton1");
        user(view);
    });
    pTimer->start(10);
}

void SaveCheckedBoxScreenshot(QWidget* pWidget, const char* pszName)
{
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(strFolder);
    pWidget->grab().save(strFolder + "/" + pszName + ".png");
}

TEST(CheckedMessageBox, EachButtonSetShowsItsCaptionsAndAnswersWithTheButtonsId)
{
    const struct {
        // The last row of the table uses 9, a number with no set of its own; the box then shows a
        // single OK.
        int nType;
        std::vector<QString> captions;
        // The answers are the usual Windows button ids: OK 1, Cancel 2, Abort 3, Retry 4, Ignore
        // 5, Yes 6, No 7. They stand in the same order as the captions.
        std::vector<int> results;
    } kSets[] = {
        {0, {"OK"}, {1}},
        {1, {"OK", "Cancel"}, {1, 2}},
        {2, {"Abort", "Retry", "Ignore"}, {3, 4, 5}},
        {3, {"Yes", "No", "Cancel"}, {6, 7, 2}},
        {4, {"Yes", "No"}, {6, 7}},
        {5, {"Retry", "Cancel"}, {4, 2}},
        {9, {"OK"}, {1}},
    };
    for (const auto& set : kSets) {
        // A click ends the box, so each button needs a box of its own. The set with three captions
        // numbered 3 is run three times and must answer 6, 7 and 2.
        for (size_t nButton = 0; nButton < set.results.size(); ++nButton) {
            SCOPED_TRACE(::testing::Message() << "set " << set.nType << " button " << nButton + 1);
            std::vector<QString> shown;
            bool bStartedChecked = false;
            // The locals can be captured by reference because the box is modal: the function has
            // finished before CheckedMessageBox returns.
            WhenCheckedBoxShows([&](CheckedBoxView& view) {
                shown = view.VisibleButtons();
                bStartedChecked = view.pCheck->isChecked();
                view.pCheck->setChecked(false);
                view.buttons[nButton]->click();
            });
            // Goes in as 1 and must come back as 0, since the user clears the box. Equal values
            // would not show whether the state was handed back.
            int nCheck = 1;
            const int nResult = CheckedMessageBox(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId,
                                                  set.nType | 0x40, &nCheck);
            EXPECT_EQ(shown, set.captions);
            EXPECT_EQ(nResult, set.results[nButton]);
            EXPECT_TRUE(bStartedChecked);
            EXPECT_EQ(nCheck, 0) << "the state the user left is handed back";
        }
    }
}

// With only OK there is no Cancel answer for Escape or the close button to give, so the box has to
// stay open until OK is clicked.
TEST(CheckedMessageBox, ALoneOkIgnoresEscapeAndTheCloseButtonAndANullPointerStartsChecked)
{
    bool bStillOpen = false;
    bool bStartedChecked = false;
    QString strTitle;
    WhenCheckedBoxShows([&](CheckedBoxView& view) {
        strTitle = view.pWindow->windowTitle();
        bStartedChecked = view.pCheck->isChecked();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(view.pWindow, &escape);
        view.pWindow->close();
        // Gives a pending close the chance to take effect before the visibility is read.
        QCoreApplication::processEvents();
        bStillOpen = view.pWindow->isVisible();
        SaveCheckedBoxScreenshot(view.pWindow, "CheckedMessageBox");
        view.buttons[0]->click();
    });
    // A null pointer means that no state is handed in or back. The box starts checked, and
    // clicking OK still answers 1.
    EXPECT_EQ(CheckedMessageBox(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId, 0x40, nullptr), 1);
    EXPECT_TRUE(bStillOpen);
    EXPECT_TRUE(bStartedChecked);
    EXPECT_EQ(strTitle, QString("Quavermill 64 ZR Ballader Edition"));

    // With a Cancel button, closing the window answers Cancel.
    WhenCheckedBoxShows([](CheckedBoxView& view) { view.pWindow->close(); });
    EXPECT_EQ(CheckedMessageBox(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId, 1, nullptr), 2);
}

TEST(CheckedMessageBox, CustomCaptionsFollowTheGivenButtonsAndTheDefaultButtonTakesTheFocus)
{
    // Yes/No/Cancel of three captions, the third the default.
    QPushButton* pFocused = nullptr;
    // Both button pointers are taken while the box runs and afterwards only compared with each
    // other.
    QPushButton* pThird = nullptr;
    bool bThirdDefault = false;
    // The flags start with the opposite of the expected values, so the test fails if the user
    // function never ran.
    bool bFirstDefault = true;
    std::vector<QString> shown;
    WhenCheckedBoxShows([&](CheckedBoxView& view) {
        shown = view.VisibleButtons();
        pThird = view.buttons[2];
        pFocused = qobject_cast<QPushButton*>(view.pWindow->focusWidget());
        // The last argument of the call below counts buttons from 1, so 3 means buttons[2].
        bThirdDefault = view.buttons[2]->isDefault();
        bFirstDefault = view.buttons[0]->isDefault();
        view.pCheck->setChecked(true);
        // Three custom captions answer like Yes, No and Cancel. The third returns 2 although it
        // reads "Ignore".
        view.buttons[2]->click();
    });
    int nCheck = 0;
    // Captions "Abort", "Retry", "Ignore" by their string ids.
    EXPECT_EQ(CheckedMessageBoxEx(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId, 24598, 24599,
                                  24600, 0x20, &nCheck, 3),
              2);
    EXPECT_EQ(shown, (std::vector<QString>{"Abort", "Retry", "Ignore"}));
    EXPECT_EQ(pFocused, pThird);
    EXPECT_TRUE(bThirdDefault);
    EXPECT_FALSE(bFirstDefault);
    EXPECT_EQ(nCheck, 1);

    // Only a first caption: one button, answering OK; a third without a
    // second is not shown either.
    WhenCheckedBoxShows([&](CheckedBoxView& view) {
        shown = view.VisibleButtons();
        view.buttons[0]->click();
    });
    // A 0 in place of the second caption ends the list, so the third id is dropped and only "Yes"
    // is shown. A single button answers 1 like OK, even with that caption.
    EXPECT_EQ(CheckedMessageBoxEx(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId, 24601, 0, 24602,
                                  0, nullptr, -1),
              1);
    EXPECT_EQ(shown, std::vector<QString>{"Yes"});

    // Captions as texts: two give Yes and No.
    WhenCheckedBoxShows([&](CheckedBoxView& view) {
        shown = view.VisibleButtons();
        // The second of two captions answers 7 like No, whatever its text says.
        view.buttons[1]->click();
    });
    EXPECT_EQ(CheckedMessageBoxText(kCheckedBoxCaptionId, kCheckedBoxMessageId, kCheckedBoxCheckTextId, "Keep",
                                    "Replace", nullptr, nullptr),
              7);
    EXPECT_EQ(shown, (std::vector<QString>{"Keep", "Replace"}));
}

TEST(CheckedMessageBox, YesNoHasNoCheckBoxAndRichTextIsShownFormatted)
{
    // Runs the box once for each button: the first answers 6, the second 7.
    for (int nButton : {0, 1}) {
        bool bCheckVisible = true;
        bool bRichText = false;
        WhenCheckedBoxShows([&](CheckedBoxView& view) {
            bCheckVisible = view.pCheck->isVisible();
            // With AutoText the label itself decides whether its text is formatted, and the <b>
            // tag makes it do so. Word wrap is checked as well, because a long message must break
            // into lines.
            bRichText = view.pMessage->textFormat() == Qt::AutoText && Qt::mightBeRichText(view.pMessage->text())
                        && view.pMessage->wordWrap();
            view.buttons[nButton]->click();
        });
        CCheckedMessageBox box(nullptr);
        // Set beforehand to prove that a box without a visible check box leaves the value alone.
        box.m_nCheck = 1;
        EXPECT_EQ(box.ShowYesNo(kCheckedBoxCaptionId, "<b>Replace</b> the part?", 24601, 24602), nButton == 0 ? 6 : 7);
        EXPECT_FALSE(bCheckVisible);
        EXPECT_TRUE(bRichText);
        EXPECT_EQ(box.m_nCheck, 1) << "the check state stays";
    }
}

TEST(CheckedMessageBox, ABoxThatWasNotPreparedAnswersMinusOneAndShowsNothing)
{
    // Nothing has given this box a text or buttons, so DoModal must return at once with -1 and
    // create no window.
    CCheckedMessageBox box(nullptr);
    EXPECT_EQ(box.DoModal(), -1);
    EXPECT_EQ(box.GetDialogWidget(), nullptr);

    // A box that has run forgets that it was prepared.
    WhenCheckedBoxShows([](CheckedBoxView& view) { view.buttons[0]->click(); });
    // Show prepares the box and runs it in one step. Type 0 has only OK, so the answer is 1.
    EXPECT_EQ(box.Show("Title", "Text", "Check", 0, 0), 1);
    // The preparation is good for one run. A second DoModal returns -1 and doesn't reopen the old
    // box, which nothing in this test would close.
    EXPECT_EQ(box.DoModal(), -1);
}

} // namespace
} // namespace qv
