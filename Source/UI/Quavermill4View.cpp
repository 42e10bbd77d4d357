#include "UI/Quavermill4View.h"

#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Playback/MidiPlayer.h"
#include "Score/Pagging/TextTools.h"
#include "Base/Logging.h"
#include "Ids/CommandIds.h"
#include "Ids/ResourceIds.h"
#include "MIDI/PlayHints.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Frames/FrameWnd.h"
#include "Mac/MacMFC/Frames/Menu.h"
#include "Mac/MacMFC/Frames/StatusBar.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Resources/Cursors.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "UI/WindowsApp.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/Ruler.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/DrumPatternBanner.h"
#include "UI/EmfFrm.h"
#include "UI/ZoomWnd.h"
#include "UI/MainWindow.h"
#include "UI/MidiPlayRangeDialog.h"
#include "UI/MidiViews/MidiEventEditing.h"
#include "UI/MidiViews/MidiView.h"
#include "UI/Palettes/PaletteManager.h"
#include "UI/ScoreEditPrompts.h"
#include "UI/ScoreViewCommands.h"
#include "UI/ScoreViewOperations.h"
#include "UI/SummaryAfterRecogDlg.h"
#include "UI/TaskDlg.h"
#include "UI/WindowPlacement.h"

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace qv {

namespace {

constexpr COLORREF kScoreViewDeskColour = RGB(0xCC, 0xCC, 0xCC);
// The title of the score's context menu ("Score Properties").
constexpr int kScoreMenuTitle = 24764;
// "This is a retrieved file. ... Go ahead and Save?"
constexpr UINT kScoreViewRetrievedQuestion = 50036;
// The standard arrow, shown over the rulers and when the palette has no cursor.
constexpr UINT kScoreViewArrowCursor = 32512;
// Status-bar panes of the score pane and their widths.
constexpr int kScoreViewStatusPartPane = 1;
constexpr int kScoreViewStatusPagePane = 2;
constexpr int kScoreViewStatusPaperPane = 4;
constexpr int kScoreViewStatusZoomPane = 10;
// One line of scrolling: 3600 layout units (10 mm).
constexpr double kScoreViewLineUnits = 36.0;
// Arrangement of the panes when the score has page images (0 both, 1 the
// image only, 2 the score only).
constexpr int kScoreViewPropPaneArrangement = 8373;
// "Keep Playback Console open": the console comes up with each score.
constexpr int kScoreViewPropKeepConsoleOpen = 83;
// What follows a recognition: the System Report, Unify Signatures, Save As.
constexpr int kScoreViewPropShowSummary = 8249;
constexpr int kScoreViewPropSaveAsAfterRecognition = 8250;
constexpr int kScoreViewPropUnifyAfterRecognition = 530;

// Virtual keys the view handles.
constexpr UINT kScoreViewKeyShift = 16;
constexpr UINT kScoreViewKeyCtrl = 17;
constexpr UINT kScoreViewKeyCapsLock = 20;
constexpr UINT kScoreViewKeyEscape = 27;
constexpr UINT kScoreViewKeyPageUp = 33;
constexpr UINT kScoreViewKeyPageDown = 34;
constexpr UINT kScoreViewKeyEnd = 35;
constexpr UINT kScoreViewKeyHome = 36;
constexpr UINT kScoreViewKeyLeft = 37;
constexpr UINT kScoreViewKeyUp = 38;
constexpr UINT kScoreViewKeyRight = 39;
constexpr UINT kScoreViewKeyDown = 40;

// Previous and next page of the view's commands.

// At least one part has page images and every page of every part has one.
bool ScoreViewHasPageImages(const CScore* pScore)
{
    bool bAny = false;
    for (int i = 0; i < pScore->GetPartCount(); ++i) {
        const CPart* pPart = pScore->GetPart(i);
        bAny = bAny || pPart->HasPageImages();
        for (int j = 0; j < pPart->GetPageCount(); ++j) {
            CString path;
            int nImagePage = 0;
            if (!pPart->GetPage(j)->GetImageInfo(&path, &nImagePage))
                return false;
        }
    }
    return bAny;
}

CString ScoreViewStatusText(UINT nID, int a, int b)
{
    CString format;
    format.LoadString(nID);
    CString text;
    text.Format(format.GetString(), a, b);
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(CQuavermill4View, CScrollZoomView)

CQuavermill4View::CQuavermill4View()
    : m_pHorzRuler(std::make_unique<CRuler>(false))
    , m_pVertRuler(std::make_unique<CRuler>(true))
{
    m_nRulerTop = kRulerSize;
    m_nRulerLeft = kRulerSize;
    m_dZoom = 0.0;
    m_pHorzRuler->SetView(this);
    m_pVertRuler->SetView(this);
    // The editing context reads and changes the one palette of the program.
    SetToolPaletteSource([]() -> IToolPalette& { return GetPaletteManager(); });
    // And asks its questions with the windows' dialogs.
    SetScoreEditPrompts(&GetWindowEditPrompts());
    // Owns nothing: the weak side tells posted tasks whether the view lives.
    m_pSelf = std::shared_ptr<CQuavermill4View>(this, [](CQuavermill4View*) {});
}

CQuavermill4View::~CQuavermill4View()
{
    m_pSelf.reset();
    m_pOverlayDC.reset();
    m_pContext.reset();
}

CScoreWindowDoc* CQuavermill4View::GetScoreDocument() const
{
    return dynamic_cast<CScoreWindowDoc*>(GetDocument());
}

CScore* CQuavermill4View::GetScore() const
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    return pDocument != nullptr ? pDocument->GetScore() : nullptr;
}

CEMFSplitter* CQuavermill4View::GetSplitter() const
{
    return dynamic_cast<CEMFSplitter*>(GetParent());
}

CQuavermill4View* CQuavermill4View::GetPartnerPane() const
{
    CEMFSplitter* pSplitter = GetSplitter();
    auto* pSelf = const_cast<CQuavermill4View*>(this);
    if (pSplitter == nullptr)
        return pSelf;
    auto* pFirst = dynamic_cast<CQuavermill4View*>(pSplitter->GetPane(0, 0));
    if (pFirst != nullptr && pFirst != this)
        return pFirst;
    if (pSplitter->GetRowCount() * pSplitter->GetColumnCount() > 1) {
        CWnd* pSecond = pSplitter->GetRowCount() == 1 ? pSplitter->GetPane(0, 1) : pSplitter->GetPane(1, 0);
        if (auto* pView = dynamic_cast<CQuavermill4View*>(pSecond))
            return pView;
    }
    return pSelf;
}

bool CQuavermill4View::IsDocumentBusy() const
{
    CScoreWindowDoc* pDocument = GetScoreDocument();
    return pDocument != nullptr && !pDocument->IsReady();
}

BOOL CQuavermill4View::IsEditingText() const
{
    if (!IsScorePane()) {
        CQuavermill4View* pPartner = GetPartnerPane();
        return pPartner != this ? pPartner->IsEditingText() : FALSE;
    }
    return m_pContext != nullptr && m_pContext->IsEditingText() ? TRUE : FALSE;
}

// ---------------------------------------------------------------- creation

int CQuavermill4View::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollZoomView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A score window replaces the task window wherever it came from.
    CTaskDlg::CloseTaskWindow();
    SetTimer(kStartupTimer, kStartupMs, nullptr);
    InstallEventFilter({int(QEvent::Show)});
    InstallTextShortcutOverride();
    if (CFrameWnd* pFrame = GetParentFrame()) {
        if (pFrame->GetExistingStatusBar() == nullptr) {
            CStatusBarMac* pBar = pFrame->GetStatusBar(kStatusBarPaneCount);
            const int widths[] = {0, 70, 70, 100, 200, 30, 30, 30, 30, 30, 35};
            for (int i = 1; i < kStatusBarPaneCount; ++i)
                pBar->SetPaneWidth(i, widths[i]);
        }
    }
    return 0;
}

void CQuavermill4View::InstallTextShortcutOverride()
{
    QWidget* pWidget = GetSafeHwnd();
    if (pWidget == nullptr)
        return;
    // While a text or lyric editor is open, a key goes to it as a key press
    // instead of firing the shortcut it is bound to. Copy, Paste and Cut stay
    // shortcuts: their commands know about the open editor.
    auto* pFilter = new LambdaEventFilter(pWidget);
    // The key handlers learn from the key's own event whether Ctrl is held.
    const auto keepModifiers = [this](QObject*, QEvent* pEvent) {
        m_keyModifiers = static_cast<QKeyEvent*>(pEvent)->modifiers();
        return false;
    };
    pFilter->SetHandler(QEvent::KeyPress, keepModifiers);
    pFilter->SetHandler(QEvent::KeyRelease, keepModifiers);
    pFilter->SetHandler(QEvent::ShortcutOverride, [this](QObject*, QEvent* pEvent) {
        const auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->matches(QKeySequence::Copy) || pKey->matches(QKeySequence::Paste) ||
            pKey->matches(QKeySequence::Cut) || !IsEditingText())
            return false;
        pEvent->accept();
        return true;
    });
    pWidget->installEventFilter(pFilter);
}

