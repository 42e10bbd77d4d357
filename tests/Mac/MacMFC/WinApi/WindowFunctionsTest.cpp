/*
 * Exercises the window functions on real Qt widgets and checks that they are reachable by plain C
 * names. Calls written with a leading :: go through the declarations below, while unqualified
 * calls inside namespace qv use the library's own. The export tests compare addresses and a few
 * answers of the two routes. The later tests build small widget trees on the stack and check
 * results, refusals and untouched output buffers.
 */
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <string>

#include <dlfcn.h>

// The exported entries as an outside caller declares them: by their plain
// names, without the library's namespace. Linking proves the names.
extern "C" {
int BringWindowToTop(QWidget*);
QWidget* GetActiveWindow();
QWidget* GetFocus();
QWidget* GetLastActivePopup(QWidget*);
QWidget* GetTopWindow(QWidget*);
QWidget* GetWindow(QWidget*, unsigned);
int IsChild(QWidget*, QWidget*);
int IsWindowEnabled(QWidget*);
qv::LONG SetWindowLongA(QWidget*, int, qv::LONG);
int SetWindowPos(QWidget*, QWidget*, int, int, int, int, unsigned);
int SystemParametersInfoA(unsigned, unsigned, void*, unsigned);
int MapDialogRect(QWidget*, qv::RECT*);
}

namespace qv {
namespace {

// A control: a widget with a control id.
void MakeControl(QWidget* pWidget, int nID)
{
    // Marks the widget by property and attaches no window object. That mark is what makes
    // GetWindow skip it and BringWindowToTop look for a sub-window around it.
    SetControlIDProperty(pWidget, ControlID{nID, kKindEdit});
}

TEST(WindowFunctionsTest, TheExportsAnswerUnderTheirPlainNames)
{
    QWidget window;
    auto* pFirst = new QWidget(&window);
    auto* pSecond = new QWidget(&window);
    auto* pEdit = new QLineEdit(&window);
    MakeControl(pEdit, 3);

    // Children count in creation order: pFirst is on top and pSecond follows it. pEdit comes after
    // pSecond, but its control mark keeps it out of the walk.
    EXPECT_EQ(::GetTopWindow(&window), pFirst);
    EXPECT_EQ(::GetWindow(pFirst, GW_HWNDNEXT), pSecond);
    EXPECT_EQ(::GetWindow(pEdit, GW_HWNDNEXT), nullptr); // controls are not window-like
    EXPECT_EQ(::GetLastActivePopup(&window), qv::GetLastActivePopup(&window));
    // The answer is the id being replaced, 3 from MakeControl. The new id 5 is read back on the
    // next line.
    EXPECT_EQ(::SetWindowLongA(pEdit, GWL_ID, 5), 3);
    EXPECT_EQ(GetDlgCtrlID(pEdit), 5);
    EXPECT_EQ(::IsChild(&window, pFirst), TRUE);
    EXPECT_EQ(&::BringWindowToTop, &qv::BringWindowToTop);
    EXPECT_EQ(&::SystemParametersInfoA, &qv::SystemParametersInfoA);
}

TEST(WindowFunctionsTest, TheExportsAreInTheProgramsDynamicSymbolTable)
{
    // Found the way an outside caller finds them at run time: by name, in the
    // program's dynamic symbol table.
    struct Export {
        const char* name;
        void* address;
    };
// #name keeps the qualifier in the text, as in "::GetFocus" or "qv::StartNote16", so the lookup
// below has to cut it off.
#define QV_EXPORT(name) Export{#name, reinterpret_cast<void*>(&name)}
    const Export exports[] = {
        QV_EXPORT(::BringWindowToTop), QV_EXPORT(::GetActiveWindow), QV_EXPORT(::GetFocus),
        QV_EXPORT(::GetLastActivePopup), QV_EXPORT(::GetTopWindow), QV_EXPORT(::GetWindow), QV_EXPORT(::IsChild),
        QV_EXPORT(::IsWindowEnabled), QV_EXPORT(::SetWindowLongA), QV_EXPORT(::SetWindowPos),
        QV_EXPORT(::SystemParametersInfoA), QV_EXPORT(::MapDialogRect), QV_EXPORT(qv::StartNote16),
        QV_EXPORT(qv::StopNote16), QV_EXPORT(qv::BeforeFreeDll16), QV_EXPORT(qv::DefFrameProcA),
        QV_EXPORT(qv::GetClassNameA), QV_EXPORT(qv::IsDialogMessageA), QV_EXPORT(qv::PostThreadMessageA),
        QV_EXPORT(qv::ScrollWindowEx), QV_EXPORT(qv::TranslateAcceleratorA), QV_EXPORT(qv::TranslateMDISysAccel),
        QV_EXPORT(qv::SHBrowseForFolderA), QV_EXPORT(qv::SHCreateDirectory),
    };
#undef QV_EXPORT
    for (const Export& entry : exports) {
        // For "qv::StartNote16" the last colon is at index 3, so the name starts at 4. A name
        // without a colon would stay whole, because npos + 1 wraps to 0.
        const std::string name = std::string(entry.name).substr(std::string(entry.name).rfind(':') + 1);
        // A missing symbol gives null, and a symbol of the same name from another loaded library
        // gives a different address, so comparing addresses catches both.
        EXPECT_EQ(::dlsym(RTLD_DEFAULT, name.c_str()), entry.address) << name;
    }
}

TEST(WindowFunctionsTest, IsChildKnowsDirectChildrenOnly)
{
    QWidget window;
    auto* pChild = new QWidget(&window);
    auto* pGrandchild = new QWidget(pChild);
    EXPECT_TRUE(IsChild(&window, pChild));
    // Win32's function of this name accepts deeper descendants too; here one level is the rule.
    EXPECT_FALSE(IsChild(&window, pGrandchild));
    EXPECT_FALSE(IsChild(pChild, &window));
    EXPECT_FALSE(IsChild(&window, nullptr));
}

TEST(WindowFunctionsTest, EnabledStateActiveWindowAndFocusComeFromQt)
{
    QWidget window;
    auto* pEdit = new QLineEdit(&window);
    window.show();
    // Showing a window need not activate it at once. The checks compare with Qt's own answers, so
    // they hold even where the platform refuses activation and both sides are null.
    QApplication::setActiveWindow(&window);
    pEdit->setFocus();
    EXPECT_EQ(GetActiveWindow(), QApplication::activeWindow());
    EXPECT_EQ(GetFocus(), QApplication::focusWidget());

    EXPECT_TRUE(IsWindowEnabled(pEdit));
    // Qt disables children along with their parent, so the edit reports disabled although it was
    // not touched itself.
    window.setEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(pEdit));
    EXPECT_FALSE(IsWindowEnabled(nullptr));
}

TEST(WindowFunctionsTest, BringWindowToTopRaisesWindowsAndTheSubWindowOfAControl)
{
    QMdiArea area;
    auto* pLower = area.addSubWindow(new QWidget);
    auto* pUpper = area.addSubWindow(new QWidget);
    // The edit sits inside the sub-window's inner widget, so its sub-window is an ancestor further
    // up and not its direct parent.
    auto* pEdit = new QLineEdit(pLower->widget());
    MakeControl(pEdit, 7);
    area.show();
    pLower->show();
    pUpper->show();
    // StackingOrder lists the topmost window last. Pinning pUpper there first shows that the later
    // change comes from BringWindowToTop.
    ASSERT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), pUpper);

    EXPECT_TRUE(BringWindowToTop(pEdit));
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), pLower);

    QWidget window;
    auto* pLoose = new QLineEdit(&window);
    MakeControl(pLoose, 8);
    window.show();
    EXPECT_FALSE(BringWindowToTop(pLoose)); // a control outside any sub-window
    EXPECT_TRUE(BringWindowToTop(&window));
    EXPECT_FALSE(BringWindowToTop(nullptr));
}

