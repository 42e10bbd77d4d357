/*
 * Edits the staff groups of a table supplied by the caller, as flag bits on its rows. Each kind of
 * group has a member, a start and an end bit, reached by shifting the member bit, so the same
 * routines serve different kinds. A group button leads to ApplyToSelection, which writes the
 * selected rows, then runs the correction and the barline pass, in that order, and repaints. The
 * list items hold only row numbers: the delegate hands painting back to PaintRow, which reads the
 * table, so a repaint is enough to show an edit.
 */
#include "UI/BracketDlg.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Score/BracketTable.h"
#include "Score/Staff.h"
#include "UI/Theme.h"

#include "ui_BracketDlg.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <string>

namespace qv {

namespace {

constexpr int kBracketDlgErrorMessage = 118; // "Error at part %1 (%2)"
constexpr int kBracketDlgMaxRows = 100;
constexpr int kBracketDlgRowRole = Qt::UserRole + 7;
constexpr int kBracketDlgBarlineBits = CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_FIRST | CStaff::FLAG_BARLINE_LAST;
// The three bits of kinds 0x10 and 0x100: 0x70 | 0x700 = 0x770. The bits of kind 0x1 lie outside
// the mask, so clearing with it leaves them alone.
constexpr int kBracketDlgBracketBits = 0x770;

// The three bits of a kind: member, start, end.
constexpr int GroupMember(int nKind)
{
    return nKind;
}
// These shifts must agree with the named FIRST and LAST flags of CStaff, because the dialog mixes
// both forms. For kind 0x10 the start is 0x20 and the end 0x40.
constexpr int GroupStart(int nKind)
{
    return nKind << 1;
}
constexpr int GroupEnd(int nKind)
{
    return nKind << 2;
}

// One row of the correction walk for a kind; *pInside follows the row.
void CorrectRow(CBracketTable* pTable, int nRow, int nKind, bool* pInside)
{
    // Rows must come in ascending order with the same *pInside, as a group is closed on the row
    // above. With kind 0x10 the rows 0x10, 0x10, 0 become 0x30, 0x50, 0: the first gains a start,
    // and the third, being no member, makes the second the end.
    const int nFlags = pTable->GetFlags(nRow);
    const int nBits = nFlags & (GroupMember(nKind) | GroupStart(nKind) | GroupEnd(nKind));
    const auto endPrevious = [&] {
        if (nRow > 0)
            pTable->SetFlags(nRow - 1, pTable->GetFlags(nRow - 1) | GroupEnd(nKind));
    };
    if (nBits == GroupMember(nKind)) {
        if (!*pInside) {
            pTable->SetFlags(nRow, nFlags | GroupStart(nKind));
            *pInside = true;
        }
    } else if (nBits == (GroupMember(nKind) | GroupStart(nKind))) {
        // A start inside an open group begins a new one, so the old group is closed on the row
        // above and *pInside stays true.
        if (*pInside)
            endPrevious();
        *pInside = true;
    } else if (nBits == (GroupMember(nKind) | GroupEnd(nKind))) {
        if (*pInside) {
            *pInside = false;
        } else {
            pTable->SetFlags(nRow, nFlags | GroupStart(nKind));
            *pInside = true;
        }
    } else if (*pInside && nRow > 0) {
        // Reached by a row that is no member and also by one with all three bits, a complete group
        // of one staff. Either way the open group ends above it.
        endPrevious();
        *pInside = false;
    }
}

// The list's rows, painted by the dialog, 24 pixels high.
class CBracketRowDelegate : public QStyledItemDelegate {
public:
    CBracketRowDelegate(CBracketDlg* pDialog, QObject* pParent) : QStyledItemDelegate(pParent), m_pDialog(pDialog) {}
    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The list may be painted once more after its dialog has gone.
        if (m_pDialog == nullptr)
            return;
        pPainter->save();
        m_pDialog->PaintRow(pPainter, option.rect, index.data(kBracketDlgRowRole).toInt(),
                            (option.state & QStyle::State_Selected) != 0);
        pPainter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), CBracketDlg::kRowHeight);
    }

