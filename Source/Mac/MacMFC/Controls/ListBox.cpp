/*
 * Carries list-box calls over to a QListWidget. Row operations look the widget up through
 * GetListWidget and give an error or neutral answer when it is missing; texts, item data and
 * selection live in the widget, and the caret index in a property on it. Additions end in
 * InsertItemValue, which stores a text or a value depending on m_bHasStrings, so that flag must be
 * settled before the first insertion. After EnableOwnerDraw, painting comes back from a delegate
 * to DrawItem, which passes it on to the owner window.
 */
#include "Mac/MacMFC/Controls/ListBox.h"

#include "Mac/MacMFC/Controls/ControlHelpers.h"
#include "Mac/MacMFC/Controls/ListBoxDelegate.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtWidgets/QListWidget>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr char kCaretIndexProperty[] = "LBCI";

// Item data lives under Qt::UserRole as a pointer-sized value.
DWORD_PTR ItemDataOf(const QListWidgetItem* pItem)
{
    // A row whose data was never set yields an invalid QVariant, which cannot convert to a
    // pointer, so the answer is 0.
    const QVariant data = pItem->data(Qt::UserRole);
    return data.canConvert<void*>() ? reinterpret_cast<DWORD_PTR>(data.value<void*>()) : 0;
}

void SetItemDataOf(QListWidgetItem* pItem, DWORD_PTR dwValue)
{
    pItem->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<void*>(dwValue)));
}

// Registers a cast from CWnd to CListBox with the window layer, which can then recognise list
// boxes through a function pointer. The lambda captures nothing, as the conversion to a plain
// pointer requires.
bool InstallListBoxHooks()
{
    AfxGetWndLayerHooks().pfnAsListBox = [](CWnd* pWnd) { return dynamic_cast<CListBox*>(pWnd); };
    return true;
}

// Nothing reads this flag; its initialiser exists to run the registration during static
// initialisation.
[[maybe_unused]] const bool g_bListBoxHooksInstalled = InstallListBoxHooks();

} // namespace

IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::CListBox()
{
    m_nControlKind = kKindListBox;
}

CListBox::~CListBox()
{
    // The window goes first, while the object is still a CListBox and virtual calls reach its
    // overrides. The delegate follows; it tracks the list through a QPointer, so it copes with a
    // widget that is already gone.
    DestroyWindow();
    delete m_pDelegate;
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID, nullptr);
}

void CListBox::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct)
{
    // The owner is the window the list box belongs to; a list box attached
    // on its own (SubclassDlgItem) is its own window widget, and its parent
    // window owns it then.
    CWnd* pOwner = FromHandle(m_pWindowWidget);
    if (pOwner == nullptr || pOwner == this)
        pOwner = m_pParentWnd;
    if (pOwner != nullptr)
        pOwner->OnDrawItem(GetDlgCtrlID(), lpDrawItemStruct);
}

void CListBox::MeasureItem(MEASUREITEMSTRUCT* /*lpMeasureItemStruct*/) {}

// Sorted insertion does not ask this method; SortedPosition compares the text bytes itself.
int CListBox::CompareItem(COMPAREITEMSTRUCT* /*lpCompareItemStruct*/)
{
    return 0;
}

void CListBox::DeleteItem(DELETEITEMSTRUCT* /*lpDeleteItemStruct*/) {}

int CListBox::VKeyToItem(UINT /*nKey*/, UINT /*nIndex*/, LPARAM /*lParam*/)
{
    // The default marks the key as not handled. An override that consumes keys should not call
    // this version afterwards, since it would clear the mark again.
    SetEventHandled(FALSE);
    return 0;
}

int CListBox::CharToItem(UINT nKey, UINT nIndex, LPARAM lParam)
{
    // Characters take the same route as virtual keys, so overriding VKeyToItem alone covers both
    // messages.
    return VKeyToItem(nKey, nIndex, lParam);
}

BOOL CListBox::OnSetTabStops(int /*nTabStops*/, const int* /*rgTabStops*/)
{
    return FALSE;
}

int CListBox::OnItemInserted(int /*nIndex*/, int /*nReserved*/)
{
    return 0;
}

int CListBox::OnDeletingItem(int /*nIndex*/, int /*nReserved*/)
{
    return 0;
}

