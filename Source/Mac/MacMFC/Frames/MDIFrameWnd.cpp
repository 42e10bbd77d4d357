/*
 * Ties the application's main window to its document sub-windows, so that commands, captions and
 * activation pass between a Qt document area and the frame objects behind its sub-windows. The two
 * sides are matched by searching the process-wide frame list for the frame whose widget is the
 * area's current sub-window. Commands go to the active child first, then to the main frame.
 * Activation arrives as a Qt signal and becomes a deactivate call on the old child and an activate
 * call on the new one. A child builds its sub-window before its view and tears down view, widget
 * and frame object in that order.
 */
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Windows/MsgDispatch.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/App/WinApp.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>

namespace qv {

namespace {

constexpr UINT kIdCommandNotAvailable = 61705; // "This command is not available."
constexpr char kPropActivationWatched[] = "qvActivationWatched";
constexpr int kMaxCaptionLength = 515;
constexpr double kContentShare = 0.8; // of the document area, per dimension

// Arrangements stored in the application settings.
enum Arrangement : int { kSideBySide = 0, kStacked = 1, kTiled = 2, kCascaded = 3 };

// Gives -1 for an id that is not one of the four arrangements. OnMDIWindowCmd refuses such an id,
// and OnUpdateMDIWindowCmd leaves it unchecked.
int ArrangementOfCommand(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_ARRANGE:
        return kTiled;
    case ID_WINDOW_CASCADE:
        return kCascaded;
    // Horizontal tiling gives wide windows one above the other, hence stacked; the vertical
    // command puts them side by side.
    case ID_WINDOW_TILE_HORZ:
        return kStacked;
    case ID_WINDOW_TILE_VERT:
        return kSideBySide;
    default:
        return -1;
    }
}

// What the MDI child hands to OnCreate in place of the plain creation context.
struct MDICREATESTRUCT {
    LPCSTR szClass = nullptr;
    LPCSTR szTitle = nullptr;
    void* hOwner = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    DWORD style = 0;
    LPARAM lParam = 0;
};

// Null when there is no main window and also when it is of another class, so callers test the
// result.
CMDIFrameWnd* MainMDIFrame()
{
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

IPropertiesOwner* AppProperties()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

// The main frame's document area for the document services.
void InstallMdiHooks()
{
    AfxDocViewHooks& hooks = AfxGetDocViewHooks();
    // The main frame is looked up at every call, not captured, so the hook can be installed before
    // the window exists and follows a change of main window.
    hooks.pfnGetMdiArea = []() -> QMdiArea* {
        CMDIFrameWnd* pMainFrame = MainMDIFrame();
        return pMainFrame != nullptr ? pMainFrame->GetMdiArea() : nullptr;
    };
    hooks.pfnArrangeSubWindows = [](QMdiArea* pArea) { ArrangeSubWindows(pArea); };
}

// The comma expression runs the installation during static initialization; the variable exists to
// trigger it.
const bool s_bMdiHooksInstalled = (InstallMdiHooks(), true);

void MDIFrameCommandTable(CommandRegistry& registry)
{
    // One handler serves the four arrangement commands: it receives the id and derives the
    // arrangement from it.
    for (UINT nID : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT})
        registry.AddCommand<CMDIFrameWnd>(int(nID), kCommandLevelMainWindow, &CMDIFrameWnd::OnWindowCommand,
                                          &CMDIFrameWnd::OnUpdateMDIWindowCmd);
    // Shares the update handler, which enables it while a child is active; its id maps to no
    // arrangement, so it gets no check mark.
    registry.AddCommand<CMDIFrameWnd>(ID_WINDOW_NEW, kCommandLevelMainWindow, &CMDIFrameWnd::OnWindowNew,
                                      &CMDIFrameWnd::OnUpdateMDIWindowCmd);
}

const bool s_bMDIFrameCommandTableAnnounced =
    (RegisterCommandTable(CommandTableOwner::MDIFrameWnd, MDIFrameCommandTable), true);

} // namespace

// ================================================================ CMDIFrameWnd

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, void*)
{
    return TRUE;
}

void* CMDIFrameWnd::GetWindowMenuPopup(void*)
{
    return nullptr;
}

QMdiArea* CMDIFrameWnd::GetMdiClient()
{
    return nullptr;
}