private:
    // Becomes null when the dialog is destroyed, which the test in paint relies on.
    QPointer<CBracketDlg> m_pDialog;
};

} // namespace

// The table is kept by pointer and the buttons write straight into it, so it must outlive the
// dialog.
CBracketDlg::CBracketDlg(CBracketTable* pTable, CWnd* pParentWnd) : CDialog(IDD, pParentWnd), m_pTable(pTable)
{
    RegisterFormFactory<Ui::CBracketDlg>([this](Ui::CBracketDlg& ui, QVQtDialog*) {
        SetControlID(ui.listWidget, IDC_LIST, 0);
        SetControlID(ui.btnBraceSet, IDC_BRACE_SET, 0);
        SetControlID(ui.btnBraceClear, IDC_BRACE_CLEAR, 0);
        SetControlID(ui.btnGrandStaffSet, IDC_GRAND_STAFF_SET, 0);
        SetControlID(ui.btnGrandStaffClear, IDC_GRAND_STAFF_CLEAR, 0);
        SetControlID(ui.btnBarlineSet, IDC_BARLINE_SET, 0);
        SetControlID(ui.btnBarlineClear, IDC_BARLINE_CLEAR, 0);
        SetControlID(ui.btnClearSelectedParts, IDC_CLEAR_SELECTED_PARTS, 0);
        SetControlID(ui.checkBoxGroupsCorrection, IDC_GROUPS_CORRECTION, 0);
        SetControlID(ui.checkBoxByBrackets, IDC_BY_BRACKETS, 0);
        QObject::connect(ui.listWidget, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
        QObject::connect(ui.btnBraceSet, &QPushButton::clicked, this, [this] { OnBraceSet(); });
        QObject::connect(ui.btnBraceClear, &QPushButton::clicked, this, [this] { OnBraceClear(); });
        QObject::connect(ui.btnGrandStaffSet, &QPushButton::clicked, this, [this] { OnGrandStaffSet(); });
        QObject::connect(ui.btnGrandStaffClear, &QPushButton::clicked, this, [this] { OnGrandStaffClear(); });
        QObject::connect(ui.btnBarlineSet, &QPushButton::clicked, this, [this] { OnBarlineSet(); });
        QObject::connect(ui.btnBarlineClear, &QPushButton::clicked, this, [this] { OnBarlineClear(); });
        QObject::connect(ui.btnClearSelectedParts, &QPushButton::clicked, this, [this] { OnClearSelectedParts(); });
        QObject::connect(ui.btnBreakBarlinesByStaff, &QPushButton::clicked, this, [this] { OnBreakByStaff(); });
        // The clicked signal comes after the tick has changed, so CorrectGroups and
        // OnBreakByBrackets read the new state and not the old one.
        QObject::connect(ui.checkBoxGroupsCorrection, &QCheckBox::clicked, this, [this] { CorrectGroups(); });
        QObject::connect(ui.checkBoxByBrackets, &QCheckBox::clicked, this, [this] { OnBreakByBrackets(); });
    });
}

CBracketDlg::~CBracketDlg()
{
    DestroyWindow();
}

void CBracketDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_list);
}

BOOL CBracketDlg::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return FALSE;
    // The base call must come first, since m_list has no window until DoDataExchange has bound it.
    auto* pList = qobject_cast<QListWidget*>(m_list.GetSafeHwnd());
    // An item view does not take ownership of its delegate, so the list is made the parent and
    // deletes it.
    if (pList != nullptr)
        pList->setItemDelegate(new CBracketRowDelegate(this, pList));
    {
        // Keeps selection signals from reaching OnSelChange while the list is half filled;
        // UpdateButtons runs once at the end instead.
        const QSignalBlocker blocker(m_list.GetSafeHwnd());
        for (int i = 0; i < m_pTable->GetCount(); ++i) {
            const int nItem = m_list.AddString("");
            m_list.SetItemData(nItem, DWORD_PTR(i));
            if (pList != nullptr)
                pList->item(nItem)->setData(kBracketDlgRowRole, i);
        }
    }
    CheckDlgButton(IDC_GROUPS_CORRECTION, 1);
    UpdateButtons();
    return TRUE;
}

