/*
 * Builds and runs the main window: a document area, a ribbon, menus, and the bars and tool windows
 * around them. The ribbon's pages are numbered by single bits (1, 2, 4 and so on up to 32), so
 * that one mask can enable or disable several. OnCreate fills the pages from a fixed table;
 * afterwards SetDocumentKind turns a document's kind into a mode, and SetRibbonMode turns the mode
 * into a current page and an enabled set. When no visible sub-window is left, a delayed check
 * returns the ribbon and the menu bar to their state without a document.
 */
#include "Shell/MainFrm.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/ResourceIds.h"
#include "Ids/ToolIds.h"
#include "Shell/Autosave.h"
#include "Shell/MenuTables.h"
#include "Shell/Quavermill4.h"
#include "Shell/Quavermill4Doc.h"

#include "UI/BlueTabBar.h"
#include "UI/Consoles/MiniConsole.h"
#include "UI/DialogUndoRedo.h"
#include "UI/Palettes/PaletteBar.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/Palettes/PaletteSelectorDlg.h"
#include "UI/Palettes/ToolSearch.h"
#include "UI/Palettes/ToolSearchWidget.h"
#include "UI/QVToolBtn.h"
#include "UI/Theme.h"
#include "UI/ZoomWnd.h"

#include "Base/Logging.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/View.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/ApplicationProperty.h"
#include "Score/Operations/UndoHistory.h"

#include <QtCore/QEvent>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

