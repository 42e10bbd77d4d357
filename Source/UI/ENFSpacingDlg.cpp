/*
 * Turns typed, spun or clicked spacing values into a live preview on the current system of the
 * score. A press on a list cell loads that staff line into an editor laid over the row. A spin box
 * only rewrites its edit, and the edit's text change runs ApplySpacing, which rolls back the open
 * step and writes the values anew. m_bInitialised is lowered while the code itself fills the
 * edits, so that loading does not count as a change. ReloadSystem has to open a step before
 * previews run; LeaveSystem, OnOK or OnCancel closes it.
 */
#include "UI/ENFSpacingDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include "ui_ENFSpacingDlg.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

constexpr int kSpacingDisplayUnitsProperty = 48;

// Without an application or its properties the answer is false, so lengths fall back to tenths of
// an inch. The property is read again at each call and not cached.
bool SpacingIsMetric()
{
    CWinApp* pApp = AfxGetApp();
    IPropertiesOwner* pProperties = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    return pProperties != nullptr && pProperties->GetLocalInt(kSpacingDisplayUnitsProperty) != 0;
}

// Kept to a number of decimals as the dialog shows them.
double SpacingKept(double dValue, double dFactor)
{
    // Adds a half and cuts: 3.937 with factor 10 gives 39.87, cut to 39, kept as 3.9.
    return std::trunc(dValue * dFactor + 0.5) / dFactor;
}

// Rounds instead of cutting because a decimal times its factor can land just below the whole
// number: 0.29 * 100 is 28.999999999999996, which a plain cast would make 28.
int SpacingNearest(double dValue)
{
    return int(std::lround(dValue));
}

CString SpacingFormat(const char* pszFormat, double dValue)
{
    // snprintf stops at the buffer's size, so a longer text is cut and still ends in a null.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pszFormat, dValue);
    return CString(buffer);
}

} // namespace

// There are 360 units to a millimetre and 9144 to an inch: 3600 units show as 10.0 mm, or as about
// 3.937 tenths of an inch.
double CENFSpacingDlg::ToDisplay(int nUnits)
{
    return SpacingIsMetric() ? double(nUnits) / 360.0 : double(nUnits) * 10.0 / 9144.0;
}

// The cast drops the fraction, so a trip through the display can lose a little: 3600 units kept as
// 3.9 tenths come back as 3566 (3566.16 cut). ApplySpacing therefore carries the rows not being
// edited in raw units.
int CENFSpacingDlg::ToUnits(double dValue)
{
    return SpacingIsMetric() ? int(dValue * 360.0) : int(dValue * 9144.0 / 10.0);
}

