/*
 * Lets the user choose which staves of a part are printed, and edit their names, abbreviations,
 * voices and voice instruments, for one system or a wider scope. LoadRows copies the score into
 * row tables and visibility vectors, the list shows them, and edits change only these copies until
 * Apply writes them back inside one transaction and reloads. The list holds the rows of all parts,
 * so a list row minus m_nFirstRow gives the row in the current part's table. m_bFillingList marks
 * changes made by the dialog itself, so that the list's and combo boxes' signals are not taken for
 * user input.
 */
#include "UI/EMFSystemDlg.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Score/InstrumentNames.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/SpacingSnapshot.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "MIDI/MidiInstrument.h"
#include "UI/CheckedMessageBox.h"
#include "UI/InstrumentTemplatesDialog.h"

#include "ui_EMFSystemDlg.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace qv {

// A one-time switch: the constructor takes it over and clears it, so it affects just the next
// dialog created.
bool CEMFSystemDlg::s_bAddPartMode = false;

namespace {

// The two kind tables: controlling system and apply-to scope.
constexpr int kSystemDlgControllingKinds[] = {CEMFSystemDlg::kKindSystem, CEMFSystemDlg::kKindSuperSystem};
// The order has to match the entries of the Apply To combo box, because the combo's index is used
// directly as the index into this table. The same holds for the controlling kinds above, where
// OnAddPart selects entry 1, the super system.
constexpr int kSystemDlgApplyToKinds[] = {CEMFSystemDlg::kKindSystem, CEMFSystemDlg::kKindSystemToEnd,
                                          CEMFSystemDlg::kKindPart, CEMFSystemDlg::kKindSuperSystem,
                                          CEMFSystemDlg::kKindAll};
// What may be edited, per controlling system (Active, Super): 0 visibility,
// 1 voice boxes, 2 names, 3 voice instruments, 4 the last list columns,
// 5 Insert Above, 6 Insert Below, 7 Remove, 8 unused, 9 the Visibility
// apply box, 10 the Part names box, 11 the Voices box, 12 unused.
constexpr int kSystemDlgScopeRules[2][13] = {
    {1, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 1},
    {0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 1},
};
// The staff list's columns: number and check mark, name, abbreviation,
// four voices and the space after them.
constexpr int kSystemDlgListColumns = 8;
// While this property is true, Apply may ask about data loss; ticking the box in that question
// turns it off.
constexpr int kSystemDlgShowWarningProperty = 770;
constexpr int kSystemDlgAddPartInfoProperty = 539;
// The data-loss question's check text and buttons.
constexpr int kSystemDlgDoNotDisplay = 30;
constexpr int kSystemDlgButtonOkNew = 24608;
constexpr int kSystemDlgButtonOk = 24604;
constexpr int kSystemDlgButtonCancel = 24603;
// The add-part note.
constexpr int kSystemDlgAddPartCaption = 52049;
constexpr int kSystemDlgAddPartMessage = 52050;
constexpr int kSystemDlgAddPartCheck = 124;
// A staff made five-line again from a tablature gets this line distance.
constexpr int kSystemDlgLineDistance = 457;
// The spacing a part gets in a new document whose staves were removed.
constexpr int kSystemDlgNewSystemSpacing = 914;
constexpr int kSystemDlgNewStaffDistance = 2743;
// A typed name longer than this is shortened when it also serves as the abbreviation.
constexpr int kSystemDlgMaxAbbreviation = 15;
constexpr UINT kSystemDlgStopIcon = 0x10;

// Null when there is no application object; the callers then leave out their optional message and
// carry on.
IPropertiesOwner* SystemDlgAppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

CString SystemDlgString(int nID)
{
    CString strText;
    strText.LoadString(StringId(nID));
    return strText;
}

CString SystemDlgTrimmed(const CString& strText)
{
    CString strTrimmed = strText;
    strTrimmed.TrimLeft();
    strTrimmed.TrimRight();
    return strTrimmed;
}

// Decodes UTF-8 before comparing, so that case is also ignored for letters outside ASCII.
// \"Flute\" and \"FLUTE\" are the same name; blanks are not trimmed here and do make a difference.
bool SystemDlgSameName(const CString& a, const CString& b)
{
    return QString::fromUtf8(a.GetString()).compare(QString::fromUtf8(b.GetString()), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------- kinds

int CEMFSystemDlg::FindApplyToIndex(int nKind)
{
    for (int i = 0; i < int(std::size(kSystemDlgApplyToKinds)); ++i) {
        if (kSystemDlgApplyToKinds[i] == nKind)
            return i;
    }
    return -1;
}

// An index outside the table, such as -1 from a combo box without a selection, gives 0 instead of
// reading past the end. Index 4 gives kKindAll, index 5 gives 0.
int CEMFSystemDlg::GetApplyToKind(int nIndex)
{
    return nIndex >= 0 && nIndex < int(std::size(kSystemDlgApplyToKinds)) ? kSystemDlgApplyToKinds[nIndex] : 0;
}

int CEMFSystemDlg::GetControllingKind(int nIndex)
{
    return nIndex >= 0 && nIndex < int(std::size(kSystemDlgControllingKinds)) ? kSystemDlgControllingKinds[nIndex]
                                                                               : 0;
}

// ---------------------------------------------------------------- construction

CEMFSystemDlg::CEMFSystemDlg(CWnd* pParentWnd) : CEMFPrevNextDialog(IDD, pParentWnd)
{
    // Kept in the object because OnInitDialog needs it later to start with the super system and
    // show the add-part note, when the static switch is already cleared.
    m_bAddPart = s_bAddPartMode;
    s_bAddPartMode = false;
    RegisterFormFactory<Ui::CEMFSystemDlg>([this](Ui::CEMFSystemDlg& ui, QVQtDialog*) {
        // The base constructor has already built the navigator widget; adding it to this layout
        // makes the form its parent.
        ui.prevNextBtnLayout->addWidget(GetNavigatorWidget());
        const struct {
            QObject* pWidget;
            int nID;
        } ids[] = {
            {ui.btnAddPart, IDC_ADD_PART},
            {ui.btnInstrumentTemplates, IDC_INSTRUMENT_TEMPLATES},
            {ui.btnFormatScore, IDC_FORMAT_SCORE},
            {ui.listWidget, IDC_LIST},
            {ui.popupLineEditAbbr, IDC_ABBR_EDITOR},
            {ui.popupComboBoxPartName, IDC_NAME_EDITOR},
            {ui.popupComboBoxVoices, IDC_VOICE_EDITOR},
            {ui.popupLineEditDummy, IDC_DUMMY_EDIT},
            {ui.popupComboBoxDummy, IDC_DUMMY_COMBO},
            {ui.checkBoxVoice1, IDC_VOICE_CHECK},
            {ui.checkBoxVoice2, IDC_VOICE_CHECK + 1},
            {ui.checkBoxVoice3, IDC_VOICE_CHECK + 2},
            {ui.checkBoxVoice4, IDC_VOICE_CHECK + 3},
            {ui.btnInsertAbove, IDC_INSERT_ABOVE},
            {ui.btnInsertBelow, IDC_INSERT_BELOW},
            {ui.btnRemove, IDC_REMOVE},
            {ui.comboBoxControllingSystem, IDC_CONTROLLING},
            {ui.btnApply, IDC_APPLY},
            {ui.checkBoxVisibility, IDC_APPLY_VISIBILITY},
            {ui.checkBoxPartNames, IDC_APPLY_PART_NAMES},
            {ui.checkBoxVoices, IDC_APPLY_VOICES},
            {ui.comboBoxApplyTo, IDC_APPLY_TO},
            {ui.btnApplyToNew, IDC_APPLY_TO_NEW},
        };
        // These ids are what GetDlgItem and the data exchange use to find the widgets. The four
        // voice boxes must keep consecutive ids, since loops reach them as IDC_VOICE_CHECK + j.
        for (const auto& entry : ids)
            SetControlID(entry.pWidget, entry.nID, 0);
        // The cell editors stand over the list's cells, not in the layout.
        for (QWidget* pEditor : std::initializer_list<QWidget*>{ui.popupLineEditAbbr, ui.popupComboBoxPartName,
                                                                ui.popupComboBoxVoices, ui.popupLineEditDummy,
                                                                ui.popupComboBoxDummy}) {
            ui.popupLayout->removeWidget(pEditor);
            // With the viewport as parent, an editor's geometry uses the same coordinates as the
            // item rectangles and the tab stops, so BeginCellEdit can place it without converting.
            pEditor->setParent(ui.listWidget->viewport());
            pEditor->hide();
        }
        // The viewport receives the mouse presses, so eventFilter watches it for cell clicks; the
        // list widget itself gets the same filter in OnInitDialog for its resizes.
        ui.listWidget->viewport()->installEventFilter(this);
        QObject::connect(ui.btnInsertAbove, &QPushButton::clicked, this, [this] { OnInsertAbove(); });
        QObject::connect(ui.btnInsertBelow, &QPushButton::clicked, this, [this] { OnInsertBelow(); });
        QObject::connect(ui.btnRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
        QObject::connect(ui.btnApplyToNew, &QPushButton::clicked, this, [this] { OnApplyToNew(); });
        QObject::connect(ui.btnApply, &QPushButton::clicked, this, [this] { ApplyChanges(); });
        QObject::connect(ui.btnFormatScore, &QPushButton::clicked, this, [this] { OnFormatScore(); });
        QObject::connect(ui.btnAddPart, &QPushButton::clicked, this, [this] { OnAddPart(); });
        QObject::connect(ui.btnInstrumentTemplates, &QPushButton::clicked, this, [this] { OnInstrumentTemplates(); });
        QCheckBox* voiceBoxes[] = {ui.checkBoxVoice1, ui.checkBoxVoice2, ui.checkBoxVoice3, ui.checkBoxVoice4};
        // The clicked signal comes from a press and not from setChecked, so code that sets a box
        // itself has to call the handler too, as InsertStaff does.
        for (int j = 0; j < 4; ++j)
            QObject::connect(voiceBoxes[j], &QCheckBox::clicked, this, [this, j] { OnVoiceCheck(IDC_VOICE_CHECK + j); });
        QObject::connect(ui.checkBoxVisibility, &QCheckBox::clicked, this, [this] { OnApplyCheck(IDC_APPLY_VISIBILITY); });
        QObject::connect(ui.checkBoxPartNames, &QCheckBox::clicked, this, [this] { OnApplyCheck(IDC_APPLY_PART_NAMES); });
        QObject::connect(ui.checkBoxVoices, &QCheckBox::clicked, this, [this] { OnApplyCheck(IDC_APPLY_VOICES); });
        // Unlike clicked, this signal also fires when the program changes the index.
        // TakeComboChoices therefore tests m_bFillingList.
        QObject::connect(ui.comboBoxControllingSystem, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnControllingChanged(); });
        QObject::connect(ui.comboBoxApplyTo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnApplyToChanged(); });
        // Sent for every change to an item's text, flags or check mark, including the dialog's
        // own. Without the guard, refreshing a row would run the check handler and mark changes as
        // pending.
        QObject::connect(ui.listWidget, &QListWidget::itemChanged, this, [this, pList = ui.listWidget](QListWidgetItem* pItem) {
            if (!m_bFillingList)
                OnRowCheckChanged(pList->row(pItem));
        });
        QObject::connect(ui.listWidget, &QListWidget::currentRowChanged, this, [this] {
            if (!m_bFillingList) {
                UpdateStaffButtons();
                UpdateVoiceChecks();
            }
        });
    });
}

CEMFSystemDlg::~CEMFSystemDlg()
{
    // The list object lets go of its control before the window is destroyed. Destroying the window
    // here, and not leaving it to the base destructor, takes the form down while this class's
    // members still exist.
    m_list.Detach();
    DestroyWindow();
}

// Null as long as there is no dialog widget, which is why most methods test the result before
// touching a control.
Ui::CEMFSystemDlg* CEMFSystemDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CEMFSystemDlg>() : nullptr;
}

// CommitEditor depends on this exchange: its UpdateData(TRUE) brings the typed name and
// abbreviation into the members that it then copies into the row table.
void CEMFSystemDlg::DoDataExchange(CDataExchange* pDX)
{
    CEMFPrevNextDialog::DoDataExchange(pDX);
    DDX_CBIndex(pDX, IDC_DUMMY_COMBO, m_nPlaceholderIndex);
    DDX_CBIndex(pDX, IDC_CONTROLLING, m_nControllingIndex);
    DDX_CBIndex(pDX, IDC_APPLY_TO, m_nApplyToIndex);
    DDX_Text(pDX, IDC_ABBR_EDITOR, m_strAbbreviation);
    DDX_CBString(pDX, IDC_NAME_EDITOR, m_strPartName);
    for (int j = 0; j < 4; ++j)
        DDX_Check(pDX, IDC_VOICE_CHECK + j, m_nVoiceChecks[j]);
}

// ---------------------------------------------------------------- rows

void CEMFSystemDlg::LoadRows(BOOL bFromPart)
{
    if (m_pContext == nullptr)
        return;
    // TRUE reads the part again and so drops edits held in the table. FALSE keeps the edited rows
    // and renews only what is derived from the part and the current system.
    if (bFromPart) {
        m_pContext->EnsureSynced();
        const CSystemLayout* pLayout = m_pContext->GetCurrentLayout();
        CScore* pScore = m_pContext->GetScore();
        CPart* pPart = pScore != nullptr && m_nPartIndex < pScore->GetPartCount() ? pScore->GetPart(m_nPartIndex) : nullptr;
        // The staff on the first line of the current layout decides the part; the stored part
        // index is only the fallback when the layout has no such line.
        if (pLayout != nullptr && pLayout->GetFirstLine() != nullptr && pLayout->GetFirstLine()->m_pStaff != nullptr)
            pPart = pLayout->GetFirstLine()->m_pStaff->GetPart();
        m_partTable.BuildFromPart(pPart);
    }
    const size_t nRows = size_t(PartRows());
    m_lineTable.BuildFromSystem(m_pContext->GetCurrentLayout());
    m_mergedTable.BuildMerged(m_lineTable);
    // A system without usable lines leaves the merged table without a part, so it is built from
    // the part's own rows.
    if (m_mergedTable.GetPart() == nullptr)
        m_mergedTable.BuildFromPart(m_partTable.GetPart());
    m_partVisibility.assign(nRows, 0);
    m_systemVisibility.assign(nRows, 0);
    m_rowExists.assign(nRows, -1);
    // Voice marks are stored as row * 4 + voice, so row 2, voice index 3 is entry 11. Using resize
    // keeps the user's marks for existing rows and sets only added entries to 1, meaning keep; the
    // vectors above are reset completely.
    m_voiceKeep.resize(nRows * 4, 1);
    for (size_t i = 0; i < nRows; ++i) {
        m_partVisibility[i] = m_partTable.IsLaidOut(int(i)) ? 1 : 0;
        m_rowExists[i] = int(i);
    }
    for (int i = 0; i < m_lineTable.GetCount(); ++i) {
        // Lines are matched to rows through the index of their main staff; a negative or too large
        // index is skipped. A staff printed on this system also counts as visible in the part,
        // whatever IsLaidOut said above.
        const int s = CStaffRowTable::MainStaffIndex(m_lineTable.GetRow(i).pStaff);
        if (s >= 0 && size_t(s) < nRows) {
            m_systemVisibility[size_t(s)] = 1;
            m_partVisibility[size_t(s)] = 1;
        }
    }
    m_bChangesPending = 0;
    m_bDataLoss = 0;
    // Which voices occur in the part and on the current printed system.
    m_partVoicePresence.assign(nRows * 4, 0);
    m_systemVoicePresence.assign(nRows * 4, 0);
    for (size_t i = 0; i < nRows; ++i) {
        const CStaff* pStaff = m_partTable.GetRow(int(i)).pStaff;
        // Walks the whole staff, and one measure with the voice is enough to set its entry.
        // FormatRow and BeginCellEdit use the result to leave unused voices blank and closed to
        // editing.
        for (int m = 0; m < pStaff->GetMeasureCount(); ++m) {
            if (const CMeasure* pMeasure = pStaff->GetMeasure(m)) {
                for (int j = 0; j < 4; ++j)
                    m_partVoicePresence[i * 4 + size_t(j)] |= pMeasure->HasVoice(j) ? 1 : 0;
            }
        }
    }
    for (int r = 0; r < m_mergedTable.GetCount(); ++r) {
        const CStaffRow& row = m_mergedTable.GetRow(r);
        const int s = CStaffRowTable::MainStaffIndex(row.pStaff);
        if (row.pLine == nullptr || s < 0 || size_t(s) >= nRows)
            continue;
        for (const CMeasure* pMeasure : row.pLine->m_measures) {
            for (int j = 0; pMeasure != nullptr && j < 4; ++j)
                m_systemVoicePresence[size_t(s) * 4 + size_t(j)] |= pMeasure->HasVoice(j) ? 1 : 0;
        }
    }
}

// Counts rows over all parts in score order, the order FillList also uses, and notes where the
// current part starts. With parts of 2, 1 and 3 rows and the third one current, m_nFirstRow is 3
// and the total 6.
int CEMFSystemDlg::CountRows()
{
    CScore* pScore = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
    int nTotal = 0;
    m_nFirstRow = 0;
    for (int p = 0; pScore != nullptr && p < pScore->GetPartCount(); ++p) {
        if (pScore->GetPart(p) == m_partTable.GetPart())
            m_nFirstRow = nTotal;
        CStaffRowTable rows;
        rows.BuildFromPart(pScore->GetPart(p));
        nTotal += rows.GetCount();
    }
    m_nTotalRows = nTotal;
    return nTotal;
}

// Has to run after LoadRows and before FillList and ApplyControllingMode, since it sets
// m_nFirstRow and the size of m_rowFlags that they index with. For parts of 2, 1 and 3 rows with
// the third current, rows 0 to 2 get the other-part flag and rows 3 to 5 start at 0.
void CEMFSystemDlg::MarkRows()
{
    const int nTotal = CountRows();
    m_rowFlags.assign(size_t(nTotal), 0);
    for (int i = 0; i < nTotal; ++i) {
        if (i < m_nFirstRow || i >= m_nFirstRow + PartRows())
            m_rowFlags[size_t(i)] = kRowOtherPart;
    }
}

// Builds the text of one row with six tabs, whatever is filled in, so the columns stay aligned.
// The leading tab leaves column 0 to the check mark. A voice cell shows its instrument only if the
// voice occurs, in the part or on the system depending on m_bSuper, and the program lies in 0 to
// 127.
CString CEMFSystemDlg::FormatRow(int nRow, bool bWithVoices) const
{
    const CStaffRow& row = m_partTable.GetRow(nRow);
    const std::vector<int>& presence = m_bSuper ? m_partVoicePresence : m_systemVoicePresence;
    CString strText = "\t" + row.strName + "\t" + row.strAbbreviation;
    for (int j = 0; j < 4; ++j) {
        strText += "\t";
        const int nProgram = row.programs[j];
        if (bWithVoices && presence[size_t(nRow) * 4 + size_t(j)] != 0 && nProgram >= 0 && nProgram < 128)
            strText += m_instrumentNames[nProgram];
    }
    return strText;
}

void CEMFSystemDlg::SetListRow(int nListRow, const CString& strText, bool bEnabled)
{
    Ui::CEMFSystemDlg* pForm = Form();
    QListWidgetItem* pItem = pForm != nullptr ? pForm->listWidget->item(nListRow) : nullptr;
    if (pItem == nullptr)
        return;
    // The old value is restored instead of simply clearing the flag, because this may run inside a
    // longer fill that still needs the guard.
    const bool bWasFilling = m_bFillingList;
    m_bFillingList = true;
    m_list.SetItemText(nListRow, strText);
    m_list.SetItemEnabled(nListRow, bEnabled ? 1 : 0);
    Qt::ItemFlags flags = pItem->flags();
    // The enabled state is kept twice, in the list object and in the Qt item, and both have to
    // change together.
    flags.setFlag(Qt::ItemIsEnabled, bEnabled);
    pItem->setFlags(flags);
    m_bFillingList = bWasFilling;
}

// Only appends, so the list must be emptied first. The current part's rows come from m_partTable
// and therefore show unsaved edits; the other parts are read from the score into a temporary
// table.
void CEMFSystemDlg::FillList()
{
    Ui::CEMFSystemDlg* pForm = Form();
    CScore* pScore = m_pContext != nullptr ? m_pContext->GetScore() : nullptr;
    if (pForm == nullptr || pScore == nullptr)
        return;
    m_bFillingList = true;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const bool bCurrent = pScore->GetPart(p) == m_partTable.GetPart();
        CStaffRowTable others;
        if (!bCurrent)
            others.BuildFromPart(pScore->GetPart(p));
        const CStaffRowTable& rows = bCurrent ? m_partTable : others;
        for (int r = 0; r < rows.GetCount(); ++r) {
            const CString strText =
                bCurrent ? FormatRow(r, true)
                         : "\t" + rows.GetRow(r).strName + "\t" + rows.GetRow(r).strAbbreviation + "\t\t\t\t";
            // Other parts' rows are shown greyed and cannot be picked.
            const int nRow = m_list.AddString(strText);
            m_list.SetItemEnabled(nRow, bCurrent ? 1 : 0);
            if (QListWidgetItem* pItem = bCurrent ? nullptr : pForm->listWidget->item(nRow))
                pItem->setFlags(pItem->flags() & ~Qt::ItemIsEnabled);
        }
    }
    m_bFillingList = false;
}

