/*
 * Draws a four-column structure table as linked boxes and lets the user edit it with buttons,
 * clicks and drags. The grid control passes its mouse events to the dialog, which edits m_working,
 * and the grid draws from that same table through a pointer. m_initial holds the starting state:
 * reset copies it back, voice checks compare against it, and a successful OK overwrites it with
 * the result. Press, move and release share m_pressed, m_lastPlace and m_nDragFlags. After an edit
 * that can shift lines, the scroll range is recomputed before the repaint, because drawing uses
 * the offset it may change.
 */
#include "UI/ScrStrucDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/CheckedMessageBox.h"
#include "UI/ScrStrucInfoDlg.h"

#include "ui_ScrStrucDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace qv {

namespace {

// COLORREF holds blue in the high byte and red in the low one, so these are a pale green fill, a
// pale blue fill and a pure blue frame.
constexpr COLORREF kScrStrucItemFill = 0x00F0FFF0;
constexpr COLORREF kScrStrucSelectedFill = 0x00FFF0F0;
constexpr COLORREF kScrStrucSelectedFrame = 0x00FF0000;
// Bit of m_nDragFlags set once a drag has changed the table; the release then leaves the selection
// alone. Bit 0x1 means that the pressed item was already selected.
constexpr int kScrStrucDragMoved = 0x2;
constexpr int kScrStrucDontShowAgainText = 30; // "Do not display this dialog box in the future"

} // namespace

// ---------------------------------------------------------------- grid

void CScrStrucCtrl::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
    // The table is set in OnInitDialog; a paint before that shows just the white background.
    if (m_pTable == nullptr)
        return;
    const int w = m_nColumnWidth;
    const auto boxOf = [&](int nColumn, const CScrStrucItem& item) {
        return CRect(nColumn * w + 1, item.m_nLine * kLineHeight - m_nOffset + 1, nColumn * w + w - kGap - 1,
                     (item.m_nLine + item.GetSpan()) * kLineHeight - m_nOffset - 1);
    };
    CPen selectedPen(PS_SOLID, 2, kScrStrucSelectedFrame);
    CPen framePen(PS_SOLID, 1, RGB(0, 0, 0));
    for (int c = 0; c < m_pTable->GetVisibleColumns(); ++c) {
        for (const CScrStrucItem& item : m_pTable->Items(c)) {
            const CRect box = boxOf(c, item);
            // The connector to the parent.
            if (c > 0) {
                // The parent is found by key in the column to the left. An item whose key matches
                // nothing there gets no connector.
                const CScrStrucItem* pParent =
                    m_pTable->GetItem(m_pTable->FindByKey(c - 1, item.m_nParentKey));
                if (pParent != nullptr) {
                    const CRect parentBox = boxOf(c - 1, *pParent);
                    // The old pen goes back after each use, because a pen must not be destroyed
                    // while it is still selected into the DC.
                    CPen* pOld = pDC->SelectObject(item.IsSelected() ? &selectedPen : &framePen);
                    pDC->MoveTo(box.left, (box.top + box.bottom) / 2);
                    pDC->LineTo(parentBox.right - 1, (parentBox.top + parentBox.bottom) / 2);
                    pDC->SelectObject(pOld);
                }
            }
            // Tested after the connector is drawn, so a box scrolled out of sight still shows its
            // line to a visible parent.
            if (box.bottom < 0 || box.top > client.bottom)
                continue;
            pDC->FillSolidRect(&box, item.IsSelected() ? kScrStrucSelectedFill : kScrStrucItemFill);
            CPen* pOld = pDC->SelectObject(item.IsSelected() ? &selectedPen : &framePen);
            pDC->MoveTo(box.left, box.top);
            pDC->LineTo(box.right, box.top);
            pDC->LineTo(box.right, box.bottom);
            pDC->LineTo(box.left, box.bottom);
            pDC->LineTo(box.left, box.top);
            pDC->SelectObject(pOld);
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(item.m_nColour);
            // Each spanned line shows its own entry of m_names, so the span must not exceed the
            // number of names. In a box with top 39 the second name is drawn between 59 and 76.
            for (int k = 0; k < item.GetSpan(); ++k) {
                CRect line(box.left + 2, box.top + k * kLineHeight + 1, box.right - 1,
                           box.top + (k + 1) * kLineHeight - 1);
                pDC->DrawText(item.m_names[size_t(k)], &line, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            }
        }
    }
}

void CScrStrucCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pDialog != nullptr)
        m_pDialog->GridButtonDown(nFlags, point);
}

void CScrStrucCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // Moves without the left button are dropped here, so hovering does not reach the drag code.
    if (m_pDialog != nullptr && (nFlags & MK_LBUTTON) != 0)
        m_pDialog->GridMouseMove(nFlags, point);
}

void CScrStrucCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_pDialog != nullptr)
        m_pDialog->GridButtonUp(nFlags, point);
}

void CScrStrucCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (m_pDialog != nullptr)
        m_pDialog->GridContextMenu(point);
}

// ---------------------------------------------------------------- dialog

CScrStrucDlg::CScrStrucDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    m_working.SetVisibleColumns(4);
    RegisterFormFactory<Ui::CScrStrucDlg>([this](Ui::CScrStrucDlg& ui, QVQtDialog*) {
        // The control IDs tie the Qt widgets to the dialog's exchange code; IDC_GRID on paintFrame
        // is the one DoDataExchange looks for.
        const struct {
            QObject* pWidget;
            int nID;
        } ids[] = {
            {ui.btnAdd, IDC_ADD},         {ui.btnRemove, IDC_REMOVE}, {ui.btnDuplicate, IDC_DUPLICATE},
            {ui.btnReset, IDC_RESET},     {ui.btnArrange, IDC_ARRANGE}, {ui.btnJoin, IDC_JOIN},
            {ui.btnIsolate, IDC_ISOLATE}, {ui.checkBoxShowVoices, IDC_SHOW_VOICES}, {ui.paintFrame, IDC_GRID},
            {ui.scrollBar, IDC_SCROLL},
        };
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        QObject::connect(ui.btnAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
        QObject::connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
        QObject::connect(ui.btnDuplicate, &QPushButton::clicked, this, [this] { OnDuplicate(); });
        QObject::connect(ui.btnReset, &QPushButton::clicked, this, [this] { OnReset(); });
        QObject::connect(ui.btnArrange, &QPushButton::clicked, this, [this] { OnArrange(); });
        QObject::connect(ui.btnIsolate, &QPushButton::clicked, this, [this] { OnIsolate(); });
        QObject::connect(ui.btnJoin, &QPushButton::clicked, this, [this] { OnJoin(); });
        // Connected to clicked, which setChecked does not emit, so setting the box in OnInitDialog
        // does not run OnShowVoices.
        QObject::connect(ui.checkBoxShowVoices, &QCheckBox::clicked, this, [this] { OnShowVoices(); });
        // Also fires when code moves the bar, as OnOK does, or when a smaller range clamps its
        // value, so the drawing offset follows the bar in those cases too.
        QObject::connect(ui.scrollBar, &QScrollBar::valueChanged, this, [this](int nValue) {
            m_grid.m_nOffset = nValue;
            Repaint();
        });
        // Fills the placeholder in the label's text with the key name, so a translated text has to
        // keep the placeholder.
        ui.labelInfo->setText(ui.labelInfo->text().arg(QObject::tr("Ctrl")));
    });
}

CScrStrucDlg::~CScrStrucDlg()
{
    // Done here while m_grid and the tables still exist; they are already gone when the base class
    // destructor runs.
    DestroyWindow();
}

Ui::CScrStrucDlg* CScrStrucDlg::Form() const
{
    // Null as long as there is no dialog widget, which is why the callers test the result before
    // using it.
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CScrStrucDlg>() : nullptr;
}

void CScrStrucDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRID, m_grid);
}

BOOL CScrStrucDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // Edits go to a copy, so closing the dialog without a successful OK leaves m_initial as the
    // caller set it.
    m_working = m_initial;
    m_working.UpdateLineCount();
    // Points at the member itself, so later assignments to m_working, as in a reset or an undone
    // drag, show up without setting the pointer again.
    m_grid.m_pTable = &m_working;
    m_grid.m_pDialog = this;
    if (Ui::CScrStrucDlg* pForm = Form()) {
        pForm->paintFrame->SetOwner(&m_grid);
        pForm->checkBoxShowVoices->setChecked(m_working.GetVisibleColumns() == 4);
    }
    LayoutColumns();
    UpdateButtons();
    OnArrange();
    return TRUE;
}