CENFSpacingDlg::CENFSpacingDlg(CWnd* pParentWnd) : CEMFPrevNextDialog(IDD, pParentWnd)
{
    // All wiring is done inside the factory because it needs the form's widgets, which are handed
    // in here.
    RegisterFormFactory<Ui::CENFSpacingDlg>([this](Ui::CENFSpacingDlg& ui, QVQtDialog*) {
        ui.prevNextLayout_2->addWidget(GetNavigatorWidget());
        const struct {
            QObject* pWidget;
            int nID;
        } ids[] = {
            {ui.listWidget, IDC_LIST},
            {ui.widgetTopDistance, IDC_TOP_DISTANCE_CELL},
            {ui.widgetBottomDistance, IDC_TOP_DISTANCE_CELL + 1},
            {ui.widgetLineDistance, IDC_TOP_DISTANCE_CELL + 2},
            {ui.lineEditTopDistance, IDC_TOP_DISTANCE},
            {ui.lineEditBottomDistance, IDC_BOTTOM_DISTANCE},
            {ui.lineEditLineDistance, IDC_LINE_DISTANCE},
            {ui.lineEditSpacing, IDC_SYSTEM_SPACING},
            {ui.lineEditTopOffset, IDC_TOP_OFFSET},
            {ui.spinBoxTopDistance, IDC_TOP_DISTANCE_SPIN},
            {ui.spinBoxBottomDistance, IDC_TOP_DISTANCE_SPIN + 1},
            {ui.spinBoxLineDistance, IDC_TOP_DISTANCE_SPIN + 2},
            {ui.spinBoxSpacing, IDC_TOP_DISTANCE_SPIN + 3},
            {ui.spinBoxTopOffset, IDC_TOP_DISTANCE_SPIN + 4},
            {ui.comboBoxCopySettings, IDC_COPY_TARGET},
            {ui.btnCopySettings, IDC_COPY},
        };
        // The five spin IDs run on from IDC_TOP_DISTANCE_SPIN in the order top, bottom, line,
        // spacing, offset. The spins array below and the kinds table in OnSpinChanged rely on that
        // same order.
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        // The cell editors stand over the list's cells.
        for (QWidget* pCell : {ui.widgetTopDistance, ui.widgetBottomDistance, ui.widgetLineDistance}) {
            // Taken out of the layout and made children of the viewport, the cells can be placed
            // by BeginCellEdit in the same coordinates as the list's item rectangles. Left in the
            // layout they would be moved back by it.
            ui.listWidgetLayoutLayout->removeWidget(pCell);
            pCell->setParent(ui.listWidget->viewport());
            pCell->hide();
        }
        // The viewport, not the list widget, receives the mouse presses, and its coordinates are
        // those itemAt expects.
        ui.listWidget->viewport()->installEventFilter(this);
        ui.widgetTab->installEventFilter(this);
        // The cell edits and the system edits have separate handlers: the first count only while a
        // cell editor is open, the second at any time once the dialog is set up.
        for (QLineEdit* pEdit : {ui.lineEditTopDistance, ui.lineEditBottomDistance, ui.lineEditLineDistance})
            QObject::connect(pEdit, &QLineEdit::textChanged, this, [this] { OnDetailTextChanged(); });
        for (QLineEdit* pEdit : {ui.lineEditSpacing, ui.lineEditTopOffset})
            QObject::connect(pEdit, &QLineEdit::textChanged, this, [this] { OnSystemTextChanged(); });
        QSpinBox* spins[] = {ui.spinBoxTopDistance, ui.spinBoxBottomDistance, ui.spinBoxLineDistance,
                             ui.spinBoxSpacing, ui.spinBoxTopOffset};
        // The index is captured by value, since the lambda outlives the loop; spin 3, for example,
        // reports IDC_TOP_DISTANCE_SPIN + 3, the system spacing.
        for (int i = 0; i < 5; ++i)
            QObject::connect(spins[i], qOverload<int>(&QSpinBox::valueChanged), this,
                             [this, i] { OnSpinChanged(IDC_TOP_DISTANCE_SPIN + i); });
        QObject::connect(ui.btnCopySettings, &QPushButton::clicked, this, [this] { OnCopySettings(); });
    });
}

CENFSpacingDlg::~CENFSpacingDlg()
{
    // The list wrapper lets go of its control before the window holding that control is destroyed.
    m_list.Detach();
    DestroyWindow();
}

Ui::CENFSpacingDlg* CENFSpacingDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CENFSpacingDlg>() : nullptr;
}

// UpdateData(TRUE) reads the edits into the members and UpdateData(FALSE) writes them out. Writing
// changes the edits' text and so fires their textChanged handlers, which is why callers lower
// m_bInitialised around it.
void CENFSpacingDlg::DoDataExchange(CDataExchange* pDX)
{
    CEMFPrevNextDialog::DoDataExchange(pDX);
    DDX_TextDouble(pDX, IDC_TOP_DISTANCE, m_dTopDistance);
    DDX_TextDouble(pDX, IDC_BOTTOM_DISTANCE, m_dBottomDistance);
    DDX_TextDouble(pDX, IDC_LINE_DISTANCE, m_dLineDistance);
    DDX_TextDouble(pDX, IDC_SYSTEM_SPACING, m_dSystemSpacing);
    DDX_TextDouble(pDX, IDC_TOP_OFFSET, m_dTopOffset);
    DDX_CBIndex(pDX, IDC_COPY_TARGET, m_nCopyTarget);
}