// Brings the dialog in line with the chosen controlling system: which visibility vector counts,
// which rows are shown, their texts, and then the rules and buttons that depend on these. It needs
// loaded rows and current row flags, so LoadRows and MarkRows come before it.
void CEMFSystemDlg::ApplyControllingMode()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const int nSelected = SelectedListRow();
    // Only the shown bit is cleared and worked out again; the other-part and lock bits in the same
    // byte are kept.
    for (unsigned char& flag : m_rowFlags)
        flag &= static_cast<unsigned char>(~kRowShown);
    m_bSuper = GetControllingKind(m_nControllingIndex) == kKindSuperSystem ? 1 : 0;
    const std::vector<int>& visibility = CurrentVisibility();
    for (int i = 0; i < int(m_rowFlags.size()); ++i) {
        const int r = i - m_nFirstRow;
        // Rows outside the current part have no entry in the visibility vector, so they are marked
        // as shown without a lookup.
        if (r < 0 || r >= PartRows() || visibility[size_t(r)] != 0)
            m_rowFlags[size_t(i)] |= kRowShown;
    }
    for (int r = 0; r < PartRows(); ++r)
        SetListRow(m_nFirstRow + r, FormatRow(r, true), true);
    if (nSelected >= 0)
        pForm->listWidget->setCurrentRow(nSelected);
    ApplyScopeRules();
    UpdateApplyChecks();
    UpdateButtons();
}