// Null means no document area: MDIGetActive then finds no child, GetMDIClientRect is empty and
// activation is not watched. An override supplies the real area.
QMdiArea* CMDIFrameWnd::GetMdiArea()
{
    return nullptr;
}

void CMDIFrameWnd::RebuildMenuBar(UINT) {}

void CMDIFrameWnd::ShowStatusBar(CStatusBarMac*) {}

CFrameWnd* CMDIFrameWnd::FindFrameOfWidget(const QWidget* pWidget)
{
    // A frame whose widget is gone has a null handle and would match a null argument without this
    // test.
    if (pWidget == nullptr)
        return nullptr;
    for (CFrameWnd* pFrame = GetFirstFrame(); pFrame != nullptr; pFrame = pFrame->m_pNextFrameWnd) {
        if (pFrame->GetSafeHwnd() == pWidget)
            return pFrame;
    }
    return nullptr;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized)
{
    // Set before any lookup, so the caller gets a defined value also when no child is found.
    if (pbMaximized != nullptr)
        *pbMaximized = FALSE;
    QMdiArea* pArea = GetMdiArea();
    // The area's current sub-window is its active one also while another
    // application has the focus.
    QMdiSubWindow* pSubWindow = pArea != nullptr ? pArea->currentSubWindow() : nullptr;
    // The cast rejects a frame that is not an MDI child; a missing area or sub-window arrives here
    // as null and gives null as well.
    auto* pChild = dynamic_cast<CMDIChildWnd*>(FindFrameOfWidget(pSubWindow));
    if (pChild != nullptr && pbMaximized != nullptr)
        *pbMaximized = pSubWindow->isMaximized() ? TRUE : FALSE;
    return pChild;
}

// Falls back to the main frame itself, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    if (CMDIChildWnd* pActive = MDIGetActive())
        return pActive;
    return this;
}

CRect CMDIFrameWnd::GetMDIClientRect()
{
    QMdiArea* pArea = GetMdiArea();
    if (pArea == nullptr)
        return CRect();
    // Measured on the viewport, whose origin is the rectangle's 0,0; scroll bars and the area's
    // border are left out.
    return CRect(0, 0, pArea->viewport()->width(), pArea->viewport()->height());
}

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd)
{
    if (pWnd != nullptr)
        pWnd->ShowWindow(SW_SHOWMAXIMIZED);
}

void CMDIFrameWnd::MDIRestore(CWnd* pWnd)
{
    if (pWnd != nullptr)
        pWnd->ShowWindow(SW_SHOWNORMAL);
}

// Runs when the main frame is created and again whenever a child is activated, because the area
// may not exist the first time. The property on the area keeps the signal from being connected
// twice.
void CMDIFrameWnd::WatchSubWindowActivation()
{
    QMdiArea* pArea = GetMdiArea();
    if (pArea == nullptr || pArea->property(kPropActivationWatched).toBool())
        return;
    pArea->setProperty(kPropActivationWatched, true);
    // The signal names just the new sub-window, so the old one is remembered here. QPointer turns
    // null when that sub-window is deleted, and the search then finds no frame instead of
    // comparing a stale address.
    auto pPrevious = std::make_shared<QPointer<QMdiSubWindow>>(pArea->currentSubWindow());
    QObject::connect(pArea, &QMdiArea::subWindowActivated, pArea, [pPrevious](QMdiSubWindow* pSubWindow) {
        auto* pOld = dynamic_cast<CMDIChildWnd*>(FindFrameOfWidget(pPrevious->data()));
        auto* pNew = dynamic_cast<CMDIChildWnd*>(FindFrameOfWidget(pSubWindow));
        *pPrevious = pSubWindow;
        // Covers a repeated signal for the same child and the case where neither side has a frame.
        // The remembered sub-window is already updated, so a signal raised by the calls below
        // starts from the new state.
        if (pOld == pNew)
            return;
        // The old child is deactivated first, while its view still counts as active. A signal
        // without a new sub-window passes null as its successor.
        if (pOld != nullptr)
            pOld->OnMDIActivate(FALSE, pNew, pOld);
        if (pNew != nullptr) {
            // Puts the child's menu and status bar in the main window before its view is
            // activated.
            pNew->NotifyMainFrameOfActivation();
            pNew->OnMDIActivate(TRUE, pNew, pOld);
        }
    });
}

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // The menu is built from the same resource id, and not before the frame has loaded.
    const BOOL bLoaded = CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
    if (bLoaded)
        RebuildMenuBar(nIDResource);
    return bLoaded;
}

