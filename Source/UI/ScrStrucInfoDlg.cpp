#include "UI/ScrStrucInfoDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_ScrStrucInfoDlg.h"

#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

constexpr UINT kScrStrucInfoDerived = 1158;   // "Item is derived from '%s'.\r\n"
constexpr UINT kScrStrucInfoRemoved = 1159;   // "Item is derived from item which has been removed.\r\n"
constexpr UINT kScrStrucInfoNew = 1160;       // "Item is new (inserted by user).\r\n"
constexpr UINT kScrStrucInfoChildOf = 1161;   // "Item is child of '%s'."
constexpr UINT kScrStrucInfoNoParent = 1162;  // "Item has no parent."
constexpr UINT kScrStrucInfoOriginal = 1163;  // "Item is original.\r\n"

// The string with the name in place of its %s (a name may hold a '%').
CString ScrStrucInfoFormat(UINT nId, const CString& strName)
{
    CString text;
    text.LoadString(nId);
    const int nAt = text.Find("%s");
    return nAt < 0 ? text : text.Left(nAt) + strName + text.Mid(nAt + 2);
}

} // namespace

CScrStrucInfoDlg::CScrStrucInfoDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CScrStrucInfoDlg>([this](Ui::CScrStrucInfoDlg& ui, QVQtDialog*) {
        SetControlID(ui.lineEdit, IDC_NAME, kKindEdit);
        SetControlID(ui.text, IDC_TEXT, kKindStatic);
    });
}

CScrStrucInfoDlg::~CScrStrucInfoDlg() = default;

void CScrStrucInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_TEXT, m_strInfo);
}

BOOL CScrStrucInfoDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (CWnd* pName = GetDlgItem(IDC_NAME)) {
        if (auto* pEdit = qobject_cast<QLineEdit*>(pName->GetSafeHwnd()))
            pEdit->setReadOnly(m_bNameEditable == 0);
    }
    return TRUE;
}

CString CScrStrucInfoDlg::DescribeItem(const CScrStrucTable& table, const ScrStrucPos& pos)
{
    const CScrStrucItem* pItem = table.GetItem(pos);
    if (pItem == nullptr)
        return {};
    CString text;
    // An item the user inserted has only placeholder lines.
    const int nSource = pItem->m_sourceKeys.empty() ? -1 : pItem->m_sourceKeys.front();
    if (nSource < 0) {
        text.LoadString(kScrStrucInfoNew);
        text.Replace("\r\n", "\n");
        return text;
    }
    if (nSource == pItem->m_nKey) {
        text.LoadString(kScrStrucInfoOriginal);
    } else if (const CScrStrucItem* pSource = table.GetItem(table.FindByKey(pos.nColumn, nSource))) {
        text = ScrStrucInfoFormat(kScrStrucInfoDerived, pSource->GetJoinedName());
    } else {
        text.LoadString(kScrStrucInfoRemoved);
    }
    const CScrStrucItem* pParent = pos.nColumn > 0 ? table.GetItem(table.FindParent(pos)) : nullptr;
    if (pParent != nullptr) {
        text += ScrStrucInfoFormat(kScrStrucInfoChildOf, pParent->GetJoinedName());
    } else {
        CString none;
        none.LoadString(kScrStrucInfoNoParent);
        text += none;
    }
    // The label breaks lines at a line feed alone.
    text.Replace("\r\n", "\n");
    return text;
}

} // namespace qv
