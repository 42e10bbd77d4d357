/*
 * Checks free-standing framework helpers: filling text templates, splitting strings, taking paths
 * apart, changing window styles, showing message boxes and passing on window messages. The text
 * and path tests compare results directly, while most others install lambdas in the structure
 * returned by AfxGetFrameworkHooks and look at what reaches them or comes back. That structure
 * outlives a test, so a test that sets a hook has to put it back to null; several tests depend on
 * a hook being absent. The lambdas capture nothing, so whatever they record sits in static
 * variables.
 */
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include "ModalBoxDriver.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qv {
namespace {

using testing::ModalBoxDriver;

constexpr UINT kIdCannotOpen = 19;    // "Cannot open the file %1."
constexpr UINT kIdAlreadyLinked = 120; // "Part %1 is already linked to part %2."
// The string table must hold no text for this id: one test expects the formatted output to stay as
// it was, another expects an empty message.
constexpr UINT kIdWithoutText = 500;

struct FormatCase {
    const char* format;
    std::vector<const char*> args;
    const char* expected;
};

TEST(AppStateTest, FormatStringsFillsPlaceholdersAndMarksMissingArguments)
{
    // Placeholders run from %1 to %9 and on with letters, so %A is argument 10 and %B argument 11.
    // One without an argument becomes "?", a null argument becomes empty text, and a percent sign
    // that starts no placeholder is copied. In "%%1" the first sign is therefore copied and the
    // second starts %1, giving "%x".
    const FormatCase cases[] = {
        {"%1 %2", {"3"}, "3 ?"},
        {"%1-%2 %A %% %0 100%", {"a", "b"}, "a-b ? %% %0 100%"},
        {"%%1", {"x"}, "%x"},
        {"[%1|%2]", {nullptr, "x"}, "[|x]"},
        {"%9%A%B%Z", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "8910?"},
        {"%1%1", {"twice "}, "twice twice "},
        {"", {"unused"}, ""},
    };
    for (const FormatCase& c : cases) {
        CString result = "old";
        AfxFormatStrings(result, c.format, c.args.data(), int(c.args.size()));
        EXPECT_STREQ(result, c.expected) << c.format;
    }
}

TEST(AppStateTest, FormatStringOneAndTwoLoadTheirTextOrLeaveTheOutputAlone)
{
    CString result;
    AfxFormatString1(result, kIdCannotOpen, "a.roz");
    EXPECT_STREQ(result, "Cannot open the file a.roz.");
    AfxFormatString2(result, kIdAlreadyLinked, "Flute", "Oboe");
    EXPECT_STREQ(result, "Part Flute is already linked to part Oboe.");

    result = "unchanged";
    // Loading fails for this id, and both functions then return without writing, so the old text
    // has to survive both calls.
    AfxFormatString1(result, kIdWithoutText, "x");
    AfxFormatString2(result, kIdWithoutText, "x", "y");
    EXPECT_STREQ(result, "unchanged");
}

TEST(AppStateTest, ExtractSubStringCountsPiecesFromZero)
{
    CString piece;
    EXPECT_TRUE(AfxExtractSubString(piece, "a\nb\nc", 0));
    EXPECT_STREQ(piece, "a");
    EXPECT_TRUE(AfxExtractSubString(piece, "a\nb\nc", 1));
    EXPECT_STREQ(piece, "b");
    EXPECT_TRUE(AfxExtractSubString(piece, "a\nb\nc", 2));
    EXPECT_STREQ(piece, "c");
    // Index 3 is one past the last piece: the call reports failure and empties the output. A null
    // source, tested below, fails too but leaves the output as it was.
    EXPECT_FALSE(AfxExtractSubString(piece, "a\nb\nc", 3));
    EXPECT_STREQ(piece, "");

    EXPECT_TRUE(AfxExtractSubString(piece, "x,,z", 1, ','));
    EXPECT_STREQ(piece, "");
    piece = "kept";
    EXPECT_FALSE(AfxExtractSubString(piece, nullptr, 0));
    EXPECT_STREQ(piece, "kept");
}

TEST(AppStateTest, FileTitleDropsFolderAndLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/x/y/name.roz", "name"},
        {"/x/name", "name"},
        {"name.tar.gz", "name.tar"},
        {"/x/y/", ""},
        // A dot in a folder name of a file without extension cuts there; the
        // title is only shown.
        {"/x.d/name", "x"},
    };
    for (const auto& [path, title] : cases) {
        char out[MAX_PATH] = "junk";
        EXPECT_EQ(AfxGetFileTitle(path, out), 0) << path;
        EXPECT_STREQ(out, title) << path;
    }