// Reports success without making a view: views belong to the children, and the main frame's
// m_pViewFirst is not set here.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    return TRUE;
}

int CMDIFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    const int nResult = CFrameWnd::OnCreate(lpCreateStruct);
    // A nonzero result means creation failed; it is passed on before any filter or signal is
    // installed.
    if (nResult != 0)
        return nResult;
    // Closing the main window runs the close protocol (save prompts, shutdown).
    InstallEventFilter({QEvent::Close});
    WatchSubWindowActivation();
    return 0;
}

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr)
        cs.lpszClass = "AfxMDIFrame70s";
    return TRUE;
}

// Deletes nothing, so this step leaves the main frame object alive after its window is gone.
void CMDIFrameWnd::PostNcDestroy() {}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    {
        // The routing entry lasts to the end of this block, so it covers the child's turn and is
        // gone before the main frame routes the command itself.
        CPushRoutingFrame routing(this);
        CMDIChildWnd* pActiveChild = MDIGetActive();
        if (pActiveChild != nullptr && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CMDIChildWnd* pActiveChild = MDIGetActive()) {
        // The child gets the whole message through its window procedure; a nonzero result means it
        // was handled and ends the routing.
        if (pActiveChild->WindowProc(WM_COMMAND, wParam, lParam) != 0)
            return TRUE;
    }
    if (CFrameWnd::OnCommand(wParam, lParam))
        return TRUE;
    // Ids from 0xF000 to 0xFFFF that come without a control count as handled even if nobody took
    // them. For example 0xF120 & 0xF000 is 0xF000 and passes, while 0xE900 gives 0xE000 and
    // returns FALSE.
    if (lParam == 0 && (LOWORD(wParam) & 0xF000) == 0xF000) {
        DefWindowProc(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

LRESULT CMDIFrameWnd::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    if (CMDIChildWnd* pActiveChild = MDIGetActive()) {
        if (pActiveChild->OnCommandHelp(wParam, lParam))
            return TRUE;
    }
    // The base result is dropped: the request is reported as handled whether or not help was
    // found.
    CFrameWnd::OnCommandHelp(wParam, lParam);
    return TRUE;
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && (pMsg->message == WM_LBUTTONDOWN || pMsg->message == 0x00A1))
        AfxCancelModes(pMsg->hwnd);
    CMDIChildWnd* pActiveChild = MDIGetActive();
    // The child's answer decides; without an active child the message goes on untranslated.
    return pActiveChild != nullptr ? pActiveChild->PreTranslateMessage(pMsg) : FALSE;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CMDIFrameWnd::OnSize(UINT nType, int, int)
{
    if (nType != 1) // not minimised
        RecalcLayout(TRUE);
}

void CMDIFrameWnd::DelayUpdateFrameMenu(void* hMenuAlt)
{
    // The menu is updated at once; the flag set afterwards stays until the next idle pass clears
    // it.
    OnUpdateFrameMenu(hMenuAlt);
    m_nIdleFlags |= idleMenu;
}

void CMDIFrameWnd::OnIdleUpdateCmdUI()
{
    // Cleared before the base runs, so the base idle pass does not see a pending menu update.
    m_nIdleFlags &= ~idleMenu; // menus are refreshed by the command registry
    CFrameWnd::OnIdleUpdateCmdUI();
}

// Chooses the document name for the main caption. A maximized child, or none with a usable title,
// leads to a null name.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    BOOL bMaximized = FALSE;
    CMDIChildWnd* pActiveChild = MDIGetActive(&bMaximized);
    // The frame's own active document comes first, then the child's. With no document at all,
    // control falls through to the child's stored title.
    if (bAddToTitle && !bMaximized) {
        CDocument* pDocument = GetActiveDocument();
        if (pDocument == nullptr && pActiveChild != nullptr)
            pDocument = pActiveChild->GetActiveDocument();
        if (pDocument != nullptr) {
            UpdateFrameTitleForDocument(pDocument->GetTitle());
            return;
        }
    }
    // Also reached with bAddToTitle FALSE, so a child that is not maximized still puts its stored
    // title in the main caption.
    if (pActiveChild != nullptr && !bMaximized && !pActiveChild->m_strTitle.IsEmpty())
        UpdateFrameTitleForDocument(pActiveChild->m_strTitle);
    else
        UpdateFrameTitleForDocument(nullptr);
}

// ---------------------------------------------------------------- Window menu

void CMDIFrameWnd::OnWindowCommand(UINT nID)
{
    OnMDIWindowCmd(nID);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    const int nArrangement = ArrangementOfCommand(nID);
    // An unknown id leaves the windows, the tabbed state and the stored setting untouched.
    if (nArrangement < 0)
        return FALSE;
    QMdiArea* pArea = GetMdiArea();
    // Tabs are switched off first, since the arrangements place free sub-windows.
    SetTabbedView(pArea, false);
    if (pArea != nullptr) {
        // Maximized and minimized windows return to normal state first, so that the sizes set
        // below apply to them.
        for (QMdiSubWindow* pWindow : VisibleSubWindows(pArea))
            pWindow->showNormal();
        switch (nArrangement) {
        case kTiled:
            TileSubWindows(pArea);
            break;
        case kCascaded:
            CascadeSubWindows(pArea);
            break;
        case kStacked:
            StackSubWindows(pArea);
            break;
        default:
            SideBySideSubWindows(pArea);
            break;
        }
    }
    // The stored number is what the update handler compares to place the check mark, so both must
    // use the same enumeration.
    if (IPropertiesOwner* pProperties = AppProperties())
        pProperties->SetInt(PROP_MDI_ARRANGEMENT, nArrangement);
    return TRUE;
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    if (pCmdUI == nullptr)
        return;
    const int nArrangement = ArrangementOfCommand(pCmdUI->m_nID);
    IPropertiesOwner* pProperties = AppProperties();
    // In tabbed view nothing is checked, though the stored value stays. With 2 stored,
    // ID_WINDOW_ARRANGE maps to kTiled, 2, and is checked, while ID_WINDOW_CASCADE gives 3 and is
    // not.
    const bool bChecked = nArrangement >= 0 && !IsTabbedView(GetMdiArea()) && pProperties != nullptr
                          && pProperties->GetInt(PROP_MDI_ARRANGEMENT) == nArrangement;
    pCmdUI->SetCheck(bChecked ? 1 : 0);
    pCmdUI->Enable(MDIGetActive() != nullptr ? TRUE : FALSE);
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* pActiveChild = MDIGetActive();
    // A missing child, document or template each ends as a null template, so one test below covers
    // all three.
    CDocument* pDocument = pActiveChild != nullptr ? pActiveChild->GetActiveDocument() : nullptr;
    CDocTemplate* pTemplate = pDocument != nullptr ? pDocument->GetDocTemplate() : nullptr;
    if (pTemplate == nullptr) {
        AfxMessageBox(kIdCommandNotAvailable);
        return;
    }
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
    // The new frame gets its initial update only after creation, and is made visible by it.
    if (pFrame != nullptr)
        pTemplate->InitialUpdateFrame(pFrame, pDocument, TRUE);
}

// ================================================================ CMDIChildWnd

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_MOUSEACTIVATE()
    ON_WM_MDIACTIVATE()
    ON_WM_SIZE()
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // The parent is preferred; the main window serves when the parent is missing or of another
    // class. Both can fail, so callers check for null.
    if (auto* pFrame = dynamic_cast<CMDIFrameWnd*>(GetParent()))
        return pFrame;
    return MainMDIFrame();
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // Must come first: Create takes the title from m_strTitle. A parent that is not an MDI frame
    // becomes null in the cast, and Create then uses the main frame.
    LoadTitle(nIDResource);
    return Create(nullptr, m_strTitle, dwDefaultStyle | WS_CHILD, rectDefault,
                  dynamic_cast<CMDIFrameWnd*>(pParentWnd), pContext);
}

BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    CMDIFrameWnd* pParent = pParentWnd != nullptr ? pParentWnd : MainMDIFrame();
    if (pParent == nullptr)
        return FALSE;
    // Brings the main window's layout up to date before the new sub-window takes its share of the
    // area.
    pParent->RecalcLayout(TRUE);

    CREATESTRUCT cs = MakeCreateStruct(lpszClassName, lpszWindowName, dwStyle, rect, pParent, 0, pContext);
    // No widget exists yet, so the final destruction step is called directly instead of following
    // from a widget's teardown.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }

    auto* pContent = new QVQtMdiWidget;
    // In a document area of 1000 by 600 the share of 0.8 gives 800 by 480.
    pContent->SetFractions(kContentShare, kContentShare);
    auto* pLayout = new QHBoxLayout(pContent);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pSubWindow = new QMdiSubWindow;
    pSubWindow->setWidget(pContent);
    pSubWindow->setAttribute(Qt::WA_DeleteOnClose);

    // The frame takes over the sub-window before OnCreate runs, because the event filter and the
    // view need the handle, and FindFrameOfWidget matches on it.
    m_hWnd = pSubWindow;
    m_pWindowWidget = pSubWindow;
    m_bOwnsWidget = true;
    SetHandleProperty();
    m_pParentWnd = pParent;
    // Keeps the full style, including the maximize and minimize bits that ActivateFrame reads
    // later.
    m_dwFrameStyle = dwStyle;

    // Lives on the stack and is valid just for the OnCreate call below; nothing may keep a pointer
    // to it.
    MDICREATESTRUCT mcs;
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // Clears bits 0x01000000 and 0x10000000: 0x51CF0000 becomes 0x40CF0000.
    mcs.style = DWORD(cs.style) & 0xEEFFFFFF; // without maximize and visible
    mcs.lParam = LPARAM(pContext);
    cs.lpCreateParams = &mcs;

    m_strTitle = lpszWindowName;
    OnCreate(&cs); // a frame whose view failed still exists
    MoveWindow(cs.x, cs.y, cs.cx, cs.cy, TRUE);
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    InstallEventFilter({QEvent::Close});
    // Works on a copy, so the caller's structure keeps its own parameter pointer.
    CREATESTRUCT cs = lpCreateStruct != nullptr ? *lpCreateStruct : CREATESTRUCT{};
    // The parameter must be null or point to an MDICREATESTRUCT, which the cast cannot check. The
    // creation context is unpacked from lParam because the base class expects it directly.
    const auto* pMdiCreate = static_cast<const MDICREATESTRUCT*>(cs.lpCreateParams);
    cs.lpCreateParams = pMdiCreate != nullptr ? reinterpret_cast<CCreateContext*>(pMdiCreate->lParam) : nullptr;
    return CFrameWnd::OnCreate(&cs);
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    // Fetched before the teardown: afterwards this object is gone and only local variables may be
    // used.
    CMDIFrameWnd* pMainFrame = MainMDIFrame();
    MDIDestroy(); // deletes this object
    // The title is refreshed after the child has left, unless the main window has lost its widget
    // too.
    if (pMainFrame != nullptr && pMainFrame->GetSafeHwnd() != nullptr)
        pMainFrame->OnUpdateFrameTitle(TRUE);
    return TRUE;
}

