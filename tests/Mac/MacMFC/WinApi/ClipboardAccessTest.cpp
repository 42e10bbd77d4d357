/*
 * Runs the clipboard calls against the real clipboard that QGuiApplication provides, then the
 * plain-text helpers built on them. The Win32 functions reach the clipboard through an installed
 * access pointer, so a test puts the Qt-backed one in place before its first call and takes it out
 * at the end. The clipboard, its contents and the state record outlive a single test, which is why
 * the check for a missing record has to come first.
 */
#include "Mac/MacMFC/WinApi/ClipboardAccess.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/TextClipboard.h"
#include "Mac/MacMFC/WinApi/Memory.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstring>
#include <memory>

using namespace qv;

namespace {

QPixmap RedSquare()
{
    // The sides differ, so a swapped width and height would show in the size checks.
    QPixmap pixmap(6, 4);
    pixmap.fill(Qt::red);
    return pixmap;
}

// The Win32 calls talk to the real (in-process) system clipboard.
class ClipboardAccessTest : public ::testing::Test {
protected:
    void SetUp() override { SetClipboardAccess(&QtClipboardAccess()); }
    void TearDown() override { SetClipboardAccess(nullptr); }
};

} // namespace

// Runs first: the clipboard record exists from the first open to the end of
// the program, and nothing else in this test program opens it before (the
// text clipboard's test below opens it too).
TEST_F(ClipboardAccessTest, OpensOnceAndStaysOpen)
{
    // Stops the test if something opened the clipboard earlier in this process, as a repeated run
    // would.
    ASSERT_EQ(GetClipboardState(), nullptr);
    EXPECT_TRUE(ClipboardOpen());
    ASSERT_NE(GetClipboardState(), nullptr);
    // False means that the clipboard was open already, not that it cannot be used.
    EXPECT_FALSE(ClipboardOpen());
    // The Win32 call counts a clipboard that is open already as success.
    EXPECT_TRUE(OpenClipboard(nullptr));
}

TEST_F(ClipboardAccessTest, FlagsFollowWritesAndRefreshOnQueries)
{
    ASSERT_TRUE(ClipboardSetImage(RedSquare()));
    EXPECT_EQ(GetClipboardState()->bHasImage, 1);

    const QString text = QStringLiteral("Allegro");
    ASSERT_TRUE(ClipboardSetText(&text));
    EXPECT_EQ(GetClipboardState()->bHasText, 1);
    EXPECT_EQ(GetClipboardState()->bHasImage, 1) << "kept until the next query";

    // A query reads the clipboard again and refreshes both flags, so asking about text also
    // corrects the stale image flag.
    EXPECT_TRUE(ClipboardHasText());
    EXPECT_EQ(GetClipboardState()->bHasImage, 0) << "the text replaced the image";
    EXPECT_EQ(ClipboardGetImage(), nullptr);

    EXPECT_FALSE(ClipboardSetText(nullptr));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);

    EXPECT_TRUE(ClipboardEmpty());
    EXPECT_FALSE(ClipboardHasImage());
    EXPECT_EQ(GetClipboardState()->bHasText, 0);
    EXPECT_EQ(GetClipboardState()->bHasImage, 0);
    EXPECT_EQ(ClipboardGetText(), nullptr);
}

TEST_F(ClipboardAccessTest, CopiesBelongToTheCaller)
{
    QGuiApplication::clipboard()->setPixmap(RedSquare());
    // ClipboardGetImage hands over a pixmap that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<QPixmap> pImage(ClipboardGetImage());
    ASSERT_NE(pImage, nullptr);
    // Emptying the clipboard first shows that the pixmap does not depend on it; (5, 3) is the last
    // pixel of the 6 by 4 square.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(pImage->size(), QSize(6, 4));
    EXPECT_EQ(pImage->toImage().pixelColor(5, 3), QColor(Qt::red));
}

TEST_F(ClipboardAccessTest, Win32TextTravelsAsUtf8ThroughTheSystemClipboard)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The literal is split after \x9F because a hex escape takes in each hex digit that follows,
    // and the "e" is one.
    const char* utf8 = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x99\xAF";
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, std::strlen(utf8) + 1);
    std::memcpy(GlobalLock(hText), utf8, std::strlen(utf8) + 1);
    ASSERT_EQ(SetClipboardData(CF_TEXT, hText), hText);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(utf8));
    // The clipboard has its own copy of the text by now; the block still belongs to the test,
    // which frees it.
    GlobalFree(hText);

    // Text another program put there comes back as UTF-8 bytes.
    QGuiApplication::clipboard()->setText(QStringLiteral("Fis \u266F"));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    auto hCopy = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(hCopy, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(hCopy)), "Fis \xE2\x99\xAF");
    GlobalFree(hCopy);

    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
}

// The plain-text helpers over these calls.
TEST(TextClipboardTest, SettingTextNeedsTheMainWindow)
{
    SetClipboardAccess(&QtClipboardAccess());
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_FALSE(SetClipboardText("no owner"));

    QWidget widget;
    CWnd mainWindow;
    mainWindow.Attach(&widget);
    // The module state now points at a local window, so the pointer must be cleared and the widget
    // detached before both go out of scope.
    AfxGetModuleState()->m_pMainWnd = &mainWindow;
    EXPECT_TRUE(SetClipboardText("Allegro ma non troppo"));
    EXPECT_STREQ(GetClipboardText(), "Allegro ma non troppo");
    AfxGetModuleState()->m_pMainWnd = nullptr;
    mainWindow.Detach();
    SetClipboardAccess(nullptr);
}