// Takes the rule row of the controlling system, then lets the Apply To scope adjust two of its
// answers. With the active system and scope System, visibility can be edited but names cannot;
// with scope All both can; with scope super system names can and visibility cannot.
void CEMFSystemDlg::ApplyScopeRules()
{
    const int nController = m_bSuper ? 1 : 0;
    std::copy(std::begin(kSystemDlgScopeRules[nController]), std::end(kSystemDlgScopeRules[nController]),
              std::begin(m_rules));
    m_bVisibilityEditable = m_rules[0] != 0;
    m_bNamesEditable = m_rules[2] != 0;
    const int a = GetApplyToKind(m_nApplyToIndex);
    const int c = GetControllingKind(m_nControllingIndex);
    if (c != kKindSystem && a == kKindSuperSystem)
        m_bVisibilityEditable = false;
    if (c == kKindSystem && (a == kKindSuperSystem || a == kKindAll || a == kKindPart)) {
        m_bNamesEditable = true;
        if (a == kKindSuperSystem)
            m_bVisibilityEditable = false;
    }
    for (int r = 0; r < PartRows(); ++r) {
        const size_t i = size_t(m_nFirstRow + r);
        if (i >= m_rowFlags.size())
            continue;
        // The lock bit only records the decision; UpdateChecks below turns it into check marks the
        // user cannot toggle, so it has to run after this loop.
        if (m_bVisibilityEditable)
            m_rowFlags[i] &= static_cast<unsigned char>(~kRowLocked);
        else
            m_rowFlags[i] |= kRowLocked;
    }
    UpdateChecks();
    // A column the scope does not let the user edit is greyed out whole:
    // name and abbreviation with the names, the voices and the space after
    // them by the scope's rules. The check-mark column follows the rows.
    for (int nColumn = 1; nColumn < kSystemDlgListColumns; ++nColumn) {
        const bool bEnabled = nColumn <= 2 ? m_bNamesEditable : m_rules[nColumn <= 6 ? 3 : 4] != 0;
        m_list.SetColumnEnabled(nColumn, bEnabled ? 1 : 0);
    }
    if (m_bSuper) {
        for (int j = 0; j < 4; ++j) {
            if (auto* pBox = dynamic_cast<CButton*>(GetDlgItem(IDC_VOICE_CHECK + j)))
                pBox->SetCheck(0);
        }
    } else {
        UpdateVoiceChecks();
    }
}

// Sets each check mark from the visibility vector. Rows of other parts are shown unchecked, and
// rows that are locked or belong to another part lose the user-checkable flag but still show their
// mark.
void CEMFSystemDlg::UpdateChecks()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    const std::vector<int>& visibility = CurrentVisibility();
    const bool bWasFilling = m_bFillingList;
    m_bFillingList = true;
    for (int i = 0; i < pForm->listWidget->count() && size_t(i) < m_rowFlags.size(); ++i) {
        QListWidgetItem* pItem = pForm->listWidget->item(i);
        const int r = i - m_nFirstRow;
        const bool bChecked = r >= 0 && r < PartRows() && visibility[size_t(r)] != 0;
        pItem->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
        Qt::ItemFlags flags = pItem->flags();
        flags.setFlag(Qt::ItemIsUserCheckable, (m_rowFlags[size_t(i)] & (kRowOtherPart | kRowLocked)) == 0);
        pItem->setFlags(flags);
    }
    // Released before the button updates, so that the guard covers only the item changes.
    m_bFillingList = bWasFilling;
    UpdateButtons();
    UpdateStaffButtons();
    UpdateVoiceChecks();
}

int CEMFSystemDlg::SelectedListRow() const
{
    Ui::CEMFSystemDlg* pForm = Form();
    return pForm != nullptr ? pForm->listWidget->currentRow() : -1;
}

// ---------------------------------------------------------------- enabling

void CEMFSystemDlg::UpdateButtons()
{
    const auto enable = [this](int nID, bool bOn) {
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->EnableWindow(bOn ? TRUE : FALSE);
    };
    // While a cell is open only OK stays usable of these three. Pressing it makes Apply commit the
    // cell and return FALSE, so the first press finishes the edit and the dialog stays open.
    if (IsEditing()) {
        enable(IDC_APPLY_TO_NEW, false);
        enable(IDC_APPLY, false);
        enable(IDOK, true);
        return;
    }
    const bool x = m_bApplyVisibility || m_bApplyPartNames || m_bApplyVoices || m_bChangesPending;
    const int a = GetApplyToKind(m_nApplyToIndex);
    enable(IDC_APPLY, x);
    enable(IDOK, x);
    // Applying to a new document needs something to apply, a scope of the whole part or all, and
    // the active system as the controlling one.
    enable(IDC_APPLY_TO_NEW, x && (a == kKindPart || a == kKindAll) && !m_bSuper);
}