void CMDIChildWnd::MDIDestroy()
{
    if (CView* pView = m_pViewFirst) {
        // Cleared before the view is destroyed, so code called back during its teardown does not
        // find it through the frame.
        m_pViewFirst = nullptr;
        pView->OnDestroy();
        pView->DestroyWindow();
        pView->OnNcDestroy(); // deletes the view
    }
    // The view may have been the active one; the pointer must not dangle while OnDestroy runs.
    m_pViewActive = nullptr;
    OnDestroy();
    // Saved because Detach drops the handle. Ownership is given up first, which leaves deleteLater
    // as the one deletion of the widget.
    QWidget* pSubWindow = m_hWnd;
    m_bOwnsWidget = false;
    Detach();
    if (pSubWindow != nullptr)
        pSubWindow->deleteLater(); // the close event that got us here finishes first
    OnNcDestroy();                 // deletes the frame object
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL, CWnd*, void*) {}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    // isHidden looks at the sub-window's own state, so a main window not yet on screen does not
    // make the child count as invisible.
    const bool bWasVisible = m_hWnd != nullptr && !m_hWnd->isHidden();
    CMDIFrameWnd* pMainFrame = GetMDIFrame();
    // With the default -1 a child follows a maximized active child, else its own style. If neither
    // applies, -1 goes on to the base class.
    if (nCmdShow == -1) {
        BOOL bMaximized = FALSE;
        CMDIChildWnd* pActive = pMainFrame != nullptr ? pMainFrame->MDIGetActive(&bMaximized) : nullptr;
        if ((pActive != nullptr && bMaximized) || (m_dwFrameStyle & WS_MAXIMIZE) != 0)
            nCmdShow = SW_SHOWMAXIMIZED;
        else if ((m_dwFrameStyle & WS_MINIMIZE) != 0)
            nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    // The base activation may leave the frame without a widget.
    if (m_hWnd == nullptr)
        return;

    if (pMainFrame != nullptr) {
        pMainFrame->WatchSubWindowActivation();
        // A frame brought up without a no-activate command becomes the area's active one.
        auto* pSubWindow = qobject_cast<QMdiSubWindow*>(m_hWnd);
        QMdiArea* pArea = pSubWindow != nullptr ? pSubWindow->mdiArea() : nullptr;
        // Hiding (0) and minimizing (2) leave the area's active child alone; 1, 3 and a remaining
        // -1 activate this one.
        const bool bActivates = nCmdShow != 0 && nCmdShow != 2 && nCmdShow != 4 && nCmdShow != 6 && nCmdShow != 7
                                && nCmdShow != 8;
        if (pArea != nullptr && bActivates && !m_hWnd->isHidden())
            pArea->setActiveSubWindow(pSubWindow);
    }

    const bool bVisible = !m_hWnd->isHidden();
    // What follows repairs the activation state after a change of visibility; without a change
    // there is nothing to do.
    if (bVisible == bWasVisible)
        return;
    // The child was hidden while active, so showing it again repeats the activation it lost.
    if (bVisible && m_bPseudoInactive) {
        OnMDIActivate(TRUE, this, nullptr);
    } else if (!bVisible && pMainFrame != nullptr && pMainFrame->MDIGetActive() == this) {
        // OnMDIActivate resets m_bPseudoInactive, so the flag must be set after this call or it
        // would be lost.
        OnMDIActivate(FALSE, nullptr, this);
        m_bPseudoInactive = TRUE;
    }
}