BOOL CENFSpacingDlg::OnInitDialog()
{
    // Stays false until the end, as the base class and the range calls below may change texts or
    // spin values, and those must not reach ApplySpacing.
    m_bInitialised = false;
    if (!CEMFPrevNextDialog::OnInitDialog())
        return FALSE;
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr)
        return FALSE;
    PrepareColumnList(m_list, IDC_LIST, m_tabStops, 0x10015);
    FillList();
    // Spins hold whole steps of the last decimal shown: 1 to 1000 means 0.1 to 100.0 for the
    // distances but 0.01 to 10.00 for the line distance, which has two decimals.
    for (QSpinBox* pSpin : {pForm->spinBoxTopDistance, pForm->spinBoxBottomDistance, pForm->spinBoxLineDistance})
        pSpin->setRange(1, 1000);
    pForm->spinBoxSpacing->setRange(1, 100);
    pForm->spinBoxTopOffset->setRange(-3200, 3200);
    // Must come before ReloadSystem, which does nothing without a transaction.
    m_pTransaction = m_pContext->GetTransaction();
    ReloadSystem();
    UpdateTabStops();
    m_bInitialised = true;
    return TRUE;
}

void CENFSpacingDlg::FillList()
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr)
        return;
    // Bring the context up to date before its layout is read, here and in the other methods that
    // use line pointers.
    m_pContext->EnsureSynced();
    m_list.ResetContent();
    const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
    for (int i = 0; pLayout != nullptr && i < pLayout->GetLineCount(); ++i) {
        const CStaffLine* pLine = pLayout->GetLine(i);
        const CStaff* pStaff = pLine->m_pStaff;
        char buffer[512];
        // Tabs separate six columns, 0 to 5. Columns 3, 4 and 5 are the distances above and below
        // and the line distance, the numbers BeginCellEdit accepts. A line without a staff is
        // numbered by its position and has empty names.
        std::snprintf(buffer, sizeof(buffer), "%i.\t%s\t%s\t%.1lf\t%.1lf\t%.2lf",
                      pStaff != nullptr ? pStaff->GetIndex() + 1 : i + 1,
                      pStaff != nullptr ? pStaff->GetName().GetString() : "",
                      pStaff != nullptr ? pStaff->GetAbbreviation().GetString() : "", ToDisplay(pLine->m_nDistAbove),
                      ToDisplay(pLine->m_nDistBelow), ToDisplay(pLine->m_nSpace));
        m_list.SetItemEnabled(m_list.AddString(buffer), 1);
    }
}

void CENFSpacingDlg::ReloadSystem()
{
    if (m_pTransaction == nullptr || m_pContext == nullptr)
        return;
    // Opens the step that later previews roll back and that Cancel takes back.
    m_pTransaction->Begin(IDS_UNDO_CHANGE_SPACING);
    m_pContext->EnsureSynced();
    if (const CSystemLayout* pLayout = m_pContext->GetCurrentLayout()) {
        // Rounded to the decimals shown, so that field and spin agree: 3.937 becomes 3.9. The
        // offset below is kept to whole display units, 2.78 becoming 3.
        m_dSystemSpacing = SpacingKept(ToDisplay(pLayout->GetVerticalMargin()), 10.0);
        m_dTopOffset = std::trunc(ToDisplay(pLayout->GetExtraSpace()) + 0.5);
    }
    // The old state is put back rather than set to true, since OnInitDialog calls this while the
    // dialog is not yet ready.
    const bool bWasInitialised = m_bInitialised;
    m_bInitialised = false;
    FillList();
    UpdateData(FALSE);
    UpdateSpins();
    m_bInitialised = bWasInitialised;
}

void CENFSpacingDlg::UpdateSpins()
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const struct {
        QSpinBox* pSpin;
        int nValue;
    } spins[] = {
        {pForm->spinBoxTopDistance, SpacingNearest(m_dTopDistance * 10.0)},
        {pForm->spinBoxBottomDistance, SpacingNearest(m_dBottomDistance * 10.0)},
        {pForm->spinBoxLineDistance, SpacingNearest(m_dLineDistance * 100.0)},
        {pForm->spinBoxSpacing, SpacingNearest(m_dSystemSpacing * 10.0)},
        {pForm->spinBoxTopOffset, SpacingNearest(m_dTopOffset)},
    };
    // The spins follow the values; they do not write them back.
    for (const auto& spin : spins) {
        // setValue clamps to the range: a typed spacing of 0 would set the spin to 1, and without
        // the blocker that would rewrite the edit to 0.1 under the user's hands.
        const QSignalBlocker blocker(spin.pSpin);
        spin.pSpin->setValue(spin.nValue);
    }
}

