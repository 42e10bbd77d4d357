/*
 * Provides the frame windows of the MIDI views and the document templates that open them.
 * CMidiFrame stacks two views in a CMidiSplitter, the controllers below, and keeps them on the
 * same part, track, time mode, zoom and horizontal position. A change in one pane is copied to the
 * other under the shared m_bBusy flag, which stops the copy from being copied back. CMidiBaseFrame
 * holds a single view, and CMidiKaraokeFrame adds a fixed band at the top of the main window.
 * OpenMidiViewFrame creates a frame from a template and runs its first update.
 */
#include "UI/MidiViews/MidiFrame.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/ApplicationProperty.h"
#include "UI/CheckedMessageBox.h"
#include "UI/Consoles/MidiConsole.h"
#include "UI/MidiViews/MidiControllersView.h"
#include "Mac/MacMFC/App/AppState.h"
#include "Mac/MacMFC/Frames/MDIFrameWnd.h"
#include "UI/MidiViews/MidiEventList.h"
#include "UI/MidiViews/MidiKaraokeView.h"
#include "UI/MidiViews/MidiOverView.h"
#include "UI/MidiViews/MidiPianoRoll.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QSplitter>

namespace qv {

namespace {

// The resource of the MIDI view frames (menus, icon and caption strings).
constexpr UINT kMidiFrameResource = 20753;
constexpr UINT kKaraokeFrameResource = 271;
constexpr DWORD kMidiSplitterStyle = 0x50300001;
constexpr int kMidiSplitterMinPane = 10;
// The upper view's share of the frame when it opens.
constexpr float kMidiUpperPaneShare = 0.6f;

// Clears the flag again on every way out of a copy.
class CMidiFrameBusy {
public:
    // Sets the flag for the life of the object. The destructor sets it to false and not back to
    // its earlier value, so a nested guard would end the outer one's protection early. The sync
    // methods therefore test the flag before making one.
    explicit CMidiFrameBusy(bool* pFlag) : m_pFlag(pFlag) { *m_pFlag = true; }
    ~CMidiFrameBusy() { *m_pFlag = false; }
    // A copy would clear the flag when it died, while the first guard was still in use.
    CMidiFrameBusy(const CMidiFrameBusy&) = delete;
    CMidiFrameBusy& operator=(const CMidiFrameBusy&) = delete;

private:
    bool* m_pFlag;
};

} // namespace

// ================================================================ CMidiSplitter

IMPLEMENT_DYNCREATE(CMidiSplitter, CSplitterWnd)

CMidiSplitter::CMidiSplitter() = default;
CMidiSplitter::~CMidiSplitter() = default;

// Has to be called before the row's pane is made, since CreateView reads the class from here. Rows
// other than 0 and 1 are ignored.
void CMidiSplitter::SetRowViewClass(int nRow, CRuntimeClass* pClass)
{
    if (nRow == 0 || nRow == 1)
        m_pRowClasses[nRow] = pClass;
}

// Makes a pane with the class set for its row, not the one passed in, which serves as a fallback.
// When a lower pane is added, it then takes over the settings of the upper one.
BOOL CMidiSplitter::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // A missing class, or one that is not a view, is replaced for good by the passed class, so a
    // later call finds both rows filled.
    for (CRuntimeClass*& pClass : m_pRowClasses) {
        if (pClass == nullptr || !pClass->IsDerivedFrom(RUNTIME_CLASS(CView)))
            pClass = pViewClass;
    }
    auto* pFrame = dynamic_cast<CMidiFrame*>(GetParent());
    auto* pUpper = row > 0 ? dynamic_cast<CMidiViewBase*>(GetPane(0, 0)) : nullptr;
    // Read before the new pane exists, so that the upper view can be put back to the same place
    // after the panes are matched.
    const int nUpperScroll = pUpper != nullptr ? pUpper->GetScrollPos(SB_HORZ) : 0;
    BOOL bCreated = FALSE;
    if (pFrame != nullptr) {
        // The new pane's setters must not copy into the panes half made.
        CMidiFrameBusy busy(&pFrame->m_bBusy);
        bCreated = CSplitterWnd::CreateView(row, col, m_pRowClasses[row > 0 ? 1 : 0], sizeInit, pContext);
    } else {
        bCreated = CSplitterWnd::CreateView(row, col, m_pRowClasses[row > 0 ? 1 : 0], sizeInit, pContext);
    }
    if (bCreated && pUpper != nullptr && pFrame != nullptr) {
        // Runs after the guard above has ended, because SyncPanes returns at once while the flag
        // is set.
        pFrame->SyncPanes(pUpper);
        pUpper->ScrollToPosition(CPoint(nUpperScroll, pUpper->GetScrollPos(SB_VERT)));
    }
    return bCreated;
}

