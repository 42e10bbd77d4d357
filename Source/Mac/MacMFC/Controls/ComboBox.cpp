/*
 * Puts a Win32-style combo box interface on a QComboBox. The texts and the current index live in
 * the widget, which is looked up again through GetComboWidget on each use, while item data live
 * beside it in m_itemData, written by SetItemData and by InsertString when it takes an item
 * object. The window style decides whether InsertString reads its argument as text or as such an
 * object. Since changes to the selection are made with signals blocked, callers have to refresh
 * whatever depends on it.
 */
#include "Mac/MacMFC/Controls/ComboBox.h"

#include "Mac/MacMFC/Controls/ControlHelpers.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <cstring>

namespace qv {

namespace {
constexpr int kMaxCreatedHeight = 20;
} // namespace

CComboBoxItem::~CComboBoxItem() = default;

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox()
{
    m_nControlKind = kKindComboBox;
}

CComboBox::~CComboBox()
{
    DestroyWindow();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    CRect rectCombo(rect);
    // A Win32 combo box rectangle commonly includes the drop-down list, while the Qt widget is the
    // closed control alone. A rectangle from 10 to 210 is cut to 10 to 30; one 18 pixels high
    // stays as it is.
    if (rectCombo.Height() > kMaxCreatedHeight)
        rectCombo.bottom = rectCombo.top + kMaxCreatedHeight;
    return CWnd::Create("COMBOBOX", nullptr, dwStyle | CBS_HASSTRINGS, rectCombo, pParentWnd, nID, nullptr);
}

void CComboBox::DrawItem(DRAWITEMSTRUCT* /*lpDrawItemStruct*/) {}

void CComboBox::MeasureItem(MEASUREITEMSTRUCT* /*lpMeasureItemStruct*/) {}

int CComboBox::CompareItem(COMPAREITEMSTRUCT* /*lpCompareItemStruct*/)
{
    return 0;
}

void CComboBox::DeleteItem(DELETEITEMSTRUCT* /*lpDeleteItemStruct*/) {}

QComboBox* CComboBox::GetComboWidget() const
{
    // Null both without a widget and for a widget of another type, so callers test the result
    // before using it.
    return qobject_cast<QComboBox*>(m_hWnd);
}

BOOL CComboBox::IsComboKind() const
{
    return m_nControlKind == kKindComboBox || m_nControlKind == kKindEditComboBox;
}

int CComboBox::GetCount() const
{
    QComboBox* pCombo = GetComboWidget();
    return pCombo != nullptr ? pCombo->count() : 0;
}

int CComboBox::GetCurSel() const
{
    if (m_nControlKind == kKindEditComboBox)
        return m_nStoredSelection;
    QComboBox* pCombo = GetComboWidget();
    // Qt also uses -1 for no selection, so a missing widget and an empty selection give the same
    // answer.
    return pCombo != nullptr ? pCombo->currentIndex() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || nSelect < -1 || nSelect >= pCombo->count())
        return CB_ERR;
    CSignalBlocker blocker(pCombo);
    pCombo->setCurrentIndex(nSelect);
    // After clearing with -1 this equals CB_ERR, so the result alone does not tell success from
    // failure in that case.
    return nSelect;
}

int CComboBox::AddString(LPCSTR lpszString)
{
    // Without a widget GetCount gives 0, and InsertString then refuses the call.
    return InsertString(GetCount(), lpszString);
}

int CComboBox::InsertString(int nIndex, LPCSTR lpszString)
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || nIndex < 0 || nIndex > pCombo->count() || !IsComboKind())
        return CB_ERR;
    const DWORD dwStyle = GetStyle();
    // Style 0 and style 0x0210 both take the text path; 0x0010 alone, owner-drawn without strings,
    // takes the item object path.
    if ((dwStyle & CBS_HASSTRINGS) || !(dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        // Qt may select the first item put into an empty combo box by itself, and that change
        // should stay quiet as well.
        CSignalBlocker blocker(pCombo);
        pCombo->insertItem(nIndex, QIcon(), QString::fromUtf8(lpszString != nullptr ? lpszString : ""), QVariant());
        return nIndex;
    }
    // Without strings the value is an item object that inserts itself.
    auto* pItem = reinterpret_cast<CComboBoxItem*>(const_cast<char*>(lpszString));
    if (pItem == nullptr)
        return CB_ERR;
    pItem->InsertInto(pCombo, nIndex);
    // This class does not delete the object, so the stored pointer is good only as long as the
    // caller keeps the object alive.
    m_itemData[nIndex] = reinterpret_cast<DWORD_PTR>(pItem);
    return nIndex;
}

int CComboBox::DeleteString(UINT nIndex)
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || !IsComboKind() || nIndex > UINT(pCombo->count() - 1))
        return CB_ERR;
    // Removing the current item makes Qt move the selection, which would otherwise be signalled.
    CSignalBlocker blocker(pCombo);
    pCombo->removeItem(int(nIndex));
    return pCombo->count();
}

int CComboBox::FindStringExact(int nStartAfter, LPCSTR lpszString) const
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || nStartAfter < -1 || lpszString == nullptr)
        return CB_ERR;
    const QByteArray wanted(lpszString);
    const int nCount = pCombo->count();
    // A start of -1 begins at item 0. A start at or past the last item leaves nothing to search
    // and gives CB_ERR.
    for (int i = nStartAfter + 1; i < nCount; ++i)
        if (pCombo->itemText(i).toUtf8() == wanted)
            return i;
    return CB_ERR;
}