namespace qv {

namespace {

constexpr int kInitialWidth = 840;
constexpr int kInitialHeight = 583;
// One bit a page; SetRibbonMode uses it to disable every page before enabling those of the mode.
constexpr unsigned kAllRibbonPages = 0xFFFF;
constexpr int kStatusMessageMs = 8000;
// The object name by which the frame finds the bar it is showing. A bar named otherwise would not
// be found, and a second one would be added beside it.
constexpr char kFrameStatusBarName[] = "CStatusBarMac";
// The status bar's look without a theme.
constexpr char kStatusBarStyleSheet[] = "QStatusBar { background-color: #ececec; }";
constexpr int kPrintPreviewPage = 32;
constexpr int kMainFrameShowCommand = 5; // SW_SHOW
// The voice visibility button's picture while every voice shows in black.
constexpr int kAllVoicesBlackPicture = 647958;

// A widget's rectangle on the screen.
CRect MainFrameScreenRectOf(const QWidget* pWidget)
{
    const QPoint topLeft = pWidget->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie just outside the widget: one at (100, 50) of 30 by 20 gives (100, 50,
    // 130, 70).
    return CRect(topLeft.x(), topLeft.y(), topLeft.x() + pWidget->width(), topLeft.y() + pWidget->height());
}

// What a ribbon page holds, in order.
enum class RibbonEntry : int { Button, Separator, UndoGroup, RedoGroup, MiniConsole, Stretch };
// The command is 0 for kinds that have none; the undo and redo groups carry the command of their
// main button.
struct RibbonItem {
    RibbonEntry kind;
    int nCommand;
};
constexpr RibbonItem RibbonCmd(int nCommand)
{
    return {RibbonEntry::Button, nCommand};
}
constexpr RibbonItem kRibbonSep{RibbonEntry::Separator, 0};
constexpr RibbonItem kRibbonUndo{RibbonEntry::UndoGroup, ID_EDIT_UNDO};
constexpr RibbonItem kRibbonRedo{RibbonEntry::RedoGroup, ID_EDIT_REDO};
constexpr RibbonItem kRibbonMiniConsole{RibbonEntry::MiniConsole, 0};
constexpr RibbonItem kRibbonStretch{RibbonEntry::Stretch, 0};

struct RibbonPageContents {
    int nPage;
    std::vector<RibbonItem> items;
};

// The table is built on the first call and kept. FillRibbon adds the items in the order written
// here, so this order is the one on the screen. A command may stand on several pages and gets a
// button of its own on each, which is why code that changes a button has to look it up page by
// page.
const std::vector<RibbonPageContents>& RibbonContents()
{
    static const std::vector<RibbonPageContents> s_pages = {
        {1,
         {RibbonCmd(ID_FILE_OPEN), RibbonCmd(ID_FILE_SAVE), RibbonCmd(ID_SCAN), RibbonCmd(ID_RECOGNITION),
          RibbonCmd(ID_PAGE_SETUP), RibbonCmd(ID_PRINT_PREVIEW), RibbonCmd(ID_FILE_PRINT), kRibbonSep,
          RibbonCmd(ID_FILE_NEW), RibbonCmd(ID_PREV_PAGE), RibbonCmd(ID_NEXT_PAGE), kRibbonSep,
          RibbonCmd(ID_EXPORT_MUSICXML), RibbonCmd(ID_EXPORT_AUDIO), kRibbonSep, kRibbonMiniConsole, kRibbonSep,
          kRibbonStretch}},
        {2,
         {RibbonCmd(ID_FILE_OPEN), RibbonCmd(ID_FILE_SAVE), RibbonCmd(ID_PAGE_SETUP), kRibbonSep,
          RibbonCmd(ID_MODE_PROPERTIES), RibbonCmd(ID_MODE_SELECT), RibbonCmd(ID_PLAYBACK_CONSOLE),
          RibbonCmd(ID_MINI_CONSOLE), RibbonCmd(ID_MODE_INSERT), RibbonCmd(ID_MODE_DELETE_BY_GROUP),
          RibbonCmd(ID_TRANSPOSE), RibbonCmd(ID_VOICE_VISIBILITY), RibbonCmd(ID_VOICE_COLOUR),
          RibbonCmd(ID_HIDDEN_SYMBOLS), RibbonCmd(ID_TOOL_TEXT), RibbonCmd(ID_TOOL_LYRIC), kRibbonSep,
          RibbonCmd(ID_TOOL_GUITAR_CHORD), kRibbonUndo,
          kRibbonRedo, RibbonCmd(ID_ZOOM_TOOL), RibbonCmd(ID_MODE_HAND), RibbonCmd(ID_PREV_PAGE),
          RibbonCmd(ID_NEXT_PAGE), kRibbonSep, kRibbonMiniConsole, kRibbonSep, kRibbonStretch}},
        {4,
         {RibbonCmd(ID_FILE_OPEN), RibbonCmd(ID_FILE_SAVE), RibbonCmd(ID_PAGE_SETUP), kRibbonSep,
          RibbonCmd(ID_MODE_PROPERTIES), RibbonCmd(ID_MODE_SELECT), RibbonCmd(ID_PLAYBACK_CONSOLE),
          RibbonCmd(ID_MINI_CONSOLE), RibbonCmd(ID_SCORE_STRUCTURE), RibbonCmd(ID_SYSTEM_MANAGER),
          RibbonCmd(ID_TRANSPOSE), RibbonCmd(ID_VOICE_VISIBILITY), RibbonCmd(ID_VOICE_COLOUR),
          RibbonCmd(ID_HIDDEN_SYMBOLS), RibbonCmd(ID_UNIFY_SIGNATURES), RibbonCmd(ID_AUTO_SPACING),
          RibbonCmd(ID_AUTO_BEAMING), kRibbonUndo, kRibbonRedo, RibbonCmd(ID_ZOOM_TOOL), RibbonCmd(ID_PREV_PAGE),
          RibbonCmd(ID_NEXT_PAGE), kRibbonSep, kRibbonMiniConsole, kRibbonSep, kRibbonStretch}},
        {8,
         {RibbonCmd(ID_FILE_OPEN), RibbonCmd(ID_FILE_SAVE), kRibbonSep, RibbonCmd(ID_MODE_PROPERTIES),
          RibbonCmd(ID_MODE_SELECT), RibbonCmd(ID_KARAOKE_VIEW), RibbonCmd(ID_PLAYBACK_CONSOLE),
          RibbonCmd(ID_MINI_CONSOLE), RibbonCmd(ID_PROGRAM_CHANGE), RibbonCmd(ID_AUTOMATIC_DRUM_TRACK), kRibbonSep,
          RibbonCmd(ID_PIANO_ROLL), RibbonCmd(ID_MIDI_OVERVIEW), RibbonCmd(ID_EVENT_LIST), RibbonCmd(ID_ZOOM_TOOL),
          kRibbonUndo, kRibbonRedo, RibbonCmd(ID_PREV_PAGE), RibbonCmd(ID_NEXT_PAGE), RibbonCmd(ID_VST_EDITOR),
          kRibbonSep, kRibbonMiniConsole, kRibbonSep, kRibbonStretch}},
        {16,
         {RibbonCmd(ID_FILE_OPEN), RibbonCmd(ID_FILE_SAVE), RibbonCmd(ID_SCAN), RibbonCmd(ID_RECOGNITION), kRibbonSep,
          RibbonCmd(ID_ZOOM_TOOL), RibbonCmd(ID_FILE_PRINT), RibbonCmd(ID_PREV_PAGE), RibbonCmd(ID_NEXT_PAGE),
          RibbonCmd(ID_ROTATE_LEFT), RibbonCmd(ID_ROTATE_RIGHT), kRibbonSep, RibbonCmd(ID_IMAGE_TOOL_SELECTION),
          RibbonCmd(ID_CROP), RibbonCmd(ID_IMAGE_TOOL_DESKEW), RibbonCmd(ID_INVERT), RibbonCmd(ID_DELETE_PAGE),
          RibbonCmd(ID_IMAGE_TOOL_BRUSH), RibbonCmd(ID_IMAGE_TOOL_LINE), RibbonCmd(ID_LINE_WIDTH),
          RibbonCmd(ID_PEN_TOGGLE), RibbonCmd(ID_CONVERT_TO_BW), kRibbonUndo, kRibbonRedo, kRibbonSep, kRibbonStretch}},
        {32,
         {RibbonCmd(ID_FILE_PRINT), RibbonCmd(ID_ZOOM_TOOL), RibbonCmd(ID_PAGE_SETUP), RibbonCmd(ID_MAIN_VIEW),
          kRibbonStretch}},
    };
    return s_pages;
}

} // namespace

// Gives the page to bring forward and the mask of pages to enable. The masks differ in the low
// five bits: 0xFFE9 for a MIDI document, for example, has bits 1 and 8 set but not 2, 4 and 16, so
// the pages 2, 4 and 16 stay disabled. Bit 32 is set in all of them, as that page is governed by
// being shown or hidden instead.
RibbonModeState GetRibbonModeState(int nMode)
{
    switch (nMode) {
    case kRibbonModeNone:
        return {1, 0xFFE1};
    case kRibbonModeScore:
    case kRibbonModeScoreSecond:
        return {2, 0xFFEF};
    case kRibbonModeMidi:
        return {8, 0xFFE9};
    case kRibbonModeImage:
        return {16, 0xFFF1};
    case kRibbonModePrintPreview:
        return {32, 0xFFE1};
    default:
        // An unknown mode enables everything, and page 0 tells SetRibbonMode to leave the current
        // page alone.
        return {0, kAllRibbonPages};
    }
}

int RibbonModeOfDocumentKind(int nKind, bool bFlag)
{
    switch (nKind) {
    case 1:
        return bFlag ? kRibbonModeScoreSecond : kRibbonModeScore;
    case 30:
        return kRibbonModeMidi;
    case 32:
        return kRibbonModeImage;
    default:
        // No mode belongs to this kind; SetDocumentKind then leaves the ribbon as it is.
        return -1;
    }
}

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

CMainFrame::CMainFrame()
{
    AfxGetModuleState()->m_pMainWnd = this;

    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMainFrame"));
    resize(kInitialWidth, kInitialHeight);
    setWindowTitle(QString());
    auto* pCentral = new QWidget(this);
    pCentral->setObjectName(QStringLiteral("centralwidget"));
    auto* pLayout = new QHBoxLayout(pCentral);
    pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pMdiArea = new QMdiArea(pCentral);
    m_pMdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_pMdiArea->setFrameShape(QFrame::StyledPanel);
    m_pMdiArea->setFrameShadow(QFrame::Raised);
    pLayout->addWidget(m_pMdiArea);
    setCentralWidget(pCentral);
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(m_pStatusBar);

    // Every frame's status bar searches the palette tools over this frame's model.
    GetStatusBarHooks().pfnCreateSearchField = &CToolSearchWidget::CreateForStatusBar;

    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* pSubWindow) { OnSubWindowActivated(pSubWindow); });
    // A sub-window that closes without having been active says nothing.
    auto* pSubWindowWatch = new LambdaEventFilter(this);
    pSubWindowWatch->SetHandler(int(QEvent::ChildRemoved), [this](QObject*, QEvent*) {
        CheckForLastSubWindowClosed();
        // False lets the event go on to the viewport, which needs it for its own bookkeeping.
        return false;
    });
    m_pMdiArea->viewport()->installEventFilter(pSubWindowWatch);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    // Keeps away the main window's built-in menu, with which the user could hide toolbars and
    // docks.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(true);
    m_pMdiArea->setActivationOrder(QMdiArea::StackingOrder);
    const CTheme* pTheme = GetTheme();
    m_pStatusBar->setStyleSheet(pTheme != nullptr ? pTheme->BuildStatusBarStyleSheet()
                                                  : QString::fromLatin1(kStatusBarStyleSheet));