void CScrStrucDlg::LayoutColumns()
{
    Ui::CScrStrucDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The last column needs no gap at its right, so one gap is added before dividing: a frame 760
    // wide gives (760 + 40) / 4 = 200, and the fourth column's boxes end within 4 * 200 - 40 =
    // 760. The minimum of 50 keeps boxes at a positive width and PlaceOf from dividing by zero.
    const int w = (pForm->paintFrame->width() + CScrStrucCtrl::kGap) / 4;
    m_grid.m_nColumnWidth = std::max(w, CScrStrucCtrl::kGap + 10);
    QLabel* labels[4] = {pForm->labelRozDocs, pForm->labelScoreParts, pForm->labelParts, pForm->labelVoices};
    for (int i = 0; i < 4; ++i)
        labels[i]->setGeometry(i * m_grid.m_nColumnWidth, 0, m_grid.m_nColumnWidth - (i == 3 ? CScrStrucCtrl::kGap : 0),
                               20);
    UpdateScrollRange();
}

void CScrStrucDlg::UpdateScrollRange()
{
    Ui::CScrStrucDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The last voice can span several lines, so its extra lines are added to the line count. With
    // 30 lines and a span of 2 the content is 31 * 19 = 589 pixels, and a frame 400 high gives a
    // scroll range of 0 to 189. The line count must be current before this runs.
    const std::vector<CScrStrucItem>& voices = m_working.Items(CScrStrucTable::COLUMN_VOICES);
    const int nLastSpan = voices.empty() ? 1 : voices.back().GetSpan();
    const int nContent = (m_working.GetLineCount() + nLastSpan - 1) * CScrStrucCtrl::kLineHeight;
    const int nHeight = pForm->paintFrame->height();
    QScrollBar* pBar = pForm->scrollBar;
    if (nContent > nHeight) {
        pBar->setRange(0, nContent - nHeight);
        pBar->setPageStep(nHeight);
        pBar->setSingleStep(CScrStrucCtrl::kLineHeight);
        pBar->setEnabled(true);
    } else {
        // When everything fits, the offset and the bar go back to 0 together; otherwise the grid
        // could stay shifted with the bar disabled.
        m_grid.m_nOffset = 0;
        pBar->setRange(0, 0);
        pBar->setEnabled(false);
    }
}

void CScrStrucDlg::Repaint()
{
    m_grid.Invalidate();
    if (Ui::CScrStrucDlg* pForm = Form())
        pForm->paintFrame->update();
}

void CScrStrucDlg::UpdateButtons()
{
    Ui::CScrStrucDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The number of selected items and whether a voice is among them decide the buttons. Two
    // selected score parts enable Remove, Isolate and Join but neither Add nor Duplicate.
    const int a = m_working.SelectedCount();
    const ScrStrucPos first = m_working.FirstSelected();
    bool v = false;
    for (const CScrStrucItem& item : m_working.Items(CScrStrucTable::COLUMN_VOICES))
        v = v || item.IsSelected();
    // Add also works with nothing selected, since OnAdd then asks for the column.
    pForm->btnAdd->setEnabled(a <= 1 && !v);
    pForm->btnRemove->setEnabled(a > 0);
    pForm->btnIsolate->setEnabled(a > 0);
    pForm->btnDuplicate->setEnabled(a == 1 && !v);
    pForm->btnJoin->setEnabled(a >= 2 && !v && first.nColumn == CScrStrucTable::COLUMN_SCORE_PARTS);
}

CString CScrStrucDlg::ValidationMessage(int nCode)
{
    CString message;
    // Codes outside 1 to 6 have no message and give an empty string.
    if (nCode < 1 || nCode > 6)
        return message;
    // Indexed by the validation code; 0 marks a message without a number to fill in.
    const int nLimits[7] = {0, 0, 0, CScrStrucTable::kMaxScoreParts, CScrStrucTable::kMaxParts,
                            CScrStrucTable::kMaxVoices, 0};
    CString format;
    // The message IDs must run in the order of the codes: code 4 loads the first ID plus 3 and
    // gets kMaxParts as its number.
    format.LoadString(UINT(IDS_FIRST_VALIDATION_MESSAGE + nCode - 1));
    if (nLimits[nCode] != 0)
        message.Format(format.GetString(), nLimits[nCode]);
    else
        message = format;
    return message;
}

