// The base of the dialogs that edit a score one printed system at a time
// while the user walks through it (the system manager, the spacing and the
// part re-linking dialogs): six navigator buttons that move the score view's
// editing context by part, page or system, a hook before each move that may
// commit the dialog's edits or refuse the move, a hook after it that reloads
// the dialog for the new system, and the question whether pending changes
// are applied, discarded or the move cancelled. The dialogs never change the
// score themselves outside their own steps. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

class QWidget;

namespace Ui {
class CEMFPrevNextWidget;
}

namespace qv {

class CScrollListBox;
class ScoreContext;

// The base of the dialogs on a score document; it adds nothing of its own.
class CEMFDialog : public CDialog {
    Q_OBJECT
public:
    CEMFDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
};

class CEMFPrevNextDialog : public CEMFDialog, public CEMFPrevNextDialogIds {
    Q_OBJECT
public:

    CEMFPrevNextDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CEMFPrevNextDialog() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // Navigation steps: the leave hook, the move, the views, the reload
    // hook and the buttons again.
    virtual void OnPrevPart();
    virtual void OnPrevPage();
    virtual void OnPrevSystem();
    virtual void OnNextSystem();
    virtual void OnNextPage();
    virtual void OnNextPart();
    // Before a move: FALSE keeps the dialog where it is.
    virtual BOOL LeaveSystem() { return TRUE; }
    // Pending changes applied, discarded, or (FALSE) the move cancelled, as
    // the user answers or application property 769 says.
    virtual BOOL AskApplyChanges();
    // After a move: the dialog shows the new current system.
    virtual void ReloadSystem() {}
    virtual void ApplyChanges() {}

    // With TRUE each button is enabled by the context's answer; with FALSE
    // all six are disabled.
    void UpdateNavigator(BOOL bFromContext);
    void RefreshViews();
    // The navigator form's widget, put into a layout by the derived form.
    QWidget* GetNavigatorWidget() const { return m_pNavigatorWidget; }

    // Set by a derived dialog when an edit is not applied yet.
    int m_bChangesPending = 0;
    // The score view's editing context; the opener sets it before DoModal.
    ScoreContext* m_pContext = nullptr;

protected:
    enum class NavigationMove { PrevPart, PrevPage, PrevSystem, NextSystem, NextPage, NextPart };
    void Navigate(NavigationMove move);
    // Makes control nID the owner-drawn column list: rows split at the tab
    // stops, drawn with the given style bits on the dialog's face colour.
    void PrepareColumnList(CScrollListBox& list, int nID, const std::vector<int>& tabStops, DWORD dwStyle);

    CButton m_navigatorButtons[6];
    std::unique_ptr<Ui::CEMFPrevNextWidget> m_pNavigatorForm;
    QPointer<QWidget> m_pNavigatorWidget;
};

} // namespace qv