int CListBox::OnResettingContent(int /*nReserved1*/, int /*nReserved2*/)
{
    return 0;
}

QListWidget* CListBox::GetListWidget() const
{
    // The cast gives null for an unattached control as well as for a widget of another class, so
    // callers have one check for both.
    return qobject_cast<QListWidget*>(m_hWnd);
}

int CListBox::GetCount() const
{
    QListWidget* pList = GetListWidget();
    return pList != nullptr ? pList->count() : 0;
}

// Binary search that relies on the rows already being in byte order. The caller must have checked
// that the widget exists. With rows a, b, b, c and a new b, the range 0..4 narrows to 3..4 and
// then 3..3, so the new text lands at row 3, after its equals.
int CListBox::SortedPosition(LPCSTR lpszItem) const
{
    QListWidget* pList = GetListWidget();
    const QByteArray wanted(lpszItem != nullptr ? lpszItem : "");
    // The first row whose text is greater, comparing unsigned bytes.
    int nLow = 0;
    int nHigh = pList->count();
    while (nLow < nHigh) {
        const int nMiddle = nLow + (nHigh - nLow) / 2;
        const QByteArray text = pList->item(nMiddle)->text().toUtf8();
        if (std::strcmp(text.constData(), wanted.constData()) > 0)
            nHigh = nMiddle;
        else
            nLow = nMiddle + 1;
    }
    return nLow;
}

int CListBox::AddString(LPCSTR lpszItem)
{
    if (GetListWidget() == nullptr)
        return LB_ERR;
    // Without strings there is no text to order by, so LBS_SORT is ignored and the row is
    // appended.
    const int nPosition = (GetStyle() & LBS_SORT) && m_bHasStrings ? SortedPosition(lpszItem) : GetCount();
    return InsertString(nPosition, lpszItem);
}

int CListBox::AddString(DWORD_PTR dwItemValue)
{
    return InsertString(GetCount(), dwItemValue);
}

int CListBox::InsertString(int nIndex, LPCSTR lpszItem)
{
    // The pointer is passed both as text and as a number. A list with strings copies the text; one
    // without keeps the bare pointer as item data, so what it points to must outlive the row if
    // the owner reads through it.
    return InsertItemValue(nIndex, lpszItem, reinterpret_cast<DWORD_PTR>(lpszItem));
}

int CListBox::InsertString(int nIndex, DWORD_PTR dwItemValue)
{
    // A number is no text: it only goes into lists that keep values.
    if (m_bHasStrings)
        return LB_ERR;
    return InsertItemValue(nIndex, nullptr, dwItemValue);
}

int CListBox::InsertItemValue(int nIndex, LPCSTR lpszItem, DWORD_PTR dwItemValue)
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || nIndex < -1 || nIndex > pList->count())
        return LB_ERR;
    auto* pItem = new QListWidgetItem();
    int nRow = 0;
    {
        // The blocker covers both the insertion and the filling of the item, so no listener of the
        // list sees a half-built row. It ends before OnItemInserted, which runs with signals
        // restored.
        CSignalBlocker blocker(pList);
        if (nIndex == -1)
            pList->addItem(pItem);
        else
            pList->insertItem(nIndex, pItem);
        if (m_bHasStrings)
            pItem->setText(QString::fromUtf8(lpszItem != nullptr ? lpszItem : ""));
        else
            SetItemDataOf(pItem, dwItemValue);
        // Asking the list for the row also resolves index -1 to the actual position: appending to
        // three rows gives 3.
        nRow = pList->row(pItem);
    }
    OnItemInserted(nRow, 0);
    return nRow;
}

int CListBox::DeleteString(UINT nIndex)
{
    QListWidget* pList = GetListWidget();
    // A negative index passed as UINT turns into a huge number and fails the same comparison.
    if (pList == nullptr || pList->count() == 0 || nIndex >= UINT(pList->count()))
        return LB_ERR;
    // The hook runs before the removal, so an override can still read the row's text and data.
    OnDeletingItem(int(nIndex), 0);
    // takeItem hands ownership to the caller, hence the delete. Later rows move up by one, so a
    // loop deleting several rows should run from the bottom.
    delete pList->takeItem(int(nIndex));
    return pList->count();
}

