// The editor of a score's text styles. "Text style" lists the styles of a
// working copy of the score's table: each can be re-fonted, re-coloured and
// framed, user styles (index 6 on) deleted or saved to the user's style
// library, new styles added under a new name or loaded from the library.
// Texts hold indices into the table, so OK never takes an entry away: a
// deleted style of the score keeps its entry (its texts go to style 0) and
// new styles follow the entries the table had. CTextStylesEdit runs the
// dialog for a score and applies the result as one undo step. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/ETextStyleMgr.h"

#include <vector>

namespace qv {

class CETextStyleLib;
class CScore;
class CTransaction;

// The preview: the sample text (or the style's name) in the style, on white.
class CTextCtrl : public CStatic {
public:
    CTextCtrl();
    ~CTextCtrl() override;

    void OnDraw(CDC* pDC) override;

    int m_nStyle = 0;
    const CETextStyleMgr* m_pStyles = nullptr;
    CString m_strSample;
};

// Asks for the name of a new style.
class CTextStylesNewDlg : public CDialog, public CTextStylesNewDlgIds {
    Q_OBJECT
public:
    explicit CTextStylesNewDlg(CWnd* pParentWnd = nullptr);
    ~CTextStylesNewDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strName;
};

// "Text Style Library": picks styles of the library to load, and removes
// styles from it (kept when the dialog is cancelled, moved to its end).
class CTextStylesLibDialog : public CDialog, public CTextStylesLibDialogIds {
    Q_OBJECT
public:
    CTextStylesLibDialog(CETextStyleLib* pLibrary, CWnd* pParentWnd = nullptr);
    ~CTextStylesLibDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The selected styles leave the library.
    virtual void OnRemove();

    // After OK: the library styles whose rows were selected, in library order.
    std::vector<tagETextStyle> m_selected;

private:
    void FillList();

    CETextStyleLib* m_pLibrary;
    CListBox m_list;
    std::vector<tagETextStyle> m_removed;
};

class CTextStylesDlg : public CDialog, public CTextStylesDlgIds {
    Q_OBJECT
public:
    static constexpr int kNameBytes = TEXT_STYLE_NAME_SIZE - 1;

    // Works on a copy of the caller's table; OK writes it back.
    CTextStylesDlg(CETextStyleMgr* pStyles, const CString& strSample, CWnd* pParentWnd = nullptr);
    ~CTextStylesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Writes the edited styles back: every style the caller had at its
    // index, new styles appended.
    void OnOK() override;

    virtual void OnSelChangeStyle();
    virtual void OnAddStyle();
    virtual void OnSelectFont();
    virtual void OnSelectColor();
    virtual void OnAttributes();
    virtual void OnDeleteStyle();
    virtual void OnSaveStyle();
    virtual void OnLoadStyles();

    const CETextStyleMgr& GetWorkingStyles() const { return m_working; }
    // After OK: the current style in the numbering of the table written back.
    int GetChosenStyle() const { return m_nChosenStyle; }

    // Working index of the style shown; set before DoModal.
    int m_nCurrentStyle = 0;
    // Set before DoModal: the list, Add and Delete are disabled.
    BOOL m_bStyleLocked = FALSE;
    // After OK: the caller's indices of its styles deleted, in order.
    std::vector<int> m_deletedStyles;

private:
    void UpdateButtons();
    // The record of the current style (record 0 outside the table).
    tagETextStyle CurrentRecord() const;
    void StoreCurrentRecord(const tagETextStyle& style);
    // Runs the font dialog on the style; false after Cancel.
    bool ChooseFont(tagETextStyle* pStyle);
    void AppendRow(int nWorking);
    void Repaint();

    CETextStyleMgr* m_pCallerStyles;
    CETextStyleMgr m_working;
    std::vector<int> m_indexMap;
    int m_nCount = 0;
    int m_nLastCallerStyle = -1;
    int m_nChosenStyle = -1;
    CString m_strSample;
    CListBox m_list;
    CTextCtrl m_preview;
    CButton m_saveButton;
};

// Runs the "Text style" dialog on a copy of the score's styles and applies
// the result in one step "Change text styles": the texts of deleted styles
// go to style 0, the table is replaced, and the pending-selected texts take
// the chosen style.
class CTextStylesEdit {
public:
    CTextStylesEdit(CScore* pScore, CTransaction* pTransaction);

    // The chosen style after OK, -1 after Cancel (the score untouched).
    int Run(int nCurrentStyle, BOOL bStyleLocked);

private:
    CScore* m_pScore;
    CTransaction* m_pTransaction;
};

} // namespace qv
