/*
 * Runs a modal message box with up to three buttons and a check box, and returns the id of the
 * button pressed. A show operation first stores the texts, type and check state and marks the box
 * prepared; DoModal refuses to run without that mark. OnInitDialog then carries the stored values
 * into the form, and the buttons meet in EndWithButton, which looks up the answer for the button
 * set and reads the check box back. DestroyWindow removes the mark, so each run needs a new
 * preparation. The free functions wrap one run of a local box.
 */
#include "UI/CheckedMessageBox.h"

#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "UI/WindowsApp.h"

#include "ui_CheckedMessageBox.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace qv {

namespace {

// Standard captions and results per button set (sets 6 to 15 are set 0).
struct CheckedBoxButton {
    int nCaptionId; // 0: the button is hidden
    int nResult;    // 0: the button gives no answer
};
struct CheckedBoxSet {
    CheckedBoxButton buttons[3];
};
constexpr int kCaptionAbort = 24598;
constexpr int kCaptionRetry = 24599;
constexpr int kCaptionIgnore = 24600;
constexpr int kCaptionYes = 24601;
constexpr int kCaptionNo = 24602;
constexpr int kCaptionCancel = 24603;
constexpr int kCaptionOk = 24604;
// Indexed by the Win32 type number, so the order must stay MB_OK 0, MB_OKCANCEL 1,
// MB_ABORTRETRYIGNORE 2, MB_YESNOCANCEL 3, MB_YESNO 4, MB_RETRYCANCEL 5.
constexpr CheckedBoxSet kCheckedBoxSets[6] = {
    {{{kCaptionOk, IDOK}, {0, 0}, {0, 0}}},
    {{{kCaptionOk, IDOK}, {kCaptionCancel, IDCANCEL}, {0, 0}}},
    {{{kCaptionAbort, IDABORT}, {kCaptionRetry, IDRETRY}, {kCaptionIgnore, IDIGNORE}}},
    {{{kCaptionYes, IDYES}, {kCaptionNo, IDNO}, {kCaptionCancel, IDCANCEL}}},
    {{{kCaptionYes, IDYES}, {kCaptionNo, IDNO}, {0, 0}}},
    {{{kCaptionRetry, IDRETRY}, {kCaptionCancel, IDCANCEL}, {0, 0}}},
};

// A standard caption as the Win32 box reads it: into a buffer of 16 bytes,
// so at most 15 bytes of a translated caption appear.
QString StandardCaption(int nId)
{
    char buffer[16] = {};
    LoadStringA(nullptr, UINT(nId), buffer, int(sizeof buffer));
    return QString::fromUtf8(buffer);
}

QStyle::StandardPixmap IconOfType(int nType)
{
    // MB_YESNO | MB_ICONQUESTION is 0x24, and the mask leaves 0x20, the question icon. A type
    // without icon bits falls through to the warning icon.
    switch (nType & 0xF0) {
    case MB_ICONERROR:
        return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION:
        return QStyle::SP_MessageBoxQuestion;
    case MB_ICONINFORMATION:
        return QStyle::SP_MessageBoxInformation;
    default:
        return QStyle::SP_MessageBoxWarning;
    }
}

CString LoadCheckedBoxText(int nId)
{
    CString strText;
    strText.LoadString(StringId(nId));
    return strText;
}

// The button set of custom captions: Yes/No/Cancel with a second and a
// third, Yes/No with only a second, a lone OK without a second.
int CustomButtonSet(bool bSecond, bool bThird)
{
    // A third caption without a second is ignored and still gives a lone OK.
    if (!bSecond)
        return MB_OK;
    return bThird ? MB_YESNOCANCEL : MB_YESNO;
}

} // namespace

CString LoadMessageBoxCaption(int nCaptionId)
{
    if (nCaptionId == CCheckedMessageBox::kProductTitleId)
        return CString(kProductTitle);
    return LoadCheckedBoxText(nCaptionId);
}