    const std::string longName = "/x/" + std::string(300, 'n') + ".roz";
    char out[MAX_PATH] = "untouched";
    // Zero means success; a title that does not fit gives the size it needs, here 300 characters
    // plus the terminator, and leaves the buffer alone.
    EXPECT_EQ(AfxGetFileTitle(longName.c_str(), out), 301);
    EXPECT_STREQ(out, "untouched");
}

TEST(AppStateTest, ExtensionAndComparisonOfPaths)
{
    const char* path = "/x/y.d/name.roz";
    // The dot at offset 4 belongs to a folder; the search has to give the one at offset 11.
    // Without an extension the result points at the terminator, offset 7 in the second path, so
    // callers can read it as an empty string.
    EXPECT_EQ(AfxFindExtension(path), path + 11);
    const char* bare = "/x/name";
    EXPECT_EQ(AfxFindExtension(bare), bare + 7);
    EXPECT_STREQ(AfxFindExtension(bare), "");

    EXPECT_TRUE(AfxComparePath("/scores/Air.roz", "/scores/Air.roz"));
    EXPECT_FALSE(AfxComparePath("/scores/Air.roz", "/scores/air.roz")) << "file names differ by case here";
    EXPECT_FALSE(AfxComparePath("/scores/Air.roz", nullptr));
}

TEST(AppStateTest, FullPathIsAbsoluteAndNormalisedAndNeverCut)
{
    char out[MAX_PATH];
    ASSERT_TRUE(AfxFullPath(out, "sub/../file.roz"));
    EXPECT_EQ(std::string(out), (std::filesystem::current_path() / "file.roz").string());

    ASSERT_TRUE(AfxFullPath(out, "/a/./b//c/../d.roz"));
    EXPECT_STREQ(out, "/a/b/d.roz");

    std::strcpy(out, "untouched");
    // With the leading slash this is MAX_PATH + 1 characters, too long for the buffer. Failure
    // must leave the buffer untouched instead of holding a shortened path that names another file.
    const std::string tooLong = "/" + std::string(MAX_PATH, 'p');
    EXPECT_FALSE(AfxFullPath(out, tooLong.c_str()));
    EXPECT_FALSE(AfxFullPath(out, ""));
    EXPECT_STREQ(out, "untouched");
}

// Window style functions the window layer will provide, recorded here.
struct StyleCalls {
    // The read and write lambdas both use this one value, whatever index they are given, so -16
    // and -20 share it.
    static inline LONG s_lStyle = 0;
    static inline int s_nSetWindowLong = 0;
    static inline std::vector<UINT> s_setWindowPosFlags;
};

class AppStateStyleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StyleCalls::s_lStyle = 0x50000000;
        StyleCalls::s_nSetWindowLong = 0;
        StyleCalls::s_setWindowPosFlags.clear();
        AfxFrameworkHooks& hooks = AfxGetFrameworkHooks();
        hooks.pfnGetWindowLong = [](QWidget*, int) { return StyleCalls::s_lStyle; };
        hooks.pfnSetWindowLong = [](QWidget*, int, LONG lNew) {
            ++StyleCalls::s_nSetWindowLong;
            return std::exchange(StyleCalls::s_lStyle, lNew);
        };
        hooks.pfnSetWindowPos = [](QWidget*, QWidget*, int, int, int, int, UINT nFlags) {
            StyleCalls::s_setWindowPosFlags.push_back(nFlags);
            return TRUE;
        };
    }
    void TearDown() override
    {
        AfxFrameworkHooks& hooks = AfxGetFrameworkHooks();
        hooks.pfnGetWindowLong = nullptr;
        hooks.pfnSetWindowLong = nullptr;
        hooks.pfnSetWindowPos = nullptr;
    }
};