void CMidiSplitter::SetScrollStyle(DWORD dwStyle)
{
    m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0 ? TRUE : FALSE;
    m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0 ? TRUE : FALSE;
}

// The upper view must stay: a request to delete row 0 removes row 1 instead. With a single row
// left nothing is deleted.
void CMidiSplitter::DeleteRow(int rowDelete)
{
    if (GetRowCount() < 2)
        return;
    CSplitterWnd::DeleteRow(rowDelete == 0 ? 1 : rowDelete);
}

// ================================================================ CMidiBaseFrame

IMPLEMENT_DYNCREATE(CMidiBaseFrame, CChildFrame)

CMidiBaseFrame::CMidiBaseFrame() = default;
CMidiBaseFrame::~CMidiBaseFrame() = default;

// After the usual update, offers the hint about converting, but only for a document that has MIDI
// data and no score of its own, and while the property is still on.
void CMidiBaseFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CChildFrame::InitialUpdateFrame(pDoc, bMakeVisible);
    auto* pDocument = dynamic_cast<CScoreWindowDoc*>(pDoc);
    if (pDocument == nullptr || pDocument->GetMidi() == nullptr || pDocument->OwnsScore()
        || !ApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, false))
        return;
    const QByteArray caption = QCoreApplication::translate("CCheckedMessageBox", "Convert MIDI to ROZ information").toUtf8();
    const QByteArray text = QCoreApplication::translate(
                                "CCheckedMessageBox",
                                "Convert MIDI data to a Quavermill document.\nOr select EDIT > Convert MIDI to ROZ")
                                .toUtf8();
    const QByteArray check =
        QCoreApplication::translate("CCheckedMessageBox", "Got it! Never show this dialog again").toUtf8();
    CCheckedMessageBox box(this);
    box.Show(caption.constData(), text.constData(), check.constData(), int(MB_ICONINFORMATION), 1);
    // An unticked box stores true and the notice comes again next time. A ticked one stores false,
    // which the test at the top then finds.
    SetApplicationBoolProperty(PROP_MIDI_FILE_NOTICE, box.m_nCheck == 0);
}

void CMidiBaseFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CChildFrame::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    // Done on activation only: a change between two frames also deactivates one, and that call
    // must not point the console at the document being left.
    if (bActivate)
        CMidiConsole::FollowDocument(dynamic_cast<CScoreWindowDoc*>(GetActiveDocument()));
}

// ================================================================ CMidiKaraokeFrame

IMPLEMENT_DYNCREATE(CMidiKaraokeFrame, CMidiBaseFrame)

CMidiKaraokeFrame::CMidiKaraokeFrame() = default;
CMidiKaraokeFrame::~CMidiKaraokeFrame() = default;

// The band is the full width and the top third of the MDI area, so 1200 by 900 gives 1200 by 300.
// Without a main MDI frame it answers false and leaves the rectangle untouched.
bool CMidiKaraokeFrame::GetKaraokeBand(CRect* pBand)
{
    auto* pMain = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (pMain == nullptr)
        return false;
    const CRect area = pMain->GetMDIClientRect();
    *pBand = CRect(0, 0, area.Width(), area.Height() / 3);
    return true;
}

BOOL CMidiKaraokeFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CMidiBaseFrame::PreCreateWindow(cs))
        return FALSE;
    CRect band;
    // The window is created at its place already. Without a band the sizes chosen by the base
    // class stand.
    if (GetKaraokeBand(&band)) {
        cs.x = band.left;
        cs.y = band.top;
        cs.cx = band.Width();
        cs.cy = band.Height();
    }
    return TRUE;
}

void CMidiKaraokeFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CMidiBaseFrame::InitialUpdateFrame(pDoc, bMakeVisible);
    auto* pSubWindow = qobject_cast<QMdiSubWindow*>(GetSafeHwnd());
    // Gives the content the same shares as the band. Writing 1.0 / 3 matters, as 1 / 3 in integers
    // would be 0.
    if (auto* pContent = pSubWindow != nullptr ? qobject_cast<QVQtMdiWidget*>(pSubWindow->widget()) : nullptr)
        pContent->SetFractions(1.0, 1.0 / 3);
    CRect band;
    // Set once more after the base class's update, so the band is the last word on the window's
    // size.
    if (GetKaraokeBand(&band))
        MoveWindow(band.left, band.top, band.Width(), band.Height(), TRUE);
}

// ================================================================ CMidiFrame

IMPLEMENT_DYNCREATE(CMidiFrame, CMidiBaseFrame)

CMidiFrame::CMidiFrame() = default;

// The handlers capture this frame but are tied to the sliders' lifetime. Without disconnecting, a
// slider that outlives the frame would call into a destroyed object.
CMidiFrame::~CMidiFrame()
{
    for (const QMetaObject::Connection& connection : m_scrollConnections)
        QObject::disconnect(connection);
}

