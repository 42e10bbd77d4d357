// The missing-image question: OK without a change ignores the images, and
// each button gives its choice.
#include "UI/ImageAssociateNotFoundDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtWidgets/QRadioButton>

namespace qv {
namespace {

// A new dialog is made for each row, so a button checked in one case cannot affect the next. The
// row without a button must give the same choice, 2, as clicking Ignore.
TEST(ImageAssociateNotFoundDlg, OkGivesTheCheckedButtonsChoice)
{
    const struct {
        const char* pszButton; // null: no change
        int nChoice;
    } kChoices[] = {{nullptr, 2}, {"radioButtonSearch", 0}, {"radioButtonOpen", 1}, {"radioButtonIgnore", 2}};
    for (const auto& choice : kChoices) {
        CImageAssociateNotFoundDlg dialog(nullptr);
        ASSERT_TRUE(dialog.Create(UINT(0)));
        QWidget* pWindow = dialog.GetSafeHwnd();
        EXPECT_EQ(pWindow->windowTitle(), QString("Associated Image File"));
        if (choice.pszButton != nullptr) {
            pWindow->findChild<QRadioButton*>(choice.pszButton)->click();
        } else {
            // Only the unchanged dialog is shown and its picture kept. The result of save() is not
            // checked, so a picture that cannot be written does not fail the test.
            pWindow->show();
            QCoreApplication::processEvents();
            const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
            QDir().mkpath(strFolder);
            pWindow->grab().save(strFolder + "/ImageAssociateNotFoundDlg.png");
        }
        // The handler is called directly; the dialog was made with Create, so no modal loop is
        // waiting for it to end.
        dialog.OnOK();
        EXPECT_EQ(dialog.GetChoice(), choice.nChoice) << (choice.pszButton ? choice.pszButton : "none");
    }
}

} // namespace
} // namespace qv