// Clears apply flags that the current rules no longer allow, shows the result in the boxes and
// passes it on to the buttons. Changing a combo box can thus switch off an apply box that the user
// had ticked.
void CEMFSystemDlg::UpdateApplyChecks()
{
    const auto box = [this](int nID) { return dynamic_cast<CButton*>(GetDlgItem(nID)); };
    if (box(IDC_APPLY_VISIBILITY) == nullptr)
        return;
    box(IDC_APPLY_VISIBILITY)->EnableWindow(m_rules[9] != 0 && m_bVisibilityEditable ? TRUE : FALSE);
    box(IDC_APPLY_PART_NAMES)->EnableWindow(m_rules[10] != 0 && m_bNamesEditable ? TRUE : FALSE);
    box(IDC_APPLY_VOICES)->EnableWindow(m_rules[11] != 0 ? TRUE : FALSE);
    m_bApplyVisibility = m_bApplyVisibility && m_rules[9] != 0 && m_bVisibilityEditable ? 1 : 0;
    // Tested without rule 10, which only governs whether the box can be clicked. With the active
    // system and scope All, a name typed into a cell therefore keeps this flag although its box is
    // disabled.
    m_bApplyPartNames = m_bApplyPartNames && m_bNamesEditable ? 1 : 0;
    m_bApplyVoices = m_bApplyVoices && m_rules[11] != 0 ? 1 : 0;
    box(IDC_APPLY_VISIBILITY)->SetCheck(m_bApplyVisibility);
    box(IDC_APPLY_PART_NAMES)->SetCheck(m_bApplyPartNames);
    box(IDC_APPLY_VOICES)->SetCheck(m_bApplyVoices);
    UpdateButtons();
}

void CEMFSystemDlg::UpdateStaffButtons()
{
    const int s = SelectedListRow();
    const int r = s - m_nFirstRow;
    const bool bUsable = !IsEditing() && s >= 0 && r >= 0 && r < PartRows();
    bool bOtherShown = false;
    // Remove is offered only if some other row is visible in the part. If row 0 is the only
    // visible one of two, it cannot be removed, while row 1 can be if the table allows it.
    for (int i = 0; i < PartRows(); ++i)
        bOtherShown = bOtherShown || (i != r && m_partVisibility[size_t(i)] != 0);
    const auto enable = [this](int nID, bool bOn) {
        if (CWnd* pWnd = GetDlgItem(nID))
            pWnd->EnableWindow(bOn ? TRUE : FALSE);
    };
    // Rules 5 to 7 are 0 for the active system and 1 for the super system, so inserting and
    // removing staves needs the super system as the controlling one.
    enable(IDC_INSERT_ABOVE, bUsable && m_partTable.CanInsertStaff() && m_rules[5] != 0);
    enable(IDC_INSERT_BELOW, bUsable && m_partTable.CanInsertStaff() && m_rules[6] != 0);
    enable(IDC_REMOVE, bUsable && m_partTable.CanRemoveStaff() && m_rules[7] != 0 && bOtherShown);
}

// Shows the keep marks of the selected row, or four unchecked, disabled boxes when voices cannot
// be edited. Clearing a box here leaves m_voiceKeep alone, so the marks return with the next
// usable selection.
void CEMFSystemDlg::UpdateVoiceChecks()
{
    const int p = SelectedListRow();
    const int r = p - m_nFirstRow;
    const bool bUsable = p >= 0 && size_t(p) < m_rowFlags.size() && GetApplyToKind(m_nApplyToIndex) != kKindSuperSystem &&
                         (m_rowFlags[size_t(p)] & kRowShown) != 0;
    for (int j = 0; j < 4; ++j) {
        auto* pBox = dynamic_cast<CButton*>(GetDlgItem(IDC_VOICE_CHECK + j));
        if (pBox == nullptr)
            continue;
        const bool bOn = bUsable && r >= 0 && r < PartRows() && m_rules[1] != 0 && m_bVisibilityEditable;
        pBox->SetCheck(bOn ? m_voiceKeep[size_t(r) * 4 + size_t(j)] : 0);
        pBox->EnableWindow(bOn ? TRUE : FALSE);
    }
}

// Measures the columns from the heading labels. Labels and list are mapped to the same window, and
// the difference is the stop: a label at 50 over a viewport at 20 gives 30. The six label stops
// are followed by the viewport's width, making seven.
void CEMFSystemDlg::UpdateTabStops()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    QWidget* pList = pForm->listWidget->viewport();
    const QLabel* labels[] = {pForm->labelPartName, pForm->labelAbbr, pForm->labelVoice1,
                              pForm->labelVoice2,   pForm->labelVoice3, pForm->labelVoice4};
    std::vector<int> stops;
    for (const QLabel* pLabel : labels)
        stops.push_back(pLabel->mapTo(pForm->listWidget->window(), QPoint(0, 0)).x() -
                        pList->mapTo(pForm->listWidget->window(), QPoint(0, 0)).x());
    stops.push_back(pList->width());
    m_tabStops = stops;
    m_list.SetTabStops(int(m_tabStops.size()), m_tabStops.data());
}

// ---------------------------------------------------------------- opening

BOOL CEMFSystemDlg::OnInitDialog()
{
    if (!CEMFPrevNextDialog::OnInitDialog())
        return FALSE;
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr || m_pContext->GetScore() == nullptr)
        return FALSE;
    CScore* pScore = m_pContext->GetScore();
    const int nBank = pScore->GetInstrumentTemplates().GetMelodicBank();
    // Instrument names depend on the score's melodic bank, so the table is filled once here for
    // programs 0 to 127.
    for (int p = 0; p < 128; ++p)
        m_instrumentNames[p] = GetInstrumentName(p, nBank);
    pForm->popupComboBoxVoices->setMinimumContentsLength(12);
    // Headings at least as wide as the instrument combo give voice columns wide enough for that
    // editor, since the tab stops are measured from these labels.
    for (QLabel* pLabel : {pForm->labelVoice1, pForm->labelVoice2, pForm->labelVoice3, pForm->labelVoice4})
        pLabel->setMinimumWidth(pForm->popupComboBoxVoices->sizeHint().width());
    pForm->popupComboBoxPartName->lineEdit()->setMaxLength(127);
    PrepareColumnList(m_list, IDC_LIST, m_tabStops, 0x10015);
    m_list.ResetContent();
    m_pContext->EnsureSynced();
    // A negative part index is taken as the first part.
    m_nPartIndex = std::max(0, m_pContext->GetPartIndex());
    LoadRows(TRUE);
    m_nApplyToIndex = FindApplyToIndex(kKindAll);
    m_nControllingIndex = m_bAddPart ? 1 : 0;
    m_bSuper = m_bAddPart ? 1 : 0;
    // Setting the combo boxes sends their change signals. The guard keeps TakeComboChoices from
    // refreshing a list that is not filled yet and from reading one combo before the other is set.
    m_bFillingList = true;
    pForm->comboBoxApplyTo->setCurrentIndex(m_nApplyToIndex);
    pForm->comboBoxControllingSystem->setCurrentIndex(m_nControllingIndex);
    m_bFillingList = false;
    MarkRows();
    FillList();
    pForm->listWidget->scrollToItem(pForm->listWidget->item(std::max(0, m_nFirstRow)), QAbstractItemView::PositionAtTop);
    m_voiceKeep.assign(size_t(PartRows()) * 4, 1);
    m_bApplyVisibility = m_bApplyPartNames = m_bApplyVoices = 0;
    ApplyControllingMode();
    ApplyScopeRules();
    UpdateApplyChecks();
    // The tab stops follow the header labels once the form has its sizes.
    QObject::connect(pForm->listWidget->model(), &QAbstractItemModel::layoutChanged, this, [this] { UpdateTabStops(); });
    // Lets eventFilter see the list's resizes and measure the tab stops again.
    pForm->listWidget->installEventFilter(this);
    UpdateTabStops();
    if (m_bAddPart) {
        IPropertiesOwner* pProperties = SystemDlgAppProperties();
        if (pProperties != nullptr && pProperties->GetBool(kSystemDlgAddPartInfoProperty)) {
            int nCheck = 0;
            CheckedMessageBox(kSystemDlgAddPartCaption, kSystemDlgAddPartMessage, kSystemDlgAddPartCheck,
                              MB_ICONINFORMATION, &nCheck, this);
            // The property means \"show the note\", so a ticked box is stored as FALSE.
            pProperties->SetBool(kSystemDlgAddPartInfoProperty, nCheck == 0 ? TRUE : FALSE);
        }
    }
    return TRUE;
}

// ---------------------------------------------------------------- cell editing

bool CEMFSystemDlg::IsEditing() const
{
    // The editor id counts as well as the visibility, because Qt reports a widget as not visible
    // while a parent window is hidden.
    Ui::CEMFSystemDlg* pForm = Form();
    return pForm != nullptr && (pForm->popupLineEditAbbr->isVisible() || pForm->popupComboBoxPartName->isVisible() ||
                                pForm->popupComboBoxVoices->isVisible() || m_nCurrentEditor != 0);
}

