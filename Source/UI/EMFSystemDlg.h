// The system manager ("System Manager"): for the current printed system, or
// a wider scope, which staves of the current part are shown, which of their
// four voices are kept, what the staves are called and which instrument each
// voice plays; it also inserts and removes staves. The list shows one row
// per main staff of every part; only the current part's rows can be edited.
// Every apply is one undo step "System manager changes"; result 6 asks the
// opener to apply the edits to a new document holding a copy of the part
// (ApplyToPart) and leaves the open one unchanged. The per-row state is
// sized from the part, whatever its number of staves. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "UI/EMFPrevNextDialog.h"
#include "UI/ScrollListBox.h"
#include "UI/StaffRowTable.h"

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

class QListWidget;

namespace Ui {
class CEMFSystemDlg;
}

namespace qv {

class CPart;
class CTransaction;

class CEMFSystemDlg : public CEMFPrevNextDialog, public CEMFSystemDlgIds {
    Q_OBJECT
public:
    static constexpr int kResultApplyToNew = 6;
    // Controlling kinds and apply-to kinds.
    static constexpr int kKindSystem = 128;
    static constexpr int kKindSystemToEnd = 4;
    static constexpr int kKindPart = 32;
    static constexpr int kKindSuperSystem = 8;
    static constexpr int kKindAll = 16;

    explicit CEMFSystemDlg(CWnd* pParentWnd = nullptr);
    ~CEMFSystemDlg() override;

    // The next dialog starts with the controlling system "Super" (Insert
    // staff); the constructor takes the flag over and resets it.
    static void SetAddPartMode(bool bAddPart) { s_bAddPartMode = bAddPart; }
    // Index in the kind tables, and the kinds of the indices.
    static int FindApplyToIndex(int nKind);
    static int GetApplyToKind(int nIndex);
    static int GetControllingKind(int nIndex);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL LeaveSystem() override;
    void ReloadSystem() override;
    void ApplyChanges() override;

    // Handlers of the form.
    void OnInsertAbove();
    void OnInsertBelow();
    void OnRemove();
    void OnApplyToNew();
    void OnControllingChanged();
    void OnApplyToChanged();
    void OnRowCheckChanged(int nListRow);
    void OnVoiceCheck(int nID);
    void OnApplyCheck(int nID);
    void OnAddPart();
    void OnFormatScore();
    // The instrument-templates dialog on the score's templates: one undo step.
    void OnInstrumentTemplates();
    // A press on the list at the point (list viewport coordinates): an open
    // editor is committed, and the cell under it opened for editing.
    void OnListPress(const QPoint& point);
    // The cell editor of column c (1 name, 2 abbreviation, 3 to 6 voice
    // c - 3) over the part's row r; false when the cell cannot be edited.
    bool BeginCellEdit(int nListRow, int nColumn);
    bool IsEditing() const;
    // Presses on the list's viewport and the list's resizes.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // Applies the collected edits (OK: bFromOK with a result); FALSE keeps
    // the dialog open.
    BOOL Apply(BOOL bFromOK, int* pResult);
    // After result 6: the edits applied to the part of a new document,
    // whose rows match the part's main staves by position.
    void ApplyToPart(CTransaction* pTransaction, CPart* pPart);

    Ui::CEMFSystemDlg* Form() const;
    // The tab-separated text of a row of the current part.
    CString FormatRow(int nRow, bool bWithVoices) const;

    // Rows and per-row state (sized from the part's main staves).
    CStaffRowTable m_partTable;
    CStaffRowTable m_lineTable;
    CStaffRowTable m_mergedTable;
    std::vector<int> m_partVisibility;
    std::vector<int> m_systemVisibility;
    std::vector<int> m_voiceKeep; // 4 x row + voice
    std::vector<int> m_systemVoicePresence;
    std::vector<int> m_partVoicePresence;
    std::vector<int> m_rowExists;
    std::vector<unsigned char> m_rowFlags; // one per list row of every part

    int m_bApplyVisibility = 0;
    int m_bApplyPartNames = 0;
    int m_bApplyVoices = 0;
    int m_bDataLoss = 0;
    int m_bSuper = 0;
    int m_nControllingIndex = -1;
    int m_nApplyToIndex = -1;
    int m_nPlaceholderIndex = -1;
    int m_nPlaceholderNumber = 1;
    CString m_strAbbreviation;
    CString m_strPartName;
    int m_nVoiceChecks[4] = {};
    int m_nCurrentEditor = 0;

protected:
    static constexpr unsigned char kRowShown = 0x01;
    static constexpr unsigned char kRowOtherPart = 0x10;
    static constexpr unsigned char kRowLocked = 0x20;

    void LoadRows(BOOL bFromPart);
    int CountRows();
    void MarkRows();
    void FillList();
    void ApplyControllingMode();
    void ApplyScopeRules();
    void UpdateChecks();
    void UpdateButtons();
    void UpdateApplyChecks();
    void UpdateStaffButtons();
    void UpdateVoiceChecks();
    void UpdateTabStops();
    BOOL CheckVisibility();
    void ReadApplyChecks();
    void InsertStaff(int nPosition);
    void InsertBesideSelection(bool bBelow);
    // Both combos' choices taken, and the rows shown for them.
    void TakeComboChoices();
    void EndRowEdit(bool bStore);
    void SetRowNameFromEditor();
    bool SetRowFromName(int nRow, const CString& strName);
    void FillNameCombo(int nRow);
    // Commits an open cell editor; true when one was open.
    bool CommitEditor();
    void ApplyNamesAndVoices(CPart* pPart, CTransaction* pTransaction);
    void ApplyVisibilitySystem(CTransaction* pTransaction, bool bToEnd);
    void ApplyVisibilityAll(CPart* pPart, CTransaction* pTransaction);
    void RemoveUnkeptVoices(CPart* pPart, CTransaction* pTransaction, int nKind);
    void RebuildAll();
    int SelectedListRow() const;
    void SetListRow(int nListRow, const CString& strText, bool bEnabled);
    CStaffRowTable& CurrentTable() { return m_bSuper ? m_partTable : m_mergedTable; }
    std::vector<int>& CurrentVisibility() { return m_bSuper ? m_partVisibility : m_systemVisibility; }
    int PartRows() const { return m_partTable.GetCount(); }

    static bool s_bAddPartMode;
    bool m_bAddPart = false;
    bool m_bFillingList = false;
    int m_rules[13] = {};
    bool m_bVisibilityEditable = false;
    bool m_bNamesEditable = false;
    int m_nTotalRows = 0;
    int m_nFirstRow = 0;
    int m_nPartIndex = 0;
    int m_nEditColumn = -1;
    int m_nEditRow = -1;
    CString m_instrumentNames[128];
    std::vector<int> m_tabStops{12, 66, 91, 149, 208, 266, 325};
    // Every staff of every part with its visibility box (control IDC_LIST).
    CCheckScrollListBox m_list;
};

} // namespace qv
