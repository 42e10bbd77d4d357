/*
 * Lists the part's staves with the current system's ones ticked, and moves that system's measures
 * onto the ticked staves when the user applies. FillList takes the ticks and the required count
 * from the layout, OnCheckChanged keeps the tally as boxes change, and ApplyRelink accepts only a
 * matching count and makes the edit as one transaction. Its callers recalculate the part
 * afterwards. With the merge box ticked, the previous and next steps join systems instead of only
 * moving between them.
 */
#include "UI/RelinkDlg.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "UI/StaffRowTable.h"

#include "ui_RelinkDlg.h"

#include <QtCore/QEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cstdlib>

namespace qv {

namespace {

// "System" relinks the printed system's columns, "System +" the following
// columns too.
constexpr int kRelinkModes[] = {128, CSystem::kRelinkFollowingColumns};

} // namespace

CRelinkDlg::CRelinkDlg(CWnd* pParentWnd) : CEMFPrevNextDialog(IDD, pParentWnd)
{
    // The IDs given here let the data exchange and the list wrapper reach the Qt widgets by
    // control number.
    RegisterFormFactory<Ui::CRelinkDlg>([this](Ui::CRelinkDlg& ui, QVQtDialog*) {
        ui.prevNextLayout->addWidget(GetNavigatorWidget());
        SetControlID(ui.listWidget, IDC_LIST, 0);
        SetControlID(ui.comboBoxApply, IDC_APPLY_TO, 0);
        SetControlID(ui.checkBoxMerge, IDC_MERGE, 0);
        ui.widget->installEventFilter(this);
        QObject::connect(ui.btnApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
        QObject::connect(ui.listWidget, &QListWidget::itemChanged, this,
                         [this, pList = ui.listWidget](QListWidgetItem* pItem) {
                             // FillList raises m_bFilling while it adds and ticks rows; without
                             // this test those signals would mark changes as pending before the
                             // user touched a box.
                             if (!m_bFilling)
                                 OnCheckChanged(pList->row(pItem));
                         });
    });
}

CRelinkDlg::~CRelinkDlg()
{
    // The wrapper lets go of the list first, so that it holds no widget when the window goes.
    m_list.Detach();
    DestroyWindow();
}

Ui::CRelinkDlg* CRelinkDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CRelinkDlg>() : nullptr;
}

void CRelinkDlg::DoDataExchange(CDataExchange* pDX)
{
    CEMFPrevNextDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyToIndex);
}

BOOL CRelinkDlg::OnInitDialog()
{
    if (!CEMFPrevNextDialog::OnInitDialog())
        return FALSE;
    Ui::CRelinkDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr)
        return FALSE;
    // The member starts at -1, so it and the combo are both put on the first entry, the printed
    // system alone.
    m_nApplyToIndex = 0;
    pForm->comboBoxApply->setCurrentIndex(0);
    PrepareColumnList(m_list, IDC_LIST, m_tabStops, 0x10010);
    FillList();
    UpdateTabStops();
    return TRUE;
}

// Syncs the context before asking for its line. The callers fetch the layout anew for each
// operation, because a recalculation between two of them may replace it. Null without a context.
CSystemLayout* CRelinkDlg::CurrentLayout() const
{
    if (m_pContext == nullptr)
        return nullptr;
    m_pContext->EnsureSynced();
    // The context hands out its current line for reading; the dialog edits it.
    return const_cast<CSystemLayout*>(m_pContext->GetCurrentLayout());
}