BOOL CQuavermill4View::OnSetCursor(CWnd*, UINT, UINT)
{
    CCursor* pCursor = InRulers(m_ptMouse) ? nullptr : GetPaletteManager().GetCursor();
    if (pCursor == nullptr)
        pCursor = LoadCursorById(kScoreViewArrowCursor);
    SetCursor(pCursor);
    return TRUE;
}

void CQuavermill4View::OnDestroy()
{
    KillTimer(kBusyTimer);
    KillTimer(kMinuteTimer);
    KillTimer(kStartupTimer);
    if (CZoomWnd* pZoom = GetZoomWnd(); pZoom != nullptr && pZoom->GetOwnerView() == this) {
        pZoom->SetOwnerView(nullptr);
        pZoom->SetImage(nullptr, 0);
        pZoom->Invalidate(TRUE);
    }
    CScrollZoomView::OnDestroy();
}

BOOL CQuavermill4View::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

bool CQuavermill4View::EnsureContext()
{
    if (m_pContext != nullptr)
        return true;
    CScoreWindowDoc* pDocument = GetScoreDocument();
    CScore* pScore = GetScore();
    if (pScore == nullptr)
        return false;
    if (pScore->GetPageCount() == 0)
        pScore->RelayoutParts();
    m_pContext = std::make_unique<ScoreContext>(pScore, pDocument->GetTransaction(), this);
    m_pContext->SetScale(m_dZoom > 0.0 ? m_dZoom : 1.0);
    return true;
}

// ---------------------------------------------------------------- updates

