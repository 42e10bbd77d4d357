/*
 * Presents Qt's button widgets through a Win32-style button class. CreateWidget picks the widget
 * from the style and records the matching control kind; later calls cast m_hWnd to the Qt type
 * they need and fall back to a neutral answer or do nothing when the cast fails. SetCheck and
 * SetGroupCheck first silence the objects that CheckStateSignalSources lists, then change the
 * state.
 */
#include "Mac/MacMFC/Controls/Buttons.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

namespace qv {

IMPLEMENT_DYNAMIC(CButton, CWnd)

std::vector<QObject*> CheckStateSignalSources(QAbstractButton* pButton)
{
    // The button is listed even when it is null, so a null argument gives one null entry.
    std::vector<QObject*> sources{pButton};
    if (pButton == nullptr)
        return sources;
    // A button group is looked at first because Qt ignores auto-exclusion for grouped buttons. In
    // a group of three the list has five entries: the button, the group and its three members, so
    // the button occurs twice.
    if (QButtonGroup* pGroup = pButton->group()) {
        sources.push_back(pGroup);
        for (QAbstractButton* pMember : pGroup->buttons())
            sources.push_back(pMember);
    } else if (pButton->autoExclusive() && pButton->parentWidget() != nullptr) {
        // Qt applies auto-exclusion among buttons of the same parent, so direct children are
        // enough.
        for (QAbstractButton* pSibling :
             pButton->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (pSibling->autoExclusive())
                sources.push_back(pSibling);
    }
    return sources;
}

CButton::CButton()
{
    m_nControlKind = kKindButton;
}

CButton::~CButton()
{
    // Done here, while virtual calls still reach CButton; in the base destructor they no longer
    // would.
    DestroyWindow();
}

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID, nullptr);
}

void CButton::DrawItem(DRAWITEMSTRUCT* /*lpDrawItemStruct*/) {}

int CButton::GetCheck() const
{
    // A group box is not a QAbstractButton, so it answers unchecked, as a missing widget does.
    auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd);
    return pButton != nullptr && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::SetCheck(int nCheck)
{
    auto* pButton = qobject_cast<QAbstractButton*>(m_hWnd);
    if (pButton == nullptr)
        return;
    // Checking one button of an exclusive set unchecks another, which would emit signals too, so
    // the blocker must exist before the first change.
    CSignalBlocker blocker(CheckStateSignalSources(pButton));
    // Qt ignores setChecked on a button that is not checkable, so this has to come first.
    if (!pButton->isCheckable())
        pButton->setCheckable(true);
    pButton->setChecked(nCheck > 0);
}

int CButton::GetGroupCheck() const
{
    if (auto* pGrouped = qobject_cast<QVQtRadioButtonG*>(m_hWnd))
        return GetCheckedRadioIndex(pGrouped);
    return GetCheck();
}

void CButton::SetGroupCheck(int nIndex)
{
    auto* pGrouped = qobject_cast<QVQtRadioButtonG*>(m_hWnd);
    if (pGrouped == nullptr) {
        // Here the index acts as a check state: 0 and -1 uncheck the button, 1 and above check it.
        SetCheck(nIndex);
        return;
    }
    CSignalBlocker blocker(CheckStateSignalSources(pGrouped));
    SetCheckedRadioIndex(pGrouped, nIndex);
}

UINT CButton::GetButtonStyle() const
{
    // Bits 4 to 7 come along with the button type: a style ending in 0x43 gives 0x43, and only a
    // further mask with 0xF yields BS_AUTOCHECKBOX.
    return UINT(GetWindowLongA(m_hWnd, GWL_STYLE)) & 0xFF;
}

LONG CButton::SetButtonStyle(UINT nStyle, BOOL /*bRedraw*/)
{
    return SetWindowLongA(m_hWnd, GWL_STYLE, LONG(nStyle));
}

void CButton::SetCursor(CCursor* /*pCursor*/) {}

void CButton::PreSubclassControl() {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        // The message counts as handled even when no derived class overrides the empty DrawItem.
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CButton::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD dwStyle, LPCSTR lpszWindowName,
                           UINT /*nID*/)
{
    const QString caption = QString::fromUtf8(lpszWindowName != nullptr ? lpszWindowName : "");
    switch (dwStyle & 0xF) {
    case BS_PUSHBUTTON:
        m_pControlWidget = new QPushButton(caption, pParentWidget);
        m_nControlKind = kKindButton;
        break;
    case BS_AUTOCHECKBOX:
        m_pControlWidget = new QCheckBox(caption, pParentWidget);
        m_nControlKind = kKindCheckBox;
        break;
    case BS_GROUPBOX:
        // A group box made here is addressed as a static.
        m_pControlWidget = new QGroupBox(caption, pParentWidget);
        m_nControlKind = kKindStatic;
        break;
    case BS_AUTORADIOBUTTON:
        m_pControlWidget = new QRadioButton(caption, pParentWidget);
        m_nControlKind = kKindRadioButton;
        break;
    case BS_GROUPRADIOBUTTON:
        m_pControlWidget = new QVQtRadioButtonG(pParentWidget);
        m_nControlKind = kKindGroupRadioButton;
        break;
    default:
        break; // no widget: creation fails
    }
    return TRUE;
}

// ------------------------------------------------------------ radio buttons of a window

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    // Both ends are included and the lowest checked id wins; a range whose first id is above its
    // last gives 0.
    for (int nID = nIDFirstButton; nID <= nIDLastButton; ++nID)
        if (IsDlgButtonChecked(nID) != 0)
            return nID;
    return 0;
}

} // namespace qv
