// A PDF added to the recognition dialog is converted to TIFF; the converted
// pages may go to the image editor first. The question asks once and its
// answer is kept when "Do not show this option anymore" is ticked; a kept
// No is reminded where the image editor is. Going to the editor ends the
// dialog with nothing listed.
#include "AppTestSupport.h"

#include "ImageEditor/ImageDoc.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Shell/Quavermill4.h"
#include "Recognition/RecogList.h"
#include "UI/PageImages/RecognitionDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv {
namespace {

using qv::testing::TheApp;

constexpr int kOpenInEditor = 544, kAskOpenInEditor = 545;

struct PdfQuestionCase {
    const char* pszName;
    bool bOpenInEditor;     // 544 before
    bool bAsk;              // 545 before
    bool bYes;              // the answer, when asked
    bool bDontAskAgain;     // the check box, when asked
    bool bAsked;            // the question showed
    bool bEditorOpened;     // the TIFF went to the image editor, nothing listed
    bool bReminded;         // the reminder followed
    bool bOpenInEditorAfter;
    bool bAskAfter;
};

const PdfQuestionCase kCases[] = {
    {"NoListsThePages", false, true, false, false, true, false, false, false, true},
    {"YesOpensTheEditor", false, true, true, false, true, true, false, false, true},
    {"KeptNoIsReminded", false, true, false, true, true, false, true, false, false},
    {"KeptYesOpensTheEditor", false, true, true, true, true, true, false, true, false},
    {"RememberedYesDoesNotAsk", true, false, false, false, false, true, false, true, false},
    {"NotAskingListsThePages", false, false, false, false, false, false, false, false, false},
};

class RecognitionPdfQuestion : public ::testing::TestWithParam<PdfQuestionCase> {
protected:
    void SetUp() override
    {
        m_bWas[0] = TheApp().GetBool(kOpenInEditor);
        m_bWas[1] = TheApp().GetBool(kAskOpenInEditor);
    }
    void TearDown() override
    {
        TheApp().SetBool(kOpenInEditor, m_bWas[0]);
        TheApp().SetBool(kAskOpenInEditor, m_bWas[1]);
        TheApp().CloseAllDocuments(TRUE);
        testing::RunPostedTasks();
    }
    bool m_bWas[2] = {};
};

TEST_P(RecognitionPdfQuestion, AnswersAreFollowedAndKeptWhenAsked)
{
    const PdfQuestionCase& c = GetParam();
    const QString folder = testing::TestHome() + "/pdf-question-" + c.pszName;
    ASSERT_TRUE(QDir().mkpath(folder));
    // The TIFF beside the PDF is there already and kept: the conversion
    // needs no converter.
    const QString pdf = folder + "/Etude.pdf", tiff = folder + "/Etude.tif";
    QFile(pdf).remove();
    QFile(tiff).remove();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::WriteOnly));
    pdfFile.write("%PDF-1.4\n");
    pdfFile.close();
    ASSERT_TRUE(QFile::copy(QString::fromStdString(GOLDEN_PAGES_DIR) + "/s00104-verovio-p1-400dpi-g4.tif",
                            tiff));
    TheApp().SetBool(kOpenInEditor, c.bOpenInEditor);
    TheApp().SetBool(kAskOpenInEditor, c.bAsk);

    bool bAsked = false;
    QString reminder;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr)
            return;
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            reminder = pBox->text();
            pBox->button(QMessageBox::Ok)->click();
        } else if (pModal->windowTitle() == "PDF to Tiff conversion") {
            pModal->findChild<QRadioButton*>("radio2")->click();
            pModal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        } else if (pModal->windowTitle() == "Open in Image Editor") {
            bAsked = true;
            pModal->findChild<QCheckBox*>("checkBox1")->setChecked(c.bDontAskAgain);
            pModal->findChild<QDialogButtonBox*>("buttonBox")
                ->button(c.bYes ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        }
    });
    user.start(10);
    CRecogList list;
    CRecognitionDlg dialog(nullptr, &list);
    ASSERT_TRUE(dialog.Create(CRecognitionDlg::IDD));
    const int nRows = dialog.AddFile(CString(pdf.toUtf8().constData()));
    testing::RunPostedTasks();
    user.stop();

    EXPECT_EQ(bAsked, c.bAsked);
    EXPECT_EQ(nRows, c.bEditorOpened ? 0 : 1);
    EXPECT_EQ(dialog.GetPageList().GetCount(), c.bEditorOpened ? 0 : 1);
    CDocument* pOpen = nullptr;
    TheApp().GetDocTemplateByMask(1u << kTemplateImage)->MatchDocType(tiff.toUtf8(), pOpen);
    EXPECT_EQ(dynamic_cast<CImageDoc*>(pOpen) != nullptr, c.bEditorOpened);
    EXPECT_EQ(reminder.startsWith("REMINDER: You can always open and edit images before Recognition"), c.bReminded)
        << reminder.toStdString();
    EXPECT_EQ(bool(TheApp().GetBool(kOpenInEditor)), c.bOpenInEditorAfter);
    EXPECT_EQ(bool(TheApp().GetBool(kAskOpenInEditor)), c.bAskAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecognitionPdfQuestion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PdfQuestionCase>& info) { return info.param.pszName; });

} // namespace
} // namespace qv