bool CBracketDlg::IsChecked(int nID) const
{
    return IsDlgButtonChecked(nID) != 0;
}

std::vector<int> CBracketDlg::SelectedRows() const
{
    int rows[kBracketDlgMaxRows];
    // A negative count, the list box's error result, gives an empty vector. ApplyToSelection takes
    // the front as the top row and the back as the bottom one, so it relies on ascending order.
    const int nCount = m_list.GetSelItems(kBracketDlgMaxRows, rows);
    return std::vector<int>(rows, rows + std::max(0, nCount));
}

void CBracketDlg::SelectRows(const std::vector<int>& rows)
{
    m_list.SetSel(-1, FALSE);
    for (int nRow : rows)
        m_list.SetSel(nRow, TRUE);
    UpdateButtons();
}

void CBracketDlg::UpdateButtons()
{
    const BOOL bSelection = m_list.GetSelCount() > 0;
    const BOOL bByBrackets = IsChecked(IDC_BY_BRACKETS);
    for (int nID : {IDC_BRACE_SET, IDC_BRACE_CLEAR, IDC_GRAND_STAFF_SET, IDC_GRAND_STAFF_CLEAR,
                    IDC_CLEAR_SELECTED_PARTS}) {
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(bSelection);
    }
    // While By Brackets is ticked the barlines are derived from the brackets, and the next pass
    // would overwrite a manual edit. Clear stays enabled without a selection, but ApplyToSelection
    // then returns at once.
    if (CWnd* pButton = GetDlgItem(IDC_BARLINE_SET))
        pButton->EnableWindow(bSelection && !bByBrackets);
    if (CWnd* pButton = GetDlgItem(IDC_BARLINE_CLEAR))
        pButton->EnableWindow(!bByBrackets);
}

void CBracketDlg::Repaint()
{
    Invalidate(TRUE);
    m_list.Invalidate(TRUE);
}

void CBracketDlg::ApplyToSelection(int nKind, bool bSet)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const int nFirst = rows.front();
    const int nLast = rows.back();
    const int nAll = GroupMember(nKind) | GroupStart(nKind) | GroupEnd(nKind);
    const auto flags = [this](int nRow) { return m_pTable->GetFlags(nRow); };
    if (nKind == 0) {
        for (int nRow : rows)
            m_pTable->SetFlags(nRow, flags(nRow) & ~kBracketDlgBracketBits);
    } else if (bSet) {
        // A single staff is both start and end of its group: all three bits, 0x70 for kind 0x10.
        if (rows.size() == 1) {
            m_pTable->SetFlags(nFirst, flags(nFirst) | nAll);
        } else {
            // Old starts and ends in the selection are dropped first, so earlier groups melt into
            // one. Rows 2, 3 and 4 get 0x30, 0x10 and 0x50 for kind 0x10.
            for (int nRow : rows)
                m_pTable->SetFlags(nRow, (flags(nRow) & ~(GroupStart(nKind) | GroupEnd(nKind))) | GroupMember(nKind));
            m_pTable->SetFlags(nFirst, flags(nFirst) | GroupStart(nKind));
            m_pTable->SetFlags(nLast, flags(nLast) | GroupEnd(nKind));
        }
    } else {
        for (int nRow : rows)
            m_pTable->SetFlags(nRow, flags(nRow) & ~nAll);
        // Clearing barlines cuts the group instead of leaving rows without one: the first selected
        // row closes the group above, the last opens the group below. If rows 0 to 5 were one
        // group and 2 to 4 are cleared, NormaliseBarlines ends with 0 to 2, 3 alone, and 4 to 5.
        if (nKind == CStaff::FLAG_BARLINE_GROUP) {
            m_pTable->SetFlags(nFirst, (flags(nFirst) & ~CStaff::FLAG_BARLINE_FIRST) | CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_LAST);
            m_pTable->SetFlags(nLast, (flags(nLast) & ~CStaff::FLAG_BARLINE_LAST) | CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_FIRST);
        }
    }
    // The correction runs before the barline pass because it can add bracket starts, and
    // BreakBarlinesByBrackets begins a group at each of them. With By Brackets off, a bracket edit
    // leaves the barlines alone.
    if (IsChecked(IDC_GROUPS_CORRECTION))
        CorrectGroups();
    if (IsChecked(IDC_BY_BRACKETS))
        BreakBarlinesByBrackets();
    else if (nKind == CStaff::FLAG_BARLINE_GROUP)
        NormaliseBarlines();
    Repaint();
}