CWnd* CMDIChildWnd::GetMessageBar()
{
    CMDIFrameWnd* pMainFrame = GetMDIFrame();
    return pMainFrame != nullptr ? pMainFrame->GetMessageBar() : nullptr;
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main caption is updated even when this frame has no widget or keeps its own caption.
    if (CMDIFrameWnd* pMainFrame = GetMDIFrame())
        pMainFrame->OnUpdateFrameTitle(bAddToTitle);
    if (!bAddToTitle || m_hWnd == nullptr)
        return;
    CDocument* pDocument = GetActiveDocument();
    CString strCaption = pDocument != nullptr ? pDocument->GetTitle() : m_strTitle;
    if (strCaption.GetLength() > kMaxCaptionLength)
        strCaption = strCaption.Left(kMaxCaptionLength);
    // Values 0 and -1, a single or unnumbered frame, add nothing; window 2 gets ":2".
    if (m_nWindow > 0) {
        CString strNumber;
        strNumber.Format(":%d", m_nWindow);
        // The number is added whole or not at all: 513 characters plus ":2" make 515 and fit, 514
        // plus ":2" make 516 and stay without it.
        if (strCaption.GetLength() + strNumber.GetLength() < kMaxCaptionLength + 1)
            strCaption += strNumber;
    }
    SetWindowText(strCaption);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && (pMsg->message == WM_LBUTTONDOWN || pMsg->message == 0x00A1))
        AfxCancelModes(pMsg->hwnd);
    return FALSE;
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    m_bPseudoInactive = FALSE;
    CView* pView = GetActiveView();
    // The view is both the new and the old one, because the window changes state, not the choice
    // of view.
    if (!bActivate && pView != nullptr)
        pView->OnActivateView(FALSE, pView, pView);
    // Deactivation without a successor passes FALSE, which leaves this child's own caption as it
    // is.
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr ? TRUE : FALSE);
    CMDIFrameWnd* pMainFrame = GetMDIFrame();
    // The view becomes active only while the main window is the active window, so a switch of
    // child in the background does not activate it here.
    if (bActivate && pView != nullptr && pMainFrame != nullptr && CWnd::GetActiveWindow() == pMainFrame)
        pView->OnActivateView(TRUE, pView, pView);
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    return CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

void CMDIChildWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // Maximizing or restoring arrives as a size change, and the main caption depends on whether
    // the active child is maximized.
    if (CMDIFrameWnd* pMainFrame = GetMDIFrame())
        pMainFrame->OnUpdateFrameTitle(TRUE);
}

} // namespace qv