    GetCommandRegistry();
}

CMainFrame::~CMainFrame()
{
    // The document area outlives this part of the frame by a little: its
    // last activation signals must not reach it.
    QObject::disconnect(m_pMdiArea, nullptr, this, nullptr);
    // Looked up rather than taken from menuBar(), which would create a menu bar if there were
    // none. It is emptied before the menus it shows are deleted below.
    if (QMenuBar* pMenuBar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
        pMenuBar->clear();
    // The menus belong to this cache: a menu bar does not take ownership of menus added to it.
    for (auto& [nID, menus] : m_menuCache)
        qDeleteAll(menus);
    m_menuCache.clear();
    // Only a pointer that still names this frame is cleared, so that a frame registered since
    // keeps its place.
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
    const BOOL bLoaded = CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
    // The window starts at its own size, not at the library's default frame
    // rectangle; start-up then maximises it unless a stored geometry says otherwise.
    if (bLoaded)
        resize(kInitialWidth, kInitialHeight);
    return bLoaded;
}

// The order matters. The ribbon and the mini console must both exist before FillRibbon, which puts
// the console's panels on the pages, and the palette bars must exist before the last-used bar is
// refreshed. The commands are updated near the end, when the buttons that show their state are
// there. A result of -1 gives up the creation of the window, 0 lets it go on.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pRibbon = new CBlueTabBar(this);
    addToolBar(Qt::TopToolBarArea, m_pRibbon);
    // The ribbon's pages hold panels of the mini console.
    m_pMiniConsole = std::make_unique<CQVMiniConsole>(this);
    m_pMiniConsole->Create(CQVMiniConsole::IDD, this);
    m_pMiniConsole->GetSafeHwnd()->hide();
    FillRibbon();
    m_pMiniConsole->SetShown(ApplicationBoolProperty(PROP_MINI_CONSOLE_SHOWN, false));
    // The last-used symbols are read before the bars that show them are built.
    CPaletteManager& palettes = GetPaletteManager();
    palettes.PersistLastUsed(FALSE);
    palettes.CreatePaletteBars(this);
    m_pZoomWnd = std::make_unique<CZoomWnd>(this);
    m_pZoomWnd->Create(CZoomWnd::IDD, this);
    m_nRibbonMode = -1;
    ApplyNoDocumentRibbon();
    // The symbol selection's window, with its 170 buttons, is made the first
    // time it is asked for: making it here took a good part of the start.
    m_pPaletteSelector = std::make_unique<CPaletteSelectorDlg>(this);
    // The undo and redo list lives as long as the window and is only shown
    // and hidden.
    m_pUndoRedoDlg = std::make_unique<CDialogUndoRedo>(this);
    m_pUndoRedoDlg->Create(CDialogUndoRedo::IDD, this);
    m_pUndoRedoDlg->ShowWindow(SW_HIDE);
    m_pUndoRedoDlg->m_pMainFrame = this;
    palettes.RefreshLastUsedBar(TRUE);
    GetCommandRegistry().UpdateAllActions();
    // The window's close request runs the frame's close protocol.
    InstallEventFilter({int(QEvent::Close)});
    return 0;
}