TEST(WindowFunctionsTest, SetWindowPosNeedsWindowObjectsForBothHandles)
{
    QWidget window;
    QWidget bare;
    CWnd wnd;
    // This gives window a window object, while bare stays without one. That is the difference the
    // refusals below rest on.
    ASSERT_TRUE(wnd.Attach(&window));

    EXPECT_FALSE(SetWindowPos(nullptr, nullptr, 0, 0, 10, 10, 0));
    EXPECT_FALSE(SetWindowPos(&bare, nullptr, 0, 0, 10, 10, 0));
    EXPECT_FALSE(SetWindowPos(&window, &bare, 0, 0, 10, 10, 0));

    EXPECT_TRUE(SetWindowPos(&window, nullptr, 10, 20, 300, 200, 0)); // null: the top marker
    EXPECT_EQ(window.size(), QSize(300, 200));
    // Unties wnd from the stack widget while both are still alive.
    wnd.Detach();
}

TEST(WindowFunctionsTest, SystemParametersAnswerOnlyTheWorkArea)
{
    // The odd starting values make it visible whether the call wrote to the rectangle.
    RECT rect{1, 2, 3, 4};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0));
    const QRect available = QGuiApplication::screens().value(0)->availableGeometry();
    EXPECT_EQ(CRect(rect).ToQRect(), available);

    const RECT untouched{1, 2, 3, 4};
    // One pair has the right action but a nonzero last argument, the other an unsupported action
    // with a zero one, so each condition is refused by itself. Both pairs must have the same type
    // for the list to compile, hence the u suffixes.
    for (const auto& [nAction, nWinIni] : {std::pair{SPI_GETWORKAREA, 1u}, std::pair{47u, 0u}}) {
        rect = untouched;
        EXPECT_FALSE(SystemParametersInfoA(nAction, 0, &rect, nWinIni));
        EXPECT_EQ(CRect(rect), CRect(untouched));
    }
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST(WindowFunctionsTest, EntriesWithoutBehaviourAnswerTheirConstants)
{
    RECT rect{1, 2, 3, 4};
    // TRUE comes back although the rectangle keeps its numbers: no dialog units are converted.
    EXPECT_TRUE(::MapDialogRect(nullptr, &rect));
    EXPECT_EQ(CRect(rect), CRect(1, 2, 3, 4));

    char szName[8] = "keep";
    // The length 0 goes with an untouched buffer, so a caller cannot count on an empty string
    // being written.
    EXPECT_EQ(GetClassNameA(nullptr, szName, 8), 0);
    EXPECT_STREQ(szName, "keep");
    EXPECT_EQ(DefFrameProcA(nullptr, nullptr, 0x10, 1, 2), 0);
    EXPECT_FALSE(IsDialogMessageA(nullptr, nullptr));
    EXPECT_FALSE(PostThreadMessageA(1, 2, 3, 4));
    EXPECT_EQ(ScrollWindowEx(nullptr, 1, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(TranslateMDISysAccel(nullptr, nullptr));
    EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
    EXPECT_EQ(SHCreateDirectory(nullptr, "/tmp/never-made"), 0);
    EXPECT_EQ(BeforeFreeDll16(), 0);
    // The test asks no more of these two than that the calls return.
    StartNote16(0, 60, 100, 10);
    StopNote16(0, 60, 0);
}

} // namespace
} // namespace qv