// The row classes come first, as the splitter uses them when it makes its panes. Scrolling is
// connected last, since it needs the panes' scroll bars. Returning FALSE reports that the client
// area could not be made.
BOOL CMidiFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    m_wndSplitter.SetRowViewClass(0, pContext != nullptr ? pContext->m_pNewViewClass : nullptr);
    m_wndSplitter.SetRowViewClass(1, RUNTIME_CLASS(CMidiControllersView));
    if (!m_wndSplitter.Create(this, 2, 1, CSize(kMidiSplitterMinPane, kMidiSplitterMinPane), pContext,
                              kMidiSplitterStyle, AFX_IDW_PANE_FIRST))
        return FALSE;
    SetSplitterRatio(qobject_cast<QSplitter*>(m_wndSplitter.GetSafeHwnd()), kMidiUpperPaneShare);
    ConnectHorizontalScrolling();
    return TRUE;
}

// Ties the two horizontal scroll bars together in both directions. A row without a MIDI view or
// without a bar is passed over.
void CMidiFrame::ConnectHorizontalScrolling()
{
    for (int row = 0; row < 2; ++row) {
        auto* pView = dynamic_cast<CMidiViewBase*>(m_wndSplitter.GetPane(row, 0));
        CScrollBar* pBar = pView != nullptr ? pView->GetScrollBarCtrl(SB_HORZ) : nullptr;
        auto* pSlider = pBar != nullptr ? qobject_cast<QAbstractSlider*>(pBar->GetSafeHwnd()) : nullptr;
        if (pSlider == nullptr)
            continue;
        m_scrollConnections.push_back(QObject::connect(pSlider, &QAbstractSlider::valueChanged, pSlider, [this, pView] {
            // Scrolling the other pane moves its bar and calls its own handler, which stops here.
            // Without this test the two panes would answer each other.
            if (m_bBusy)
                return;
            CMidiViewBase* pOther = GetOtherPane(pView);
            if (pOther == nullptr)
                return;
            CMidiFrameBusy busy(&m_bBusy);
            // Only the horizontal position is copied; the other pane keeps its vertical one, as
            // the two views show different things there.
            pOther->ScrollToPosition(CPoint(pView->GetScrollPos(SB_HORZ), pOther->GetScrollPos(SB_VERT)));
            pOther->Invalidate(FALSE);
        }));
    }
}

// For the upper pane gives the lower one, or null if there is a single row. For other windows it
// gives the upper pane.
CMidiViewBase* CMidiFrame::GetOtherPane(const CWnd* pWnd) const
{
    CWnd* pPane = m_wndSplitter.GetPane(0, 0);
    if (pPane == pWnd)
        pPane = m_wndSplitter.GetRowCount() > 1 ? m_wndSplitter.GetPane(1, 0) : nullptr;
    return dynamic_cast<CMidiViewBase*>(pPane);
}

// Copies the left column's width and the zoom before the scroll position, so that the position is
// applied at the scale it was read in.
void CMidiFrame::SyncPaneScale(CMidiViewBase* pView)
{
    CMidiViewBase* pOther = m_bBusy || pView == nullptr ? nullptr : GetOtherPane(pView);
    if (pOther == nullptr)
        return;
    CMidiFrameBusy busy(&m_bBusy);
    pOther->SetLeftColumnWidth(pView->GetLeftColumnWidth());
    pOther->TakeHorzZoomOf(*pView);
    pOther->ScrollToPosition(CPoint(pView->GetScrollPos(SB_HORZ), pOther->GetScrollPos(SB_VERT)));
    if (pOther->GetSafeHwnd() != nullptr)
        pOther->Invalidate(FALSE);
}

// Makes the other pane follow pView in full. Part and track are set only where they differ, and
// the track only if both views show a single track. The update comes after the setters, so the
// pane is refreshed with the new values.
void CMidiFrame::SyncPanes(CMidiViewBase* pView)
{
    CMidiViewBase* pOther = m_bBusy || pView == nullptr ? nullptr : GetOtherPane(pView);
    if (pOther == nullptr)
        return;
    {
        // The block ends the guard before SyncPaneScale, which does nothing while the flag is set
        // and makes its own guard.
        CMidiFrameBusy busy(&m_bBusy);
        if (pOther->GetPart() != pView->GetPart())
            pOther->SetPart(pView->GetPart());
        auto* pTrackView = dynamic_cast<CMidiPerTrackView*>(pView);
        auto* pOtherTrackView = dynamic_cast<CMidiPerTrackView*>(pOther);
        if (pTrackView != nullptr && pOtherTrackView != nullptr
            && pOtherTrackView->GetTrack() != pTrackView->GetTrack())
            pOtherTrackView->SetTrack(pTrackView->GetTrack());
        pOther->SetTimeMode(pView->GetTimeMode());
        pOther->OnMidiUpdate(pView, 0, nullptr);
    }
    SyncPaneScale(pView);
}