void CScrStrucDlg::OnOK()
{
    // Sorted first, because the offender is reported as a column and index, which sorting could
    // change.
    m_working.SortAll();
    ScrStrucPos offender;
    int nCode = m_working.Validate(&offender);
    // Score parts go before documents, since dropping them can leave a document childless. The
    // second check is needed because the removals shift positions and another error may remain.
    if (nCode == CScrStrucTable::NO_CHILD) {
        m_working.RemoveChildlessScoreParts();
        m_working.RemoveChildlessDocuments();
        nCode = m_working.Validate(&offender);
    }
    // Has to come before m_initial is overwritten, as the sources are compared with the initial
    // table.
    if (nCode == CScrStrucTable::VALID)
        nCode = m_working.CheckVoiceSources(m_initial, &offender);
    if (nCode == CScrStrucTable::VALID) {
        m_initial = m_working;
        EndDialog(IDOK);
        return;
    }
    // On failure the dialog stays open with the sorted table. The range is renewed before
    // scrolling, because the target is limited to the bar's maximum.
    m_working.UpdateLineCount();
    UpdateScrollRange();
    if (const CScrStrucItem* pItem = m_working.GetItem(offender)) {
        if (Ui::CScrStrucDlg* pForm = Form()) {
            const int y = pItem->m_nLine * CScrStrucCtrl::kLineHeight;
            if (y < pForm->scrollBar->value() || y >= pForm->scrollBar->value() + pForm->paintFrame->height())
                pForm->scrollBar->setValue(std::min(y, pForm->scrollBar->maximum()));
        }
    }
    UpdateButtons();
    Repaint();
    AfxMessageBox(ValidationMessage(nCode), MB_ICONEXCLAMATION);
}