void CQuavermill4View::OnInitialUpdate()
{
    if (IsScorePane()) {
        if (m_pContext != nullptr)
            m_pContext->EnsureSynced();
    } else {
        SetScrollBarVisible(SB_HORZ, false);
    }
    CScrollZoomView::OnInitialUpdate();

    CQuavermill4View* pPartner = GetPartnerPane();
    if (pPartner != this && pPartner->GetZoom() > 0.0)
        SetZoom(pPartner->GetZoom());
    else
        OnZoomCommand(ID_ZOOM_100);

    CScore* pScore = GetScore();
    if (CEMFSplitter* pSplitter = GetSplitter(); pSplitter != nullptr && pScore != nullptr) {
        if (ScoreViewHasPageImages(pScore)) {
            switch (ApplicationIntProperty(kScoreViewPropPaneArrangement, 0)) {
            case 0:
                pSplitter->CollapsePane();
                pSplitter->SetSplitRatio(0.5f);
                break;
            case 1:
                pSplitter->ShowImageOnly();
                break;
            default:
                pSplitter->CollapsePane();
                break;
            }
            if (GetDocument() != nullptr)
                GetDocument()->UpdateAllViews(nullptr, 3, nullptr);
        } else {
            pSplitter->CollapsePane();
        }
    }
    OnUpdate(nullptr, 0, nullptr);
    // Only the score pane ticks: with the image pane beside it every minute
    // would count twice for autosave.
    if (IsScorePane()) {
        SetTimer(kMinuteTimer, kMinuteMs, nullptr);
        // A drum pattern being written or edited as a score: a part of one
        // drum staff gets the banner that saves it.
        const CStaff* pDrums = m_pContext != nullptr ? m_pContext->GetFirstPercussionStaff() : nullptr;
        if (pDrums != nullptr && pDrums->GetSystemManager() != nullptr &&
            pDrums->GetSystemManager()->GetStaffCount() == 1 && FindDrumPatternBanner() == nullptr) {
            if (CDrumPatternBanner* pBanner = ShowDrumPatternBanner())
                pBanner->show();
        }
    }
}

void CQuavermill4View::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    if (!EnsureContext())
        return;
    if (m_pContext->IsStale() && !m_pContext->Sync())
        return;
    switch (lHint) {
    case 0: {
        if (IsScorePane())
            UpdateStatusTexts();
        Invalidate(FALSE);
        CRect client;
        GetClientRect(&client);
        int cx = 0;
        int cy = 0;
        m_pContext->GetExtent(cx, cy);
        const int nLine = std::max(1, int(m_dZoom * kScoreViewLineUnits));
        SetScrollSizes(CSize(client.right / 4 + cx, client.bottom / 4 + cy), CSize(nLine, nLine));
        GetCommandRegistry().UpdateAllActions();
        break;
    }
    case 1:
        OnPlayHighlight(dynamic_cast<const CPlayHighlight*>(pHint));
        break;
    case 3:
        m_pContext->RebuildPageImages();
        Invalidate(TRUE);
        break;
    default:
        break;
    }
}

void CQuavermill4View::UpdateStatusTexts()
{
    CFrameWnd* pFrame = GetParentFrame();
    CStatusBarMac* pBar = pFrame != nullptr ? pFrame->GetExistingStatusBar() : nullptr;
    if (pBar == nullptr || m_pContext == nullptr)
        return;
    pBar->SetPaneText(kScoreViewStatusPartPane,
                      ScoreViewStatusText(24694, m_pContext->GetPartIndex() + 1, m_pContext->GetPartCount()));
    pBar->SetPaneText(kScoreViewStatusPagePane,
                      ScoreViewStatusText(24695, m_pContext->GetPageNumber() + 1, m_pContext->GetPageCount()));
    CString paper;
    m_pContext->GetPageSizeText(paper);
    CString text;
    text.Format(" %s", paper.GetString());
    pBar->SetPaneText(kScoreViewStatusPaperPane, text);
    text.Format("%3d%%", GetZoomPercentRoundedUp());
    pBar->SetPaneText(kScoreViewStatusZoomPane, text);
}

void CQuavermill4View::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (IWindowsApp* pApp = GetWindowsApp()) {
        if (bActivate)
            pApp->SetActiveDocumentKind(1, FALSE);
        else
            pApp->SetActiveDocumentKind(0, FALSE);
    }
    if (bActivate && GetDocument() != nullptr) {
        GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
        // An open play-range window follows the score in front (asking for
        // the model only then: the question builds one still to be built).
        CScoreWindowDoc* pDocument = GetScoreDocument();
        if (pDocument != nullptr && CMidiPlayRangeDialog::GetInstance() != nullptr)
            CMidiPlayRangeDialog::Refresh(pDocument->GetMidi());
        CScoreViewOperations::ShowVoiceOnRibbon(this);
    }
    CScrollZoomView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CQuavermill4View::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kBusyTimer) {
        if (!IsDocumentBusy()) {
            KillTimer(kBusyTimer);
            Invalidate(TRUE);
            CQuavermill4View* pPartner = GetPartnerPane();
            if (pPartner != this)
                pPartner->Invalidate(TRUE);
        }
        return;
    }
    if (nIDEvent == kMinuteTimer) {
        if (CScoreWindowDoc* pDocument = GetScoreDocument())
            pDocument->OnViewTimer(nIDEvent);
        return;
    }
    if (nIDEvent == kStartupTimer) {
        OnStartupTick();
        return;
    }
    if (nIDEvent == ScoreContext::kAutoScrollTimer || nIDEvent == ScoreContext::kSelectionRepaintTimer) {
        if (m_pContext != nullptr)
            m_pContext->OnTimer(nIDEvent);
        return;
    }
    if (nIDEvent == ScoreContext::kDigitEntryTimer) {
        // No digit came in time: the fret entry ends.
        if (m_pContext != nullptr)
            m_pContext->Texts().EndDigitEntry();
        return;
    }
    if (nIDEvent == CTextEditor::kCaretTimer) {
        // The text editor's caret blinks: the score is painted again.
        Invalidate(FALSE);
        return;
    }
    CScrollZoomView::OnTimer(nIDEvent);
}

void CQuavermill4View::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CScrollZoomView::OnShowWindow(bShow, nStatus);
    if (bShow && !m_nTaskWindowsBeforeShown)
        m_nTaskWindowsBeforeShown = CTaskDlg::OpenedCount();
}