// The short form for a changed time mode: scale, part and track are left as they are.
void CMidiFrame::SyncPaneTimeMode(CMidiViewBase* pView)
{
    CMidiViewBase* pOther = m_bBusy || pView == nullptr ? nullptr : GetOtherPane(pView);
    if (pOther == nullptr)
        return;
    CMidiFrameBusy busy(&m_bBusy);
    pOther->SetTimeMode(pView->GetTimeMode());
    pOther->OnMidiUpdate(pView, 0, nullptr);
}

// Does the first update pane by pane in place of the base class's steps. Each view is made active
// as it is updated, and the upper one last, so it has the focus when the frame opens. A hidden
// frame gets just its title and count.
void CMidiFrame::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (bMakeVisible) {
        for (int row = 0; row < m_wndSplitter.GetRowCount(); ++row) {
            if (auto* pView = dynamic_cast<CView*>(m_wndSplitter.GetPane(row, 0))) {
                pView->OnInitialUpdate();
                SetActiveView(pView, TRUE);
            }
        }
        if (auto* pUpper = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 0)))
            SetActiveView(pUpper, TRUE);
        // The lower pane has its window's size only now.
        SyncPanes(dynamic_cast<CMidiViewBase*>(m_wndSplitter.GetPane(0, 0)));
        ActivateFrame(-1);
    }
    // Comes before the title, because the document's window numbers are given out here and appear
    // in it.
    if (pDoc != nullptr)
        pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

// Also matches the lower pane to the upper one whenever the title is renewed. The title can be set
// before the splitter has a window, hence the test.
void CMidiFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CMidiBaseFrame::OnUpdateFrameTitle(bAddToTitle);
    if (m_wndSplitter.GetSafeHwnd() != nullptr)
        SyncPanes(dynamic_cast<CMidiViewBase*>(m_wndSplitter.GetPane(0, 0)));
}

// Made on the first call and then kept, so each call gives the same pointer and callers can
// compare templates by address. The three getters below work alike. This is the one template that
// uses the split frame.
CDocTemplate* GetPianoRollTemplate()
{
    static CDocTemplate* const s_pPianoRollTemplate = new CMultiDocTemplate(
        kMidiFrameResource, RUNTIME_CLASS(CScoreWindowDoc), RUNTIME_CLASS(CMidiFrame), RUNTIME_CLASS(CMidiPianoRoll));
    return s_pPianoRollTemplate;
}

CDocTemplate* GetEventListTemplate()
{
    static CDocTemplate* const s_pEventListTemplate = new CMultiDocTemplate(
        kMidiFrameResource, RUNTIME_CLASS(CScoreWindowDoc), RUNTIME_CLASS(CMidiBaseFrame), RUNTIME_CLASS(CMidiEventList));
    return s_pEventListTemplate;
}

CDocTemplate* GetOverviewTemplate()
{
    static CDocTemplate* const s_pOverviewTemplate = new CMultiDocTemplate(
        kMidiFrameResource, RUNTIME_CLASS(CScoreWindowDoc), RUNTIME_CLASS(CMidiBaseFrame), RUNTIME_CLASS(CMidiOverView));
    return s_pOverviewTemplate;
}

// Has a resource of its own and the banded frame, unlike the other three.
CDocTemplate* GetKaraokeTemplate()
{
    static CDocTemplate* const s_pKaraokeTemplate =
        new CMultiDocTemplate(kKaraokeFrameResource, RUNTIME_CLASS(CScoreWindowDoc),
                              RUNTIME_CLASS(CMidiKaraokeFrame), RUNTIME_CLASS(CMidiKaraokeView));
    return s_pKaraokeTemplate;
}

CFrameWnd* OpenPianoRoll(CScoreWindowDoc* pDocument, CDocTemplate* pTemplate)
{
    return OpenMidiViewFrame(pDocument, pTemplate);
}

// Opens a new frame on each call; it does not look for one already open on the document. Gives
// null without a document, MIDI data or a template, or if the frame could not be created.
CFrameWnd* OpenMidiViewFrame(CScoreWindowDoc* pDocument, CDocTemplate* pTemplate)
{
    if (pDocument == nullptr || pDocument->GetMidi() == nullptr || pTemplate == nullptr)
        return nullptr;
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, nullptr);
    // The first update fills the views and shows the frame, so it must follow creation directly.
    if (pFrame != nullptr)
        pTemplate->InitialUpdateFrame(pFrame, pDocument, TRUE);
    return pFrame;
}

} // namespace qv
