/*
 * Draws a list box whose rows are split by tabs into columns, with colours and enabled states for
 * rows and columns, and tells the parent window about input. An inserted row gets a record owned
 * by m_records, whose address sits in the row's item data; drawing and the row state methods find
 * it through GetItemRecord. OnSetTabStops starts listening to the Qt widget, so the widget has to
 * exist by then. Scrolling, keys, selection changes and clicks reach the parent as posted calls.
 * The derived list adds check boxes kept as Qt item states.
 */
#include "UI/ScrollListBox.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/Theme.h"

#include <QtCore/QEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Vertically centred, one line, the font's external leading kept.
constexpr UINT kScrollListTextFormat = 0x224;
// A column's text starts this far right of its left edge.
constexpr int kScrollListTextIndent = 5;
// The bullet stands this far inside its column.
constexpr int kScrollListBulletInset = 2;
constexpr char kScrollListEllipsis[] = "...";
// Keys that scroll the list, as virtual keys.
constexpr UINT kScrollListKeyPageUp = 0x21;
constexpr UINT kScrollListKeyPageDown = 0x22;
constexpr UINT kScrollListKeyEnd = 0x23;
constexpr UINT kScrollListKeyHome = 0x24;
constexpr UINT kScrollListKeyDown = 0x28;

ScrollListItemData NewScrollListRecord()
{
    ScrollListItemData record;
    record.crColor = GetThemeColor(TCR_TEXT);
    return record;
}

// The part of a row's text after the nColumn-th tab, up to the next one.
CString ScrollListColumnText(const CString& strRow, int nColumn)
{
    // In a row of "one", "two" and "three" parted by tabs, column 1 is "two". A row with too few
    // tabs gives an empty text, and the last column runs to the end.
    int nStart = 0;
    for (int i = 0; i < nColumn; ++i) {
        const int nTab = strRow.Find('\t', nStart);
        if (nTab < 0)
            return CString();
        nStart = nTab + 1;
    }
    const int nEnd = strRow.Find('\t', nStart);
    return strRow.Mid(nStart, nEnd < 0 ? strRow.GetLength() - nStart : nEnd - nStart);
}

// The length of the UTF-8 character that starts with this byte.
int Utf8CharLength(unsigned char ch)
{
    // Tested from the highest lead byte down, so a lower bound is enough: 0xE2 gives 3. A stray
    // continuation byte counts as 1, which keeps a loop over the text moving.
    if (ch >= 0xF0)
        return 4;
    if (ch >= 0xE0)
        return 3;
    if (ch >= 0xC0)
        return 2;
    return 1;
}

} // namespace

// ================================================================ CScrollListBox

IMPLEMENT_DYNAMIC(CScrollListBox, CListBox)

CScrollListBox::CScrollListBox() = default;
CScrollListBox::~CScrollListBox() = default;

BOOL CScrollListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS
    return CListBox::Create(dwStyle | 0x20 | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

// Takes the column stops, which make one column more than there are stops. A null array or a count
// below 1 leaves a single column.
BOOL CScrollListBox::OnSetTabStops(int nTabStops, const int* rgTabStops)
{
    // Every owner sets the stops once the list has its widget.
    ListenToInput();
    m_nTabCount = nTabStops > 0 && rgTabStops != nullptr ? nTabStops : 0;
    m_stops.assign(rgTabStops, rgTabStops + m_nTabCount);
    // Owners move the stops whenever the list is resized; a column greyed
    // out by its owner stays greyed out until the owner enables it again.
    std::vector<ScrollListItemData> columns(size_t(m_nTabCount) + 1, NewScrollListRecord());
    // Just the enabled states are carried over; the colours start again from the theme, and
    // columns beyond the old count start as new.
    for (size_t j = 0; j < std::min(columns.size(), m_columns.size()); ++j)
        columns[j].nEnabled = m_columns[j].nEnabled;
    m_columns = std::move(columns);
    Repaint();
    return TRUE;
}

int CScrollListBox::OnItemInserted(int nIndex, int /*nReserved*/)
{
    if (nIndex < 0)
        return nIndex;
    // Each record has its own heap block, so its address in the item data stays valid while
    // m_records grows. If the address cannot be stored, the record is taken out again.
    m_records.push_back(std::make_unique<ScrollListItemData>(NewScrollListRecord()));
    if (SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(m_records.back().get())) == LB_ERR) {
        m_records.pop_back();
        return LB_ERR;
    }
    return nIndex;
}