void CQuavermill4View::OnStartupTick()
{
    // The image pane has no start-up work. Left ticking while collapsed, it
    // would close the task window every second for as long as it lived.
    if (!IsScorePane()) {
        KillTimer(kStartupTimer);
        return;
    }
    // The window shows once its frame does, also while the image alone is
    // shown; the document is ready once it has been read.
    CScoreWindowDoc* pDocument = GetScoreDocument();
    CFrameWnd* pFrame = GetParentFrame();
    const QWidget* pFrameWidget = pFrame != nullptr ? pFrame->GetSafeHwnd() : nullptr;
    if (pDocument == nullptr || pFrameWidget == nullptr || !pFrameWidget->isVisible() || !pDocument->IsReady())
        return;
    KillTimer(kStartupTimer);
    // A task window that came up while the score was opening goes; one that
    // came up after the window showed (the start-up task window once the
    // open is over) is the user's and stays, however late this tick comes.
    CTaskDlg::CloseTaskWindowOpenedWithin(m_nTaskWindowsBeforeShown.value_or(CTaskDlg::OpenedCount()));
    if (pDocument->IsRetrieved()) {
        // Nothing of a retrieved score is on disk any more but the user's
        // own older file: it is offered a name of its own before anything else.
        pDocument->SetRetrieved(false);
        LOG(INFO) << "Retrieved document shown: asking whether to save it";
        if (AfxMessageBox(kScoreViewRetrievedQuestion, MB_YESNO) == IDYES)
            pDocument->OnFileSaveAs();
        if (IWindowsApp* pApp = GetWindowsApp())
            pApp->OfferNextRecoveryCopy();
    } else {
        ShowRecognitionSummary(pDocument);
    }
    if (ApplicationBoolProperty(kScoreViewPropKeepConsoleOpen, false) && AfxGetMainWnd() != nullptr)
        ShowPlaybackConsoleAtStart(pDocument);
}

void CQuavermill4View::ShowRecognitionSummary(CScoreWindowDoc* pDocument)
{
    if (!pDocument->IsSaveAsRequired() || pDocument->IsSummaryShown())
        return;
    pDocument->SetSummaryShown(true);
    int nResult = IDCANCEL;
    if (ApplicationBoolProperty(kScoreViewPropShowSummary, true)) {
        CSummaryAfterRecogDlg dialog;
        const int* pStats = pDocument->GetRecogStats();
        dialog.m_nSystems = pStats[0];
        dialog.m_nPages = pStats[1];
        dialog.m_nLargestParts = pStats[2];
        dialog.m_nLargestCount = pStats[3];
        dialog.m_nLargestPage = pStats[4];
        dialog.m_nSmallestParts = pStats[5];
        dialog.m_nSmallestCount = pStats[6];
        dialog.m_nSmallestPage = pStats[7];
        nResult = int(dialog.DoModal());
        if (dialog.m_bDoNotShowAgain)
            SetApplicationBoolProperty(kScoreViewPropShowSummary, false);
        if (nResult == CSummaryAfterRecogDlg::kResultImageEditor)
            OpenRecognisedPageImages(pDocument);
        else if (nResult == CSummaryAfterRecogDlg::kResultSuperSystem)
            CScoreViewCommands::OpenSystemManager(this);
    }
    if (ApplicationBoolProperty(kScoreViewPropUnifyAfterRecognition, true))
        CScoreViewCommands::UnifySignatures(this);
    // The user who went to mend the pages saves once the score is right.
    if (nResult != CSummaryAfterRecogDlg::kResultImageEditor &&
        ApplicationBoolProperty(kScoreViewPropSaveAsAfterRecognition, true))
        GetCommandRegistry().PostCommand(ID_FILE_SAVE_AS);
}

void CQuavermill4View::OpenRecognisedPageImages(const CScoreWindowDoc* pDocument)
{
    IWindowsApp* pApp = GetWindowsApp();
    CDocTemplate* pTemplate = pApp != nullptr ? pApp->GetDocTemplateByMask(1u << kTemplateImage) : nullptr;
    const CScore* pScore = pDocument->GetScore();
    if (pTemplate == nullptr || pScore == nullptr)
        return;
    // A file holds many pages in a row: it is opened once for them.
    CString strPrevious;
    for (int nPart = 0; nPart < pScore->GetPartCount(); ++nPart) {
        const CPageImageList& images = pScore->GetPart(nPart)->GetPageImages();
        for (int i = 0; i < images.GetCount(); ++i) {
            const CPageImageEntry* pEntry = images.GetEntry(i);
            if (pEntry == nullptr || pEntry->path.IsEmpty() || pEntry->path == strPrevious)
                continue;
            strPrevious = pEntry->path;
            pTemplate->OpenDocumentFile(pEntry->path.GetString());
        }
    }
}

void CQuavermill4View::ShowPlaybackConsoleAtStart(CScoreWindowDoc* pDocument)
{
    pDocument->ShowMidiConsole(true);
    CMidiConsole* pConsole = CMidiConsole::GetOpen();
    if (pConsole == nullptr || pConsole->GetMidi() != pDocument->GetMidi())
        return;
    // Out of the score's way, its top-right corner in the screen's: placed
    // once the new console has taken its size, a moment later.
    PostTask([pConsole, pAlive = pConsole->GetLifetime()] {
        QWidget* pWindow = !pAlive.expired() ? pConsole->GetSafeHwnd() : nullptr;
        if (pWindow == nullptr)
            return;
        RECT area{};
        GetScreenWorkArea(&area);
        const QRect frame = pWindow->frameGeometry();
        pWindow->move(pWindow->pos() +
                      QPoint(int(area.right) - (frame.x() + frame.width()), int(area.top) - frame.y()));
    });
}

CDrumPatternBanner* CQuavermill4View::FindDrumPatternBanner() const
{
    QWidget* pViewport = GetScrollArea() != nullptr ? GetScrollArea()->viewport() : nullptr;
    return pViewport != nullptr ? pViewport->findChild<CDrumPatternBanner*>(QString(), Qt::FindDirectChildrenOnly)
                                : nullptr;
}