// Commits an open cell, then finds the row and column under the press and tries to open an editor
// there. The column is the first stop to the right of the press: with stops 30, 120 and 180, x =
// 100 lies in column 1. A press beyond the last stop gives column 7, which has no editor.
void CEMFSystemDlg::OnListPress(const QPoint& point)
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    CommitEditor();
    QListWidgetItem* pItem = pForm->listWidget->itemAt(point);
    if (pItem == nullptr)
        return;
    const int nRow = pForm->listWidget->row(pItem);
    int nColumn = int(m_tabStops.size());
    for (size_t c = 0; c < m_tabStops.size(); ++c) {
        if (point.x() < m_tabStops[c]) {
            nColumn = int(c);
            break;
        }
    }
    pForm->listWidget->setCurrentRow(nRow);
    BeginCellEdit(nRow, nColumn);
}

bool CEMFSystemDlg::BeginCellEdit(int nListRow, int nColumn)
{
    Ui::CEMFSystemDlg* pForm = Form();
    const int r = nListRow - m_nFirstRow;
    if (pForm == nullptr || r < 0 || r >= PartRows() || size_t(nListRow) >= m_rowFlags.size())
        return false;
    // With the active system, only staves shown on it can be edited; the super system also allows
    // hidden ones.
    if (!m_bSuper && (m_rowFlags[size_t(nListRow)] & kRowShown) == 0)
        return false;
    const std::vector<int>& presence = m_bSuper ? m_partVoicePresence : m_systemVoicePresence;
    QWidget* pEditor = nullptr;
    if (nColumn == 1 && m_bNamesEditable) {
        FillNameCombo(r);
        pEditor = pForm->popupComboBoxPartName;
        m_nCurrentEditor = IDC_NAME_EDITOR;
    } else if (nColumn == 2 && m_bNamesEditable) {
        pForm->popupLineEditAbbr->setText(QString::fromUtf8(m_partTable.GetRow(r).strAbbreviation.GetString()));
        pEditor = pForm->popupLineEditAbbr;
        // Voice columns 3 to 6 map to voices 0 to 3. A voice that does not occur cannot be opened,
        // which matches its blank cell in the list.
        m_nCurrentEditor = IDC_ABBR_EDITOR;
    } else if (nColumn >= 3 && nColumn <= 6 && m_rules[3] != 0 && presence[size_t(r) * 4 + size_t(nColumn - 3)] != 0) {
        pForm->popupComboBoxVoices->clear();
        for (const CString& strName : m_instrumentNames)
            pForm->popupComboBoxVoices->addItem(QString::fromUtf8(strName.GetString()));
        // The mask brings any stored program into the combo's 0 to 127 range, so -1 would select
        // entry 127.
        pForm->popupComboBoxVoices->setCurrentIndex(m_partTable.GetRow(r).programs[nColumn - 3] & 0x7F);
        pEditor = pForm->popupComboBoxVoices;
        m_nCurrentEditor = IDC_VOICE_EDITOR;
    }
    if (pEditor == nullptr)
        return false;
    m_nEditColumn = nColumn;
    // This is a row of the whole list, so m_nFirstRow has to be subtracted before it is used on
    // the part's table.
    m_nEditRow = nListRow;
    const QRect item = pForm->listWidget->visualItemRect(pForm->listWidget->item(nListRow));
    // Column n starts at stop n - 1; only columns 1 to 6 get this far, so the index is valid. With
    // stops 30 and 120, the name editor starts at 30 and is 90 wide. Narrow columns still get an
    // editor of at least 40.
    const int x = m_tabStops[size_t(nColumn - 1)];
    const int right = size_t(nColumn) < m_tabStops.size() ? m_tabStops[size_t(nColumn)] : item.right();
    pEditor->setGeometry(x, item.top(), std::max(40, right - x), item.height() + 3);
    pEditor->show();
    pEditor->raise();
    pEditor->setFocus();
    if (auto* pLine = qobject_cast<QLineEdit*>(pEditor))
        pLine->selectAll();
    UpdateButtons();
    UpdateStaffButtons();
    return true;
}

// Offers the names already used in the part, each one once regardless of case, followed by the
// score's instrument templates.
void CEMFSystemDlg::FillNameCombo(int nRow)
{
    Ui::CEMFSystemDlg* pForm = Form();
    QComboBox* pCombo = pForm->popupComboBoxPartName;
    pCombo->clear();
    std::vector<CString> names;
    for (int i = 0; i < PartRows(); ++i) {
        const CString& strName = m_partTable.GetRow(i).strName;
        if (std::none_of(names.begin(), names.end(), [&](const CString& s) { return SystemDlgSameName(s, strName); }))
            names.push_back(strName);
    }
    const CInstrumentTemplateSet& templates = m_pContext->GetScore()->GetInstrumentTemplates();
    for (int t = 0; t < templates.GetCount(); ++t)
        names.emplace_back(templates.GetTemplate(t).name);
    for (const CString& strName : names)
        pCombo->addItem(QString::fromUtf8(strName.GetString()));
    // Set last, because Qt selects the first entry added to an empty combo box and so overwrites
    // the edit text.
    pCombo->setEditText(QString::fromUtf8(m_partTable.GetRow(nRow).strName.GetString()));
}

// Fills a row from a known name and tells whether one was found. Rows of the part are searched
// before the templates and the first match counts, so a name in use brings the settings of that
// row and not those of a template. A match with the row itself leaves it unchanged.
bool CEMFSystemDlg::SetRowFromName(int nRow, const CString& strName)
{
    for (int f = 0; f < PartRows(); ++f) {
        if (SystemDlgSameName(m_partTable.GetRow(f).strName, strName)) {
            if (f != nRow)
                m_partTable.CopyRow(nRow, f);
            return true;
        }
    }
    const CInstrumentTemplateSet& templates = m_pContext->GetScore()->GetInstrumentTemplates();
    for (int t = 0; t < templates.GetCount(); ++t) {
        if (SystemDlgSameName(CString(templates.GetTemplate(t).name), strName)) {
            m_partTable.SetFromTemplate(nRow, t, templates);
            return true;
        }
    }
    return false;
}

void CEMFSystemDlg::SetRowNameFromEditor()
{
    const int r = m_nEditRow - m_nFirstRow;
    const CString strText = SystemDlgTrimmed(m_strPartName);
    // Over 15 characters, the first 14 and a full stop are used: \"Contrabass Clarinet\" becomes
    // \"Contrabass Cla.\", which is exactly 15 long.
    const CString strAbbreviation =
        strText.GetLength() > kSystemDlgMaxAbbreviation ? strText.Left(kSystemDlgMaxAbbreviation - 1) + "." : strText;
    QComboBox* pCombo = Form()->popupComboBoxPartName;
    bool bListed = false;
    for (int i = 0; i < pCombo->count() && !bListed; ++i)
        bListed = SystemDlgSameName(CString(pCombo->itemText(i).toUtf8().constData()), strText);
    // Only a name that appears in the combo is looked up. Any other text becomes the row's name
    // and abbreviation, and the row keeps its template and instruments.
    if (!bListed || !SetRowFromName(r, strText)) {
        m_partTable.GetRow(r).strName = strText;
        m_partTable.GetRow(r).strAbbreviation = strAbbreviation;
    }
}

// Moves the open cell's value into the row table and closes the editor; the score is not touched.
// TRUE means that a cell was open and has been taken over, which Apply uses to end there and leave
// the writing to the next press.
bool CEMFSystemDlg::CommitEditor()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr || !IsEditing() || !UpdateData(TRUE))
        return false;
    const int r = m_nEditRow - m_nFirstRow;
    if (r >= 0 && r < PartRows()) {
        if (m_nCurrentEditor == IDC_VOICE_EDITOR) {
            const int nProgram = pForm->popupComboBoxVoices->currentIndex();
            // No selection gives -1, which must not be stored as a program.
            if (nProgram >= 0)
                m_partTable.GetRow(r).programs[m_nEditColumn - 3] = nProgram;
            m_bApplyVoices = 1;
        } else if (m_nCurrentEditor == IDC_ABBR_EDITOR) {
            if (m_nEditColumn == 2)
                m_partTable.GetRow(r).strAbbreviation = SystemDlgTrimmed(m_strAbbreviation);
            m_bApplyPartNames = 1;
        } else if (m_nCurrentEditor == IDC_NAME_EDITOR) {
            if (m_nEditColumn == 1)
                SetRowNameFromEditor();
            m_bApplyPartNames = 1;
            // A known name can bring the voice instruments of another row or of a template with
            // it, so these have to be applied together with the name.
            m_bApplyVoices = 1;
        }
    }
    m_bChangesPending = 1;
    EndRowEdit(true);
    UpdateApplyChecks();
    return true;
}