CCheckedMessageBox::CCheckedMessageBox(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    // Only the third button is connected here; the first two answer through the OnOK and OnCancel
    // overrides.
    RegisterFormFactory<Ui::CCheckedMessageBox>([this](Ui::CCheckedMessageBox& ui, QVQtDialog*) {
        SetControlID(ui.label, IDC_ICON, 0);
        SetControlID(ui.label2, IDC_MESSAGE, 0);
        SetControlID(ui.checkBox1, IDC_CHECK, 0);
        SetControlID(ui.pushButton1, IDC_THIRD_BUTTON, 0);
        QObject::connect(ui.pushButton1, &QPushButton::clicked, this, [this] { OnThirdButton(); });
    });
}

CCheckedMessageBox::~CCheckedMessageBox() = default;

Ui::CCheckedMessageBox* CCheckedMessageBox::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CCheckedMessageBox>() : nullptr;
}

int CCheckedMessageBox::ButtonSet() const
{
    // Keeps the index inside the six-entry table: type 0x24 gives set 4, Yes/No, while a set
    // number from 6 to 15 becomes a lone OK.
    const int nSet = m_nType & MB_TYPEMASK;
    return nSet <= int(MB_RETRYCANCEL) ? nSet : int(MB_OK);
}

int CCheckedMessageBox::ResultOf(int nButton) const
{
    // nButton counts from 1 and must be 1 to 3. For MB_RETRYCANCEL button 2 gives IDCANCEL and
    // button 3 gives 0, no answer.
    return kCheckedBoxSets[ButtonSet()].buttons[nButton - 1].nResult;
}

// ---------------------------------------------------------------- showing

int CCheckedMessageBox::Show(const char* pszCaption, const char* pszMessage, const char* pszCheckText, int nType,
                             int nCheck)
{
    m_strCaption = pszCaption;
    m_strMessage = pszMessage;
    m_strCheckText = pszCheckText;
    m_nType = nType;
    m_nCheck = nCheck;
    m_bCustomCaptions = false;
    m_bPrepared = true;
    return DoModal();
}

int CCheckedMessageBox::ShowById(int nCaptionId, int nMessageId, int nCheckTextId, int nType, int nCheck)
{
    const CString strCaption = LoadMessageBoxCaption(nCaptionId);
    const CString strMessage = LoadCheckedBoxText(nMessageId);
    const CString strCheckText = LoadCheckedBoxText(nCheckTextId);
    return Show(strCaption, strMessage, strCheckText, nType, nCheck);
}

int CCheckedMessageBox::ShowYesNo(int nCaptionId, const char* pszMessage, int nFirstId, int nSecondId)
{
    m_strCaption = LoadMessageBoxCaption(nCaptionId);
    m_strMessage = pszMessage;
    // No icon bits are added, which is how IconOfType comes to the warning icon.
    m_nType = MB_YESNO;
    m_bShowCheckBox = false;
    m_bCustomCaptions = true;
    m_strButtons[0] = LoadCheckedBoxText(nFirstId);
    m_strButtons[1] = LoadCheckedBoxText(nSecondId);
    m_strButtons[2].Empty();
    m_bPrepared = true;
    return DoModal();
}

void CCheckedMessageBox::PrepareCustom(const CString& strCaption, const CString& strMessage,
                                       const CString& strCheckText, const char* pszFirst, const char* pszSecond,
                                       const char* pszThird, int nExtraType, int nCheck)
{
    m_strCaption = strCaption;
    m_strMessage = strMessage;
    m_strCheckText = strCheckText;
    // A null pointer means no button, while an empty text still counts as one. nExtraType must
    // leave the low four bits at zero, since they would change the set: MB_YESNO is 4, and 4 | 1
    // would be 5, Retry/Cancel.
    m_nType = CustomButtonSet(pszSecond != nullptr, pszThird != nullptr) | nExtraType;
    m_nCheck = nCheck;
    m_bCustomCaptions = true;
    m_strButtons[0] = pszFirst != nullptr ? pszFirst : "";
    m_strButtons[1] = pszSecond != nullptr ? pszSecond : "";
    m_strButtons[2] = pszThird != nullptr ? pszThird : "";
    m_bPrepared = true;
}

