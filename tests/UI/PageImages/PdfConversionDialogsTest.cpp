// The two dialogs of a PDF conversion: the window shown while it runs and the
// question about a TIFF file that already exists.
#include "UI/PageImages/PDFtoTIFFDlg.h"
#include "UI/PageImages/PdfToTiffFileExistDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <functional>

namespace qv {
namespace {

// Shows the question for the file, lets answer act on its window once the
// modal loop runs, and returns the dialog's result.
int AskAboutExistingTiff(CPdfToTiffFileExistDlg& question, const std::function<void(QWidget&)>& answer)
{
    // The path goes in before DoModal, because the dialog shows it in its read-only field. The
    // test creates no such file, so the question works on the text alone.
    question.m_strTiffPath = "/scores/page.tif";
    // A zero timer fires only once an event loop runs, so the lambda executes inside DoModal, when
    // the window exists. Capturing question by reference holds because DoModal does not return
    // before then.
    QTimer::singleShot(0, [&question, answer] {
        QWidget* pWidget = question.GetDialogWidget();
        ASSERT_NE(pWidget, nullptr);
        // The callback has to close the dialog, or DoModal below never returns.
        answer(*pWidget);
    });
    return question.DoModal();
}

void PressPdfDialogButton(QWidget& widget, QDialogButtonBox::StandardButton button)
{
    // A real click on the button sends the dialog through its own OK or Cancel handling. The
    // button must exist in the box, since button() gives null for one that is not there.
    widget.findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
}

TEST(PdfConversionDialogsTest, TheExistingTiffQuestionConvertsAgainUnlessTheUserKeepsTheFile)
{
    CPdfToTiffFileExistDlg untouched;
    EXPECT_EQ(AskAboutExistingTiff(untouched,
                                   [](QWidget& w) {
                                       EXPECT_EQ(w.windowTitle(), "PDF to Tiff conversion");
                                       EXPECT_EQ(w.findChild<QLineEdit*>("edit1")->text(), "/scores/page.tif");
                                       EXPECT_TRUE(w.findChild<QLineEdit*>("edit1")->isReadOnly());
                                       EXPECT_TRUE(w.findChild<QRadioButton*>("radio1")->isChecked());
                                       PressPdfDialogButton(w, QDialogButtonBox::Ok);
                                   }),
              IDOK);
    // The choice is read after DoModal has returned. OK without touching the radio buttons keeps
    // the preset radio1, which means converting again.
    EXPECT_EQ(untouched.m_nChoice, kPdfTiffExistsConvertAgain);

    CPdfToTiffFileExistDlg keep;
    EXPECT_EQ(AskAboutExistingTiff(keep,
                                   [](QWidget& w) {
                                       w.findChild<QRadioButton*>("radio2")->setChecked(true);
                                       PressPdfDialogButton(w, QDialogButtonBox::Ok);
                                   }),
              IDOK);
    EXPECT_EQ(keep.m_nChoice, kPdfTiffExistsKeep);

    CPdfToTiffFileExistDlg cancel;
    EXPECT_EQ(AskAboutExistingTiff(cancel, [](QWidget& w) { PressPdfDialogButton(w, QDialogButtonBox::Cancel); }),
              IDCANCEL);
}

TEST(PdfConversionDialogsTest, BothDialogsSpeakGerman)
{
    QTranslator german;
    ASSERT_TRUE(german.load("Quavermill_de.qm", QCoreApplication::applicationDirPath() + "/translations/"));
    // The translator serves the whole process, so it is installed before the dialogs are created
    // and removed at the end. Left in place, it would break tests that compare English texts.
    QCoreApplication::installTranslator(&german);

    CPDFtoTIFFDlg window;
    // Create returns at once with the window in existence, so the checks follow directly and need
    // no timer as the modal question does.
    ASSERT_TRUE(window.Create(IDD_PDF_TO_TIFF));
    window.m_strPdfPath = "/scores/page.pdf";
    // UpdateData(FALSE) copies the members into the controls; without it edit1 would not show the
    // path set after Create.
    window.UpdateData(FALSE);
    QWidget* pWindow = window.GetDialogWidget();
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->windowTitle(), "Umwandlung von PDF in TIFF");
    EXPECT_EQ(pWindow->findChild<QLabel*>("static0")->text(), "Quavermill wandelt die PDF-Datei in TIF um:");
    EXPECT_EQ(pWindow->findChild<QLineEdit*>("edit1")->text(), "/scores/page.pdf");
    window.DestroyWindow();

    CPdfToTiffFileExistDlg question;
    AskAboutExistingTiff(question, [](QWidget& w) {
        EXPECT_EQ(w.findChild<QRadioButton*>("radio2")->text(), "PDF-Datei nicht umwandeln, nur diese Datei verwenden.");
        PressPdfDialogButton(w, QDialogButtonBox::Cancel);
    });
    QCoreApplication::removeTranslator(&german);
}

} // namespace
} // namespace qv