void CBracketDlg::OnBraceSet()
{
    ApplyToSelection(CStaff::FLAG_BRACKET_GROUP, true);
}

void CBracketDlg::OnBraceClear()
{
    ApplyToSelection(CStaff::FLAG_BRACKET_GROUP, false);
}

void CBracketDlg::OnGrandStaffSet()
{
    ApplyToSelection(CStaff::FLAG_GRAND_STAFF, true);
}

void CBracketDlg::OnGrandStaffClear()
{
    ApplyToSelection(CStaff::FLAG_GRAND_STAFF, false);
}

void CBracketDlg::OnBarlineSet()
{
    ApplyToSelection(CStaff::FLAG_BARLINE_GROUP, true);
}

void CBracketDlg::OnBarlineClear()
{
    ApplyToSelection(CStaff::FLAG_BARLINE_GROUP, false);
}

void CBracketDlg::OnClearSelectedParts()
{
    ApplyToSelection(0, false);
}

void CBracketDlg::CorrectGroups()
{
    if (!IsChecked(IDC_GROUPS_CORRECTION))
        return;
    bool bInBrace = false;
    bool bInGrandStaff = false;
    for (int i = 0; i < m_pTable->GetCount(); ++i) {
        CorrectRow(m_pTable, i, CStaff::FLAG_BRACKET_GROUP, &bInBrace);
        // A curly brace is split where a square bracket starts or ends in it.
        int nFlags = m_pTable->GetFlags(i);
        // With a brace on rows 0 to 3 and a bracket on rows 2 to 3, row 2 gains a brace start
        // here. CorrectRow then ends the first brace on row 1, which gives braces 0 to 1 and 2 to
        // 3.
        if ((nFlags & CStaff::FLAG_GRAND_STAFF) != 0) {
            if ((nFlags & CStaff::FLAG_BRACKET_FIRST) != 0)
                nFlags |= CStaff::FLAG_GRAND_STAFF_FIRST;
            if ((nFlags & CStaff::FLAG_BRACKET_LAST) != 0)
                nFlags |= CStaff::FLAG_GRAND_STAFF_LAST;
            m_pTable->SetFlags(i, nFlags);
        }
        CorrectRow(m_pTable, i, CStaff::FLAG_GRAND_STAFF, &bInGrandStaff);
    }
    Repaint();
}