// Rebuilds the rows and ticks from the layout, dropping ticks not yet applied. For a part of five
// staves whose system shows the first and third, m_nRequired and m_nTicked become 2 and m_ticked
// becomes 1, 0, 1, 0, 0. Without a form or a layout the old contents stay.
void CRelinkDlg::FillList()
{
    Ui::CRelinkDlg* pForm = Form();
    const CSystemLayout* pLayout = CurrentLayout();
    if (pForm == nullptr || pLayout == nullptr)
        return;
    CStaffRowTable lines;
    lines.BuildFromSystem(pLayout);
    CStaffRowTable rows;
    rows.BuildFromPart(lines.GetPart());
    m_nRequired = m_nTicked = lines.GetCount();
    m_ticked.assign(size_t(rows.GetCount()), 0);
    for (int j = 0; j < lines.GetCount(); ++j) {
        const int k = CStaffRowTable::MainStaffIndex(lines.GetRow(j).pStaff);
        if (k >= 0 && k < rows.GetCount())
            m_ticked[size_t(k)] = 1;
    }
    m_bFilling = true;
    m_list.ResetContent();
    for (int i = 0; i < rows.GetCount(); ++i) {
        // The first cell stands beside the check mark.
        const CString strText = "\t" + rows.GetRow(i).strName + "\t" + rows.GetRow(i).strAbbreviation;
        // Rows go in by table order, because OnCheckChanged uses the list row directly as the
        // index into m_ticked.
        const int nRow = m_list.AddString(strText);
        m_list.SetCheck(nRow, m_ticked[size_t(i)] != 0);
    }
    m_bFilling = false;
}

void CRelinkDlg::UpdateTabStops()
{
    Ui::CRelinkDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // The check mark's column, then the abbreviation under its label.
    m_tabStops = {pForm->labelPartName->x(), pForm->labelAbbr->x(), pForm->widget->width()};
    m_list.SetTabStops(int(m_tabStops.size()), m_tabStops.data());
}

// Compares the box with the stored tick before counting, since itemChanged also fires for changes
// other than the check mark. With three ticked, clearing one gives 2, and a second signal for the
// same row leaves it at 2.
void CRelinkDlg::OnCheckChanged(int nRow)
{
    Ui::CRelinkDlg* pForm = Form();
    if (pForm == nullptr || nRow < 0 || size_t(nRow) >= m_ticked.size())
        return;
    const int nTicked = m_list.GetCheck(nRow) ? 1 : 0;
    if (nTicked != m_ticked[size_t(nRow)])
        m_nTicked += nTicked != 0 ? 1 : -1;
    m_ticked[size_t(nRow)] = nTicked;
    pForm->listWidget->setCurrentRow(nRow);
    m_bChangesPending = 1;
}

BOOL CRelinkDlg::ApplyRelink()
{
    // Brings the combo's choice into m_nApplyToIndex, which selects the mode below.
    UpdateData(TRUE);
    CSystemLayout* pLayout = CurrentLayout();
    CTransaction* pTransaction = m_pContext != nullptr ? m_pContext->GetTransaction() : nullptr;
    if (pLayout == nullptr || pTransaction == nullptr)
        return FALSE;
    if (m_nTicked != m_nRequired) {
        CString strMessage;
        // The message names the difference: with four lines and two ticks it asks for 2 more, with
        // five ticks for 1 fewer.
        strMessage.LoadString(StringId(m_nTicked < m_nRequired ? IDS_CHECK_MORE : IDS_UNCHECK_MORE));
        strMessage.Replace("%1", CString(std::to_string(std::abs(m_nRequired - m_nTicked)).c_str()));
        AfxMessageBox(strMessage.GetString());
        return FALSE;
    }
    // Cleared only past the count test, so a refused apply leaves the changes pending.
    m_bChangesPending = 0;
    // Scanning from the front gives the staff indices in ascending order: ticks 0, 1, 0, 1 become
    // targets 1 and 3.
    std::vector<int> targets;
    for (size_t i = 0; i < m_ticked.size(); ++i) {
        if (m_ticked[i] != 0)
            targets.push_back(int(i));
    }
    // An index other than 1, -1 included, falls back to the printed system alone.
    const int nMode = kRelinkModes[m_nApplyToIndex == 1 ? 1 : 0];
    pTransaction->Begin(IDS_UNDO_RELINK);
    // The following-columns mode needs one call from the first system, as the mode itself carries
    // the relink onward. Otherwise each column of the printed line gets its own call.
    if (nMode == CSystem::kRelinkFollowingColumns) {
        if (CSystem* pFirst = pLayout->GetSystem())
            pFirst->RelinkMeasuresUndoable(targets.data(), int(targets.size()), pTransaction, nMode);
    } else {
        for (int c = 0; c < pLayout->GetColumnCount(); ++c) {
            if (CSystem* pColumn = pLayout->GetColumnSystem(c))
                pColumn->RelinkMeasuresUndoable(targets.data(), int(targets.size()), pTransaction, nMode);
        }
    }
    // Slurs, beams and the like follow their ends onto the staves they moved to.
    if (CSystem* pFirst = pLayout->GetSystem(); pFirst != nullptr && pFirst->GetSystemManager() != nullptr)
        pFirst->GetSystemManager()->RehomeSpannersUndoable(pTransaction);
    // Runs before End, so that the removal belongs to the same undo step as the relink. The
    // context cannot be null here, as the transaction came from it.
    m_pContext->GetScore()->DeleteEmptyOssiaStaves(pTransaction);
    pTransaction->End();
    return TRUE;
}

