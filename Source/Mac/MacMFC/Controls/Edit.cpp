/*
 * Presents a QLineEdit as a Win32-style edit control, taking its first text from the window name
 * and its alignment from the style, and translating selections into Qt's terms.
 */
#include "Mac/MacMFC/Controls/Edit.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtWidgets/QLineEdit>

namespace qv {

std::optional<Qt::Alignment> TextAlignmentOfStyle(DWORD dwStyle)
{
    // All four low bits are compared together, so an alignment combined with another of them
    // matches no case, and CreateWidget then keeps Qt's default.
    switch (dwStyle & 0xF) {
    case ES_LEFT:
        return Qt::AlignLeft;
    case ES_CENTER:
        return Qt::AlignHCenter;
    case ES_RIGHT:
        return Qt::AlignRight;
    default:
        return std::nullopt;
    }
}

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::CEdit()
{
    m_nControlKind = kKindEdit;
}

CEdit::~CEdit()
{
    DestroyWindow();
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL /*bNoScroll*/)
{
    if (!IsWindow())
        return;
    auto* pEdit = qobject_cast<QLineEdit*>(m_hWnd);
    if (pEdit == nullptr)
        return;
    CSignalBlocker blocker(pEdit);
    // A start of -1 removes the selection whatever the end is, and puts the cursor at the
    // beginning.
    if (nStartChar == -1) {
        pEdit->setSelection(0, 0);
    } else if (nStartChar == 0 && nEndChar == -1) {
        pEdit->selectAll();
    } else {
        // Win32 names the end of the selection; Qt wants its length.
        const int nEnd = nEndChar == -1 ? int(pEdit->text().size()) : nEndChar;
        // Selecting 2 to 5 passes length 3; 2 to -1 in a ten-character text passes length 8.
        pEdit->setSelection(nStartChar, nEnd - nStartChar);
    }
}

void CEdit::PreSubclassControl() {}

BOOL CEdit::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD dwStyle, LPCSTR lpszWindowName,
                         UINT /*nID*/)
{
    auto* pEdit = new QLineEdit(QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : ""), pParentWidget);
    if (const auto alignment = TextAlignmentOfStyle(dwStyle))
        pEdit->setAlignment(*alignment | Qt::AlignVCenter);
    m_pControlWidget = pEdit;
    m_nControlKind = kKindEdit;
    return TRUE;
}

} // namespace qv