CDrumPatternBanner* CQuavermill4View::ShowDrumPatternBanner()
{
    QWidget* pViewport = GetScrollArea() != nullptr ? GetScrollArea()->viewport() : nullptr;
    if (pViewport == nullptr)
        return nullptr;
    auto* pLayout = new QVBoxLayout(pViewport);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pBanner = new CDrumPatternBanner(pViewport);
    pLayout->addWidget(pBanner, 0);
    pLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));
    return pBanner;
}

// ---------------------------------------------------------------- zoom

CSize CQuavermill4View::GetDocSize()
{
    if (m_pContext == nullptr)
        return CSize(0, 0);
    CPoint size;
    m_pContext->GetPageSize(size);
    return CSize(size.x, size.y);
}

CPoint CQuavermill4View::GetDocOrigin(int bPixels)
{
    if (m_pContext == nullptr)
        return CPoint(0, 0);
    CPoint origin;
    m_pContext->GetPagePosition(origin, false);
    if (bPixels)
        origin = CPoint(int(origin.x * m_dZoom / 100.0), int(origin.y * m_dZoom / 100.0));
    return origin;
}

void CQuavermill4View::SetZoom(double dZoom)
{
    CScrollZoomView::SetZoom(dZoom);
    // The context takes the scale first, so that the views' scroll sizes
    // are worked out at the new zoom.
    if (m_pContext != nullptr)
        m_pContext->SetScale(m_dZoom);
    if (GetDocument() != nullptr)
        GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
    Invalidate(TRUE);
}

void CQuavermill4View::SetZoomAt(double dZoom, CPoint centre, int nMode, BOOL bSync)
{
    CScrollZoomView::SetZoomAt(dZoom, centre, nMode, bSync);
    CQuavermill4View* pPartner = GetPartnerPane();
    if (bSync && pPartner != this)
        pPartner->SetZoomAt(dZoom, centre, nMode, FALSE);
}

void CQuavermill4View::ScrollToPoint(CPoint point, int nMode, BOOL bSync)
{
    CScrollZoomView::ScrollToPoint(point, nMode, bSync);
    CQuavermill4View* pPartner = GetPartnerPane();
    if (bSync && pPartner != this)
        pPartner->ScrollToPoint(point, nMode, FALSE);
}

// ---------------------------------------------------------------- painting

CPoint CQuavermill4View::ToDeskPixels(CPoint client) const
{
    const CPoint scroll = GetScrollPosition();
    return CPoint(client.x + scroll.x - m_nRulerLeft, client.y + scroll.y - m_nRulerTop);
}

CDC* CQuavermill4View::GetViewDC()
{
    if (!m_bPainting)
        return nullptr;
    if (m_pOverlayDC == nullptr) {
        CRect client;
        GetClientRect(&client);
        const QSize size(std::max(1L, long(client.right)), std::max(1L, long(client.bottom)));
        if (m_overlay.size() != size)
            m_overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_overlay.fill(Qt::transparent);
        auto* pPainter = new QPainter(&m_overlay);
        pPainter->setRenderHint(QPainter::Antialiasing, true);
        pPainter->setClipRect(QRect(m_nRulerLeft, m_nRulerTop, size.width(), size.height()));
        m_pOverlayDC = std::make_unique<CDC>(nullptr, pPainter, nullptr);
        m_pOverlayDC->SetViewportOrg(m_nRulerLeft - m_paintScroll.x, m_nRulerTop - m_paintScroll.y);
    }
    m_bOverlayUsed = true;
    return m_pOverlayDC.get();
}

void CQuavermill4View::ReleaseViewDC(CDC*) {}

void CQuavermill4View::BuildMidiModelAfterPaint()
{
    // A score opened from a file is shown before its MIDI model is built:
    // the model is built once the event loop is idle again, unless playback,
    // an edit or a MIDI view asked for it first.
    CScoreWindowDoc* pDocument = GetScoreDocument();
    if (m_bMidiBuildPosted || pDocument == nullptr || !pDocument->IsMidiModelPending())
        return;
    m_bMidiBuildPosted = true;
    PostTask([pWeak = std::weak_ptr<CQuavermill4View>(m_pSelf)] {
        const std::shared_ptr<CQuavermill4View> pView = pWeak.lock();
        CScoreWindowDoc* pOwner = pView != nullptr ? pView->GetScoreDocument() : nullptr;
        if (pOwner != nullptr && pOwner->IsMidiModelPending())
            pOwner->GetMidi();
    });
}