// Reads every line's values first, rolls the step back, opens a new one and writes the whole set.
// It expects the step opened by ReloadSystem to be still open.
void CENFSpacingDlg::ApplySpacing(bool bToFollowing)
{
    if (m_pContext == nullptr || m_pTransaction == nullptr)
        return;
    m_pContext->EnsureSynced();
    CSystemLayout* pLayout = const_cast<CSystemLayout*>(m_pContext->GetCurrentLayout());
    if (pLayout == nullptr)
        return;
    UpdateData(TRUE);
    struct LineSpacing {
        int nTop, nBottom, nLine;
    };
    // Collected before the rollback, which would otherwise take away what earlier edits in this
    // step gave to other rows.
    std::vector<LineSpacing> lines;
    for (int i = 0; i < pLayout->GetLineCount(); ++i) {
        const CStaffLine* pLine = pLayout->GetLine(i);
        // With m_nSelectedRow at -1 no row matches, and the lines keep their current values. A
        // line distance that cuts to 0 units is raised to 1.
        if (i == m_nSelectedRow)
            lines.push_back({ToUnits(m_dTopDistance), ToUnits(m_dBottomDistance), std::max(1, ToUnits(m_dLineDistance))});
        else
            lines.push_back({pLine->m_nDistAbove, pLine->m_nDistBelow, pLine->m_nSpace});
    }
    const int nSpacing = ToUnits(m_dSystemSpacing);
    const int nTopOffset = ToUnits(m_dTopOffset);
    // Each preview replaces the one before: the step holds one set of values.
    m_pTransaction->Rollback();
    m_pTransaction->Begin(IDS_UNDO_CHANGE_SPACING);
    m_pContext->Sync();
    // The layout is fetched again because the rollback and sync may have replaced the one read
    // above.
    pLayout = const_cast<CSystemLayout*>(m_pContext->GetCurrentLayout());
    if (pLayout == nullptr)
        return;
    // Bounded by both counts, as the layout after the sync need not have as many lines as the one
    // recorded.
    for (int i = 0; i < int(lines.size()) && i < pLayout->GetLineCount(); ++i)
        pLayout->SetStaffSpacing(m_pTransaction, i, lines[size_t(i)].nTop, lines[size_t(i)].nBottom,
                                 lines[size_t(i)].nLine, bToFollowing);
    pLayout->SetVerticalMargin(m_pTransaction, nSpacing, bToFollowing);
    // The offset takes no bToFollowing: it is set on this system alone.
    pLayout->SetExtraSpace(m_pTransaction, nTopOffset);
    // The part is laid out again before the views are redrawn, so that they show the new
    // positions.
    m_pContext->RecalcCurrentPart();
    RefreshViews();
}

void CENFSpacingDlg::OnDetailTextChanged()
{
    // A cell edit's text can also change while its editor is hidden, and then there is no cell
    // being edited to apply it to.
    if (!m_bInitialised || !IsEditing())
        return;
    ApplySpacing(false);
    // ApplySpacing has just read the fields, so the spins now take the typed value; their signals
    // are blocked, which ends the round here.
    UpdateSpins();
}

void CENFSpacingDlg::OnSystemTextChanged()
{
    if (!m_bInitialised)
        return;
    ApplySpacing(false);
    UpdateSpins();
}

void CENFSpacingDlg::OnSpinChanged(int nID)
{
    const struct {
        int nEdit;
        const char* pszFormat;
        double dDivisor;
    } kinds[] = {
        {IDC_TOP_DISTANCE, "%.1lf", 10.0}, {IDC_BOTTOM_DISTANCE, "%.1lf", 10.0}, {IDC_LINE_DISTANCE, "%.02f", 100.0},
        {IDC_SYSTEM_SPACING, "%.1lf", 10.0}, {IDC_TOP_OFFSET, "%.0lf", 1.0},
    };
    const int i = nID - IDC_TOP_DISTANCE_SPIN;
    auto* pSpin = GetDlgItem(nID) != nullptr ? qobject_cast<QSpinBox*>(GetDlgItem(nID)->GetSafeHwnd()) : nullptr;
    // Checked before i is used as an index into the five kinds.
    if (i < 0 || i >= 5 || pSpin == nullptr)
        return;
    // The edit's text change applies the value.
    SetDlgItemText(kinds[i].nEdit, SpacingFormat(kinds[i].pszFormat, pSpin->value() / kinds[i].dDivisor));
}

