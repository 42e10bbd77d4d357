/*
 * Builds the main window's widgets, registers it as the main window and carries its geometry from
 * one run to the next. The constructor creates the document area and status bar, LoadFrame binds
 * the frame to this same object before the base class loads it, and OnCreate then routes close
 * events to the frame. OnClose stores the geometry as a binary property, which ShowMainWindow
 * reads back.
 */
#include "MainFrm.h"

#include "Autosave.h"
#include "Quavermill4.h"

#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QStatusBar>

namespace qv {

namespace {

// OnClose and ShowMainWindow must use the same id, and a changed id would lose the geometry that
// users have stored.
constexpr PropertyId kPropMainWindowGeometry = 8346;
constexpr int kInitialWidth = 840;
constexpr int kInitialHeight = 583;

} // namespace

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

CMainFrame::CMainFrame()
{
    AfxGetModuleState()->m_pMainWnd = this;

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMainFrame"));
    resize(kInitialWidth, kInitialHeight);
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("centralwidget"));
    auto* pLayout = new QHBoxLayout(pCentral);
    pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pMdiArea = new QMdiArea(pCentral);
    m_pMdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_pMdiArea->setFrameShape(QFrame::StyledPanel);
    m_pMdiArea->setFrameShadow(QFrame::Raised);
    m_pMdiArea->setActivationOrder(QMdiArea::StackingOrder);
    pLayout->addWidget(m_pMdiArea);
    setCentralWidget(pCentral);
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(m_pStatusBar);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    setContextMenuPolicy(Qt::PreventContextMenu);

    GetCommandRegistry();
}

CMainFrame::~CMainFrame()
{
    // Both pointers are cleared only if they still name this window, so a different main window
    // set meanwhile stays registered.
    if (AfxGetModuleState()->m_pMainWnd == this)
        AfxGetModuleState()->m_pMainWnd = nullptr;
    if (CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->m_pMainWnd == this)
        pApp->m_pMainWnd = nullptr;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    Attach(this);
    SetHandleProperty();
    m_pParentWnd = nullptr;
    return CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // After a failure of the base class no event filter is installed, and -1 is passed on to the
    // caller.
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The window's close request runs the frame's close protocol.
    InstallEventFilter({int(QEvent::Close)});
    return 0;
}

void CMainFrame::OnClose()
{
    // The geometry is read before the base class runs the close. Without a property store it is
    // skipped, but the close still goes ahead.
    if (IPropertiesOwner* pProperties = GetAppPointerSlot()) {
        const QByteArray geometry = saveGeometry();
        pProperties->SetBinary(kPropMainWindowGeometry, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::ShowMainWindow()
{
    QByteArray geometry;
    if (IPropertiesOwner* pProperties = GetAppPointerSlot()) {
        const std::vector<BYTE>& stored = pProperties->GetBinary(kPropMainWindowGeometry);
        geometry = QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size()));
    }
    // Empty data and data that Qt refuses both lead to the maximised window.
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        show();
    else
        showMaximized();
}

void CMainFrame::OfferRecovery()
{
    CAutosave::OfferRecovery();
}

QMdiArea* CMainFrame::GetMdiClient()
{
    return m_pMdiArea;
}

QMdiArea* CMainFrame::GetMdiArea()
{
    return m_pMdiArea;
}

} // namespace qv