void CBracketDlg::NormaliseBarlines()
{
    std::vector<int> run;
    const auto closeRun = [this, &run] {
        if (run.empty())
            return;
        for (int nRow : run)
            m_pTable->SetFlags(nRow, m_pTable->GetFlags(nRow) | CStaff::FLAG_BARLINE_GROUP);
        // Adding bits is enough: a row marked first never joins an open run and a row marked last
        // closes its run, so no inner row carries either mark.
        m_pTable->SetFlags(run.front(), m_pTable->GetFlags(run.front()) | CStaff::FLAG_BARLINE_FIRST);
        m_pTable->SetFlags(run.back(), m_pTable->GetFlags(run.back()) | CStaff::FLAG_BARLINE_LAST);
        run.clear();
    };
    const int nCount = m_pTable->GetCount();
    for (int i = 0; i < nCount; ++i) {
        const int nFlags = m_pTable->GetFlags(i);
        const bool bMember = (nFlags & CStaff::FLAG_BARLINE_GROUP) != 0;
        if (bMember)
            run.push_back(i);
        const bool bOpenMember = bMember && (nFlags & CStaff::FLAG_BARLINE_LAST) == 0;
        // Looks one row ahead, so that a start mark closes the run above it even when that run has
        // no end mark.
        const bool bNextStarts = i + 1 < nCount && (m_pTable->GetFlags(i + 1) & CStaff::FLAG_BARLINE_FIRST) != 0;
        if (!bOpenMember || bNextStarts)
            closeRun();
        if (!bMember)
            m_pTable->SetFlags(i, nFlags | kBracketDlgBarlineBits);
    }
    closeRun();
}

void CBracketDlg::BreakBarlinesByBrackets()
{
    const int nCount = m_pTable->GetCount();
    int nPrevious = -1;
    for (int i = 0; i < nCount; ++i) {
        const int nFlags = m_pTable->GetFlags(i);
        const int nMembership = nFlags & (CStaff::FLAG_BRACKET_GROUP | CStaff::FLAG_GRAND_STAFF);
        // A barline group begins where the membership changes or a bracket or brace starts. Staves
        // outside both share membership 0 and run together: a bracket on rows 0 to 1 and nothing
        // on 2 to 3 give two groups.
        const bool bStarts = i == 0 || nMembership != nPrevious || (nFlags & (CStaff::FLAG_BRACKET_FIRST | CStaff::FLAG_GRAND_STAFF_FIRST)) != 0;
        if (bStarts) {
            if (i > 0)
                m_pTable->SetFlags(i - 1, m_pTable->GetFlags(i - 1) | CStaff::FLAG_BARLINE_LAST);
            // The former barline bits are discarded, so a grouping made by hand does not survive
            // this pass. The end mark is added later, once the following row proves to start a
            // group or the table ends.
            m_pTable->SetFlags(i, (nFlags & ~kBracketDlgBarlineBits) | CStaff::FLAG_BARLINE_GROUP | CStaff::FLAG_BARLINE_FIRST);
        } else {
            m_pTable->SetFlags(i, (nFlags & ~kBracketDlgBarlineBits) | CStaff::FLAG_BARLINE_GROUP);
        }
        nPrevious = nMembership;
    }
    if (nCount > 0)
        m_pTable->SetFlags(nCount - 1, m_pTable->GetFlags(nCount - 1) | CStaff::FLAG_BARLINE_LAST);
}

void CBracketDlg::OnBreakByBrackets()
{
    // Unticking does not bring back earlier barlines; it only lets UpdateButtons enable the
    // barline buttons again.
    if (IsChecked(IDC_BY_BRACKETS)) {
        BreakBarlinesByBrackets();
        Repaint();
    }
    m_list.Invalidate(TRUE);
    UpdateButtons();
}

void CBracketDlg::OnBreakByStaff()
{
    for (int i = 0; i < m_pTable->GetCount(); ++i)
        m_pTable->SetFlags(i, m_pTable->GetFlags(i) | kBracketDlgBarlineBits);
    m_list.Invalidate(TRUE);
}

void CBracketDlg::OnSelChange()
{
    UpdateButtons();
}

void CBracketDlg::OnOK()
{
    const int nRow = m_pTable->FindGroupError();
    if (nRow < 0) {
        CDialog::OnOK();
        return;
    }
    SelectRows({nRow});
    CString strMessage;
    // Rows count from 0 but are shown from 1, as in PaintRow: row 4 is reported as part 5.
    AfxFormatString2(strMessage, kBracketDlgErrorMessage, std::to_string(nRow + 1).c_str(),
                     m_pTable->GetStaffName(nRow));
    // Retry returns to the open dialog with the row selected. Cancelling does not undo the edits
    // already in the table, so the caller must go by the dialog's result.
    if (AfxMessageBox(strMessage, MB_RETRYCANCEL | MB_ICONERROR) != IDRETRY)
        CDialog::OnCancel();
}

