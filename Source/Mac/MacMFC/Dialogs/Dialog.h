// Dialogs. A CDialog's window is built from the dialog class's generated form:
// each dialog object registers, while it is constructed, a factory that makes
// its QVQtDialog (RegisterFormFactory does the usual work). DoModal builds the
// widget, initialises the controls and runs the modal loop; Create does the
// same without the loop (a modeless dialog, shown by its caller). Controls
// are found by control id, as Win32 dialog items are.
//
// Results: 1 OK, 2 Cancel (also Escape, closing the window, and a dialog
// without factory), -1 when the initial data exchange failed.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/Wnd.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <QtCore/QObject>

#include <functional>

namespace qv {

class CFont;

// Dialog results besides the button ids (IDOK, IDCANCEL ... IDNO, IDCLOSE).
inline constexpr int kDialogResultFailed = -1;
inline constexpr int IDCLOSE = 8;

inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_COMMANDHELP = 0x0365;
inline constexpr UINT WM_HELPHITTEST = 0x0366;

// Size policies applied to a dialog's width or height after layout.
inline constexpr int kSizePolicyNone = 0;
inline constexpr int kSizePolicyFixed = 1;
inline constexpr int kSizePolicyMinimum = 2;
inline constexpr int kSizePolicyMaximum = 3;

class CDialog : public QObject, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CDialog)
public:
    // Builds the dialog's widget; null when it cannot.
    using UIFactory = std::function<QVQtDialog*()>;

    CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(CWnd* pParentWnd);
    CDialog();
    ~CDialog() override;

    // Modeless: builds and initialises the widget without showing it. FALSE
    // when the dialog has no factory, the factory builds nothing, or the
    // initial data exchange failed.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // The template as a reference value (a template id below 0x10000).
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd);
    // Dialogs are not built from Win32 templates in memory: FALSE.
    virtual BOOL CreateIndirect(const void* lpDialogTemplate, CWnd* pParentWnd = nullptr, void* lpDialogInit = nullptr);
    virtual BOOL CreateIndirect(void* hDialogTemplate, CWnd* pParentWnd = nullptr);
    // Runs the dialog and returns how it ended. A dialog without factory
    // shows "Not implemented yet. " and returns 2. When the initial data
    // exchange fails (or OnInitDialog ends the dialog) the loop is not
    // entered and the result is returned at once.
    virtual int DoModal();
    // Refreshes the command states, gives the dialog its id, wires the OK,
    // Cancel and Close buttons and Escape, runs InstallEventFilters and loads
    // the data (UpdateData(FALSE)). FALSE, with the dialog ended with -1,
    // when loading failed.
    virtual BOOL OnInitDialog();
    virtual void OnSetFont(CFont* pFont);
    // Saves and validates the data; ends the dialog with 1 when that succeeds.
    virtual void OnOK();
    // Ends the dialog with 2 without any data exchange.
    virtual void OnCancel();
    virtual void PreInitDialog();
    virtual LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
    virtual LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    virtual LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);

    // Hides the window and ends a running modal loop with nResult.
    void EndDialog(int nResult);
    // Stored; applied at the next Create or DoModal.
    void SetWidthPolicy(int nPolicy) { m_nWidthPolicy = nPolicy; }
    void SetHeightPolicy(int nPolicy) { m_nHeightPolicy = nPolicy; }
    void SetSizePolicy(int nWidthPolicy, int nHeightPolicy);
    // pWnd, or the main window when pWnd is null.
    static CWnd* GetSafeOwner(CWnd* pWnd);
    // Dialog units are pixels: the rectangle stays as it is.
    void MapDialogRect(LPRECT lpRect) const;

    // Registers the factory of this dialog's widget for as long as the dialog
    // lives; the dialog's key becomes the factory's registry key.
    void RegisterUIFactory(UIFactory factory);
    // A factory for a generated form class: the form is set up on a new
    // QVQtDialog owned by GetSafeOwner(parent)'s widget, then
    // tagControls(form, dialogWidget) gives the form's widgets their control
    // ids (SetControlID) and connects their signals to the dialog.
    template <typename TForm, typename TTagger>
    void RegisterFormFactory(TTagger tagControls)
    {
        RegisterUIFactory([this, tagControls]() -> QVQtDialog* {
            auto* pUI = new QVQtDialogUIImpl<TForm>();
            CWnd* pOwner = GetSafeOwner(m_pParentWnd);
            auto* pDialog = new QVQtDialog(pUI, pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr, this);
            tagControls(*pUI->Form(), pDialog);
            return pDialog;
        });
    }
    // Whether this dialog registered a factory.
    BOOL HasUIFactory() const { return m_nFactoryKey != 0; }
    // The dialog widget while the dialog has one.
    QVQtDialog* GetDialogWidget() const;
    int GetDialogKey() const { return m_nIDHelp; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Closing the window cancels the dialog.
    void OnClose() override;

protected:
    DECLARE_MESSAGE_MAP()

    // Attaches a widget the factory built as the dialog's window.
    void AttachDialogWidget(QVQtDialog* pWidget);
    void ApplySizePolicy();
    // Gives the buttons of the form's button box their standard ids, and
    // connects the OK, Cancel and Close buttons.
    void TagButtonBox();
    void WireStandardButtons();
    // Builds and initialises the widget for Create and DoModal; FALSE when
    // there is nothing to show.
    BOOL BuildWidget();

    int m_nIDHelp = 0;                  // help id, and the key of the factory once registered
    UINT_PTR m_lpszTemplateName = 0;    // template reference: id, 0xFFFF (none given) or 0
    void* m_hDialogTemplate = nullptr;  // never set here; DoModal tests it
    const void* m_lpDialogTemplate = nullptr; // never set here; DoModal tests it
    int m_nDialogResult = IDCANCEL;
    int m_nWidthPolicy = kSizePolicyNone;
    int m_nHeightPolicy = kSizePolicyNone;
    int m_nFactoryKey = 0;              // registry key of this dialog's own factory, 0 without one
    bool m_bEnded = false;              // EndDialog ran since the widget was built
};

} // namespace qv