void CMainFrame::OnClose()
{
    // The last-used symbols and the window's place are stored before the base class closes, while
    // the palettes and the window are still there to be asked.
    GetPaletteManager().PersistLastUsed(TRUE);
    if (IPropertiesOwner* pProperties = GetAppPointerSlot()) {
        const QByteArray geometry = saveGeometry();
        pProperties->SetBinary(PROP_MAIN_WINDOW_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    }
    CMDIFrameWnd::OnClose();
}

void CMainFrame::ShowMainWindow()
{
    QByteArray geometry;
    if (IPropertiesOwner* pProperties = GetAppPointerSlot()) {
        const std::vector<BYTE>& stored = pProperties->GetBinary(PROP_MAIN_WINDOW_GEOMETRY);
        // The length is passed explicitly because the geometry is binary and may contain zero
        // bytes. Without a stored value the array is empty.
        geometry = QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size()));
    }
    // Data that Qt does not accept makes restoreGeometry return false, and the window then starts
    // maximised as on a first run.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) {
        show();
        return;
    }
    // Maximising is the window manager's work: where none runs (a bare X
    // server, a kiosk session) the request changed nothing and the window
    // stayed at its form's 840 x 583 in a corner. Given the screen's work
    // area first, it fills the screen either way.
    if (const QScreen* pScreen = screen())
        setGeometry(pScreen->availableGeometry());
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