int CScrollListBox::OnDeletingItem(int nIndex, int /*nReserved*/)
{
    ScrollListItemData* pRecord = GetItemRecord(nIndex);
    if (pRecord == nullptr)
        return LB_ERR;
    // Cleared before the record is freed, so the row does not keep a dead address.
    // OnResettingContent follows the same order.
    SetItemData(nIndex, 0);
    std::erase_if(m_records, [pRecord](const auto& pOwned) { return pOwned.get() == pRecord; });
    return 0;
}

int CScrollListBox::OnResettingContent(int /*nReserved1*/, int /*nReserved2*/)
{
    for (int i = 0; i < GetCount(); ++i)
        SetItemData(i, 0);
    m_records.clear();
    return 0;
}

// Checks the row's item data against the owned records before anyone uses it as a pointer, which
// costs a search through m_records on each call with a valid row.
ScrollListItemData* CScrollListBox::GetItemRecord(int nRow) const
{
    if (nRow < 0 || nRow >= GetCount())
        return nullptr;
    auto* pRecord = reinterpret_cast<ScrollListItemData*>(GetItemData(nRow));
    // Only records of this list: an owner's own item data is no record.
    const bool bOwn = std::any_of(m_records.begin(), m_records.end(),
                                  [pRecord](const auto& pOwned) { return pOwned.get() == pRecord; });
    return bOwn ? pRecord : nullptr;
}

void CScrollListBox::MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct)
{
    if (lpMeasureItemStruct == nullptr)
        return;
    TEXTMETRIC metrics{};
    // Measured with the list's own font; the old one goes back before the DC is released. Without
    // a DC the height is 0.
    if (CDC* pDC = GetDC()) {
        CFont* pOld = pDC->SelectObject(GetFont());
        pDC->GetTextMetrics(&metrics);
        pDC->SelectObject(pOld);
        ReleaseDC(pDC);
    }
    lpMeasureItemStruct->itemHeight = UINT(std::max<LONG>(metrics.tmHeight, 0));
    lpMeasureItemStruct->itemWidth = UINT(-1);
}

BOOL CScrollListBox::OnEraseBkgnd(CDC* pDC)
{
    if (pDC == nullptr)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, GetSysColor(m_nBkColorIndex));
    return TRUE;
}

// The vertical bar is a control of the parent, found by its id. Without a parent, or when that id
// belongs to another kind of control, there is none.
CScrollBar* CScrollListBox::GetScrollBarCtrl(int nBar) const
{
    CWnd* pParent = GetParent();
    if (nBar != SB_VERT || pParent == nullptr)
        return nullptr;
    return dynamic_cast<CScrollBar*>(pParent->GetDlgItem(IDC_LIST_SCROLLBAR));
}

UINT CScrollListBox::ScrollCodeOfKey(UINT nKey)
{
    switch (nKey) {
    case kScrollListKeyPageUp:
        return SB_PAGEUP;
    case kScrollListKeyPageDown:
        return SB_PAGEDOWN;
    case kScrollListKeyEnd:
        return SB_BOTTOM;
    case kScrollListKeyHome:
        return SB_TOP;
    case kScrollListKeyDown:
        return SB_LINEDOWN;
    // Keys not listed, the up arrow among them, read as one line up.
    default:
        return SB_LINEUP;
    }
}

