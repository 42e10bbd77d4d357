// The frames of the MIDI views inside the main window. CMidiBaseFrame is
// the plain document frame of a single MIDI view (the event list); its
// caption carries the title of the track shown. The piano roll's
// CMidiFrame builds on it: a splitter holds the
// template's view on top and the controllers view of the same track
// underneath; the frame keeps both on one time axis (zoom, left column,
// horizontal scroll) and on one part, track and time mode.
#pragma once

#include "UI/ChildFrm.h"
#include "Mac/MacMFC/Controls/SplitterWnd.h"

#include <QtCore/QMetaObject>

#include <vector>

namespace qv {

class CDocTemplate;
class CMidiViewBase;
class CScoreWindowDoc;

class CMidiSplitter : public CSplitterWnd {
    DECLARE_DYNCREATE(CMidiSplitter)
public:
    CMidiSplitter();
    ~CMidiSplitter() override;

    // Row 0 shows the template's view, row 1 the controllers view.
    void SetRowViewClass(int nRow, CRuntimeClass* pClass);
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    void SetScrollStyle(DWORD dwStyle) override;
    // Never removes the upper pane: deleting row 0 deletes the one below.
    void DeleteRow(int rowDelete) override;

private:
    CRuntimeClass* m_pRowClasses[2] = {nullptr, nullptr};
};

class CMidiBaseFrame : public CChildFrame {
    DECLARE_DYNCREATE(CMidiBaseFrame)
public:
    CMidiBaseFrame();
    ~CMidiBaseFrame() override;
    // The consoles turn to the document of the window brought to the front.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    // A MIDI file opened as it is tells once how it becomes a score, until
    // the user ticks the notice away for good.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
};

// The karaoke window: as wide as the main window's document area and a
// third of its height, so that the score or piano roll stays in sight.
class CMidiKaraokeFrame : public CMidiBaseFrame {
    DECLARE_DYNCREATE(CMidiKaraokeFrame)
public:
    CMidiKaraokeFrame();
    ~CMidiKaraokeFrame() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The sub-window would take the size it hints at when it is shown.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;

private:
    // The band at the top of the document area; false without a main window.
    static bool GetKaraokeBand(CRect* pBand);
};

class CMidiFrame : public CMidiBaseFrame {
    DECLARE_DYNCREATE(CMidiFrame)
public:
    CMidiFrame();
    ~CMidiFrame() override;

    CMidiSplitter& GetSplitter() { return m_wndSplitter; }
    // The pane that is not the window: row 0 unless that is it, else row 1;
    // null when it is no MIDI view.
    CMidiViewBase* GetOtherPane(const CWnd* pWnd) const;
    // The other pane takes the view's left column, zoom and horizontal
    // scroll position.
    void SyncPaneScale(CMidiViewBase* pView);
    // The other pane takes the view's part, track, time mode and scale.
    void SyncPanes(CMidiViewBase* pView);
    void SyncPaneTimeMode(CMidiViewBase* pView);

    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) override;
    // The upper view names its track in the caption whenever it turns to
    // another part or track: the lower pane follows it then.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

private:
    friend class CMidiSplitter;
    // Scrolling either pane along time scrolls the other with it.
    void ConnectHorizontalScrolling();

    CMidiSplitter m_wndSplitter;
    bool m_bBusy = false;
    std::vector<QMetaObject::Connection> m_scrollConnections;
};

// The template of piano-roll frames on score documents, made at its first
// use and kept for the program's run. It opens no files, so it stays out of
// the document manager's list.
CDocTemplate* GetPianoRollTemplate();
// The template of event-list frames, made and kept the same way.
CDocTemplate* GetEventListTemplate();
// The templates of the overview's and the karaoke view's frames.
CDocTemplate* GetOverviewTemplate();
CDocTemplate* GetKaraokeTemplate();
// Opens a MIDI view on the document's MIDI model through the template;
// null when the document, its model or the template is missing.
CFrameWnd* OpenMidiViewFrame(CScoreWindowDoc* pDocument, CDocTemplate* pTemplate);
// The piano roll's template through OpenMidiViewFrame.
CFrameWnd* OpenPianoRoll(CScoreWindowDoc* pDocument, CDocTemplate* pTemplate);

} // namespace qv