// ---------------------------------------------------------------- menus

QList<QMenu*> CMainFrame::GetMenusForId(UINT nMenuID)
{
    // The menus for an ID are built on first use and then reused for the life of the frame. The
    // returned list is a copy, but its pointers are the cached menus, so callers must not delete
    // them.
    auto it = m_menuCache.find(nMenuID);
    if (it == m_menuCache.end()) {
        QList<QMenu*> menus;
        for (CMenu* pMenu : GetMenuBarMenus(nMenuID))
            menus.append(pMenu);
        it = m_menuCache.emplace(nMenuID, menus).first;
    }
    return it->second;
}

void CMainFrame::InstallMenuBar(UINT nMenuID)
{
    QMenuBar* pMenuBar = menuBar();
    // Takes the old menus off the bar without deleting them; they stay in the cache for the next
    // switch back.
    pMenuBar->clear();
    for (QMenu* pMenu : GetMenusForId(nMenuID))
        pMenuBar->addMenu(pMenu);
    // CheckForLastSubWindowClosed reads this to see whether the menus without a document are
    // already in place.
    m_nInstalledMenu = nMenuID;
}

void CMainFrame::RebuildMenuBar(UINT nIDResource)
{
    InstallMenuBar(nIDResource);
}

// ---------------------------------------------------------------- ribbon

void CMainFrame::FillRibbon()
{
    for (const RibbonPageContents& page : RibbonContents()) {
        // Set after a mini console entry that could not be added. The pages write separator,
        // console, separator, so without the console the second separator would stand right next
        // to the first; it is left out. Any other entry clears the flag again.
        bool bSkipSeparator = false;
        for (const RibbonItem& item : page.items) {
            switch (item.kind) {
            case RibbonEntry::Button: {
                QWidget* pButton = m_pRibbon->AddButton(page.nPage, item.nCommand, &kRibbonButton);
                // Only page 16 holds this command, so one pointer is enough.
                if (item.nCommand == ID_LINE_WIDTH)
                    m_pLineWidthButton = pButton;
                break;
            }
            case RibbonEntry::Separator:
                if (!bSkipSeparator)
                    m_pRibbon->AddSeparator(page.nPage);
                break;
            case RibbonEntry::UndoGroup:
            case RibbonEntry::RedoGroup:
                // The command's own button and, joined to it, the one that opens the list of
                // steps, with the list command matching undo or redo.
                m_pRibbon->AddButtonGroup(page.nPage,
                                          {{item.nCommand, kRibbonUndoButton},
                                           {item.nCommand == ID_EDIT_UNDO ? ID_UNDO_LIST : ID_REDO_LIST,
                                            kRibbonUndoListButton}});
                break;
            case RibbonEntry::MiniConsole:
                // A widget can stand in one place only, so the console makes a separate panel for
                // every page that lists it.
                if (m_pMiniConsole != nullptr)
                    m_pRibbon->InsertWidget(page.nPage, m_pMiniConsole->CreateWidget(m_pRibbon), -1);
                break;
            case RibbonEntry::Stretch:
                m_pRibbon->AddStretch(page.nPage);
                break;
            }
            bSkipSeparator = item.kind == RibbonEntry::MiniConsole && m_pMiniConsole == nullptr;
        }
    }
}