// Closes the editor without storing its text, so OnCancel uses it alone to drop an edit, while
// CommitEditor calls it after storing. The row's text is built again from the table.
void CEMFSystemDlg::EndRowEdit(bool)
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr)
        return;
    // Cleared before the updates below, since IsEditing looks at it and the buttons would
    // otherwise remain in their editing state.
    m_nCurrentEditor = 0;
    for (QWidget* pEditor : std::initializer_list<QWidget*>{pForm->popupLineEditAbbr, pForm->popupComboBoxPartName,
                                                            pForm->popupComboBoxVoices})
        pEditor->hide();
    const int r = m_nEditRow - m_nFirstRow;
    if (r >= 0 && r < PartRows())
        SetListRow(m_nEditRow, FormatRow(r, true), true);
    if (m_nEditRow >= 0)
        pForm->listWidget->setCurrentRow(m_nEditRow);
    pForm->listWidget->setFocus();
    UpdateButtons();
    UpdateStaffButtons();
    UpdateChecks();
}

// ---------------------------------------------------------------- handlers

void CEMFSystemDlg::OnRowCheckChanged(int nListRow)
{
    Ui::CEMFSystemDlg* pForm = Form();
    const int r = nListRow - m_nFirstRow;
    if (pForm == nullptr || r < 0 || r >= PartRows())
        return;
    CommitEditor();
    const bool bChecked = pForm->listWidget->item(nListRow)->checkState() == Qt::Checked;
    // Overwrites the whole flag byte, including the lock bit; ApplyScopeRules further down sets
    // that again where it is needed.
    m_rowFlags[size_t(nListRow)] = bChecked ? kRowShown : 0;
    std::vector<int>& visibility = CurrentVisibility();
    if (visibility[size_t(r)] != 0 && !bChecked) {
        const int nLine = m_mergedTable.FindRowOfStaff(r);
        if (nLine >= 0)
            m_mergedTable.GetRow(nLine).bPresent = false;
        visibility[size_t(r)] = 0;
        // Hiding a staff on the active system makes Apply ask about data loss when it is called
        // from OK.
        if (!m_bSuper)
            m_bDataLoss = 1;
    } else if (bChecked) {
        // Ticking a staff adds a row to the merged table if it has none, whereas unticking above
        // only looks for an existing one.
        const int nLine = m_mergedTable.FindOrInsert(r);
        if (nLine >= 0)
            m_mergedTable.GetRow(nLine).bPresent = true;
        visibility[size_t(r)] = 1;
    }
    m_bChangesPending = 1;
    pForm->listWidget->setCurrentRow(nListRow);
    SetListRow(nListRow, FormatRow(r, true), true);
    ApplyScopeRules();
    UpdateButtons();
}

void CEMFSystemDlg::OnVoiceCheck(int nID)
{
    const int j = nID - IDC_VOICE_CHECK;
    auto* pBox = dynamic_cast<CButton*>(GetDlgItem(nID));
    if (pBox == nullptr || j < 0 || j > 3)
        return;
    m_nVoiceChecks[j] = pBox->GetCheck();
    // Ticking the voice again does not take this back; the flag stays set until the rows are
    // loaded again or applied.
    if (m_nVoiceChecks[j] == 0)
        m_bDataLoss = 1;
    const int r = SelectedListRow() - m_nFirstRow;
    // Stored before CommitEditor, because closing an editor refreshes the voice boxes from
    // m_voiceKeep and would otherwise show the old mark.
    if (r >= 0 && r < PartRows())
        m_voiceKeep[size_t(r) * 4 + size_t(j)] = m_nVoiceChecks[j];
    m_bChangesPending = 1;
    CommitEditor();
    UpdateButtons();
}

// Takes the three apply flags from the boxes themselves; a box that cannot be found counts as off.
void CEMFSystemDlg::ReadApplyChecks()
{
    const auto checked = [this](int nID) {
        auto* pBox = dynamic_cast<CButton*>(GetDlgItem(nID));
        return pBox != nullptr && pBox->GetCheck() != 0 ? 1 : 0;
    };
    m_bApplyVisibility = checked(IDC_APPLY_VISIBILITY);
    m_bApplyPartNames = checked(IDC_APPLY_PART_NAMES);
    m_bApplyVoices = checked(IDC_APPLY_VOICES);
}

void CEMFSystemDlg::OnApplyCheck(int nID)
{
    auto* pBox = dynamic_cast<CButton*>(GetDlgItem(nID));
    if (pBox == nullptr)
        return;
    const int nState = pBox->GetCheck() != 0 ? 1 : 0;
    if (nID == IDC_APPLY_VISIBILITY) {
        m_bApplyVisibility = nState;
    } else if (nID == IDC_APPLY_PART_NAMES) {
        // The names box takes the voices box along in both directions, on and off. The voices box
        // changes only itself, so instruments can be applied without names.
        if (auto* pVoices = dynamic_cast<CButton*>(GetDlgItem(IDC_APPLY_VOICES)))
            pVoices->SetCheck(nState);
        m_bApplyPartNames = nState;
        m_bApplyVoices = nState;
    } else {
        m_bApplyVoices = nState;
    }
    UpdateButtons();
    // Runs last, since taking over an open cell may switch on the apply flags that belong to it.
    CommitEditor();
}

void CEMFSystemDlg::OnControllingChanged()
{
    TakeComboChoices();
}

void CEMFSystemDlg::OnApplyToChanged()
{
    TakeComboChoices();
}

// Reads both combo boxes whichever one changed, because the rules depend on the pair.
void CEMFSystemDlg::TakeComboChoices()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (m_bFillingList || pForm == nullptr)
        return;
    m_nControllingIndex = pForm->comboBoxControllingSystem->currentIndex();
    m_nApplyToIndex = pForm->comboBoxApplyTo->currentIndex();
    ApplyControllingMode();
}

// Adds nothing by itself: it selects the super system, whose rules allow Insert Above and Insert
// Below. The combo's change signal does the rest through TakeComboChoices.
void CEMFSystemDlg::OnAddPart()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm != nullptr && GetControllingKind(m_nControllingIndex) != kKindSuperSystem)
        pForm->comboBoxControllingSystem->setCurrentIndex(1);
}

void CEMFSystemDlg::OnInstrumentTemplates()
{
    if (m_pContext == nullptr)
        return;
    // The name lists read the templates from the score when they open.
    if (EditScoreInstrumentTemplates(m_pContext->GetScore(), m_pContext->GetTransaction(), this))
        RefreshViews();
}

void CEMFSystemDlg::OnFormatScore()
{
    // Posted and not sent, so the command waits in the queue while OnCancel below runs.
    if (CWnd* pMain = AfxGetMainWnd())
        pMain->PostMessage(WM_COMMAND, ID_FORMAT_SCORE);
    OnCancel();
}

void CEMFSystemDlg::OnInsertAbove()
{
    InsertBesideSelection(false);
}

void CEMFSystemDlg::OnInsertBelow()
{
    InsertBesideSelection(true);
}

void CEMFSystemDlg::InsertBesideSelection(bool bBelow)
{
    const int s = SelectedListRow();
    if (s < 0)
        return;
    // Pending edits go to the score first, because InsertStaff ends by loading the rows from the
    // score again. That may also rebuild the list, so the selection is put back and the row tested
    // again below.
    Apply(FALSE, nullptr);
    if (Ui::CEMFSystemDlg* pForm = Form())
        pForm->listWidget->setCurrentRow(s);
    if (!m_partTable.CanInsertStaff() || s - m_nFirstRow < 0 || s - m_nFirstRow >= PartRows())
        return;
    // With list row 4 selected and the part starting at row 3, Above inserts at part row 1 and
    // Below at row 2.
    InsertStaff(s - m_nFirstRow + (bBelow ? 1 : 0));
}

void CEMFSystemDlg::InsertStaff(int nPosition)
{
    CPart* pPart = m_partTable.GetPart();
    CTransaction* pTransaction = m_pContext->GetScore() != nullptr ? m_pContext->GetTransaction() : nullptr;
    if (pPart == nullptr || pTransaction == nullptr)
        return;
    // The main staff at the position in the part's full staff list.
    int nIndex = pPart->GetSystemManager()->GetStaffCount();
    if (nPosition < PartRows())
        nIndex = m_partTable.GetRow(nPosition).pStaff->GetIndex();
    pTransaction->Begin(IDS_UNDO_CREATE_STAFF);
    pPart->InsertStaffUndoable(pTransaction, CStaff::KIND_NORMAL, nIndex);
    pTransaction->End();
    m_pContext->RecalcCurrentPart();
    RefreshViews();
    ReloadSystem();
    if (Ui::CEMFSystemDlg* pForm = Form()) {
        // The new staff is then ticked as visible, which the rules allow only with the active
        // system controlling. The handler is called directly as well, since no signal comes if
        // entry 0 was already selected.
        pForm->comboBoxControllingSystem->setCurrentIndex(0);
        OnControllingChanged();
        if (QListWidgetItem* pItem = pForm->listWidget->item(nPosition + m_nFirstRow)) {
            pItem->setCheckState(Qt::Checked); // OnRowCheckChanged through the list
        }
        pForm->checkBoxVisibility->setChecked(true);
        // setChecked does not send clicked, so the handler is called here. The new staff's
        // visibility is now pending and reaches the score with the next Apply.
        OnApplyCheck(IDC_APPLY_VISIBILITY);
    }
}