void CScrollListBox::ListenToInput()
{
    QListWidget* pList = GetListWidget();
    // Tab stops are set again and again, so the remembered widget keeps the filters and
    // connections from being installed twice; a new widget gets its own.
    if (pList == nullptr || pList == m_pListened)
        return;
    m_pListened = pList;
    InstallEventFilter({int(QEvent::KeyPress)}, pList);
    InstallEventFilter({int(QEvent::MouseButtonPress)}, pList->viewport());
    // The widget may outlive this object by a turn of the event loop.
    QScrollBar* pBar = pList->verticalScrollBar();
    // Qt emits actionTriggered for user actions, with sliderPosition already moved while the value
    // still holds the old place, so sliderPosition is passed on.
    QObject::connect(pBar, &QAbstractSlider::actionTriggered, pList,
                     [this, pAlive = GetLifetime(), pBar](int nAction) {
                         if (!pAlive.expired())
                             OnVScroll(ScrollCodeOfSliderAction(nAction), UINT(pBar->sliderPosition()), nullptr);
                     });
    QObject::connect(pList, &QListWidget::currentRowChanged, pList, [this, pAlive = GetLifetime()](int) {
        if (!pAlive.expired())
            OnSelChange();
    });
}

// Posts the call so that it runs after the list has finished handling the event. The parent may be
// gone by then, so its lifetime is checked when the task runs.
void CScrollListBox::PostToParent(std::function<void(CWnd&)> call)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    PostTask([pParent, pAlive = pParent->GetLifetime(), call = std::move(call)] {
        if (!pAlive.expired())
            call(*pParent);
    });
}

void CScrollListBox::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CListBox::OnVScroll(nSBCode, nPos, pScrollBar);
    PostToParent([nSBCode, nPos](CWnd& parent) { parent.OnVScroll(nSBCode, nPos, nullptr); });
}

void CScrollListBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The list moves its current row itself.
    CListBox::OnKeyDown(nChar, nRepCnt, nFlags);
    const UINT nCode = ScrollCodeOfKey(nChar);
    PostToParent([nCode](CWnd& parent) { parent.OnVScroll(nCode, 0, nullptr); });
}

void CScrollListBox::OnSelChange()
{
    // A selection change has no scroll code, so it goes out as one line up whichever way the row
    // moved. A key that moves the row can thus reach the parent twice, from here and from
    // OnKeyDown.
    PostToParent([](CWnd& parent) { parent.OnVScroll(SB_LINEUP, 0, nullptr); });
}

void CScrollListBox::OnLButtonDown(UINT nFlags, CPoint point)
{
    CListBox::OnLButtonDown(nFlags, point);
    QListWidget* pList = GetListWidget();
    const CWnd* pParent = GetParent();
    if (pList == nullptr || pParent == nullptr || pParent->GetSafeHwnd() == nullptr)
        return;
    // The point goes from the list's viewport to the screen and from there into the parent. It is
    // worked out now, as the widgets may have moved when the posted call runs.
    const QPoint global = pList->viewport()->mapToGlobal(QPoint(point.x, point.y));
    const CPoint inParent(pParent->GetSafeHwnd()->mapFromGlobal(global));
    PostToParent([nFlags, inParent](CWnd& parent) { parent.OnLButtonDown(nFlags, inParent); });
}

void CScrollListBox::SetListStyle(DWORD dwFlags)
{
    m_wStyle = WORD(dwFlags & 0xFFFF);
    if ((dwFlags & SLS_NO_REPAINT) != 0)
        return;
    // The current row is redrawn in any case; the styles tested below affect other rows too and
    // redraw the whole list.
    InvalidateItem(GetCurSel());
    if ((m_wStyle & (SLS_ITEM_COLOR | SLS_ENABLED_EITHER | SLS_ELLIPSIS)) != 0)
        Repaint();
}