// The list is filled again whatever ApplyRelink returned, so the ticks match the layout as it now
// stands.
void CRelinkDlg::ApplyChanges()
{
    ApplyRelink();
    if (m_pContext != nullptr)
        m_pContext->RecalcCurrentPart();
    RefreshViews();
    FillList();
}

void CRelinkDlg::OnOK()
{
    // A refused relink keeps the dialog open with the user's ticks in place.
    if (!ApplyRelink())
        return;
    if (m_pContext != nullptr)
        m_pContext->RecalcCurrentPart();
    CEMFPrevNextDialog::OnOK();
}

// Watches the form's inner widget for resizes, which can shift the labels the tab stops are read
// from. The event still goes on to the base class.
bool CRelinkDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    Ui::CRelinkDlg* pForm = Form();
    if (pForm != nullptr && pWatched == pForm->widget && pEvent->type() == QEvent::Resize)
        UpdateTabStops();
    return CEMFPrevNextDialog::eventFilter(pWatched, pEvent);
}

bool CRelinkDlg::IsMergeTicked() const
{
    Ui::CRelinkDlg* pForm = Form();
    return pForm != nullptr && pForm->checkBoxMerge->isChecked();
}

void CRelinkDlg::OnPrevSystem()
{
    if (!IsMergeTicked()) {
        CEMFPrevNextDialog::OnPrevSystem();
        return;
    }
    MergeSystems(false);
}

void CRelinkDlg::OnNextSystem()
{
    if (!IsMergeTicked()) {
        CEMFPrevNextDialog::OnNextSystem();
        return;
    }
    MergeSystems(true);
}

// Pending ticks are settled first, and a refusal there stops the merge. The layout is fetched only
// afterwards, since applying those ticks recalculates the part.
void CRelinkDlg::MergeSystems(bool bWithNext)
{
    if (!LeaveSystem())
        return;
    CSystemLayout* pLayout = CurrentLayout();
    CTransaction* pTransaction = m_pContext != nullptr ? m_pContext->GetTransaction() : nullptr;
    if (pLayout == nullptr || pTransaction == nullptr)
        return;
    // Tested before Begin, so that an impossible merge opens no transaction.
    if (!(bWithNext ? pLayout->CanMergeWithNext() : pLayout->CanMergeWithPrevious()))
        return;
    pTransaction->Begin(IDS_UNDO_MERGE);
    if (bWithNext) {
        // A merge with the next system happens whole or not at all.
        if (pLayout->MergeWithNext(pTransaction))
            pTransaction->End();
        else
            pTransaction->Rollback();
    } else {
        // Columns merged into the previous system before one refused stay.
        pLayout->MergeWithPrevious(pTransaction);
        pTransaction->End();
    }
    // The recalculation comes first because ReloadSystem fills the list from the current layout.
    // These steps follow a rollback too.
    m_pContext->RecalcCurrentPart();
    RefreshViews();
    ReloadSystem();
    UpdateNavigator(TRUE);
}

} // namespace qv