void CMainFrame::ApplyNoDocumentRibbon()
{
    // Forced, because otherwise the print preview check could matter here. The mode is then stored
    // directly, so that it holds whatever SetRibbonMode itself decides to remember.
    SetRibbonMode(kRibbonModeNone, TRUE);
    m_nRibbonMode = kRibbonModeNone;
}

void CMainFrame::SetRibbonMode(int nMode, BOOL bForce)
{
    // During print preview, a score that becomes active must not pull the ribbon away from the
    // preview page. Only a forced call gets past this.
    if (!bForce && m_nRibbonMode == kRibbonModePrintPreview &&
        (nMode == kRibbonModeScore || nMode == kRibbonModeScoreSecond))
        return;
    if (m_pRibbon != nullptr) {
        const RibbonModeState state = GetRibbonModeState(nMode);
        // All pages are disabled first, so that none stays enabled from the mode before. For a
        // MIDI document page 8 then comes forward and the mask enables its set; the preview page
        // is visible in preview mode alone.
        m_pRibbon->EnablePages(int(kAllRibbonPages), false);
        m_pRibbon->ShowPage(kPrintPreviewPage, nMode == kRibbonModePrintPreview);
        if (state.nCurrentPage != 0)
            m_pRibbon->SetCurrentPage(state.nCurrentPage);
        m_pRibbon->EnablePages(int(state.nEnabledMask), true);
    }
    // A mode numbered above kRibbonModeScoreSecond changes the ribbon but is not remembered, so
    // m_nRibbonMode does not always name the mode on the screen.
    if (nMode != m_nRibbonMode && nMode <= kRibbonModeScoreSecond)
        m_nRibbonMode = nMode;
}

void CMainFrame::SetDocumentKind(int nKind, BOOL bFlag)
{
    const int nMode = RibbonModeOfDocumentKind(nKind, bFlag != FALSE);
    if (nMode < 0)
        return;
    SetRibbonMode(nMode, FALSE);
}

// ---------------------------------------------------------------- palettes

void CMainFrame::ShowUndoRedoList(UINT nCommand, CView* pView)
{
    // A null view, a view without a document and a document of another class all end as null here.
    auto* pDocument = pView != nullptr ? dynamic_cast<CQuavermill4Doc*>(pView->GetDocument()) : nullptr;
    if (pDocument == nullptr || m_pUndoRedoDlg == nullptr || m_pRibbon == nullptr)
        return;
    CUndoHistory& history = pDocument->GetHistory();
    int nSteps = 0;
    if (nCommand == ID_EDIT_UNDO)
        nSteps = history.GetUndoCount();
    else if (nCommand == ID_EDIT_REDO)
        nSteps = history.GetRedoCount();
    else
        return;
    history.FillUndoRedoList(&m_pUndoRedoDlg->GetList(), nCommand);
    m_pUndoRedoDlg->m_nCommand = nCommand;
    // The button is sought on the current page, since that is the one the user sees. Pages 1 and
    // 32 have no undo or redo group; without a button there is no place for the list, and it is
    // not shown.
    QWidget* pButton = m_pRibbon->FindButton(m_pRibbon->GetCurrentPage(), int(nCommand));
    if (pButton == nullptr)
        return;
    // Placed before it is shown, so that it does not appear elsewhere first and then jump.
    m_pUndoRedoDlg->PlaceUnder(MainFrameScreenRectOf(pButton), nSteps);
    m_pUndoRedoDlg->ShowWindow(kMainFrameShowCommand);
}

// ---------------------------------------------------------------- voice buttons