int CComboBox::SelectString(int nStartAfter, LPCSTR lpszString)
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || lpszString == nullptr)
        return CB_ERR;
    const int nCount = pCombo->count();
    if (nStartAfter < -1 || nStartAfter > nCount - 1)
        return CB_ERR;
    const QString wanted = QString::fromUtf8(lpszString);
    for (int nStep = 1; nStep <= nCount; ++nStep) {
        // With four items and a start of 2 the order is 3, 0, 1, 2, so the start item is tried
        // last. An empty combo box never enters the loop, so there is no division by zero.
        const int i = (nStartAfter + nStep) % nCount;
        if (pCombo->itemText(i) == wanted) {
            CSignalBlocker blocker(pCombo);
            pCombo->setCurrentIndex(i);
            return i;
        }
    }
    return CB_ERR;
}

int CComboBox::GetLBText(int nIndex, LPSTR lpszText, int nBufferSize) const
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr || nIndex < 0 || nIndex > pCombo->count() - 1)
        return CB_ERR;
    return CopyTextToBuffer(CString(pCombo->itemText(nIndex)), lpszText, nBufferSize);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* pCombo = GetComboWidget();
    // There is no return value to report a bad index, so the string is emptied and no old text is
    // left in it.
    if (pCombo == nullptr || nIndex < 0 || nIndex > pCombo->count() - 1)
        rString.Empty();
    else
        rString = CString(pCombo->itemText(nIndex));
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    if (!IsWindow() || nIndex < 0 || nIndex >= GetCount())
        return kComboNoItemData;
    auto it = m_itemData.find(nIndex);
    // A stored value of 0xFFFFFFFF cannot be told from an item without data.
    return it != m_itemData.end() ? it->second : kComboNoItemData;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    // The IsWindow test matters for index 0: without a widget GetCount gives 0, and the range test
    // alone would accept it.
    if (!IsWindow() || nIndex < 0 || nIndex > GetCount())
        return CB_ERR;
    m_itemData[nIndex] = dwItemData;
    return 1;
}

int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
}

void CComboBox::ResetContent()
{
    QComboBox* pCombo = GetComboWidget();
    if (pCombo == nullptr)
        return;
    CSignalBlocker blocker(pCombo);
    pCombo->setCurrentIndex(-1);
    pCombo->clear();
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    QComboBox* pCombo = GetComboWidget();
    QLineEdit* pEdit = pCombo != nullptr ? pCombo->lineEdit() : nullptr;
    // Only an editable combo box has a line edit, so one built by CreateWidget answers FALSE.
    if (pEdit == nullptr)
        return FALSE;
    // Qt cuts text already in the field to the new limit.
    pEdit->setMaxLength(nMaxChars);
    return TRUE;
}

BOOL CComboBox::GetDroppedState() const
{
    QComboBox* pCombo = GetComboWidget();
    return pCombo != nullptr && pCombo->view() != nullptr && pCombo->view()->isVisible() ? TRUE : FALSE;
}

void CComboBox::SetItemEnabled(int nIndex, BOOL bEnable)
{
    QComboBox* pCombo = GetComboWidget();
    // A combo box given another kind of model is left unchanged, since enabling works on
    // QStandardItem objects.
    auto* pModel = pCombo != nullptr ? qobject_cast<QStandardItemModel*>(pCombo->model()) : nullptr;
    if (pModel == nullptr)
        return;
    if (QStandardItem* pItem = pModel->item(nIndex, 0))
        pItem->setEnabled(bEnable != FALSE);
}

int CComboBox::SetItemHeight(int nIndex, UINT nHeight)
{
    if (nIndex != -1)
        return CB_ERR;
    CRect rect;
    if (!GetWindowRect(&rect))
        return CB_ERR;
    // The height is added to the present one, so calls accumulate: a control 20 pixels high
    // becomes 25 after a call with 5, and 30 after a second.
    rect.bottom += LONG(nHeight);
    // The window rectangle is on the screen; the move is in the parent's
    // coordinates.
    if (m_hWnd->parentWidget() != nullptr) {
        // With the parent's origin at (100, 50) on the screen and the control at (130, 70),
        // topLeft is (30, 20); the rectangle shifts by (-100, -50) and keeps its size.
        const QPoint topLeft = m_hWnd->parentWidget()->mapFromGlobal(QPoint(rect.left, rect.top));
        rect.OffsetRect(topLeft.x() - rect.left, topLeft.y() - rect.top);
    }
    MoveWindow(&rect);
    return 0;
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The helper calls the item methods on this object, so overrides in a derived class receive
    // the notifications.
    if (HandleOwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBox::CreateWidget(QWidget* pParentWidget, const CRect& /*rect*/, DWORD /*dwStyle*/,
                             LPCSTR /*lpszWindowName*/, UINT /*nID*/)
{
    if (pParentWidget == nullptr)
        return FALSE;
    auto* pCombo = new QComboBox(pParentWidget);
    pCombo->setEditable(false);
    m_pControlWidget = pCombo;
    m_nControlKind = kKindComboBox;
    return TRUE;
}

} // namespace qv
