// What the score editing context, its tools, the in-place text editor and
// the rulers ask of the window they edit in: repaints and timers, the
// window's scrolling and zoom, its pane and its partner pane, the feedback
// device context, and the few windows of its own that an edit opens (the
// palette's tool choice, the palette selector, the MIDI event editor). The
// score view implements it, so that the editing code names no window class.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CDC;
class CDocument;
class CWnd;
class CMidi;
class CMidiTrackEvent;
class CScore;
class CSelectionRect;
class CTransaction;

class IScoreEditView {
public:
    // ------------------------------------------------------------ the window
    // The window repaints (bErase: its background too).
    virtual void Repaint(BOOL bErase) = 0;
    // The window's timer nId fires every nMs milliseconds, until stopped.
    virtual void StartTimer(UINT_PTR nId, UINT nMs) = 0;
    virtual void StopTimer(UINT_PTR nId) = 0;
    // Whether the window exists on screen (timers need it).
    virtual bool HasWindow() const = 0;
    virtual CRect GetClientArea() const = 0;
    // The document the window shows and its score; null before it has one.
    virtual CDocument* GetEditDocument() const = 0;
    virtual CScore* GetScore() const = 0;
    // Pane 0 of the frame's status bar shows the message.
    virtual void ShowStatusMessage(const CString& strMessage) = 0;
    // The window itself, the parent of the dialogs an edit opens.
    virtual CWnd* GetEditWindow() = 0;

    // ------------------------------------------------------------ panes
    // Not the image pane: the pane that shows the score.
    virtual bool IsScorePane() const = 0;
    // The other pane of the frame, or the view itself.
    virtual IScoreEditView* GetPartnerPane() const = 0;
    // The device context the context paints its feedback on; null outside
    // a paint.
    virtual CDC* GetViewDC() = 0;
    virtual void ReleaseViewDC(CDC* pDC) = 0;
    virtual bool IsPrintPreviewShown() const = 0;
    // The document's MIDI model is the one that plays now.
    virtual bool IsDocumentPlaying() const = 0;

    // ------------------------------------------------------------ scrolling and zoom
    virtual CPoint GetScrollPosition() const = 0;
    virtual void ScrollToPosition(CPoint point) = 0;
    virtual int GetScrollLimit(int nBar) const = 0;
    // Room of the rulers at the left and the top.
    virtual int GetRulerLeft() const = 0;
    virtual int GetRulerTop() const = 0;
    virtual double GetZoom() const = 0;
    virtual CSize GetDocSize() = 0;
    virtual CPoint GetDocOrigin(int bPixels) = 0;
    virtual void SetZoomAt(double dZoom, CPoint centre, int nMode, BOOL bSync) = 0;
    virtual void ScrollToPoint(CPoint point, int nMode, BOOL bSync) = 0;
    virtual void ZoomToRect(CSelectionRect* pRect, int nMode) = 0;
    // A ruler's marker drag ended at the position.
    virtual void OnRulerDragEnded(int nId, int nPosition) = 0;

    // ------------------------------------------------------------ the windows an edit opens
    // The tool becomes the palette's choice in Insert mode, as a click on
    // the palette chooses it.
    virtual void ChooseTool(int nTool) = 0;
    // The main window shows the palette selector.
    virtual void ShowPaletteSelector() = 0;
    // The MIDI event editor on the event; its dialog's answer.
    virtual int EditMidiEvent(CMidi* pMidi, CMidiTrackEvent* pEvent, CTransaction* pTransaction) = 0;

protected:
    ~IScoreEditView() = default;
};

} // namespace qv