void CQuavermill4View::OnDraw(CDC* pDC)
{
    if (pDC == nullptr || m_pContext == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    QPainter* pPainter = pDC->m_hDC;
    const QRect damaged =
        pDC->GetPaintEvent() != nullptr ? pDC->GetPaintEvent()->rect() : QRect(0, 0, client.right, client.bottom);
    pDC->FillSolidRect(damaged.x(), damaged.y(), damaged.width(), damaged.height(), kScoreViewDeskColour);

    if (IsDocumentBusy()) {
        CString text;
        text.LoadString(63056);
        pDC->TextOut(0, 0, text);
        SetTimer(kBusyTimer, kBusyPollMs, nullptr);
        return;
    }

    m_paintScroll = GetScrollPosition();
    pPainter->save();
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setRenderHint(QPainter::TextAntialiasing, true);
    pPainter->setClipRect(QRect(m_nRulerLeft, m_nRulerTop, int(client.right), int(client.bottom)).intersected(damaged));
    pDC->SetViewportOrg(m_nRulerLeft - m_paintScroll.x, m_nRulerTop - m_paintScroll.y);
    // The damaged rectangle in pixels of the desk.
    const CRect clip(damaged.left() + m_paintScroll.x - m_nRulerLeft, damaged.top() + m_paintScroll.y - m_nRulerTop,
                     damaged.right() + 1 + m_paintScroll.x - m_nRulerLeft,
                     damaged.bottom() + 1 + m_paintScroll.y - m_nRulerTop);
    if (IsScorePane())
        m_pContext->Draw(pDC, &clip);
    else
        m_pContext->DrawPageImages(pDC, &clip);
    pDC->SetViewportOrg(0, 0);
    pPainter->restore();

    // The rulers, their markers taken afresh unless one is being dragged;
    // only those the damaged rectangle reaches.
    const bool bTopRuler = m_nRulerTop > 0 && damaged.top() < m_nRulerTop;
    const bool bLeftRuler = m_nRulerLeft > 0 && damaged.left() < m_nRulerLeft;
    if ((bTopRuler || bLeftRuler) && m_pHorzRuler->GetDragId() == 0 && m_pVertRuler->GetDragId() == 0)
        m_pContext->UpdateRulers(m_pVertRuler.get(), m_pHorzRuler.get());
    if (bTopRuler)
        m_pHorzRuler->Paint(pDC);
    if (bLeftRuler)
        m_pVertRuler->Paint(pDC);
    BuildMidiModelAfterPaint();

    if (m_bSkipPostDraw) {
        m_bSkipPostDraw = false;
        return;
    }
    if (!IsScorePane())
        return;
    // The feedback layer, drawn afresh and composed last.
    m_bPainting = true;
    m_bOverlayUsed = false;
    m_pContext->UpdateInsertCursor(ToDeskPixels(m_ptMouse));
    m_pContext->RedrawHotItem();
    m_pContext->EnsureSynced();
    DrawPlayHighlights();
    m_pContext->DrawSelection();
    m_pOverlayDC.reset();
    m_bPainting = false;
    if (m_bOverlayUsed) {
        pPainter->drawImage(damaged, m_overlay, damaged);
    }
}

// ---------------------------------------------------------------- input

bool CQuavermill4View::TakesMouseInput() const
{
    return IsScorePane() || (GetPaletteManager().GetMode() & (PM_HAND | PM_ZOOM)) != 0;
}

CRect CQuavermill4View::GetClientArea() const
{
    CRect client;
    GetClientRect(&client);
    return client;
}

void CQuavermill4View::ShowStatusMessage(const CString& strMessage)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (CStatusBarMac* pBar = pFrame != nullptr ? pFrame->GetExistingStatusBar() : nullptr)
        pBar->SetPaneText(0, strMessage);
}

void CQuavermill4View::ChooseTool(int nTool)
{
    CScoreViewOperations::SelectPaletteTool(this, nTool);
}

void CQuavermill4View::ShowPaletteSelector()
{
    IWindowsApp* pApp = GetWindowsApp();
    if (IMainWindow* pMainWindow = pApp != nullptr ? pApp->GetMainWindow() : nullptr)
        pMainWindow->ShowPaletteSelector(TRUE);
}

int CQuavermill4View::EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction)
{
    return qv::EditMidiEvent(pMidi, pEvent, this, pTransaction, false);
}

void CQuavermill4View::OnRulerDragEnded(int nId, int nPosition)
{
    if (m_pContext == nullptr || IsDocumentBusy())
        return;
    m_pContext->ApplyRulerDrag(nId, nPosition);
    if (GetDocument() != nullptr)
        GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
    m_pContext->RecalcCurrentPart();
    Invalidate(FALSE);
}

void CQuavermill4View::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetCapture();
    if (point.y < m_nRulerTop && point.x >= m_nRulerLeft)
        m_pHorzRuler->OnLButtonDown(point.x, point.y, nFlags);
    else if (point.x < m_nRulerLeft && point.y >= m_nRulerTop)
        m_pVertRuler->OnLButtonDown(point.x, point.y, nFlags);
    if (!InRulers(point)) {
        m_ptMouse = point;
        if (TakesMouseInput() && m_pContext != nullptr) {
            if (m_pContext->OnLButtonDown(ToDeskPixels(point), nFlags)) {
                Invalidate(FALSE);
                if (GetDocument() != nullptr)
                    GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
            }
        }
        // The hand closes while it holds the page.
        if ((GetPaletteManager().GetMode() & PM_HAND) != 0) {
            GetPaletteManager().UpdateCursor(IsDocumentBusy() ? TRUE : FALSE, FALSE, TRUE);
            OnSetCursor(this, HTCLIENT, 0);
        }
    }
    Invalidate(FALSE);
}

void CQuavermill4View::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    OnLButtonDown(nFlags, point);
}

void CQuavermill4View::OnLButtonUp(UINT nFlags, CPoint point)
{
    ReleaseCapture();
    if (m_pHorzRuler->GetDragId() != 0 || m_pVertRuler->GetDragId() != 0) {
        m_pHorzRuler->OnLButtonUp();
        m_pVertRuler->OnLButtonUp();
        return;
    }
    if ((GetPaletteManager().GetMode() & PM_HAND) != 0) {
        GetPaletteManager().UpdateCursor(IsDocumentBusy() ? TRUE : FALSE, FALSE, FALSE);
        OnSetCursor(this, HTCLIENT, 0);
    }
    // Also over the rulers: the release ends the drag and every step it opened.
    // A step of whole columns (a dragged handle freezes their widths) makes
    // the MIDI model again, so the other views, a piano roll first, take it.
    if (TakesMouseInput() && m_pContext != nullptr && m_pContext->OnLButtonUp(ToDeskPixels(point), nFlags))
        RebuildMidiDocumentViews(GetDocument());
}