void CENFSpacingDlg::OnCopySettings()
{
    UpdateData(TRUE);
    // Target 0 passes the values to the following systems. Any other target applies them here and
    // then writes them to the whole part: the spacing to its systems, the line values to its
    // staves.
    if (m_nCopyTarget == 0) {
        ApplySpacing(true);
    } else {
        ApplySpacing(false);
        // The layout is read after ApplySpacing, whose rollback may have replaced it, and its
        // lines now hold the values to copy.
        m_pContext->EnsureSynced();
        const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
        CStaffLine* pFirst = pLayout != nullptr ? pLayout->GetFirstLine() : nullptr;
        CPart* pPart = pFirst != nullptr && pFirst->m_pStaff != nullptr ? pFirst->m_pStaff->GetPart() : nullptr;
        // A part is found only through a layout whose first line has a staff, so pLayout is not
        // null in the loop.
        if (pPart != nullptr) {
            pPart->GetSystemManager()->SetLineSpacingAll(m_pTransaction, ToUnits(m_dSystemSpacing));
            for (int i = 0; i < pLayout->GetLineCount(); ++i) {
                const CStaffLine* pLine = pLayout->GetLine(i);
                if (pLine->m_pStaff != nullptr)
                    pLine->m_pStaff->SetSpacingUndoable(m_pTransaction, pLine->m_nDistAbove, pLine->m_nDistBelow,
                                                        pLine->m_nSpace, false);
            }
        }
    }
    // Ending the step here keeps the copy: left open, it would be rolled back by the next preview.
    // ReloadSystem then opens a fresh one, so Cancel no longer undoes the copy.
    LeaveSystem();
    ReloadSystem();
    m_pContext->RecalcCurrentPart();
    RefreshViews();
}

BOOL CENFSpacingDlg::LeaveSystem()
{
    CloseEditors();
    // Cleared after CloseEditors, which still needs the row to select it again. Left set, it would
    // make the next system's preview write these values to its line of the same number.
    m_nSelectedRow = -1;
    if (m_pTransaction != nullptr && m_pTransaction->IsOpen())
        m_pTransaction->End();
    return TRUE;
}

void CENFSpacingDlg::OnOK()
{
    // OnListPress uses this path too, to close the open editor before it opens another.
    if (IsEditing()) {
        CloseEditors();
        return;
    }
    if (m_pTransaction != nullptr && m_pTransaction->IsOpen())
        m_pTransaction->End();
    CEMFPrevNextDialog::OnOK();
}

void CENFSpacingDlg::OnCancel()
{
    // Only the open step is taken back; steps ended by LeaveSystem stay. The recalculation and
    // redraw after it remove the preview from the screen.
    if (m_pTransaction != nullptr && m_pTransaction->IsOpen())
        m_pTransaction->Rollback();
    if (m_pContext != nullptr)
        m_pContext->RecalcCurrentPart();
    RefreshViews();
    CEMFPrevNextDialog::OnCancel();
}

// ---------------------------------------------------------------- cells

bool CENFSpacingDlg::IsEditing() const
{
    // The cells' visibility is the only record of editing. Qt reports a widget as not visible
    // while a parent is hidden, so this is false for a hidden dialog too.
    Ui::CENFSpacingDlg* pForm = Form();
    return pForm != nullptr && (pForm->widgetTopDistance->isVisible() || pForm->widgetBottomDistance->isVisible() ||
                                pForm->widgetLineDistance->isVisible());
}

void CENFSpacingDlg::CloseEditors()
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The fields are read before the cells are hidden, so the members keep the last typed text.
    UpdateData(TRUE);
    for (QWidget* pCell : {pForm->widgetTopDistance, pForm->widgetBottomDistance, pForm->widgetLineDistance})
        pCell->hide();
    FillList();
    // FillList emptied the list and its selection with it, so the edited row is selected again.
    if (m_nSelectedRow >= 0)
        pForm->listWidget->setCurrentRow(m_nSelectedRow);
    pForm->listWidget->setEnabled(true);
}