void CEMFSystemDlg::OnRemove()
{
    const int s = SelectedListRow();
    if (s < 0)
        return;
    Apply(FALSE, nullptr);
    const int r = s - m_nFirstRow;
    CTransaction* pTransaction = m_pContext->GetTransaction();
    if (r < 0 || r >= PartRows() || pTransaction == nullptr)
        return;
    // Read from the table only now, because Apply may have deleted staves and rebuilt the rows,
    // and a pointer taken before it could be stale.
    CStaff* pStaff = m_partTable.GetRow(r).pStaff;
    // The staff deletes its ossia staves with it.
    pTransaction->Begin(IDS_UNDO_DELETE_STAFF);
    pStaff->DeleteUndoable(pTransaction);
    pTransaction->End();
    m_pContext->RecalcCurrentPart();
    RefreshViews();
    ReloadSystem();
    // The reload has cleared the pending flag, so OK may be off; it is switched on to let the user
    // close the dialog with it.
    if (CWnd* pOK = GetDlgItem(IDOK))
        pOK->EnableWindow(TRUE);
}

// Closes the dialog without writing to the score. The flags and tables stay in the object, where
// ApplyToPart uses them on another part; names are always included.
void CEMFSystemDlg::OnApplyToNew()
{
    UpdateData(TRUE);
    ReadApplyChecks();
    m_bApplyPartNames = 1;
    EndDialog(kResultApplyToNew);
}

// Used by the Apply button and by AskApplyChanges. Without a result pointer, Apply skips the
// data-loss question.
void CEMFSystemDlg::ApplyChanges()
{
    Apply(FALSE, nullptr);
}

void CEMFSystemDlg::OnOK()
{
    int nResult = IDOK;
    // FALSE keeps the dialog open: a cell was only just committed, no staff is checked, or the
    // data-loss question was cancelled.
    if (!Apply(TRUE, &nResult))
        return;
    if (nResult == kResultApplyToNew) {
        OnApplyToNew();
        return;
    }
    EndDialog(nResult);
}

// With a cell open, the first Cancel only drops that edit; the next one closes the dialog.
void CEMFSystemDlg::OnCancel()
{
    if (IsEditing()) {
        EndRowEdit(false);
        UpdateChecks();
        return;
    }
    CEMFPrevNextDialog::OnCancel();
}

BOOL CEMFSystemDlg::LeaveSystem()
{
    // An open cell has to be taken over first, since that is what sets the pending flag
    // AskApplyChanges looks at; otherwise the typed text would be lost without a question.
    CommitEditor();
    return AskApplyChanges();
}

// Loads everything for the system that is now current. The order matters: rows first, then the row
// flags that depend on their number, then the list, and last the mode that writes checks and texts
// into it.
void CEMFSystemDlg::ReloadSystem()
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm == nullptr || m_pContext == nullptr)
        return;
    m_pContext->EnsureSynced();
    m_nPartIndex = std::max(0, m_pContext->GetPartIndex());
    LoadRows(TRUE);
    if (m_voiceKeep.size() != size_t(PartRows()) * 4)
        m_voiceKeep.assign(size_t(PartRows()) * 4, 1);
    MarkRows();
    m_bFillingList = true;
    m_list.ResetContent();
    m_bFillingList = false;
    FillList();
    pForm->listWidget->scrollToItem(pForm->listWidget->item(std::max(0, m_nFirstRow)), QAbstractItemView::PositionAtTop);
    ApplyControllingMode();
}

// ---------------------------------------------------------------- apply

BOOL CEMFSystemDlg::CheckVisibility()
{
    if (!m_bApplyVisibility)
        return TRUE;
    if (std::any_of(m_rowFlags.begin(), m_rowFlags.end(), [](unsigned char f) { return (f & kRowShown) != 0; }))
        return TRUE;
    AfxMessageBox(UINT(IDS_NO_STAFF_CHECKED), kSystemDlgStopIcon);
    return FALSE;
}

// For use after scope All, where hidden staves were deleted and the rows no longer match the old
// ones. The voice marks are therefore all set back to 1 instead of being carried over.
void CEMFSystemDlg::RebuildAll()
{
    LoadRows(TRUE);
    ReadApplyChecks();
    m_bChangesPending = 0;
    m_bDataLoss = 0;
    UpdateButtons();
    MarkRows();
    m_voiceKeep.assign(size_t(PartRows()) * 4, 1);
    m_bFillingList = true;
    m_list.ResetContent();
    m_bFillingList = false;
    FillList();
    ApplyControllingMode();
    UpdateChecks();
}

// Writes the edits to the score and returns TRUE if the caller may go on, FALSE if the dialog
// should stay as it is. pResult receives how to close: IDOK, IDCANCEL, or kResultApplyToNew when
// the user prefers a new document, in which case nothing has been written yet.
BOOL CEMFSystemDlg::Apply(BOOL bFromOK, int* pResult)
{
    if (CommitEditor()) {
        UpdateStaffButtons();
        UpdateButtons();
        return FALSE;
    }
    if (m_pContext == nullptr || m_pContext->GetTransaction() == nullptr)
        return FALSE;
    UpdateData(TRUE);
    ReadApplyChecks();
    if (!CheckVisibility()) {
        UpdateButtons();
        return FALSE;
    }
    if (pResult != nullptr) {
        IPropertiesOwner* pProperties = SystemDlgAppProperties();
        // Asked only when closing with OK, with visibility to be applied and a staff or voice
        // switched off. The tick is stored whichever button is pressed. Yes means a new document,
        // No applies here, and anything else keeps the dialog open.
        if (bFromOK && m_bApplyVisibility && m_bDataLoss && pProperties != nullptr &&
            pProperties->GetLocalBool(kSystemDlgShowWarningProperty)) {
            int nCheck = 0;
            const int nAnswer = CheckedMessageBoxText(
                CCheckedMessageBox::kProductTitleId, IDS_DATA_LOSS, kSystemDlgDoNotDisplay,
                SystemDlgString(kSystemDlgButtonOkNew).GetString(), SystemDlgString(kSystemDlgButtonOk).GetString(),
                SystemDlgString(kSystemDlgButtonCancel).GetString(), &nCheck);
            pProperties->SetLocalBool(kSystemDlgShowWarningProperty, nCheck == 0 ? TRUE : FALSE);
            if (nAnswer == IDYES) {
                *pResult = kResultApplyToNew;
                return TRUE;
            }
            if (nAnswer != IDNO) {
                *pResult = IDCANCEL;
                UpdateButtons();
                return FALSE;
            }
        }
        *pResult = IDOK;
    }
    if (!CheckVisibility())
        return FALSE;
    CScore* pScore = m_pContext->GetScore();
    CTransaction* pTransaction = m_pContext->GetTransaction();
    CPart* pPart = m_partTable.GetPart();
    const int k = GetApplyToKind(m_nApplyToIndex);
    pTransaction->Begin(IDS_UNDO_SYSTEM_MANAGER);
    // Names come before visibility because rows and staves are matched by position. With scope
    // All, deleting the staff of row 0 first would give its name to the staff of row 1.
    ApplyNamesAndVoices(pPart, pTransaction);
    if ((!m_bApplyVisibility && !m_bApplyVoices) || k == kKindSuperSystem) {
        // Only names, templates and voice instruments reach the score.
        ReadApplyChecks();
        m_bChangesPending = 0;
        m_bDataLoss = 0;
        pTransaction->End();
        LoadRows(FALSE);
        RefreshViews();
        ReloadSystem();
        UpdateButtons();
        return TRUE;
    }
    if (m_bApplyVisibility) {
        RemoveUnkeptVoices(pPart, pTransaction, k);
        // Voices were removed just above, so the layout is renewed and the context synced before
        // ApplyVisibilitySystem takes the current layout from it.
        pScore->RelayoutParts();
        m_pContext->Sync();
        if (k == kKindSystemToEnd || k == kKindSystem) {
            ApplyVisibilitySystem(pTransaction, k == kKindSystemToEnd);
        } else if (k == kKindPart) {
            for (int i = 0; i < PartRows(); ++i) {
                CStaff* pStaff = m_partTable.GetRow(i).pStaff;
                if (m_systemVisibility[size_t(i)] != 0) {
                    pStaff->ShowAllMeasuresUndoable(pTransaction);
                    continue;
                }
                // The staff stays, emptied and hidden with its ossia staves.
                pStaff->ClearUndoable(pTransaction);
                pStaff->HideAllMeasuresUndoable(pTransaction);
                // Ossia staves stand next to their main staff, so the loops walk outwards from it,
                // upwards over those of kind above and downwards over those of kind below, and
                // stop at the first staff of another kind.
                for (CStaff* pOssia = pStaff->GetPrevStaff(); pOssia != nullptr && pOssia->GetOssiaKind() == CStaff::KIND_OSSIA_ABOVE; pOssia = pOssia->GetPrevStaff())
                    pOssia->HideAllMeasuresUndoable(pTransaction);
                for (CStaff* pOssia = pStaff->GetNextStaff(); pOssia != nullptr && pOssia->GetOssiaKind() == CStaff::KIND_OSSIA_BELOW; pOssia = pOssia->GetNextStaff())
                    pOssia->HideAllMeasuresUndoable(pTransaction);
            }
            m_pContext->RecalcCurrentPart();
        } else if (k == kKindAll) {
            ApplyVisibilityAll(pPart, pTransaction);
        }
    }
    pTransaction->End();
    m_pContext->RecalcCurrentPart();
    // Scope All may have deleted staves, so table, flags and voice marks are rebuilt before the
    // reload below.
    if (k == kKindAll)
        RebuildAll();
    ReadApplyChecks();
    RefreshViews();
    ReloadSystem();
    m_bChangesPending = 0;
    m_bDataLoss = 0;
    UpdateButtons();
    // The edit may have changed which pages and systems can be reached, so the context is asked
    // again.
    UpdateNavigator(TRUE);
    return TRUE;
}