void CScrStrucDlg::OnAdd()
{
    const ScrStrucPos first = m_working.FirstSelected();
    int nColumn = first.nColumn;
    int nLine = 0;
    // With an item selected, the new one goes into the same column at the same line. Without one,
    // a menu under the Add button asks for the column.
    if (const CScrStrucItem* pItem = m_working.GetItem(first)) {
        nLine = pItem->m_nLine;
    } else {
        QMenu menu;
        const char* names[4] = {"Document", "Score Part", "Part", "Voice"};
        // The action's data is the column number, so the names must stay in column order.
        for (int i = 0; i < 4; ++i)
            menu.addAction(QObject::tr(names[i]))->setData(i);
        Ui::CScrStrucDlg* pForm = Form();
        QAction* pChosen = pForm != nullptr ? menu.exec(pForm->btnAdd->mapToGlobal(pForm->btnAdd->rect().bottomLeft()))
                                            : nullptr;
        // The menu was dismissed, or there is no form to place it on; nothing has been changed
        // yet.
        if (pChosen == nullptr)
            return;
        nColumn = pChosen->data().toInt();
    }
    if (nColumn == CScrStrucTable::COLUMN_PARTS && m_working.Items(CScrStrucTable::COLUMN_PARTS).size() >= 3)
        return;
    const int nIndex = m_working.InsertItem(nColumn, nLine);
    // A negative index means that nothing was inserted, and the selection stays as it was.
    if (nIndex < 0)
        return;
    m_working.ClearSelection(-1);
    // The key, not the index, links the child below to this item and finds it again for selecting.
    const short nKey = m_working.Items(nColumn)[size_t(nIndex)].m_nKey;
    if (nColumn > 0) {
        // The parent of the nearest earlier item that has one, else the
        // first item of the previous column.
        short nParent = -1;
        // A negative key means no parent. For a new item at index 3, an item 2 without a parent is
        // passed over and the parent of item 1 is taken. If the previous column is empty too, the
        // new item stays without a parent.
        for (int i = nIndex - 1; i >= 0 && nParent < 0; --i)
            nParent = m_working.Items(nColumn)[size_t(i)].m_nParentKey;
        if (nParent < 0 && !m_working.Items(nColumn - 1).empty())
            nParent = m_working.Items(nColumn - 1).front().m_nKey;
        m_working.Items(nColumn)[size_t(nIndex)].m_nParentKey = nParent;
    }
    if (nColumn == CScrStrucTable::COLUMN_DOCUMENTS) {
        // A new document gets a score part at once, linked to it through the document's key.
        const int nChild = m_working.InsertItem(CScrStrucTable::COLUMN_SCORE_PARTS, nLine);
        if (nChild >= 0)
            m_working.Items(CScrStrucTable::COLUMN_SCORE_PARTS)[size_t(nChild)].m_nParentKey = nKey;
    }
    m_working.GetItem(m_working.FindByKey(nColumn, nKey))->SetSelected(true);
    // Two columns have changed, so the whole table is arranged; OnArrange also refreshes the
    // range, the buttons and the drawing.
    if (nColumn == CScrStrucTable::COLUMN_DOCUMENTS) {
        OnArrange();
        return;
    }
    m_working.UpdateLineCount();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

// Removes the items of one column whose selected state equals bSelected. With B selected among A,
// B and C, true leaves A and C, and false leaves B.
void CScrStrucDlg::RemoveInColumnOfFirst(bool bSelected)
{
    const ScrStrucPos first = m_working.FirstSelected();
    // Without a selection there is no column to work on; for Isolate this also prevents every item
    // from counting as unselected and being removed.
    if (!first.IsValid())
        return;
    // Runs from the end so that a removal does not shift the indexes still to be visited. The size
    // is tested again on each pass in case a removal shortened the column by more than one.
    for (int i = int(m_working.Items(first.nColumn).size()) - 1; i >= 0; --i) {
        if (i < int(m_working.Items(first.nColumn).size()) &&
            m_working.Items(first.nColumn)[size_t(i)].IsSelected() == bSelected)
            m_working.RemoveItem({first.nColumn, i});
    }
    m_working.UpdateLineCount();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::OnRemove()
{
    RemoveInColumnOfFirst(true);
}

void CScrStrucDlg::OnIsolate()
{
    RemoveInColumnOfFirst(false);
}

void CScrStrucDlg::OnDuplicate()
{
    const ScrStrucPos first = m_working.FirstSelected();
    const CScrStrucItem* pItem = m_working.GetItem(first);
    if (pItem == nullptr)
        return;
    const int nCopy = m_working.DuplicateItem(first, first.nColumn, pItem->m_nLine + 1);
    m_working.ClearSelection(-1);
    // The selection passes to the copy; a negative index means there is none, and nothing stays
    // selected.
    if (nCopy >= 0)
        m_working.Items(first.nColumn)[size_t(nCopy)].SetSelected(true);
    m_working.UpdateLineCount();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::OnReset()
{
    // The number of visible columns is a choice of view, not an edit, so it survives the reset.
    const int nVisible = m_working.GetVisibleColumns();
    m_working = m_initial;
    m_working.SetVisibleColumns(nVisible);
    OnArrange();
}

void CScrStrucDlg::OnArrange()
{
    m_working.Arrange();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::OnJoin()
{
    // There is no check of the selection here; UpdateButtons enables the button just for two or
    // more items, no voice among them, the first one a score part.
    m_working.Join();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::OnShowVoices()
{
    // With three columns PlaceOf reports column -1 over the voices, so the mouse cannot reach them
    // while they are hidden.
    if (Ui::CScrStrucDlg* pForm = Form())
        m_working.SetVisibleColumns(pForm->checkBoxShowVoices->isChecked() ? 4 : 3);
    m_working.UpdateLineCount();
    UpdateScrollRange();
    UpdateButtons();
    Repaint();
}

// ---------------------------------------------------------------- mouse

std::pair<int, int> CScrStrucDlg::PlaceOf(CPoint point) const
{
    const int w = m_grid.m_nColumnWidth;
    const int nColumn = point.x / w;
    // With w 200, x 250 is in column 1, whose boxes end before 2 * 200 - 40 = 360, while x 370
    // lies in the gap and gives -1. The test for x at or below 0 is needed because division rounds
    // -5 / 200 to column 0.
    if (point.x <= 0 || point.x >= (nColumn + 1) * w - CScrStrucCtrl::kGap || nColumn >= m_working.GetVisibleColumns())
        return {-1, (point.y + m_grid.m_nOffset) / CScrStrucCtrl::kLineHeight};
    return {nColumn, (point.y + m_grid.m_nOffset) / CScrStrucCtrl::kLineHeight};
}

void CScrStrucDlg::GridButtonDown(UINT nFlags, CPoint point)
{
    m_pressed = {};
    m_nDragFlags = 0;
    m_lastPlace = PlaceOf(point);
    // Shift and Ctrl held together count as neither and act like a plain click.
    const bool bShift = (nFlags & MK_SHIFT) != 0 && (nFlags & MK_CONTROL) == 0;
    const bool bCtrl = (nFlags & MK_CONTROL) != 0 && (nFlags & MK_SHIFT) == 0;
    const ScrStrucPos hit = m_lastPlace.first >= 0 ? m_working.HitTest(m_lastPlace.first, m_lastPlace.second, true)
                                                   : ScrStrucPos{};
    if (CScrStrucItem* pItem = m_working.GetItem(hit)) {
        m_pressed = hit;
        // A selected item keeps the selection for now, so that a group can be dragged by any of
        // its items; GridButtonUp decides what a mere click does.
        if (pItem->IsSelected()) {
            m_nDragFlags |= 0x1;
        } else {
            const ScrStrucPos first = m_working.FirstSelected();
            // A range needs both ends in one column. Shift on another column falls through to a
            // plain selection.
            if (bShift && first.nColumn == hit.nColumn) {
                m_working.SelectRange(first, hit);
            } else if (bCtrl) {
                m_working.ClearSelection(hit.nColumn);
                pItem->SetSelected(true);
            } else {
                m_working.ClearSelection(-1);
                m_working.GetItem(hit)->SetSelected(true);
            }
        }
    } else if ((nFlags & MK_CONTROL) == 0) {
        m_working.ClearSelection(-1);
    }
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::GridMouseMove(UINT, CPoint point)
{
    // Null when the press hit no item or when a refused drag has ended; the move is then ignored.
    const CScrStrucItem* pPressed = m_working.GetItem(m_pressed);
    if (pPressed == nullptr)
        return;
    const std::pair<int, int> place = PlaceOf(point);
    // Work is done once per grid place, not for each pixel moved inside it.
    if (place == m_lastPlace)
        return;
    m_lastPlace = place;
    if (place.first == m_pressed.nColumn && place.second != pPressed->m_nLine) {
        if (m_working.MoveSelected(m_pressed.nColumn, place.second - pPressed->m_nLine))
            m_nDragFlags |= kScrStrucDragMoved;
    } else if (place.first >= 0 && place.first == m_pressed.nColumn - 1) {
        // Dragging onto an item one column to the left makes that item the parent of the selected
        // items in the pressed column.
        const ScrStrucPos parent = m_working.HitTest(place.first, place.second, true);
        if (const CScrStrucItem* pParent = m_working.GetItem(parent)) {
            // The whole table is saved, because several items may get a new parent and a refused
            // drop must undo them all.
            const CScrStrucTable saved = m_working;
            const short nParentKey = pParent->m_nKey;
            for (CScrStrucItem& item : m_working.Items(m_pressed.nColumn)) {
                if (item.IsSelected())
                    item.m_nParentKey = nParentKey;
            }
            // Just this one result refuses the drop; other problems are left to the check in OnOK.
            if (m_working.CheckVoiceSources(m_initial, nullptr) == CScrStrucTable::MIXED_VOICE_SOURCES) {
                const int nVisible = m_working.GetVisibleColumns();
                m_working = saved;
                m_working.SetVisibleColumns(nVisible);
                MessageBeep(0);
                // Ends the drag, so further moves do nothing until the next press.
                m_pressed = {};
                // The warning waits for the release, as a message box here would open with the
                // button still down.
                m_bPendingWarning = true;
            } else {
                m_nDragFlags |= kScrStrucDragMoved;
            }
        }
    }
    m_working.UpdateLineCount();
    UpdateScrollRange();
    Repaint();
}

void CScrStrucDlg::GridButtonUp(UINT nFlags, CPoint)
{
    const bool bShiftAlone = (nFlags & MK_SHIFT) != 0 && (nFlags & MK_CONTROL) == 0;
    // After a drag the selection stays as it is, and with Shift alone the range made at the press
    // is kept.
    if ((m_nDragFlags & kScrStrucDragMoved) == 0 && !bShiftAlone) {
        if (CScrStrucItem* pItem = m_working.GetItem(m_pressed)) {
            if ((nFlags & MK_CONTROL) == 0) {
                // A click on one of three selected items leaves it alone selected; a second click
                // finds it the sole selection and clears it. An item that was unselected at the
                // press stays selected.
                const bool bOnlySelected = (m_nDragFlags & 0x1) != 0 && m_working.SelectedCount() == 1;
                m_working.ClearSelection(-1);
                m_working.GetItem(m_pressed)->SetSelected(!bOnlySelected);
            } else if ((m_nDragFlags & 0x1) != 0) {
                // With Ctrl, an item selected before the press is taken out of the selection; one
                // that the press has just added stays.
                pItem->SetSelected(false);
            }
        }
    }
    if (m_bPendingWarning) {
        // Cleared before the box opens, since its message loop can deliver further mouse events to
        // this dialog.
        m_bPendingWarning = false;
        CWinApp* pApp = AfxGetApp();
        IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
        const PropertyId nShow = PropertyId(kShowMixedVoicesWarning);
        // Without application properties the warning is shown each time, and the tick in its box
        // cannot be stored.
        if (pProperties == nullptr || pProperties->GetLocalBool(nShow)) {
            int nCheck = 0;
            CheckedMessageBox(CCheckedMessageBox::kProductTitleId, IDS_MIXED_VOICES_WARNING,
                              kScrStrucDontShowAgainText, MB_ICONEXCLAMATION, &nCheck, this);
            if (nCheck != 0 && pProperties != nullptr)
                pProperties->SetLocalBool(nShow, FALSE);
        }
    }
    m_pressed = {};
    m_nDragFlags = 0;
    UpdateButtons();
    Repaint();
}

void CScrStrucDlg::GridContextMenu(CPoint point)
{
    const std::pair<int, int> place = PlaceOf(point);
    const ScrStrucPos hit = place.first >= 0 ? m_working.HitTest(place.first, place.second, true) : ScrStrucPos{};
    CScrStrucItem* pItem = m_working.GetItem(hit);
    Ui::CScrStrucDlg* pForm = Form();
    // There is no menu over empty space or a gap, and the selection is left alone.
    if (pItem == nullptr || pForm == nullptr)
        return;
    m_working.ClearSelection(hit.nColumn);
    // The item must be selected before the menu opens, because the handlers work on the first
    // selected item and are not told which one was clicked.
    pItem->SetSelected(true);
    UpdateButtons();
    Repaint();
    // The menu goes with the dialog or when it closes, whichever comes first.
    auto* pMenu = new QMenu(pForm->paintFrame);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    const struct {
        const char* pszText;
        // Calls through these member pointers are virtual, so an override in a derived class is
        // the one that runs.
        void (CScrStrucDlg::*handler)();
    } entries[] = {{QT_TR_NOOP("Insert"), &CScrStrucDlg::OnAdd},
                   {QT_TR_NOOP("Remove"), &CScrStrucDlg::OnRemove},
                   {QT_TR_NOOP("Duplicate"), &CScrStrucDlg::OnDuplicate},
                   {QT_TR_NOOP("Properties"), &CScrStrucDlg::OnProperties}};
    for (const auto& entry : entries) {
        QAction* pAction = pMenu->addAction(QObject::tr(entry.pszText));
        QObject::connect(pAction, &QAction::triggered, this, [this, handler = entry.handler] { (this->*handler)(); });
    }
    // popup returns at once, unlike exec in OnAdd, so the menu has to outlive this method and is
    // created on the heap.
    pMenu->popup(pForm->paintFrame->mapToGlobal(QPoint(point.x, point.y)));
}

void CScrStrucDlg::OnProperties()
{
    const ScrStrucPos first = m_working.FirstSelected();
    CScrStrucItem* pItem = m_working.GetItem(first);
    if (pItem == nullptr)
        return;
    CScrStrucInfoDlg dialog(this);
    dialog.m_strName = pItem->GetJoinedName();
    dialog.m_strInfo = CScrStrucInfoDlg::DescribeItem(m_working, first);
    // A voice is named after its instrument.
    dialog.m_bNameEditable = first.nColumn < CScrStrucTable::COLUMN_VOICES ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return;
    // The item keeps a line per source: the name goes on its first line,
    // the others are left blank (the item's name leaves them out).
    if (CScrStrucItem* pEdited = m_working.GetItem(first)) {
        // An unchanged name leaves the lines alone; otherwise a plain OK would merge the names of
        // several sources into the first line. Renaming an item with the lines A and B to Horn
        // gives Horn and a blank line.
        if (dialog.m_strName != pEdited->GetJoinedName()) {
            for (CString& name : pEdited->m_names)
                name.Empty();
            if (pEdited->m_names.empty())
                pEdited->m_names.emplace_back();
            pEdited->m_names.front() = dialog.m_strName;
        }
    }
    Repaint();
}

} // namespace qv