void CScrollListBox::SetBkColorIndex(int nIndex)
{
    m_nBkColorIndex = nIndex;
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

int CScrollListBox::SetColumnGap(int nGap)
{
    if (nGap < 0)
        return -1;
    const int nPrevious = m_nColumnGap;
    m_nColumnGap = nGap;
    Repaint();
    return nPrevious;
}

int CScrollListBox::SetItemEnabled(int nRow, int nEnabled)
{
    ScrollListItemData* pRecord = GetItemRecord(nRow);
    if (pRecord == nullptr)
        return -1;
    pRecord->nEnabled = nEnabled;
    InvalidateItem(nRow);
    return nRow;
}

int CScrollListBox::IsItemEnabled(int nRow) const
{
    const ScrollListItemData* pRecord = GetItemRecord(nRow);
    return pRecord != nullptr ? pRecord->nEnabled : -1;
}

int CScrollListBox::SetColumnEnabled(int nColumn, int nEnabled)
{
    // With 2 stops the valid columns are 0, 1 and 2, hence m_nTabCount itself is allowed.
    if (nColumn < 0 || nColumn > m_nTabCount)
        return -1;
    m_columns[size_t(nColumn)].nEnabled = nEnabled;
    Repaint();
    return nColumn;
}

int CScrollListBox::IsColumnEnabled(int nColumn) const
{
    if (nColumn < 0 || nColumn > m_nTabCount)
        return -1;
    return m_columns[size_t(nColumn)].nEnabled;
}

std::int64_t CScrollListBox::GetItemUserData(int nRow) const
{
    // A stored value of -1 looks the same to the caller as a row without a record.
    const ScrollListItemData* pRecord = GetItemRecord(nRow);
    return pRecord != nullptr ? pRecord->nUserData : -1;
}

int CScrollListBox::SetItemUserData(int nRow, std::int64_t nValue)
{
    ScrollListItemData* pRecord = GetItemRecord(nRow);
    if (pRecord == nullptr)
        return -1;
    pRecord->nUserData = nValue;
    return 0;
}

int CScrollListBox::SetItemText(int nRow, const char* lpszText)
{
    // Changes the text in place while the list's own change signals are held back. Null text
    // empties the row; a row that does not exist gives -1.
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr && nRow >= 0 ? pList->item(nRow) : nullptr;
    if (pItem == nullptr)
        return -1;
    {
        // The row stays the same item: its record, check state and
        // selection are kept.
        CSignalBlocker blocker(pList);
        pItem->setText(QString::fromUtf8(lpszText != nullptr ? lpszText : ""));
    }
    Repaint();
    return nRow;
}

void CScrollListBox::InvalidateItem(int nRow)
{
    CRect rect;
    if (nRow < 0 || GetItemRect(nRow, &rect) == LB_ERR)
        return;
    InvalidateRect(&rect, FALSE);
}

void CScrollListBox::Repaint()
{
    if (QListWidget* pList = GetListWidget())
        pList->viewport()->update();
}

// Starts from the column's colour, or the item's under SLS_ITEM_COLOR. Selection replaces it
// unless SLS_KEEP_TEXT_COLOR is set, but under SLS_ITEM_COLOR an item colour that differs from the
// column's wins even over the selection. The disabled colour overrides them all.
COLORREF CScrollListBox::GetItemTextColor(const ScrollListItemData& item, int nColumn, bool bSelected) const
{
    if (!IsWindowEnabled())
        return GetThemeColor(TCR_DISABLED_TEXT);
    const ScrollListItemData& column = m_columns[size_t(std::clamp(nColumn, 0, m_nTabCount))];
    const bool bItemColour = (m_wStyle & SLS_ITEM_COLOR) != 0;
    COLORREF crColor = bItemColour ? item.crColor : column.crColor;
    if (bSelected && (m_wStyle & SLS_KEEP_TEXT_COLOR) == 0)
        crColor = GetThemeColor(TCR_HIGHLIGHTED_TEXT);
    if (bItemColour && item.crColor != column.crColor)
        crColor = item.crColor;
    // By default row and column must both be enabled; with SLS_ENABLED_EITHER one is enough. A
    // disabled row in an enabled column is grey in the first case and normal in the second.
    const bool bEnabled = (m_wStyle & SLS_ENABLED_EITHER) != 0 ? (item.nEnabled != 0 || column.nEnabled != 0)
                                                                : (item.nEnabled != 0 && column.nEnabled != 0);
    return bEnabled ? crColor : GetThemeColor(TCR_DISABLED_TEXT);
}

// Adds characters while they and the ellipsis still fit. With characters 10 wide, an ellipsis of
// 15 and a width of 50, three characters take 45 and a fourth would take 55, so three stay. If not
// even one fits, the ellipsis alone is returned.
CString CScrollListBox::CutTextToWidth(const CDC& dc, const CString& strText, int nWidth)
{
    if (nWidth <= 0)
        return CString();
    if (dc.GetTextExtent(strText).cx <= nWidth)
        return strText;
    CString strPrefix;
    int nPos = 0;
    bool bTooWide = false;
    while (nPos < strText.GetLength()) {
        // The minimum covers a text that ends in the middle of a character.
        const int nLength = std::min(Utf8CharLength(static_cast<unsigned char>(strText[nPos])),
                                     strText.GetLength() - nPos);
        const CString strChar = strText.Mid(nPos, nLength);
        strPrefix += strChar;
        nPos += nLength;
        if (dc.GetTextExtent(strPrefix + kScrollListEllipsis).cx > nWidth) {
            // Takes back all bytes of the character just added, so a multi-byte one is not split.
            strPrefix = strPrefix.Left(strPrefix.GetLength() - nLength);
            bTooWide = true;
            break;
        }
    }
    return bTooWide ? strPrefix + kScrollListEllipsis : strPrefix;
}

void CScrollListBox::DrawCell(CDC& dc, const CRect& rect, const CString& strText, const ScrollListItemData& item,
                              int nColumn, bool bSelected, COLORREF crBack)
{
    dc.FillSolidRect(&rect, crBack);
    dc.SetBkColor(crBack);
    dc.SetTextColor(GetItemTextColor(item, nColumn, bSelected));
    if (nColumn == m_nBulletColumn) {
        CRect square = rect;
        square.DeflateRect(kScrollListBulletInset, kScrollListBulletInset);
        const int nWidth = square.Width();
        const int nHeight = square.Height();
        // Makes the box square so that the ellipse is a circle, at the left of a wide cell and
        // vertically centred in a tall one. A cell of 30 by 14 shrinks to 26 by 10 and gives a
        // bullet 10 wide; one of 12 by 30 shrinks to 8 by 26 and moves down by 9.
        if (nWidth > nHeight) {
            square.right = square.left + nHeight;
        } else {
            square.top += (nHeight - nWidth) / 2;
            square.bottom = square.top + nWidth;
        }
        const COLORREF crBullet = GetThemeColor(TCR_TEXT);
        CPen pen(PS_SOLID, 1, crBullet);
        CBrush brush(crBullet);
        CPen* pOldPen = dc.SelectObject(&pen);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        dc.Ellipse(&square);
        // The old objects go back before the pen and brush are destroyed at the end of the block.
        dc.SelectObject(pOldBrush);
        dc.SelectObject(pOldPen);
        return;
    }
    CString strShown = strText;
    if ((m_wStyle & SLS_ELLIPSIS) != 0) {
        CRect room = rect;
        room.right -= m_nColumnGap;
        room.NormalizeRect();
        strShown = CutTextToWidth(dc, strText, room.Width());
    }
    CRect textRect = rect;
    textRect.left += kScrollListTextIndent;
    dc.DrawText(strShown, &textRect, kScrollListTextFormat);
}

void CScrollListBox::DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr || (lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0)
        return;
    const int nRow = int(lpDrawItemStruct->itemID);
    const ScrollListItemData* pItem = GetItemRecord(nRow);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pItem == nullptr || pDC == nullptr)
        return;
    CDC& dc = *pDC;
    // The DC comes from the caller, so its colours and mode are saved here and put back at the
    // end.
    const COLORREF crOldText = dc.GetTextColor();
    const COLORREF crOldBack = dc.GetBkColor();
    const int nOldMode = dc.GetBkMode();

    // A selected row looks unselected while the list is disabled, and also when the row itself is
    // disabled under SLS_NO_DISABLED_SEL.
    const bool bSelected = IsWindowEnabled() && (lpDrawItemStruct->itemState & ODS_SELECTED) != 0 &&
                           (pItem->nEnabled != 0 || (m_wStyle & SLS_NO_DISABLED_SEL) == 0);
    const COLORREF crBack = GetThemeColor(bSelected ? TCR_HIGHLIGHT : TCR_BASE);
    dc.SetBkMode(OPAQUE);
    CString strRow;
    GetText(nRow, strRow);
    const RECT& item = lpDrawItemStruct->rcItem;
    // Without stops the row is one cell as wide as the item; ellipsis and bullet belong to
    // DrawCell and do not apply.
    if (m_nTabCount == 0) {
        CRect rect(item);
        dc.FillSolidRect(&rect, crBack);
        dc.SetBkColor(crBack);
        dc.SetTextColor(GetItemTextColor(*pItem, 0, bSelected));
        dc.DrawText(strRow, &rect, kScrollListTextFormat);
    } else {
        // Stops are the left edges of the columns after the first. With stops 100 and 200 in an
        // item from 0 to 300 the columns are 0 to 100, 100 to 200 and 200 to 300.
        for (int j = 0; j <= m_nTabCount; ++j) {
            CRect rect(j == 0 ? item.left : m_stops[size_t(j - 1)], item.top,
                       j == 0 ? m_stops[0] : j == m_nTabCount ? item.right : m_stops[size_t(j)], item.bottom);
            DrawCell(dc, rect, ScrollListColumnText(strRow, j), *pItem, j, bSelected, crBack);
            // Clears the strip left of this column after the previous column was drawn: with a gap
            // of 4 and a column at 100 it covers 96 to 100.
            if (m_nColumnGap > 0) {
                const CRect gap(std::max(0, int(rect.left) - m_nColumnGap), rect.top, rect.left, rect.bottom);
                dc.FillSolidRect(&gap, crBack);
            }
        }
    }
    dc.SetTextColor(crOldText);
    dc.SetBkColor(crOldBack);
    dc.SetBkMode(nOldMode);
}