void CEMFSystemDlg::ApplyNamesAndVoices(CPart* pPart, CTransaction* pTransaction)
{
    if (pPart == nullptr)
        return;
    CStaffRowTable staves;
    // Built afresh from pPart, because ApplyToPart passes a part other than the one the dialog was
    // loaded from. Rows are matched by position, as far as the shorter of the two tables reaches.
    staves.BuildFromPart(pPart);
    const int nRows = std::min(staves.GetCount(), PartRows());
    if (m_bApplyPartNames) {
        for (int i = 0; i < nRows; ++i) {
            CStaff* pStaff = staves.GetRow(i).pStaff;
            const CStaffRow& row = m_partTable.GetRow(i);
            pStaff->SetTemplateUndoable(pTransaction, row.nTemplate);
            for (int j = 0; j < 4; ++j) {
                if (CMidiInstrument* pInstrument = pStaff->GetVoiceInstrument(j))
                    pInstrument->SetTransposition(CMidiInstrument::kFollowTransposition);
            }
            // This comparison respects case, unlike the name lookups: \"Drum\" makes a percussion
            // staff, \"drum\" does not. With any other name, a tablature or percussion staff is
            // turned into a normal one.
            if (row.strName == "Drum") {
                pStaff->ConvertToPercussionUndoable(pTransaction, nullptr);
            } else if (pStaff->IsTablature() || pStaff->IsPercussion()) {
                // Has to be read before the conversion, after which the staff is no longer a
                // tablature.
                const bool bWasTablature = pStaff->IsTablature();
                pStaff->ConvertToNormalUndoable(pTransaction, nullptr);
                if (bWasTablature)
                    pStaff->SetLineSpacingUndoable(pTransaction, kSystemDlgLineDistance, 0, 0x7FFFFFFF);
            }
            pStaff->SetNamesUndoable(pTransaction, row.strName, row.strAbbreviation);
        }
    }
    if (m_bApplyVoices) {
        for (int i = 0; i < nRows; ++i) {
            for (int j = 0; j < 4; ++j)
                staves.GetRow(i).pStaff->SetVoiceInstrumentUndoable(pTransaction, j, m_partTable.GetRow(i).programs[j]);
        }
    }
}

// Deletes the voices whose keep mark is 0. For the system scopes it works on the printed line, and
// to the end if asked; otherwise on the staff itself. The lines come from the last LoadRows, so
// Apply calls this before it renews the layout.
void CEMFSystemDlg::RemoveUnkeptVoices(CPart* pPart, CTransaction* pTransaction, int nKind)
{
    CStaffRowTable staves;
    staves.BuildFromPart(pPart);
    const int nRows = std::min(staves.GetCount(), PartRows());
    for (int i = 0; i < nRows; ++i) {
        CStaff* pStaff = staves.GetRow(i).pStaff;
        CStaffLine* pLine = nullptr;
        if (nKind == kKindSystem || nKind == kKindSystemToEnd) {
            const int nLine = m_mergedTable.FindRowOfStaff(i);
            pLine = nLine >= 0 ? m_mergedTable.GetRow(nLine).pLine : nullptr;
            // A staff without a line on this system has nothing to remove here.
            if (pLine == nullptr)
                continue;
        }
        for (int j = 0; j < 4; ++j) {
            if (m_voiceKeep[size_t(i) * 4 + size_t(j)] != 0)
                continue;
            if (pLine != nullptr)
                pLine->RemoveVoiceUndoable(pTransaction, j, nKind == kKindSystemToEnd);
            else
                pStaff->DeleteVoiceInRangeUndoable(pTransaction, nullptr, nullptr, j);
        }
    }
}

void CEMFSystemDlg::ApplyVisibilitySystem(CTransaction* pTransaction, bool bToEnd)
{
    if (!m_bApplyVisibility)
        return;
    m_pContext->EnsureSynced();
    // The context hands out its current line for reading; the dialog edits it.
    auto* pLayout = const_cast<CSystemLayout*>(m_pContext->GetCurrentLayout());
    if (pLayout == nullptr)
        return;
    for (int i = 0; i < PartRows(); ++i) {
        // The layout expects the index in the part's full staff list, which differs from the row
        // number as soon as ossia staves precede the staff.
        const int x = m_partTable.GetRow(i).pStaff->GetIndex();
        if (m_systemVisibility[size_t(i)] != 0)
            pLayout->ShowStaff(pTransaction, x, bToEnd);
        else
            pLayout->ClearStaffGroup(pTransaction, x, bToEnd);
    }
    m_pContext->RecalcCurrentPart();
}

// Deletes each hidden staff outright, whereas scope Part in Apply empties and hides it. The table
// is built once before the loop, so deleting a staff does not shift the rows that follow.
void CEMFSystemDlg::ApplyVisibilityAll(CPart* pPart, CTransaction* pTransaction)
{
    if (!m_bApplyVisibility || pPart == nullptr)
        return;
    CStaffRowTable staves;
    staves.BuildFromPart(pPart);
    const std::vector<int>& visibility = m_systemVisibility;
    for (int r = 0; r < staves.GetCount() && size_t(r) < visibility.size(); ++r) {
        CStaff* pStaff = staves.GetRow(r).pStaff;
        if (visibility[size_t(r)] == 0) {
            pStaff->DeleteUndoable(pTransaction);
        } else {
            pStaff->MoveLeadingClefAndKeyUndoable(pTransaction);
            pStaff->ShowAllMeasuresUndoable(pTransaction);
        }
    }
    // The context is recalculated only if it shows the score this part belongs to; ApplyToPart may
    // pass a part of a different one.
    if (m_pContext != nullptr && m_pContext->GetScore() == pPart->GetScore())
        m_pContext->RecalcCurrentPart();
}

// Repeats the dialog's choices on another part, using the row table, voice marks and apply flags
// left from editing. It opens its own transaction, so the caller must not rely on Apply having
// done so.
void CEMFSystemDlg::ApplyToPart(CTransaction* pTransaction, CPart* pPart)
{
    if (pTransaction == nullptr || pPart == nullptr || pPart->GetScore() == nullptr)
        return;
    CScore* pScore = pPart->GetScore();
    pScore->RelayoutParts();
    pTransaction->Begin(IDS_UNDO_SYSTEM_MANAGER);
    CSpacingSnapshot snapshot(nullptr, pPart);
    // Taken before the first change and restored just before the transaction ends, so the spacing
    // is part of the same undo step.
    snapshot.Capture(true);
    if (m_bApplyVisibility) {
        CStaffRowTable staves;
        staves.BuildFromPart(pPart);
        for (int i = 0; i < std::min(staves.GetCount(), PartRows()); ++i) {
            for (int j = 0; j < 4; ++j) {
                if (m_voiceKeep[size_t(i) * 4 + size_t(j)] == 0)
                    staves.GetRow(i).pStaff->DeleteVoiceInRangeUndoable(pTransaction, nullptr, nullptr, j);
            }
        }
        pScore->RelayoutParts();
    }
    ApplyNamesAndVoices(pPart, pTransaction);
    if (m_bApplyVisibility) {
        // Last of the edits that match rows by position, since it deletes staves. The spacing
        // loops below then cover only the systems and staves that remain.
        ApplyVisibilityAll(pPart, pTransaction);
        CSystemManager* pManager = pPart->GetSystemManager();
        for (int s = 0; s < pManager->GetSystemCount(); ++s)
            pManager->GetSystem(s)->SetLayoutParamUndoable(pTransaction, CSystem::PARAM_LINE_SPACING,
                                                           kSystemDlgNewSystemSpacing);
        for (int i = 0; i < pManager->GetStaffCount(); ++i)
            pManager->GetStaff(i)->SetSpacingUndoable(pTransaction, kSystemDlgNewStaffDistance,
                                                      kSystemDlgNewStaffDistance, kSystemDlgLineDistance, false);
    }
    snapshot.Restore(pTransaction);
    pTransaction->End();
    pScore->RelayoutParts();
}

bool CEMFSystemDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    Ui::CEMFSystemDlg* pForm = Form();
    if (pForm != nullptr) {
        if (pWatched == pForm->listWidget->viewport() && pEvent->type() == QEvent::MouseButtonPress) {
            const QPoint point = static_cast<QMouseEvent*>(pEvent)->position().toPoint();
            // A press on the check mark toggles it; elsewhere it opens a cell.
            if (point.x() >= m_tabStops.front())
                OnListPress(point);
        } else if (pWatched == pForm->listWidget && pEvent->type() == QEvent::Resize) {
            // The heading labels are placed after the list; the stops are
            // read from them once the whole form is laid out.
            QMetaObject::invokeMethod(this, [this] { UpdateTabStops(); }, Qt::QueuedConnection);
        }
    }
    // The event is passed on even after a cell was opened, so the press is not swallowed here.
    return CEMFPrevNextDialog::eventFilter(pWatched, pEvent);
}

} // namespace qv
