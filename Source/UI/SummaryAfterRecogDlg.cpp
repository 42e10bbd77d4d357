/*
 * Composes the report text from counts the opener has stored in the public members, and turns the
 * buttons into dialog results. The constructor registers a factory that wires up the form;
 * OnInitDialog then builds the summary and pushes it to the labels through DoDataExchange. The
 * counts must therefore be set before the dialog is initialised, as later changes do not reach the
 * text.
 */
#include "UI/SummaryAfterRecogDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include "ui_SummaryAfterRecogDlg.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace qv {

namespace {

constexpr int kSummarySystemsFound = 63032;
constexpr int kSummaryLargestInOne = 63033;
constexpr int kSummaryLargestInMany = 63034;
constexpr int kSummarySmallestInOne = 63035;
constexpr int kSummarySmallestInMany = 63036;
constexpr int kSummaryInformation = 61489;

} // namespace

CSummaryAfterRecogDlg::CSummaryAfterRecogDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    m_strInformation.LoadString(StringId(kSummaryInformation));
    RegisterFormFactory<Ui::CSummaryAfterRecogDlg>([this](Ui::CSummaryAfterRecogDlg& ui, QVQtDialog*) {
        // The ids tie the form's widgets to the DDX calls in DoDataExchange, which find their
        // controls by id.
        SetControlID(ui.summaryLabel, IDC_SUMMARY, 0);
        SetControlID(ui.infoLabel, IDC_INFORMATION, 0);
        SetControlID(ui.checkBox, IDC_DO_NOT_SHOW, 0);
        QFont font = ui.infoLabel->font();
        // The information text is set at nine tenths of the summary's size: 9 points beside a 10
        // point summary.
        font.setPointSizeF(ui.summaryLabel->font().pointSizeF() * 0.9);
        ui.infoLabel->setFont(font);
        // An ActionRole button neither accepts nor rejects the button box, so this one and the
        // Super System button end the dialog through the handlers connected below.
        auto* pImageEditor = ui.buttonBox->addButton(QCoreApplication::translate("QObject", "Open Image Editor"),
                                                     QDialogButtonBox::ActionRole);
        auto* pOpen = ui.buttonBox->addButton(QCoreApplication::translate("QObject", "Open Quavermill file"),
                                              QDialogButtonBox::AcceptRole);
        auto* pSuperSystem = ui.buttonBox->addButton(QCoreApplication::translate("QObject", "Open Super System"),
                                                     QDialogButtonBox::ActionRole);
        pImageEditor->setObjectName("btnOpenImageEditor");
        pOpen->setObjectName("btnOpenScore");
        pSuperSystem->setObjectName("btnOpenSuperSystem");
        SetControlID(pOpen, IDOK, 0);
        SetControlID(pSuperSystem, kResultSuperSystem, 0);
        pOpen->setDefault(true);
        QObject::connect(pImageEditor, &QPushButton::clicked, this, [this] { OnOpenImageEditor(); });
        QObject::connect(pSuperSystem, &QPushButton::clicked, this, [this] { OnOpenSuperSystem(); });
    });
}

CSummaryAfterRecogDlg::~CSummaryAfterRecogDlg()
{
    DestroyWindow();
}

// Null as long as there is no dialog widget, so callers have to test the result.
Ui::CSummaryAfterRecogDlg* CSummaryAfterRecogDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CSummaryAfterRecogDlg>() : nullptr;
}

void CSummaryAfterRecogDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DO_NOT_SHOW, m_bDoNotShowAgain);
    DDX_Text(pDX, IDC_SUMMARY, m_strSummary);
    DDX_Text(pDX, IDC_INFORMATION, m_strInformation);
}

BOOL CSummaryAfterRecogDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    CString strLine;
    // The numbers are passed in the order the resource string prints them, so string and call must
    // change together.
    strLine.Format(UINT(kSummarySystemsFound), m_nSystems, m_nPages);
    m_strSummary = strLine;
    // A single largest system is reported with its page, several with their number. Twelve parts,
    // count 1 and page 3 pass 12 and 3; with count 4 they pass 12 and 4, and the page is not used.
    if (m_nLargestCount == 1)
        strLine.Format(UINT(kSummaryLargestInOne), m_nLargestParts, m_nLargestPage);
    else
        strLine.Format(UINT(kSummaryLargestInMany), m_nLargestParts, m_nLargestCount);
    m_strSummary += strLine;
    if (m_nSmallestCount == 1)
        strLine.Format(UINT(kSummarySmallestInOne), m_nSmallestParts, m_nSmallestPage);
    else
        strLine.Format(UINT(kSummarySmallestInMany), m_nSmallestParts, m_nSmallestCount);
    m_strSummary += strLine;
    // Has to follow the last append, since it copies the finished text to the label.
    UpdateData(FALSE);
    SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
    ApplySizePolicy();
    return TRUE;
}

void CSummaryAfterRecogDlg::OnOpenImageEditor()
{
    EndDialog(kResultImageEditor);
}

void CSummaryAfterRecogDlg::OnOpenSuperSystem()
{
    EndDialog(kResultSuperSystem);
}

} // namespace qv