void CQuavermill4View::OnRButtonDown(UINT nFlags, CPoint point)
{
    // In Properties mode, or inserting or deleting with no tool chosen, the
    // right button offers the score's layout and structure commands.
    const CPaletteManager& palettes = GetPaletteManager();
    const DWORD dwMode = palettes.GetMode();
    if ((dwMode & PM_PROPERTIES) != 0 || ((dwMode & (PM_INSERT | PM_DELETE)) != 0 && palettes.GetSelectedTool() == 0)) {
        ShowScoreContextMenu(point);
        return;
    }
    if (TakesMouseInput() && m_pContext != nullptr && !InRulers(point))
        m_pContext->OnRButtonDown(ToDeskPixels(point), nFlags);
    Invalidate(FALSE);
}

void CQuavermill4View::ShowScoreContextMenu(CPoint point)
{
    QWidget* pWidget = GetSafeHwnd();
    auto* pMenu = new CMenu(pWidget);
    if (!pMenu->LoadMenu(IDR_POPUP_SCORE_CONTEXT)) {
        delete pMenu;
        return;
    }
    CString strTitle;
    strTitle.LoadString(StringId(kScoreMenuTitle));
    InsertContextMenuTitle(pMenu, strTitle);
    // Given up once it hides; the chosen item triggers its command first.
    QObject::connect(pMenu, &QMenu::aboutToHide, pMenu, &QObject::deleteLater);
    const QPoint global = pWidget != nullptr ? pWidget->mapToGlobal(QPoint(point.x, point.y)) : QPoint(point.x, point.y);
    pMenu->popup(global);
}

void CQuavermill4View::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    OnRButtonDown(nFlags, point);
}

void CQuavermill4View::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (TakesMouseInput() && m_pContext != nullptr)
        m_pContext->OnRButtonUp(ToDeskPixels(point), nFlags);
    if (GetDocument() != nullptr)
        GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuavermill4View::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pHorzRuler->GetDragId() != 0 || m_pVertRuler->GetDragId() != 0) {
        m_pHorzRuler->OnMouseMove(point.x);
        m_pVertRuler->OnMouseMove(point.y);
        return;
    }
    if ((GetPaletteManager().GetMode() & PM_HAND) != 0 && (nFlags & MK_LBUTTON) != 0) {
        DragWithHand(point);
        return;
    }
    if (((nFlags & (MK_LBUTTON | MK_RBUTTON)) != 0 || !InRulers(point)) && TakesMouseInput() && m_pContext != nullptr) {
        if (m_pContext->OnMouseMove(ToDeskPixels(point), nFlags) && GetDocument() != nullptr)
            GetDocument()->UpdateAllViews(nullptr, 0, nullptr);
    }
    TrackScanView(point);
    CScrollZoomView::OnMouseMove(nFlags, point);
}

void CQuavermill4View::DragWithHand(CPoint point)
{
    if (point == m_ptMouse)
        return;
    const CSize moved = point - m_ptMouse;
    m_ptMouse = point;
    const CPoint target = GetScrollPosition() - moved;
    // The bars count in steps; both panes follow through the scroll handlers.
    OnHScroll(SB_THUMBTRACK, UINT(std::max(0, int(target.x)) / std::max(1, GetStepX())), nullptr);
    OnVScroll(SB_THUMBTRACK, UINT(std::max(0, int(target.y)) / std::max(1, GetStepY())), nullptr);
    GetPaletteManager().UpdateCursor(IsDocumentBusy() ? TRUE : FALSE, FALSE, TRUE);
    OnSetCursor(this, HTCLIENT, 0);
    Invalidate(TRUE);
    CQuavermill4View* pPartner = GetPartnerPane();
    if (pPartner != this)
        pPartner->Invalidate(TRUE);
}

void CQuavermill4View::OnMouseLeave()
{
    if (IsDocumentBusy())
        return;
    if (m_pContext != nullptr)
        m_pContext->OnMouseLeave();
    Invalidate(FALSE);
}

BOOL CQuavermill4View::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (m_bScrollSync)
        return FALSE;
    m_bScrollSync = true;
    Invalidate(FALSE);
    const BOOL bResult = CScrollZoomView::OnMouseWheel(nFlags, zDelta, pt);
    CQuavermill4View* pPartner = GetPartnerPane();
    // Zooming keeps the panes together through the zoom's own sync.
    if (pPartner != this && (nFlags & MK_CONTROL) == 0)
        pPartner->OnMouseWheel(nFlags, zDelta, pt);
    m_bScrollSync = false;
    return bResult;
}

void CQuavermill4View::ForwardScroll(bool bHorizontal, UINT nSBCode, UINT nPos)
{
    CEMFSplitter* pSplitter = GetSplitter();
    CQuavermill4View* pPartner = GetPartnerPane();
    if (m_bScrollSync || pSplitter == nullptr || pPartner == this)
        return;
    // Side by side the panes share the horizontal axis, one above the other the vertical one.
    const bool bSideBySide = pSplitter->GetRowCount() == 1;
    if (bHorizontal != bSideBySide)
        return;
    m_bScrollSync = true;
    pPartner->m_bScrollSync = true;
    if (bHorizontal)
        pPartner->CScrollZoomView::OnHScroll(nSBCode, nPos, nullptr);
    else
        pPartner->CScrollZoomView::OnVScroll(nSBCode, nPos, nullptr);
    pPartner->m_bScrollSync = false;
    m_bScrollSync = false;
}

