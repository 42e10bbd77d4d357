/*
 * Runs dialogs whose widgets come from factories, registered per dialog object and kept in one
 * shared table under an integer key. DoModal and Create both get the widget from BuildWidget,
 * prepare it in OnInitDialog and then apply the size policies; DoModal goes on to run the event
 * loop and destroy the window. OnInitDialog tags and connects the standard buttons before loading
 * the controls with UpdateData(FALSE). EndDialog records the result and sets m_bEnded, which both
 * callers test after OnInitDialog to notice a dialog that ended before it could run. Static
 * initialisation here also registers the wrapper classes for form controls.
 */
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

#include <unordered_map>

namespace qv {

namespace {

constexpr UINT kArrowCursorId = 0x7F00;
// Nonzero on purpose: a dialog constructed with only a parent would otherwise fail DoModal's check
// for a missing template and return IDCANCEL.
constexpr UINT_PTR kNoTemplateGiven = 0xFFFF;
constexpr LRESULT kHelpIdBase = 0x20000;

// The factories of the live dialogs, by registry key. Keys start at 1 and are
// never reused during a run.
struct UIFactoryRegistry {
    int nNextKey = 1;
    std::unordered_map<int, CDialog::UIFactory> factories;
};

// The table is created on first use, so a dialog constructed during static initialisation of
// another source file can already register with it.
UIFactoryRegistry& GetUIFactoryRegistry()
{
    static UIFactoryRegistry s_registry;
    return s_registry;
}

// The wrapper classes GetDlgItem makes for form controls of each kind.
template <typename TControl>
CWnd* CreateWrapper()
{
    return new TControl;
}

// Returns a value only so that it can initialise a namespace-scope constant, which makes it run
// before any dialog needs a wrapper. Kinds that differ only in style share a class, as the four
// button kinds do with CButton.
bool RegisterControlClasses()
{
    AfxRegisterControlWrapper(kKindButton, &CreateWrapper<CButton>);
    AfxRegisterControlWrapper(kKindCheckBox, &CreateWrapper<CButton>);
    AfxRegisterControlWrapper(kKindRadioButton, &CreateWrapper<CButton>);
    AfxRegisterControlWrapper(kKindGroupRadioButton, &CreateWrapper<CButton>);
    AfxRegisterControlWrapper(kKindGroupBox, &CreateWrapper<CStatic>);
    AfxRegisterControlWrapper(kKindStatic, &CreateWrapper<CStatic>);
    AfxRegisterControlWrapper(kKindEdit, &CreateWrapper<CEdit>);
    AfxRegisterControlWrapper(kKindComboBox, &CreateWrapper<CComboBox>);
    AfxRegisterControlWrapper(kKindEditComboBox, &CreateWrapper<CComboBox>);
    AfxRegisterControlWrapper(kKindListBox, &CreateWrapper<CListBox>);
    AfxRegisterControlWrapper(kKindTreeCtrl, &CreateWrapper<CTreeCtrl>);
    AfxRegisterControlWrapper(kKindTabCtrl, &CreateWrapper<CTabCtrl>);
    AfxRegisterControlWrapper(kKindSpin, &CreateWrapper<CSpinButtonCtrl>);
    AfxRegisterControlWrapper(kKindSlider, &CreateWrapper<CSliderCtrl>);
    AfxRegisterControlWrapper(kKindScrollBar, &CreateWrapper<CScrollBar>);

    return true;
}

// Dialogs are the windows that address form controls by id: the wrapper
// classes of the controls are made known with the dialog class.
[[maybe_unused]] const bool g_bControlClassesRegistered = RegisterControlClasses();

// Pairs a Qt standard button with the command id that TagButtonBox gives it, so code can address
// box buttons by id like other controls.
struct StandardButtonId {
    QDialogButtonBox::StandardButton button;
    int nID;
};
constexpr StandardButtonId kStandardButtonIds[] = {
    {QDialogButtonBox::Ok, IDOK},         {QDialogButtonBox::Cancel, IDCANCEL}, {QDialogButtonBox::Close, IDCLOSE},
    {QDialogButtonBox::Abort, IDABORT},   {QDialogButtonBox::Retry, IDRETRY},   {QDialogButtonBox::Ignore, IDIGNORE},
    {QDialogButtonBox::Yes, IDYES},       {QDialogButtonBox::No, IDNO},
};

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_MESSAGE(WM_SETFONT, HandleSetFont)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(int(nIDTemplate)), m_lpszTemplateName(UINT_PTR(WORD(nIDTemplate)))
{
    // Only remembers the parent; no widget exists until DoModal or Create builds one.
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog(CWnd* pParentWnd) : m_nIDHelp(-1), m_lpszTemplateName(kNoTemplateGiven)
{
    m_pParentWnd = pParentWnd;
}

CDialog::CDialog() = default;

CDialog::~CDialog()
{
    // Overrides in subclasses no longer take part here, since the derived parts of the object are
    // already gone. A subclass that must act on closing has to destroy the window earlier.
    if (m_hWnd != nullptr)
        DestroyWindow();
    if (m_nFactoryKey != 0)
        GetUIFactoryRegistry().factories.erase(m_nFactoryKey);
}

void CDialog::RegisterUIFactory(UIFactory factory)
{
    UIFactoryRegistry& registry = GetUIFactoryRegistry();
    // A subclass registering after its base replaces the base's factory.
    if (m_nFactoryKey != 0)
        registry.factories.erase(m_nFactoryKey);
    // If a base class registers first it gets, say, key 1; the subclass then erases entry 1 and
    // takes key 2. Key 0 is never handed out and stands for no factory. The key also becomes the
    // help id, replacing one taken from a template.
    m_nFactoryKey = registry.nNextKey++;
    registry.factories[m_nFactoryKey] = std::move(factory);
    m_nIDHelp = m_nFactoryKey;
}

QVQtDialog* CDialog::GetDialogWidget() const
{
    return qobject_cast<QVQtDialog*>(m_hWnd);
}

CWnd* CDialog::GetSafeOwner(CWnd* pWnd)
{
    return pWnd != nullptr ? pWnd : AfxGetMainWnd();
}

void CDialog::MapDialogRect(LPRECT /*lpRect*/) const {}

// Only stores the choice. ApplySizePolicy reads it after OnInitDialog, so a call made later than
// that has no effect on the current run.
void CDialog::SetSizePolicy(int nWidthPolicy, int nHeightPolicy)
{
    m_nWidthPolicy = nWidthPolicy;
    m_nHeightPolicy = nHeightPolicy;
}

// ------------------------------------------------------------ building and running

void CDialog::AttachDialogWidget(QVQtDialog* pWidget)
{
    m_hWnd = pWidget;
    SetHandleProperty();
    // A dialog is its own window widget and not a control of another form. DDX_Control starts its
    // search from this pointer.
    m_pWindowWidget = pWidget;
    m_pControlWidget = nullptr;
    m_bOwnsWidget = true;
}

BOOL CDialog::BuildWidget()
{
    // Cleared on each build, so an object whose last run has ended can be run again; a widget that
    // still exists is reused.
    m_bEnded = false;
    if (m_hWnd == nullptr) {
        const auto& factories = GetUIFactoryRegistry().factories;
        auto it = m_nFactoryKey != 0 ? factories.find(m_nFactoryKey) : factories.end();
        // The second test guards against an empty std::function, whose call would throw. An
        // unknown key, an empty factory and a factory returning null all end in FALSE.
        QVQtDialog* pWidget = it != factories.end() && it->second ? it->second() : nullptr;
        if (pWidget == nullptr)
            return FALSE;
        AttachDialogWidget(pWidget);
    }
    return TRUE;
}

int CDialog::DoModal()
{
    if (!HasUIFactory()) {
        ShowNotImplementedBox();
        return IDCANCEL;
    }
    ReleaseCapture();
    if (m_lpszTemplateName == 0 && m_hDialogTemplate == nullptr && m_lpDialogTemplate == nullptr)
        return IDCANCEL;
    // The default result, kept when the loop ends without EndDialog having been called.
    m_nDialogResult = IDCANCEL;
    if (!BuildWidget())
        return IDCANCEL;
    SetCursor(LoadCursorById(kArrowCursorId));
    OnInitDialog();
    if (m_bEnded) {
        // Ended while initialising (the data could not be loaded): the loop
        // would only show the dialog again.
        DestroyWindow();
        return m_nDialogResult;
    }
    ApplySizePolicy();
    // The value exec() returns is ignored; what counts is m_nDialogResult, which EndDialog sets
    // before it makes the loop stop.
    if (QVQtDialog* pWidget = GetDialogWidget())
        pWidget->exec();
    DestroyWindow();
    return m_nDialogResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    // The id travels as a pointer value below 0x10000, which is how the other overload tells it
    // from the address of a name.
    return Create(reinterpret_cast<LPCSTR>(UINT_PTR(WORD(nIDTemplate))), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = reinterpret_cast<UINT_PTR>(lpszTemplateName);
    // Fills in a help id only where none is set, so one given by a constructor or
    // RegisterUIFactory stays.
    if (m_lpszTemplateName < 0x10000 && m_nIDHelp == 0)
        m_nIDHelp = int(WORD(m_lpszTemplateName));
    m_pParentWnd = pParentWnd;
    if (!BuildWidget())
        return FALSE;
    // The return value is not used: a failed load shows up as m_bEnded, set by EndDialog.
    OnInitDialog();
    if (m_bEnded) {
        DestroyWindow();
        return FALSE;
    }
    ApplySizePolicy();
    return TRUE;
}

BOOL CDialog::CreateIndirect(const void* /*lpDialogTemplate*/, CWnd* /*pParentWnd*/, void* /*lpDialogInit*/)
{
    return FALSE;
}

BOOL CDialog::CreateIndirect(void* /*hDialogTemplate*/, CWnd* /*pParentWnd*/)
{
    return FALSE;
}

void CDialog::ApplySizePolicy()
{
    QWidget* pWidget = m_hWnd;
    if (pWidget == nullptr)
        return;
    // A maximum left by an earlier call would cap adjustSize(), so it is lifted before the natural
    // size is measured.
    pWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    pWidget->adjustSize();
    const int nWidth = pWidget->width();
    const int nHeight = pWidget->height();
    // With a natural size of 400 by 300, a fixed width and a minimum height keep the width at 400
    // and let the height grow from 300. An unlisted policy leaves that direction free.
    switch (m_nWidthPolicy) {
    case kSizePolicyFixed:
        pWidget->setFixedWidth(nWidth);
        break;
    case kSizePolicyMinimum:
        pWidget->setMinimumWidth(nWidth);
        break;
    case kSizePolicyMaximum:
        pWidget->setMaximumWidth(nWidth);
        break;
    default:
        break;
    }
    switch (m_nHeightPolicy) {
    case kSizePolicyFixed:
        pWidget->setFixedHeight(nHeight);
        break;
    case kSizePolicyMinimum:
        pWidget->setMinimumHeight(nHeight);
        break;
    case kSizePolicyMaximum:
        pWidget->setMaximumHeight(nHeight);
        break;
    default:
        break;
    }
}

BOOL CDialog::OnInitDialog()
{
    // Command states are refreshed as the application's idle processing does.
    if (AfxGetThread() != nullptr)
        GetCommandRegistry().UpdateAllActions();
    SetDlgCtrlID(int(m_lpszTemplateName & 0xFFFFFFFF));
    InstallEventFilter({int(QEvent::Close)});
    // Must come before WireStandardButtons, which finds its buttons by the ids assigned here.
    TagButtonBox();
    WireStandardButtons();
    if (QWidget* pWidget = m_hWnd) {
        // The shortcut's function may outlive the widget; the QPointer turns null when the widget
        // is deleted. Esc uses close() and so raises the same close event as the title bar button.
        QPointer<QWidget> pGuarded(pWidget);
        CreateShortcut(QKeySequence(QStringLiteral("Esc")), pWidget,
                       [pGuarded] {
                           if (pGuarded != nullptr)
                               pGuarded->close();
                       },
                       Qt::WidgetWithChildrenShortcut);
    }
    InstallEventFilters();
    if (UpdateData(FALSE))
        return TRUE;
    // Records the failure and sets m_bEnded, on which DoModal and Create rely to give up.
    EndDialog(kDialogResultFailed);
    return FALSE;
}

void CDialog::TagButtonBox()
{
    QVQtDialog* pWidget = GetDialogWidget();
    QVQtDialogUI* pUI = pWidget != nullptr ? pWidget->GetDialogUI() : nullptr;
    QDialogButtonBox* pBox = pUI != nullptr ? pUI->GetButtonBox() : nullptr;
    if (pBox == nullptr)
        return;
    for (const StandardButtonId& entry : kStandardButtonIds)
        if (QPushButton* pButton = pBox->button(entry.button))
            SetControlID(pButton, entry.nID, 0);
}

void CDialog::WireStandardButtons()
{
    if (m_hWnd == nullptr)
        return;
    for (int nID : {IDOK, IDCANCEL, IDCLOSE}) {
        QWidget* pFound = nullptr;
        if (!FindChildByControlID(m_hWnd, ControlID{nID, kKindButton}, &pFound))
            continue;
        auto* pButton = qobject_cast<QPushButton*>(pFound);
        if (pButton == nullptr)
            continue;
        // nID is captured by value because the loop variable is gone by the time of a click. With
        // this object as the context, Qt drops the connection when either the button or the dialog
        // is destroyed.
        connect(pButton, &QPushButton::clicked, this, [this, nID] {
            if (nID == IDOK)
                OnOK();
            else if (nID == IDCANCEL)
                OnCancel();
            else
                OnClose();
        });
    }
}

void CDialog::EndDialog(int nResult)
{
    ShowWindow(0);
    OnDetachWidget();
    // The result and the flag are set before done(), which ends the modal loop; DoModal reads them
    // afterwards. During initialisation no loop is running yet, and the flag alone stops it from
    // starting.
    m_nDialogResult = nResult;
    m_bEnded = true;
    if (QVQtDialog* pWidget = GetDialogWidget())
        pWidget->done(nResult);
}

void CDialog::OnOK()
{
    // A rejected value keeps the dialog open, with the focus already moved by the failed exchange.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnClose()
{
    OnCancel();
}

void CDialog::OnSetFont(CFont* /*pFont*/) {}

void CDialog::PreInitDialog() {}

// ------------------------------------------------------------ messages and routing

LRESULT CDialog::OnCommandHelp(WPARAM /*wParam*/, LPARAM lParam)
{
    // Without a help id of its own the dialog has nothing to offer; with one,
    // the request is taken (the application has no help to show).
    if (lParam == 0 && (m_nIDHelp == 0 || kHelpIdBase + m_nIDHelp == 0))
        return FALSE;
    return TRUE;
}

LRESULT CDialog::OnHelpHitTest(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // A help id of 5 gives 0x20005, while 0 stays 0 to say there is none.
    return m_nIDHelp != 0 ? kHelpIdBase + m_nIDHelp : 0;
}

LRESULT CDialog::HandleInitDialog(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // The hook runs first, then the message is marked as not handled, so this handler does not
    // claim it.
    PreInitDialog();
    SetEventHandled(FALSE);
    return 0;
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM /*lParam*/)
{
    // A font handle is the font object itself.
    auto* pObject = reinterpret_cast<CGdiObject*>(wParam);
    // The handle is read as the base class and then cast down, so the compiler can adjust the
    // pointer if the two differ in layout; a null handle stays null.
    OnSetFont(static_cast<CFont*>(pObject));
    SetEventHandled(FALSE);
    return 0;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The dialog's own handlers come first. The test below lets ids 0x8000 to 0xEFFF through to
    // the owner, so IDOK or IDCANCEL raised here cannot trigger the owner's handlers.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only plain commands and their update requests go on to the owner.
    if ((nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI) || (nID & 0x8000) == 0 || nID >= 0xF000)
        return FALSE;
    if (m_pParentWnd != nullptr && m_pParentWnd->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // Reached only if the base class did not consume the message.
    return PreTranslateInput(pMsg);
}

} // namespace qv