void CENFSpacingDlg::OnListPress(const QPoint& point)
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Done before the item is looked up, since closing the editor rebuilds the list and would
    // leave an older item pointer dangling.
    if (IsEditing())
        OnOK();
    QListWidgetItem* pItem = pForm->listWidget->itemAt(point);
    if (pItem == nullptr)
        return;
    // A column ends at its own stop and starts at the one before. With stops 28, 120, 160, 240,
    // 320, 400 a press at x = 200 lies in column 3; a press beyond the last stop counts as column
    // 5.
    int nColumn = int(m_tabStops.size()) - 1;
    for (size_t c = 0; c < m_tabStops.size(); ++c) {
        if (point.x() < m_tabStops[c]) {
            nColumn = int(c);
            break;
        }
    }
    const int nRow = pForm->listWidget->row(pItem);
    pForm->listWidget->setCurrentRow(nRow);
    BeginCellEdit(nRow, nColumn);
}

bool CENFSpacingDlg::BeginCellEdit(int nRow, int nColumn)
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr || nColumn < 3 || nColumn > 5)
        return false;
    m_pContext->EnsureSynced();
    const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
    if (pLayout == nullptr || nRow < 0 || nRow >= pLayout->GetLineCount())
        return false;
    // Picks up the system fields and the copy target first; otherwise UpdateData(FALSE) below
    // would overwrite them with older member values.
    UpdateData(TRUE);
    const CStaffLine* pLine = pLayout->GetLine(nRow);
    m_nSelectedRow = nRow;
    // All three distances are loaded, not just the clicked one, because ApplySpacing writes all
    // three for the selected row.
    m_dTopDistance = SpacingKept(ToDisplay(pLine->m_nDistAbove), 10.0);
    m_dBottomDistance = SpacingKept(ToDisplay(pLine->m_nDistBelow), 10.0);
    m_dLineDistance = SpacingKept(ToDisplay(pLine->m_nSpace), 100.0);
    QWidget* cells[] = {pForm->widgetTopDistance, pForm->widgetBottomDistance, pForm->widgetLineDistance};
    QLineEdit* edits[] = {pForm->lineEditTopDistance, pForm->lineEditBottomDistance, pForm->lineEditLineDistance};
    QWidget* pCell = cells[nColumn - 3];
    const bool bWasInitialised = m_bInitialised;
    m_bInitialised = false;
    const BOOL bExchanged = UpdateData(FALSE);
    m_bInitialised = bWasInitialised;
    if (!bExchanged)
        return false;
    const QRect item = pForm->listWidget->visualItemRect(pForm->listWidget->item(nRow));
    // The cell covers its column: column 3 runs from stop 2 to stop 3, for example 160 to 240, and
    // is at least 48 wide. Columns below 3 were refused above, so nColumn - 1 is a valid index.
    const int x = m_tabStops[size_t(nColumn - 1)];
    const int right = m_tabStops[size_t(nColumn)];
    pCell->setGeometry(x, item.top(), std::max(48, right - x), item.height() + 3);
    pCell->show();
    pCell->raise();
    edits[nColumn - 3]->setFocus();
    edits[nColumn - 3]->selectAll();
    UpdateSpins();
    return true;
}

// Takes the left edges of the header labels from the second column on, plus the full width as the
// last stop: six stops for six columns. Drawing, hit testing and cell placement share them, which
// keeps the cells under their headers.
void CENFSpacingDlg::UpdateTabStops()
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    std::vector<int> stops;
    for (const QLabel* pLabel : {pForm->labelPartName, pForm->labelAbbr, pForm->labelTopDistance,
                                 pForm->labelBottomDistance, pForm->labelLineDistance})
        stops.push_back(pLabel->x());
    stops.push_back(pForm->widgetTab->width());
    m_tabStops = stops;
    m_list.SetTabStops(int(m_tabStops.size()), m_tabStops.data());
}

// Watches without swallowing: the event goes on to the base class, so the list still handles the
// press itself.
bool CENFSpacingDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    Ui::CENFSpacingDlg* pForm = Form();
    if (pForm != nullptr) {
        if (pWatched == pForm->listWidget->viewport() && pEvent->type() == QEvent::MouseButtonPress)
            OnListPress(static_cast<QMouseEvent*>(pEvent)->position().toPoint());
        else if (pWatched == pForm->widgetTab && pEvent->type() == QEvent::Resize)
            UpdateTabStops();
    }
    return CEMFPrevNextDialog::eventFilter(pWatched, pEvent);
}

} // namespace qv