TEST_F(AppStateStyleTest, NoChangeAnswersFalseAndTouchesNothing)
{
    // The third argument lists bits to clear and the fourth bits to set. A result equal to the
    // current style must cause no write and no repositioning, even though flags are passed.
    EXPECT_FALSE(AfxModifyStyle(nullptr, -16, 0, 0x10000000, 0x20)); // the bit is set already
    EXPECT_FALSE(AfxModifyStyle(nullptr, -16, 0x00800000, 0, 0x20)); // the bit is clear already
    EXPECT_EQ(StyleCalls::s_nSetWindowLong, 0);
    EXPECT_TRUE(StyleCalls::s_setWindowPosFlags.empty());
}

TEST_F(AppStateStyleTest, ChangeIsStoredAndRepositionsOnlyWhenAskedTo)
{
    EXPECT_TRUE(AfxModifyStyle(nullptr, -16, 0x10000000, 0x00800000, 0));
    // 0x50000000 without 0x10000000 is 0x40000000, and adding 0x00800000 gives 0x40800000.
    EXPECT_EQ(StyleCalls::s_lStyle, 0x40800000);
    EXPECT_TRUE(StyleCalls::s_setWindowPosFlags.empty());

    EXPECT_TRUE(AfxModifyStyle(nullptr, -20, 0, 0x200, 0x20));
    // Nonzero flags lead to one SetWindowPos call with 0x17 added, so 0x20 arrives as 0x37; the
    // zero above led to none.
    EXPECT_EQ(StyleCalls::s_setWindowPosFlags, (std::vector<UINT>{0x20 | 0x17}));
}

TEST(AppStateTest, ModifyStyleWithoutWindowLayerChangesNothing)
{
    EXPECT_FALSE(AfxModifyStyle(nullptr, -16, 0, 1, 0));
}

TEST(AppStateTest, MessageBoxWithoutApplicationUsesTheLibraryBox)
{
    // A hook left behind by another test would take the message away from the library box, so stop
    // here in that case.
    ASSERT_EQ(AfxGetFrameworkHooks().pfnAppDoMessageBox, nullptr);
    ModalBoxDriver driver(QMessageBox::No);
    EXPECT_EQ(AfxMessageBox(kIdCannotOpen, MB_YESNO), IDNO);
    ASSERT_TRUE(driver.m_bShown);
    EXPECT_EQ(driver.m_strText, QString("Cannot open the file %1."));
    EXPECT_EQ(driver.m_strTitle, QString());
    EXPECT_EQ(driver.m_icon, QMessageBox::Warning); // the exclamation icon is added
    EXPECT_TRUE(driver.HasButton(QMessageBox::Yes));
}

TEST(AppStateTest, LibraryBoxAddsTheExclamationIconOnlyToPlainQuestionsAndNotices)
{
    const std::pair<UINT, QMessageBox::Icon> cases[] = {
        {MB_OK, QMessageBox::Warning},
        {MB_OKCANCEL, QMessageBox::Warning},
        {MB_YESNOCANCEL, QMessageBox::Warning},
        {MB_YESNO, QMessageBox::Warning},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question},
        {MB_ABORTRETRYIGNORE, QMessageBox::NoIcon},
        {MB_RETRYCANCEL, QMessageBox::NoIcon},
    };
    for (const auto& [nType, icon] : cases) {
        ModalBoxDriver driver(QMessageBox::NoButton);
        AfxDoMessageBox("text", nType, "Title");
        ASSERT_TRUE(driver.m_bShown);
        EXPECT_EQ(driver.m_icon, icon) << nType;
        EXPECT_EQ(driver.m_strTitle, QString("Title"));
    }
}

