// The Go To dialog of the score view: the user picks a score part, a page or a
// measure and its number within the range the caller allows, and whether to
// open the target in a new view. The caller fills the ranges and the current
// numbers, runs the dialog and, after OK, reads the selected kind, its number
// and the new-view choice. The kind chosen last is kept for the next dialog;
// the status bar's part, page and measure panes ask for theirs.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"

namespace Ui {
class CGotoDlg;
}

namespace qv {

// The kind chosen last in any go-to dialog (measure at start).
int GetGoToSelectedKind();
void SetGoToSelectedKind(int nKind);
// A status-bar pane asks for its kind (1 part, 2 page, 3 measure) before it
// runs the Go To command: the request waits in bits 8 and 9 of the
// application's flags for the next dialog.
void RequestGoToKind(int nSelector);

// The painted line from the number field to the selected kind's button.
class CGoToCtrl : public CStatic {
public:
    CGoToCtrl();
    ~CGoToCtrl() override;

    void OnDraw(CDC* pDC) override;

    int m_nKind = 0;
};

class CGotoDlg : public CDialog, public CGotoDlgIds, public GotoFields {
    Q_OBJECT
public:
    // Takes a pending request of a status-bar pane as the selected kind.
    explicit CGotoDlg(CWnd* pParentWnd = nullptr);
    ~CGotoDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The user picked the kind of radio button nID.
    virtual void OnKindClicked(UINT nID);

    Ui::CGotoDlg* Form() const;

    CGoToCtrl m_connector;

protected:
    // The range label and the spin range of a kind.
    void ShowRange(int nKind);
    // The kind's number into the edit and the spin control.
    void ShowValue(int nKind);
    // The typed number, kept within the kind's range, and the new-view box.
    void SaveValue(int nKind);
};

} // namespace qv