// ================================================================ CCheckScrollListBox

IMPLEMENT_DYNAMIC(CCheckScrollListBox, CScrollListBox)

CCheckScrollListBox::CCheckScrollListBox() = default;
CCheckScrollListBox::~CCheckScrollListBox() = default;

bool CCheckScrollListBox::GetCheck(int nRow) const
{
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr && nRow >= 0 ? pList->item(nRow) : nullptr;
    // A missing row and a partly checked one both count as unchecked.
    return pItem != nullptr && pItem->checkState() == Qt::Checked;
}

int CCheckScrollListBox::GetCheckedCount() const
{
    int nChecked = 0;
    for (int i = 0; i < GetCount(); ++i)
        nChecked += GetCheck(i) ? 1 : 0;
    return nChecked;
}

void CCheckScrollListBox::SetCheck(int nRow, bool bChecked)
{
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr && nRow >= 0 ? pList->item(nRow) : nullptr;
    if (pItem == nullptr)
        return;
    // Blocks the model's signals, so a state set from code is not announced to listeners as a
    // change.
    CSignalBlocker blocker(pList->model());
    pItem->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

void CCheckScrollListBox::SetCheckable(int nRow, bool bCheckable)
{
    SetItemFlag(Qt::ItemIsUserCheckable, nRow, bCheckable);
}

void CCheckScrollListBox::SetItemFlag(int nFlags, int nRow, bool bOn)
{
    QListWidget* pList = GetListWidget();
    QListWidgetItem* pItem = pList != nullptr && nRow >= 0 ? pList->item(nRow) : nullptr;
    if (pItem == nullptr)
        return;
    CSignalBlocker blocker(pList->model());
    Qt::ItemFlags flags = pItem->flags();
    // Switches the given flag and leaves the item's other flags as they were.
    flags.setFlag(Qt::ItemFlag(nFlags), bOn);
    pItem->setFlags(flags);
}

int CCheckScrollListBox::OnItemInserted(int nIndex, int nReserved)
{
    // The base attaches the record first. Setting a state, even unchecked, is what gives a Qt item
    // its check box; a row without one would show none.
    const int nRow = CScrollListBox::OnItemInserted(nIndex, nReserved);
    if (nRow >= 0)
        SetCheck(nRow, false);
    return nRow;
}

} // namespace qv