TEST(AppStateTest, LibraryBoxIsParentedToTheMainFrameWithoutActiveWindow)
{
    QWidget mainFrame;
    static QWidget* s_pMainFrame = nullptr;
    s_pMainFrame = &mainFrame;
    // It points to a QWidget, not a CWnd, so nothing may look inside it; the lambda below ignores
    // its argument and returns the widget.
    auto* pMainWnd = reinterpret_cast<CWnd*>(&mainFrame); // any non-null window object
    AfxGetModuleState()->m_pMainWnd = pMainWnd;
    AfxGetFrameworkHooks().pfnGetWindowWidget = [](CWnd*) { return s_pMainFrame; };

    ModalBoxDriver driver(QMessageBox::Ok);
    EXPECT_EQ(AfxDoMessageBox("text", MB_OK, ""), IDOK);
    EXPECT_EQ(driver.m_pParent, &mainFrame);

    // mainFrame dies with this test, so the shared state that leads to it is cleared first.
    AfxGetFrameworkHooks().pfnGetWindowWidget = nullptr;
    AfxGetModuleState()->m_pMainWnd = nullptr;
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

struct AppBoxCall {
    std::string text;
    UINT nType;
    UINT nIDHelp;
};

TEST(AppStateTest, MessageBoxGoesToTheApplicationWhenThereIsOne)
{
    static std::vector<AppBoxCall> s_calls;
    s_calls.clear();
    AfxGetFrameworkHooks().pfnAppDoMessageBox = [](const char* lpszText, UINT nType, UINT nIDHelp) {
        s_calls.push_back({lpszText, nType, nIDHelp});
        return IDCANCEL;
    };
    EXPECT_EQ(AfxMessageBox(kIdCannotOpen, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(kIdCannotOpen, MB_OK, 77), IDCANCEL);
    EXPECT_EQ(AfxMessageBox(kIdWithoutText), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("literal", MB_ICONERROR), IDCANCEL);
    // Reset before the ASSERT below, which on failure would leave the test with the hook still
    // installed.
    AfxGetFrameworkHooks().pfnAppDoMessageBox = nullptr;

    ASSERT_EQ(s_calls.size(), 4u);
    EXPECT_EQ(s_calls[0].text, "Cannot open the file %1.");
    EXPECT_EQ(s_calls[0].nIDHelp, kIdCannotOpen); // help id -1 becomes the prompt id
    EXPECT_EQ(s_calls[1].nIDHelp, 77u);
    EXPECT_EQ(s_calls[2].text, ""); // an id without text shows an empty message
    EXPECT_EQ(s_calls[3].text, "literal");
    EXPECT_EQ(s_calls[3].nType, MB_ICONERROR);
}

TEST(AppStateTest, SendMessageNeedsAWindowObject)
{
    EXPECT_EQ(SendMessage(nullptr, nullptr, 0x0111, 1, 2), 0);

    AfxGetFrameworkHooks().pfnWindowProc = [](CWnd*, UINT message, WPARAM wParam, LPARAM lParam) {
        return LRESULT(message + wParam + lParam);
    };
    int dummy = 0;
    auto* pWnd = reinterpret_cast<CWnd*>(&dummy);
    // 0x0111 + 1 + 2 is 0x0114, so all three message values arrive. The next call, with no window
    // object, gives 0 although a hook is installed.
    EXPECT_EQ(SendMessage(pWnd, nullptr, 0x0111, 1, 2), 0x0114);
    EXPECT_EQ(SendMessage(nullptr, nullptr, 0x0111, 1, 2), 0);
    AfxGetFrameworkHooks().pfnWindowProc = nullptr;
}

TEST(AppStateTest, WindowTextIsReadAsUtf8)
{
    QWidget widget;
    // The literal is split because b and e are hexadecimal digits and would otherwise be read as
    // part of the \x9C escape.
    AfxSetWindowText(&widget, "Partitur \xC3\x9C" "berblick");
    EXPECT_EQ(widget.windowTitle(), QString::fromUtf8("Partitur Überblick"));
    AfxSetWindowText(nullptr, "ignored");
}

TEST(AppStateTest, ApplicationThreadExistsOnlyWithAnApplication)
{
    EXPECT_EQ(AfxGetThread(), nullptr);
    static int s_threadStandIn = 0;
    AfxGetFrameworkHooks().pfnGetAppThread = [] { return reinterpret_cast<CWinThread*>(&s_threadStandIn); };
    EXPECT_EQ(AfxGetThread(), reinterpret_cast<CWinThread*>(&s_threadStandIn));
    AfxGetFrameworkHooks().pfnGetAppThread = nullptr;
}

} // namespace
} // namespace qv