void CListBox::ResetContent()
{
    OnResettingContent(0, 0);
    // The current row is dropped with signals blocked before the rows go; the hook above has
    // already seen the full list.
    SetCurSel(-1);
    if (QListWidget* pList = GetListWidget())
        pList->clear();
}

int CListBox::GetCurSel() const
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || pList->selectedItems().size() != 1)
        return LB_ERR;
    return pList->currentRow();
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || m_pControlWidget == nullptr || pList->count() == 0)
        return LB_ERR;
    // The list and its selection model each emit their own change signals, so both are blocked.
    // That keeps a selection set by the program from looking like a user's click.
    CSignalBlocker blocker({pList, pList->selectionModel()});
    // The index is not range-checked: a row past the end gives an invalid model index and clears
    // the current row just as -1 does.
    pList->setCurrentRow(nSelect);
    return 0;
}

int CListBox::GetCaretIndex() const
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return LB_ERR;
    const QVariant caret = pList->property(kCaretIndexProperty);
    bool bOk = false;
    const int nCaret = caret.isValid() ? caret.toInt(&bOk) : 0;
    // bOk is true only for a stored caret index that reads as a number; until SetCaretIndex has
    // been called, the current row stands in.
    return bOk ? nCaret : pList->currentRow();
}

int CListBox::SetCaretIndex(int nIndex, BOOL /*bScroll*/)
{
    if (QListWidget* pList = GetListWidget())
        pList->setProperty(kCaretIndexProperty, nIndex);
    return 0;
}

int CListBox::GetSel(int nIndex) const
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    return pList->item(nIndex)->isSelected() ? 1 : 0;
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || nIndex < -1 || nIndex >= pList->count())
        return LB_ERR;
    CSignalBlocker blocker({pList, pList->selectionModel()});
    // Index -1 becomes the span 0..count - 1. In an empty list that is 0..-1, so the loop does
    // nothing and the answer is still 1.
    const int nFirst = nIndex == -1 ? 0 : nIndex;
    const int nLast = nIndex == -1 ? pList->count() - 1 : nIndex;
    for (int i = nFirst; i <= nLast; ++i)
        pList->item(i)->setSelected(bSelect != FALSE);
    return 1;
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    if (nLastItem < nFirstItem)
        return 0;
    if (QListWidget* pList = GetListWidget()) {
        CSignalBlocker blocker({pList, pList->selectionModel()});
        // The span is clamped for the loop only. In a list of five rows, 3..9 changes rows 3 and 4
        // but returns 7.
        const int nLast = std::min(nLastItem, pList->count() - 1);
        for (int i = std::max(nFirstItem, 0); i <= nLast; ++i)
            pList->item(i)->setSelected(bSelect != FALSE);
    }
    return nLastItem - nFirstItem + 1;
}

int CListBox::GetSelCount() const
{
    QListWidget* pList = GetListWidget();
    return pList != nullptr ? int(pList->selectedItems().size()) : LB_ERR;
}

int CListBox::GetSelItems(int nMaxItems, int* rgIndex) const
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return LB_ERR;
    if (rgIndex == nullptr)
        return 0;
    int nWritten = 0;
    // Testing the rows one by one gives increasing order, which selectedItems does not promise.
    for (int i = 0; i < pList->count() && nWritten < nMaxItems; ++i)
        if (pList->item(i)->isSelected())
            rgIndex[nWritten++] = i;
    return nWritten;
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    QListWidget* pList = GetListWidget();
    if (pList != nullptr && nIndex >= 0 && nIndex < pList->count())
        rString = CString(pList->item(nIndex)->text());
}

int CListBox::FindStringExact(int nStart, LPCSTR lpszFind) const
{
    QListWidget* pList = GetListWidget();
    // Both -1 and 0 start at the first row, and a start equal to the count is accepted but finds
    // nothing.
    if (pList == nullptr || lpszFind == nullptr || nStart < -1 || nStart > pList->count())
        return LB_ERR;
    const QByteArray wanted(lpszFind);
    for (int i = std::max(nStart, 0); i < pList->count(); ++i)
        if (pList->item(i)->text().toUtf8() == wanted)
            return i;
    return LB_ERR;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* pList = GetListWidget();
    // The bad-index answer is also a value a row could hold, so callers that store arbitrary
    // numbers should check the index themselves.
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return kListNoItemData;
    return ItemDataOf(pList->item(nIndex));
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr || nIndex < 0 || nIndex >= pList->count())
        return LB_ERR;
    SetItemDataOf(pList->item(nIndex), dwItemData);
    return 0;
}

