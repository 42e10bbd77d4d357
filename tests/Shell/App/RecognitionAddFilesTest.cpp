// Add Files to List starts the file dialog in the folder files were last
// added from; with Shift and Ctrl held it opens without a start folder (for
// a remembered folder that is gone).
#include "AppTestSupport.h"

#include "Mac/MacMFC/Dialogs/FileDialog.h"
#include "Shell/Quavermill4.h"
#include "Recognition/RecogList.h"
#include "UI/PageImages/RecognitionDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

namespace qv {
namespace {

using qv::testing::TheApp;

constexpr int kRecognitionFolder = 269;

TEST(RecognitionAddFiles, StartsInTheLastFolderUnlessShiftAndCtrlAreHeld)
{
    const CString strWas = TheApp().GetString(kRecognitionFolder);
    TheApp().SetString(kRecognitionFolder, CString("/music/scans"));
    QStringList startPaths;
    const FileDialogRunner previous = QVQtFileDialog::SetRunner([&](FileDialogRequest& request) {
        startPaths << request.startPath;
        return QStringList();
    });
    CRecogList list;
    CRecognitionDlg dialog(nullptr, &list);
    ASSERT_TRUE(dialog.Create(CRecognitionDlg::IDD));
    // A button's handler reads the modifiers of the last key press delivered.
    const auto hold = [&dialog](Qt::KeyboardModifiers held) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, held);
        QApplication::sendEvent(dialog.GetSafeHwnd(), &press);
    };
    const auto restored = qScopeGuard([&] {
        hold(Qt::NoModifier);
        QVQtFileDialog::SetRunner(previous);
        TheApp().SetString(kRecognitionFolder, strWas);
    });
    QPushButton* pAdd = dialog.GetSafeHwnd()->findChild<QPushButton*>("addFilesButton");
    ASSERT_NE(pAdd, nullptr);

    pAdd->click();
    hold(Qt::ShiftModifier | Qt::ControlModifier);
    pAdd->click();
    hold(Qt::ControlModifier);
    pAdd->click();
    EXPECT_EQ(startPaths, QStringList({"/music/scans", "", "/music/scans"}));
    EXPECT_EQ(dialog.GetPageList().GetCount(), 0) << "each dialog was cancelled";
    EXPECT_EQ(TheApp().GetString(kRecognitionFolder), CString("/music/scans")) << "a cancelled dialog keeps the folder";
}

} // namespace
} // namespace qv
