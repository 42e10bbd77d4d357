// The "Scan View Window": a small tool window that shows, magnified or
// reduced, the part of the scanned page under the mouse in the score view,
// or the score itself at the same place. The main frame owns one, created
// hidden; the score view shows and hides it, sets its zoom and view mode,
// feeds it the point under the mouse and paints it. It keeps its place and
// its settings between runs. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Image/Gear.h"

#include <memory>

namespace qv {

class CQuavermill4View;

class CZoomWnd : public CDialog, public CZoomWndIds {
    Q_OBJECT
public:
    // Bits of the flags word.
    static constexpr DWORD kZoomMask = 0xFF;
    static constexpr DWORD kImageView = 0x100;
    static constexpr DWORD kScoreView = 0x200;
    static constexpr DWORD kViewModeMask = 0xFF00;
    static constexpr DWORD kSkipRepaint = 0x8000;
    static constexpr DWORD kTracking = 0x10000;
    static constexpr DWORD kTrackingMask = 0xFF0000;
    // The first place: 256 x 256 at the right edge, 100 pixels down.
    static constexpr int kFirstSize = 256;
    static constexpr int kFirstTop = 100;

    explicit CZoomWnd(CWnd* pParentWnd = nullptr);
    ~CZoomWnd() override;

    BOOL OnInitDialog() override;
    // Hiding saves the place and flags; showing takes the saved ones (the
    // first place without them), pulled inside the screen's available area.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    // The close box hides the window through the show command of the view.
    void OnClose() override;
    void OnContextMenu(CWnd* pWnd, CPoint point) override;
    // The owner paints.
    void OnDraw(CDC* pDC) override;

    // The page of an image file to show; null forgets it. TRUE when a new
    // image was loaded; the same file (any case) and page loaded keeps it.
    BOOL SetImage(const char* lpszPath, int nPage);
    // The image's pixels scaled by the percent, made again only for a new
    // percent; null without an image.
    CBitmap* GetZoomedBitmap(int nPercent);
    CGear* GetImage();
    CPoint GetFocusPoint() const { return m_focusPoint; }
    int GetFocusKind() const { return m_nFocusKind; }
    // 100, 50 or 25.
    int GetZoomPercent() const;
    DWORD GetViewMode() const { return m_nFlags & kViewModeMask; }
    DWORD GetTrackingBits() const { return m_nFlags & kTrackingMask; }
    DWORD GetFlags() const { return m_nFlags; }
    // Row 0 to 3 of the zoom table: whether its zoom is the current one.
    int IsZoom(int nIndex) const;
    // The zoom row of a command (285 to 287), -1 for another.
    static int ZoomIndexFromCommand(UINT nID);
    // The row's zoom becomes current; the index, or -1 outside the table.
    int SetZoom(int nIndex);
    void SetViewMode(DWORD nMask, DWORD nValue);
    // The point to centre and where it came from (1 the mouse); FALSE when
    // a repaint was to be skipped.
    BOOL ShowPoint(const CPoint* pPoint, int nFocusKind);
    BOOL IsShown() const { return m_bShown; }
    void SetShown(BOOL bShown) { m_bShown = bShown ? 1 : 0; }
    CQuavermill4View* GetOwnerView() const { return m_pOwnerView; }
    void SetOwnerView(CQuavermill4View* pView) { m_pOwnerView = pView; }

private:
    void GiveFocusBack();
    void RepaintNow();

    CQuavermill4View* m_pOwnerView = nullptr;
    BYTE m_bShown = 0;
    DWORD m_nFlags = 0x10102;
    CString m_strImagePath;
    int m_nImagePage = 0;
    CGear m_image;
    std::unique_ptr<CBitmap> m_pZoomed;
    int m_nBitmapZoom = 0;
    CPoint m_focusPoint;
    int m_nFocusKind = 0;
};

} // namespace qv