int CCheckedMessageBox::ShowCustom(int nCaptionId, int nMessageId, int nCheckTextId, int nFirstId, int nSecondId,
                                   int nThirdId, int nExtraType, int nCheck, int nDefaultButton)
{
    // The loaded captions are kept in locals because PrepareCustom receives plain pointers into
    // them. A second or third id of 0 becomes a null pointer, not an empty caption.
    const CString strFirst = LoadCheckedBoxText(nFirstId);
    const CString strSecond = nSecondId != 0 ? LoadCheckedBoxText(nSecondId) : CString();
    const CString strThird = nThirdId != 0 ? LoadCheckedBoxText(nThirdId) : CString();
    PrepareCustom(LoadMessageBoxCaption(nCaptionId), LoadCheckedBoxText(nMessageId), LoadCheckedBoxText(nCheckTextId),
                  strFirst, nSecondId != 0 ? strSecond.GetString() : nullptr,
                  nSecondId != 0 && nThirdId != 0 ? strThird.GetString() : nullptr, nExtraType, nCheck);
    m_nDefaultButton = nDefaultButton;
    return DoModal();
}

int CCheckedMessageBox::DoModal()
{
    if (!m_bPrepared)
        return kDialogResultFailed;
    return CDialog::DoModal();
}

// ---------------------------------------------------------------- the window

BOOL CCheckedMessageBox::OnInitDialog()
{
    if (!m_bPrepared) {
        EndDialog(kDialogResultFailed);
        return FALSE;
    }
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    Ui::CCheckedMessageBox* pForm = Form();
    if (pForm == nullptr)
        return TRUE;
    QStyle* pStyle = QApplication::style();
    const QIcon icon = pStyle->standardIcon(IconOfType(m_nType));
    if (!icon.isNull()) {
        const int nSize = pStyle->pixelMetric(QStyle::PM_MessageBoxIconSize);
        pForm->label->setPixmap(icon.pixmap(QSize(nSize, nSize), QIcon::Normal, QIcon::Off));
    }
    if (!m_bShowCheckBox)
        pForm->checkBox1->hide();
    SetDlgItemText(IDC_MESSAGE, m_strMessage);
    SetDlgItemText(IDC_CHECK, m_strCheckText);
    // Set even when the check box is hidden, because EndWithButton reads the control back into
    // m_nCheck and the state would otherwise be lost. A value other than 0 comes back as 1.
    CheckDlgButton(IDC_CHECK, m_nCheck != 0 ? BST_CHECKED : BST_UNCHECKED);

    // The order must match the table's columns, not the widgets' names. In Yes/No/Cancel the
    // form's Cancel button shows No and pushButton1 shows Cancel, so Escape, which goes to
    // OnCancel, answers IDNO.
    QPushButton* buttons[3] = {pForm->buttonBox->button(QDialogButtonBox::Ok),
                               pForm->buttonBox->button(QDialogButtonBox::Cancel), pForm->pushButton1};
    const CheckedBoxSet& set = kCheckedBoxSets[ButtonSet()];
    for (int i = 0; i < 3; ++i) {
        if (buttons[i] == nullptr)
            continue;
        const bool bVisible = set.buttons[i].nCaptionId != 0;
        if (bVisible)
            buttons[i]->setText(m_bCustomCaptions ? m_strButtons[i].ToQString()
                                                  : StandardCaption(set.buttons[i].nCaptionId));
        buttons[i]->setVisible(bVisible);
    }
    InstallEventFilter({int(QEvent::Show)});
    return TRUE;
}

