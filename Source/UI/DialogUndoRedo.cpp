#include "UI/DialogUndoRedo.h"

#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Score.h"
#include "UI/MidiViews/MidiView.h"

#include "ui_DialogUndoRedo.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QListWidget>

#include <algorithm>

namespace qv {

namespace {

constexpr int kUndoListManyUndo = 61600; // "Undo %i actions"
constexpr int kUndoListManyRedo = 61601; // "Redo %i actions"
constexpr int kUndoListOneUndo = 61602;  // "Undo 1 action"
constexpr int kUndoListOneRedo = 61603;  // "Redo 1 action"
constexpr int kUndoListMostRows = 31;
constexpr int kUndoListExtraHeight = 19;

} // namespace

// ---------------------------------------------------------------- the list

CMenuListBox::CMenuListBox(CDialogUndoRedo* pOwner) : m_pOwner(pOwner) {}

CMenuListBox::~CMenuListBox() = default;

bool CMenuListBox::SelectDownTo(CPoint point)
{
    QListWidget* pList = GetListWidget();
    if (pList == nullptr)
        return false;
    const QSignalBlocker quiet(pList);
    if (point.y < 0) {
        pList->clearSelection();
        return false;
    }
    const int nRowHeight = GetItemHeight(0);
    const int nTop = std::max(GetTopIndex(), 0);
    // Without rows there is no row height to divide by: the first row.
    m_nHoverRow = (nRowHeight > 0 ? point.y / nRowHeight : 0) + nTop;
    const int nCount = GetCount();
    if (nCount > 0 && m_nHoverRow >= nCount - 1)
        m_nHoverRow = nCount - 1;
    for (int i = 0; i < nCount; ++i)
        pList->item(i)->setSelected(i <= m_nHoverRow);
    return true;
}

void CMenuListBox::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (m_pOwner == nullptr)
        return;
    m_pOwner->OnListHover(SelectDownTo(point) ? m_nHoverRow : -1);
}

void CMenuListBox::OnLButtonDown(UINT /*nFlags*/, CPoint /*point*/)
{
    // Taken here (the activation before it may have let it pass): the
    // widget would toggle the row under the pointer.
    SetEventHandled(TRUE);
}

void CMenuListBox::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    // The bridge reports the release on the viewport; the rows count from
    // the list's own top-left corner.
    QListWidget* pList = GetListWidget();
    if (pList != nullptr)
        point = CPoint(pList->viewport()->mapTo(pList, QPoint(point.x, point.y)));
    SelectDownTo(point);
    if (m_pOwner != nullptr)
        m_pOwner->OnSelChange();
    Default();
}

// ---------------------------------------------------------------- the dialog

CDialogUndoRedo::CDialogUndoRedo(CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_list(this)
{
    RegisterFormFactory<Ui::CDialogUndoRedo>([this](Ui::CDialogUndoRedo& ui, QVQtDialog* pWidget) {
        SetControlID(ui.listWidget, IDC_LIST, 0);
        SetControlID(ui.label, IDC_LABEL, 0);
        pWidget->setWindowFlag(Qt::Dialog, false);
        pWidget->setWindowFlag(Qt::Popup, true);
        pWidget->setMouseTracking(true);
        // A selection the user changes with the keyboard chooses as well; the
        // list is refilled while hidden, which must undo nothing.
        QObject::connect(ui.listWidget, &QListWidget::itemSelectionChanged, this, [this] {
            if (IsWindowVisible())
                OnSelChange();
        });
    });
}

CDialogUndoRedo::~CDialogUndoRedo() = default;

Ui::CDialogUndoRedo* CDialogUndoRedo::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CDialogUndoRedo>() : nullptr;
}

void CDialogUndoRedo::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CDialogUndoRedo::OnInitDialog()
{
    CDialog::OnInitDialog();
    Ui::CDialogUndoRedo* pForm = Form();
    QWidget* pDialog = GetSafeHwnd();
    if (pForm == nullptr || pDialog == nullptr)
        return TRUE;
    QListWidget* pList = pForm->listWidget;
    pList->setMouseTracking(true);
    pList->viewport()->setMouseTracking(true);
    // Every move over the dialog, the list or its rows reaches OnMouseMove in
    // dialog coordinates; the widgets still see it.
    auto* pMoves = new LambdaEventFilter(pDialog);
    pMoves->SetHandler(int(QEvent::MouseMove), [this, pDialog](QObject*, QEvent* pEvent) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const QPoint point = pDialog->mapFromGlobal(pMouse->globalPosition().toPoint());
        OnMouseMove(0, CPoint(point));
        return false;
    });
    for (QObject* pWatched : {static_cast<QObject*>(pDialog), static_cast<QObject*>(pList),
                              static_cast<QObject*>(pList->viewport())})
        pWatched->installEventFilter(pMoves);
    m_list.InstallEventFilter({int(QEvent::MouseButtonPress), int(QEvent::MouseButtonRelease)}, pList->viewport());
    return TRUE;
}

void CDialogUndoRedo::OnMouseMove(UINT nFlags, CPoint point)
{
    Ui::CDialogUndoRedo* pForm = Form();
    if (pForm != nullptr) {
        const QRect rectList = pForm->listWidget->geometry();
        // Over the list, or above it: the list follows the pointer.
        const bool bAbove = point.y < rectList.top() && point.x >= rectList.left() && point.x <= rectList.right();
        if (rectList.contains(QPoint(point.x, point.y)) || bAbove) {
            m_list.OnMouseMove(nFlags, CPoint(point.x - rectList.left(), point.y - rectList.top()));
            Invalidate(TRUE);
            return;
        }
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CDialogUndoRedo::OnListHover(int nRow)
{
    const bool bUndo = m_nCommand != ID_EDIT_REDO;
    CString strLabel;
    if (nRow == 0)
        strLabel.LoadString(bUndo ? kUndoListOneUndo : kUndoListOneRedo);
    else if (nRow > 0)
        strLabel.Format(UINT(bUndo ? kUndoListManyUndo : kUndoListManyRedo), nRow + 1);
    SetDlgItemText(IDC_LABEL, strLabel);
}

void CDialogUndoRedo::PlaceUnder(const CRect& rectButton, int nCount)
{
    const int nRowHeight = m_list.GetItemHeight(0);
    const int nHeight = nRowHeight * std::min(nCount + 1, kUndoListMostRows) + kUndoListExtraHeight;
    MoveWindow(rectButton.left, rectButton.bottom, kWidth, nHeight);
}

void CDialogUndoRedo::OnSelChange()
{
    if (m_pMainFrame == nullptr)
        return;
    CFrameWnd* pFrame = m_pMainFrame->GetActiveFrame();
    CView* pView = pFrame != nullptr ? pFrame->GetActiveView() : nullptr;
    auto* pDocument = pView != nullptr ? dynamic_cast<CScoreWindowDoc*>(pView->GetDocument()) : nullptr;
    if (pDocument == nullptr)
        return;
    const int nSteps = m_list.GetHoverRow() + 1;
    CUndoHistory& history = pDocument->GetHistory();
    for (int i = 0; i < nSteps; ++i) {
        if (m_nCommand == ID_EDIT_UNDO)
            history.Undo();
        else if (m_nCommand == ID_EDIT_REDO)
            history.Redo();
    }
    if (pDocument->OwnsScore()) {
        pDocument->GetScore()->RelayoutParts();
        pDocument->GetScore()->RelayoutParts();
    }
    // The list may be open over a MIDI view whose model the steps made again.
    RebuildMidiDocumentViews(pDocument);
    ReleaseCapture();
    EndDialog(IDOK);
}

} // namespace qv
