// The "Document Page Setup" dialog: how the pages of a score part are
// arranged (the alignment mode), the paper type, the orientation, and which
// layouts of the page-layout library serve as the general, front, left and
// right page; it also adds, edits and removes the library's layouts, and
// writes the library back on OK and Apply (Cancel drops the library's
// changes). The caller copies the part's page setup and the number of parts
// in, runs the dialog (or, silently, CenterOnPage) and applies the page
// setup after OK (1) or Apply (20900); 10 asks for the fit to page.
// Choices are identified by the texts of the lists, never by their index.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Score/Pagging/PageTemplates.h"
#include "UI/PageLayoutLibrary.h"

namespace Ui {
class CDialogDocumentPageSetup;
}

class QComboBox;

namespace qv {

class CDialogDocumentPageSetup : public CDialog, public CDialogDocumentPageSetupIds {
    Q_OBJECT
public:
    // Results besides OK and Cancel.
    static constexpr int kResultApply = PageSetupFields::kResultApply;
    static constexpr int kResultFitToPage = PageSetupFields::kResultFitToPage;

    explicit CDialogDocumentPageSetup(CWnd* pParentWnd = nullptr);
    ~CDialogDocumentPageSetup() override;

    BOOL OnInitDialog() override;
    // Collects the page setup, saves the library, ends with 1.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    virtual void OnModeChanged();
    // The paper type or the orientation changed.
    virtual void OnPaperChanged();
    virtual void OnAdd();
    virtual void OnEdit();
    virtual void OnRemove();
    // Edit and Remove only for a row that is no built-in layout.
    virtual void UpdateEditButtons();
    // Collects the page setup, saves the library, ends with 20900.
    virtual void OnApply();
    // Asks for the Format Score dialog after this one, which ends as Cancel.
    virtual void OnFormatScore();
    // The silent centring of recognised pages: "Center on Page" with the
    // orientation of page 0's layout, then OK. Returns 1.
    int CenterOnPage();

    Ui::CDialogDocumentPageSetup* Form() const;

    // The page setup being edited, filled by the caller.
    CPageTemplates m_pageSetup;
    int m_nPartCount = 1;
    // "Set these settings in all score-parts".
    BOOL m_bAllParts = FALSE;
    // The page-layout library while the dialog is open.
    PageLayoutList m_library;

protected:
    // The selected text of a list (empty without a selection).
    CString SelectedText(int nID) const;
    // Selects the item of the text with signals blocked; false when none has it.
    bool SelectText(int nID, const CString& strText);
    void FillPaperTypes();
    void FillOrientations();
    void UpdateModeControls();
    void RefreshLayoutLists();
    // The slot layouts, mode, paper type and orientation from the lists.
    void CollectPageSetup();
    // Writes the library; a failure is told to the user.
    void SaveLibrary();
    // Runs the layout editor on the layout; true after its OK.
    bool EditLayout(CPageTemplate& layout);
    void SelectLayoutKind(const CPageTemplate& layout);
};

} // namespace qv