int CListBox::GetItemHeight(int nIndex) const
{
    QListWidget* pList = GetListWidget();
    // QListWidget::item returns null for an index outside the list, which makes a separate range
    // check unnecessary.
    QListWidgetItem* pItem = pList != nullptr ? pList->item(nIndex) : nullptr;
    return pItem != nullptr ? pList->visualItemRect(pItem).height() : 0;
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr ? pList->item(nIndex) : nullptr;
    if (pItem == nullptr)
        return LB_ERR;
    // The height is kept as the item's size hint, which the view's layout uses; GetItemHeight
    // reads the laid-out rectangle instead.
    pItem->setSizeHint(QSize(10, int(cyItemHeight)));
    return 1;
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return LB_ERR;
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr ? pList->item(nIndex) : nullptr;
    const QRect rect = pItem != nullptr ? pList->visualItemRect(pItem) : QRect();
    *lpRect = RECT{rect.left(), rect.top(), rect.right(), rect.bottom()};
    return 0;
}

int CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    bOutside = FALSE;
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr ? pList->itemAt(pt.ToQPoint()) : nullptr;
    return pItem != nullptr ? pList->row(pItem) : LB_ERR;
}

int CListBox::GetTopIndex() const
{
    QListWidget* pList = GetListWidget();
    // The top row is whichever item covers the viewport's upper left pixel; an empty list has none
    // and gives LB_ERR.
    QListWidgetItem* pItem = pList != nullptr ? pList->itemAt(0, 0) : nullptr;
    return pItem != nullptr ? pList->row(pItem) : LB_ERR;
}

int CListBox::SetTopIndex(int nIndex)
{
    QListWidget* pList = GetListWidget();
    if (QListWidgetItem* pItem = pList != nullptr ? pList->item(nIndex) : nullptr) {
        CSignalBlocker blocker(pList);
        pList->scrollToItem(pItem, QAbstractItemView::EnsureVisible);
    }
    return 0;
}

BOOL CListBox::SetTabStops(int nTabStops, const int* rgTabStops)
{
    // A zero count or a null array clears the stored stops; the hook receives the original
    // arguments either way.
    if (nTabStops > 0 && rgTabStops != nullptr)
        m_tabStops.assign(rgTabStops, rgTabStops + nTabStops);
    else
        m_tabStops.clear();
    return OnSetTabStops(nTabStops, rgTabStops);
}

int CListBox::GetTabStopCount() const
{
    return int(m_tabStops.size());
}

void CListBox::CopyTabStops(int nTabStops, int* rgTabStops) const
{
    // Asking for more stops than are stored copies nothing at all rather than a part, so compare
    // with GetTabStopCount first.
    if (rgTabStops == nullptr || nTabStops < 0 || nTabStops > GetTabStopCount())
        return;
    std::copy_n(m_tabStops.begin(), nTabStops, rgTabStops);
}

void CListBox::EnableOwnerDraw()
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return;
    // The order matters: once the new delegate is installed, the old one's destructor sees that
    // the list no longer uses it and leaves the list alone. Deleting first would make it install a
    // plain delegate in between.
    auto* pDelegate = new QVQtListBoxDelegate(this);
    pDelegate->InstallOn(pList);
    delete m_pDelegate;
    m_pDelegate = pDelegate;
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Owner-draw messages are tried first. For the two key messages the low word of wParam is the
    // key and the high word the index; other messages go to the base class.
    if (HandleOwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    LRESULT nResult = 0;
    if (message == WM_VKEYTOITEM)
        nResult = VKeyToItem(LOWORD(wParam), HIWORD(wParam), lParam);
    else if (message == WM_CHARTOITEM)
        nResult = CharToItem(LOWORD(wParam), HIWORD(wParam), lParam);
    else
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    if (pResult != nullptr)
        *pResult = nResult;
    return TRUE;
}

} // namespace qv