void CCheckedMessageBox::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    // Just 2 and 3 move the default; with other values, such as the initial -1, the first button
    // is left as it is.
    if (!bShow || (m_nDefaultButton != 2 && m_nDefaultButton != 3))
        return;
    Ui::CCheckedMessageBox* pForm = Form();
    if (pForm == nullptr)
        return;
    QPushButton* pChosen = m_nDefaultButton == 2 ? pForm->buttonBox->button(QDialogButtonBox::Cancel)
                                                 : pForm->pushButton1;
    if (pChosen == nullptr || !pChosen->isEnabled())
        return;
    // The first button must give up both properties, or it could take Enter back from the chosen
    // one.
    if (QPushButton* pFirst = pForm->buttonBox->button(QDialogButtonBox::Ok)) {
        pFirst->setAutoDefault(false);
        pFirst->setDefault(false);
    }
    pChosen->setAutoDefault(true);
    pChosen->setDefault(true);
    pChosen->setFocus();
}

void CCheckedMessageBox::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_CHECK, m_nCheck);
}

void CCheckedMessageBox::EndWithButton(int nButton)
{
    // A button without an answer leaves the box open. With a lone OK, button 2 has result 0, so
    // Escape does not close it.
    const int nResult = ResultOf(nButton);
    if (nResult == 0)
        return;
    // The check state is read before the dialog ends, and for whichever button was pressed, a
    // Cancel included.
    UpdateData(TRUE);
    EndDialog(nResult);
}

void CCheckedMessageBox::OnOK()
{
    // CDialog::OnOK is not called, as it would end with IDOK whatever the set; here the first
    // button may mean Yes, Abort or Retry.
    EndWithButton(1);
}

void CCheckedMessageBox::OnCancel()
{
    EndWithButton(2);
}

void CCheckedMessageBox::OnThirdButton()
{
    EndWithButton(3);
}

BOOL CCheckedMessageBox::DestroyWindow()
{
    // A box run again must be shown again.
    m_bPrepared = false;
    // m_nCheck is left out of this reset, because the free functions read it after the run has
    // ended.
    m_bCustomCaptions = false;
    for (CString& strButton : m_strButtons)
        strButton.Empty();
    return CDialog::DestroyWindow();
}

// ---------------------------------------------------------------- free functions

int CheckedMessageBox(int nCaptionId, int nMessageId, int nCheckTextId, int nType, int* pCheck, CWnd* pParent)
{
    CCheckedMessageBox box(pParent);
    const int nResult = box.ShowById(nCaptionId, nMessageId, nCheckTextId, nType, pCheck != nullptr ? *pCheck : 1);
    // Written back after a cancelled box too, so the caller should look at the result before
    // storing the state.
    if (pCheck != nullptr)
        *pCheck = box.m_nCheck;
    return nResult;
}

int CheckedMessageBoxEx(int nCaptionId, int nMessageId, int nCheckTextId, int nFirstId, int nSecondId, int nThirdId,
                        int nExtraType, int* pCheck, int nDefaultButton)
{
    CCheckedMessageBox box(nullptr);
    const int nResult = box.ShowCustom(nCaptionId, nMessageId, nCheckTextId, nFirstId, nSecondId, nThirdId,
                                       nExtraType, pCheck != nullptr ? *pCheck : 1, nDefaultButton);
    if (pCheck != nullptr)
        *pCheck = box.m_nCheck;
    return nResult;
}

int CheckedMessageBoxText(int nCaptionId, int nMessageId, int nCheckTextId, const char* pszFirst,
                          const char* pszSecond, const char* pszThird, int* pCheck)
{
    CCheckedMessageBox box(nullptr);
    // PrepareCustom only fills the fields, so DoModal has to follow. The extra type 0 gives the
    // warning icon, and m_nDefaultButton keeps its initial -1, which leaves the first button as it
    // is.
    box.PrepareCustom(LoadMessageBoxCaption(nCaptionId), LoadCheckedBoxText(nMessageId),
                      LoadCheckedBoxText(nCheckTextId), pszFirst, pszSecond, pszSecond != nullptr ? pszThird : nullptr,
                      0, pCheck != nullptr ? *pCheck : 1);
    const int nResult = box.DoModal();
    if (pCheck != nullptr)
        *pCheck = box.m_nCheck;
    return nResult;
}

} // namespace qv