void CBracketDlg::PaintRow(QPainter* pPainter, const QRect& row, int nRow, bool bSelected) const
{
    if (nRow < 0 || nRow >= m_pTable->GetCount())
        return;
    // The theme's colours; without a theme the palette's and three plain ones.
    const auto colour = [](ThemeColorRole nRole) {
        if (GetTheme() != nullptr)
            return FromCOLORREF(GetThemeColor(nRole));
        switch (nRole) {
        case TCR_HIGHLIGHT:
            return QColor(0x30, 0x60, 0xC0);
        case TCR_HIGHLIGHTED_TEXT:
        case TCR_BASE:
            return QColor(Qt::white);
        case TCR_GROUP_MARK_1:
            return QColor(0x20, 0x40, 0xC0);
        case TCR_GROUP_MARK_2:
            return QColor(0xC0, 0x30, 0x30);
        case TCR_GROUP_MARK_3:
            return QColor(0x20, 0x90, 0x30);
        default:
            return QColor(Qt::black);
        }
    };
    pPainter->fillRect(row, bSelected ? colour(TCR_HIGHLIGHT) : colour(TCR_BASE));
    const int nFlags = m_pTable->GetFlags(nRow);
    // A member fills the row's height with its sides, a first staff starts
    // at the mark's top with a top edge, a last one ends at its bottom.
    const auto mark = [&](int x0, int x1, int nInset, int nKind, ThemeColorRole nRole) {
        if ((nFlags & GroupMember(nKind)) == 0)
            return;
        const QColor ink = bSelected ? colour(TCR_HIGHLIGHTED_TEXT) : colour(nRole);
        const bool bStart = (nFlags & GroupStart(nKind)) != 0;
        const bool bEnd = (nFlags & GroupEnd(nKind)) != 0;
        // The bottom of a QRect is inclusive: a row 24 high with top 48 has bottom 71. With inset
        // 2 a first staff's mark begins at 50 and a last one's ends at 69, while a middle row
        // spans 48 to 71 and meets its neighbours.
        const int nTop = bStart ? row.top() + nInset : row.top();
        const int nBottom = bEnd ? row.bottom() - nInset : row.bottom();
        pPainter->fillRect(QRect(QPoint(x0, nTop), QPoint(x0 + 1, nBottom)), ink);
        pPainter->fillRect(QRect(QPoint(x1 - 1, nTop), QPoint(x1, nBottom)), ink);
        if (bStart)
            pPainter->fillRect(QRect(QPoint(x0, nTop), QPoint(x1, nTop + 1)), ink);
        if (bEnd)
            pPainter->fillRect(QRect(QPoint(x0, nBottom - 1), QPoint(x1, nBottom)), ink);
    };
    mark(row.left() + 8, row.left() + 14, 2, CStaff::FLAG_BRACKET_GROUP, TCR_GROUP_MARK_1);
    mark(row.left() + 16, row.left() + 22, 5, CStaff::FLAG_GRAND_STAFF, TCR_GROUP_MARK_2);
    mark(row.right() - 9, row.right() - 6, 2, CStaff::FLAG_BARLINE_GROUP, TCR_GROUP_MARK_3);
    QFont font(QStringLiteral("Geneva"));
    font.setPixelSize(kRowHeight / 2);
    pPainter->setFont(font);
    pPainter->setPen(bSelected ? colour(TCR_HIGHLIGHTED_TEXT) : colour(TCR_TEXT));
    const QRect text = row.adjusted(28, 0, -14, 0);
    // The name goes in last, so a percent sign and digit within it are not taken for a place
    // marker.
    pPainter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("%1   %2").arg(nRow + 1).arg(m_pTable->GetStaffName(nRow).ToQString()));
}

} // namespace qv