void CMainFrame::SetVoiceButtonIcons(int nVoice, bool bVoicesVisible)
{
    // Indexed by voice number less one: voice 1 uses the command's own picture, voice 3 uses
    // 647907.
    constexpr int kVoiceColourPictures[] = {ID_VOICE_COLOUR, 647906, 647907, 647908};
    if (m_pRibbon == nullptr)
        return;
    // Doubling visits 1, 2, 4, 8, 16 and 32, so the buttons on hidden pages change too and are
    // right when their page comes forward. Pages without the button return null and are passed
    // over.
    for (int nPage = 1; nPage <= 32; nPage <<= 1) {
        if (CQVToolBtn* pButton = m_pRibbon->FindButton(nPage, ID_VOICE_VISIBILITY))
            pButton->ShowIconsOf(bVoicesVisible ? ID_VOICE_VISIBILITY : kAllVoicesBlackPicture);
        CQVToolBtn* pButton = m_pRibbon->FindButton(nPage, ID_VOICE_COLOUR);
        // A voice outside 1 to 4 has no entry in the table; the colour picture then stays as it
        // was.
        if (pButton != nullptr && nVoice >= 1 && nVoice <= 4)
            pButton->ShowIconsOf(kVoiceColourPictures[nVoice - 1]);
    }
}

CRect CMainFrame::GetVoiceButtonRect() const
{
    const QWidget* pButton =
        m_pRibbon != nullptr ? m_pRibbon->FindButton(m_pRibbon->GetCurrentPage(), ID_VOICE_COLOUR) : nullptr;
    // An empty rectangle means that the current page has no voice colour button; callers have to
    // expect it.
    return pButton != nullptr ? MainFrameScreenRectOf(pButton) : CRect();
}

void CMainFrame::ShowPaletteSelector(BOOL bShow)
{
    if (m_pPaletteSelector == nullptr)
        return;
    if (m_pPaletteSelector->GetSafeHwnd() == nullptr) {
        // Hiding a window that was never made needs no work, and must not be what creates it.
        if (!bShow)
            return;
        m_pPaletteSelector->Create(CPaletteSelectorDlg::IDD, this);
    }
    // Until the user has put it somewhere (its place is kept then), it
    // stands beside the palette bars, level with their top, over the edge
    // of the document area rather than in the middle of the staves. (Asked
    // before it shows: showing keeps the place it comes up at.)
    const bool bFirstPlace = bShow && !m_pPaletteSelector->HasStoredPlace();
    m_pPaletteSelector->ShowWindow(bShow ? kMainFrameShowCommand : SW_HIDE);
    if (bFirstPlace) {
        // The union of the visible palette bars on the screen. With no bar visible it stays empty,
        // and the selector remains where it came up.
        QRect bars;
        for (const CPaletteBar* pBar : findChildren<CPaletteBar*>()) {
            if (pBar->isVisible())
                bars |= QRect(pBar->mapToGlobal(QPoint(0, 0)), pBar->size());
        }
        if (QWidget* pSelector = m_pPaletteSelector->GetSafeHwnd(); pSelector != nullptr && !bars.isEmpty())
            pSelector->move(bars.right() + 1, bars.top());
    }
}

// ---------------------------------------------------------------- child frames

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* pSubWindow)
{
    // The library activates and deactivates the child frames and installs
    // their menus; what is left here is the return to no document.
    if (pSubWindow == nullptr) {
        CheckForLastSubWindowClosed();
        return;
    }
    // A maximised document window adds " - [name]" to the title, and puts
    // back the title it found when it is restored, which named no document
    // (the title is the program's alone while its document is maximised):
    // the title is worked out again once the window's state has changed.
    if (!pSubWindow->property("qvTitleFollowsState").toBool()) {
        pSubWindow->setProperty("qvTitleFollowsState", true);
        connect(pSubWindow, &QMdiSubWindow::windowStateChanged, this, [this] {
            QTimer::singleShot(0, this, [this] { OnUpdateFrameTitle(TRUE); });
        });
    }
}