void CQuavermill4View::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForwardScroll(true, nSBCode, nPos);
    CScrollZoomView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CQuavermill4View::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForwardScroll(false, nSBCode, nPos);
    CScrollZoomView::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CQuavermill4View::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsScorePane()) {
        CQuavermill4View* pPartner = GetPartnerPane();
        if (pPartner != this) {
            pPartner->m_keyModifiers = m_keyModifiers;
            pPartner->OnKeyDown(nChar, nRepCnt, nFlags);
        }
        return;
    }
    // The key's flags carry no modifiers; the context reads Shift from bit 0
    // (Shift+Return breaks a text's line, Shift+arrows select in it).
    const UINT nContextFlags = nFlags | ((m_keyModifiers & Qt::ShiftModifier) != 0 ? 1u : 0u);
    if (m_pContext != nullptr && m_pContext->OnKeyDown(nChar, nContextFlags)) {
        Invalidate(TRUE);
        return;
    }
    if (nChar == kScoreViewKeyEscape) {
        CScoreViewCommands::OnPropertiesKey(this);
        return;
    }
    // A key while a rubber band is drawn drops the band, and the selection
    // too unless the key is Ctrl (which adds bands to it).
    if (m_pContext != nullptr && m_pContext->IsDrawingRubberBand()) {
        m_pContext->ResetSelection(nChar != kScoreViewKeyCtrl);
        Invalidate(FALSE);
    }
    switch (nChar) {
    case kScoreViewKeyShift:
        BeginTemporaryNudge();
        break;
    case kScoreViewKeyCapsLock:
        CScoreViewOperations::UpdateAllViews(this);
        break;
    case kScoreViewKeyEnd:
        OnVScroll(SB_BOTTOM, 0, nullptr);
        break;
    case kScoreViewKeyHome:
        OnVScroll(SB_TOP, 0, nullptr);
        break;
    case kScoreViewKeyPageUp:
    case kScoreViewKeyPageDown: {
        // The page commands turn the page; without them the view scrolls a screen.
        const int nCommand = nChar == kScoreViewKeyPageUp ? ID_PREV_PAGE : ID_NEXT_PAGE;
        if (GetCommandRegistry().FindAction(nCommand) != nullptr)
            GetCommandRegistry().PostCommand(nCommand);
        else
            OnVScroll(nChar == kScoreViewKeyPageUp ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        break;
    }
    case kScoreViewKeyLeft:
    case kScoreViewKeyRight: {
        const bool bForward = nChar == kScoreViewKeyRight;
        if (IsDocumentPlaying()) {
            // While the score plays the arrows move the playback a measure.
            if (CMidiPlayback* pPlayback = FindMidiPlayback(); pPlayback != nullptr && pPlayback->GetPlayer() != nullptr)
                pPlayback->GetPlayer()->MoveByMeasures(bForward ? 1 : -1);
            break;
        }
        // Later, so that a held key's repeats do not pile up paints.
        PostTask([pWeak = std::weak_ptr<CQuavermill4View>(m_pSelf), bForward] {
            if (auto pView = pWeak.lock())
                pView->OnHScroll(bForward ? SB_LINEDOWN : SB_LINEUP, 0, nullptr);
        });
        break;
    }
    case kScoreViewKeyUp:
    case kScoreViewKeyDown:
        if (IsCtrlHeld()) {
            // Ctrl moves every note of the part a staff position.
            if (CScoreViewOperations::CanChangeScore(this) &&
                m_pContext->ShiftPartNotes(nChar == kScoreViewKeyUp ? 1 : -1)) {
                Invalidate(TRUE);
                CScoreViewOperations::UpdateAllViews(this);
            }
            break;
        }
        OnVScroll(nChar == kScoreViewKeyUp ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
        break;
    default:
        CScrollZoomView::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}

void CQuavermill4View::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsScorePane()) {
        CQuavermill4View* pPartner = GetPartnerPane();
        if (pPartner != this) {
            pPartner->m_keyModifiers = m_keyModifiers;
            pPartner->OnKeyUp(nChar, nRepCnt, nFlags);
        }
        return;
    }
    if (nChar == kScoreViewKeyShift)
        EndTemporaryNudge();
    CScrollZoomView::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CQuavermill4View::BeginTemporaryNudge()
{
    CPaletteManager& palettes = GetPaletteManager();
    if (CScoreViewOperations::IsPreviewShown(this) || (palettes.GetMode() & PM_SHIFT_NUDGE) != 0 ||
        (m_pContext != nullptr && (m_pContext->IsVelocityCurveShown() || m_pContext->IsTempoCurveShown())))
        return;
    SetScanViewMode(ID_SCAN_VIEW_SCORE);
    palettes.BeginShiftNudge();
    CScoreViewOperations::UpdateToolCursor(this);
    Invalidate(TRUE);
}

void CQuavermill4View::EndTemporaryNudge()
{
    SetScanViewMode(ID_SCAN_VIEW_IMAGE);
    CPaletteManager& palettes = GetPaletteManager();
    if ((palettes.GetMode() & PM_SHIFT_NUDGE) == 0)
        return;
    palettes.RestoreShiftNudge();
    CScoreViewOperations::UpdateToolCursor(this);
    CScoreViewOperations::UpdateAllViews(this);
}

void CQuavermill4View::SetScanViewMode(UINT nID)
{
    CZoomWnd* pZoom = GetZoomWnd();
    if (pZoom == nullptr || pZoom->GetSafeHwnd() == nullptr)
        return;
    if (nID == UINT(ID_SCAN_VIEW_IMAGE))
        pZoom->SetViewMode(CZoomWnd::kScoreView, CZoomWnd::kImageView);
    else
        pZoom->SetViewMode(CZoomWnd::kImageView, CZoomWnd::kScoreView);
    // As if the mouse moved where it is, then a repaint.
    if (QWidget* pViewWidget = GetSafeHwnd()) {
        const QPoint cursor = pViewWidget->mapFromGlobal(QCursor::pos());
        TrackScanView(CPoint(cursor.x(), cursor.y()));
    }
    pZoom->Invalidate(TRUE);
}

void CQuavermill4View::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_pContext != nullptr && m_pContext->OnChar(nChar, nFlags))
        Invalidate(TRUE);
    else
        CScrollZoomView::OnChar(nChar, nRepCnt, nFlags);
}

} // namespace qv