void CMainFrame::CheckForLastSubWindowClosed()
{
    // The last sub-window reports its deactivation, or leaves the area, while
    // it is still counted: whether any is left is asked once it has gone.
    QTimer::singleShot(0, this, [this] {
        // Hidden sub-windows do not count: a frame with only those left is treated as having no
        // document.
        for (QMdiSubWindow* pWindow : m_pMdiArea->subWindowList()) {
            if (pWindow->isVisible())
                return; // a passing deactivation
        }
        // The check is queued both by a deactivation and by a child leaving the area, so it can
        // run twice for one closing. The second run finds everything done and leaves here.
        if (m_nInstalledMenu == IDR_MENU_NO_DOCUMENT && m_nRibbonMode == kRibbonModeNone)
            return;
        ApplyNoDocumentRibbon();
        InstallMenuBar(IDR_MENU_NO_DOCUMENT);
        // No score is left to show a scan of.
        if (m_pZoomWnd != nullptr && m_pZoomWnd->GetSafeHwnd() != nullptr) {
            m_pZoomWnd->SetShown(FALSE);
            m_pZoomWnd->GetSafeHwnd()->hide();
        }
    });
}

void CMainFrame::ShowStatusBar(CStatusBarMac* pStatusBar)
{
    SetFrameStatusBar(pStatusBar);
}

void CMainFrame::SetFrameStatusBar(QWidget* pStatusBar)
{
    if (pStatusBar == nullptr)
        return;
    // Looked up before the new bar is added, as both go by the same name and the search could not
    // tell them apart afterwards.
    QWidget* pShown = m_pStatusBar->findChild<QWidget*>(QString::fromLatin1(kFrameStatusBarName));
    if (pShown == pStatusBar)
        return;
    if (pShown != nullptr) {
        auto* pOld = dynamic_cast<CStatusBarMac*>(pShown);
        auto* pNew = dynamic_cast<CStatusBarMac*>(pStatusBar);
        // What the user typed into the search field follows to the bar that replaces it.
        if (pOld != nullptr && pNew != nullptr)
            pNew->SetSearchText(pOld->GetSearchText());
        // Qt's removeWidget takes the old bar out of the layout without deleting it. Giving it to
        // the frame as parent keeps it alive for a later switch back, and keeps the lookup above
        // from finding it inside the status bar.
        m_pStatusBar->removeWidget(pShown);
        pShown->setParent(this);
        pShown->hide();
    }
    m_pStatusBar->addWidget(pStatusBar, 1);
    // Needed explicitly, because a bar that was replaced earlier has been hidden.
    pStatusBar->show();
}

CStatusBarMac* CMainFrame::GetShownStatusBar() const
{
    return dynamic_cast<CStatusBarMac*>(
        m_pStatusBar->findChild<QWidget*>(QString::fromLatin1(kFrameStatusBarName)));
}

CToolSearchModel* CMainFrame::GetToolSearchModel()
{
    // Made on first use and shared from then on; the frame is its parent and deletes it.
    if (m_pToolSearchModel == nullptr)
        m_pToolSearchModel = new CToolSearchModel(this);
    return m_pToolSearchModel;
}

void CMainFrame::ShowStatusMessage(const CString& strMessage)
{
    // The message goes away after 8 seconds. While it stands, Qt hides the widgets added with
    // addWidget, so the frame's status bar is covered for that time.
    m_pStatusBar->showMessage(strMessage.ToQString(), kStatusMessageMs);
}

// ---------------------------------------------------------------- dropped files

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Only files offered for copying are taken; a move is left unaccepted, as the source might
    // then delete its file.
    if (pEvent->proposedAction() == Qt::CopyAction && pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    // The same test as on entering, since the proposed action can change with the keys held during
    // the drag.
    if (pEvent->proposedAction() != Qt::CopyAction || !pEvent->mimeData()->hasUrls())
        return;
    pEvent->acceptProposedAction();
    // Each file opens later, on its own, in the order of the drop.
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        const CString strPath(url.toLocalFile());
        // The path is captured by value because the event and its data are gone when the task
        // runs. The application is asked for then too, as it may be closing by that time.
        PostTask([strPath] {
            if (CWinApp* pApp = AfxGetApp())
                pApp->OpenDocumentFile(strPath);
        });
    }
}

} // namespace qv
