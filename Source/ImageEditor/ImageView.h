// CImageView: the image editor's view of one image document. It shows the
// current page at one of twelve zoom levels (8 % to 400 %) with scroll bars,
// writes the page, the pointer position, the page size and the zoom into
// its frame's status bar, and offers once per view the conversion of a grey
// page to black and white. The mouse runs the document's tool: select (and
// move or copy the selected piece), line, brush, deskew and zoom; the edit
// commands cut, copy, paste, erase, crop and select all work on the
// selection. All pixel changes go through the document, each one undo step.
//
// View coordinates are pixels of the zoomed page, its top-left corner at
// (0, 0); image coordinates are pixels of the page. GUI thread only.
#pragma once

#include "ImageEditor/SelectionTracker.h"
#include "Mac/MacMFC/Document/ScrollView.h"
#include "Mac/MacMFC/GDI/Bitmap.h"

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class CCmdUI;
class CImageDoc;
struct ImageDesc;

// The zoom levels in per cent, and the first zoom command (40270 + index).
inline constexpr int kImageZoomPercents[] = {8, 10, 12, 14, 16, 20, 25, 33, 50, 100, 200, 400};
inline constexpr int kImageZoomCount = 12;
inline constexpr int kImageZoomDefault = 7;

// Status-bar panes of the image frame.
inline constexpr int kImagePaneWait = 0;
inline constexpr int kImagePanePage = 2;
inline constexpr int kImagePanePosition = 3;
inline constexpr int kImagePaneSize = 4;
inline constexpr int kImagePaneZoom = 10;

class CImageView : public CScrollView {
    DECLARE_DYNCREATE(CImageView)
public:
    CImageView();
    ~CImageView() override;

    CImageDoc* GetImageDocument() const;
    int GetZoomIndex() const { return m_nZoom; }
    double GetZoomFactor() const;
    // Image to view coordinates and back, truncated toward zero.
    int ToView(int nImage) const;
    int ToImage(int nView) const;
    // The zoomed size of the current page; (0, 0) without one.
    CSize GetZoomedPageSize() const;
    BOOL WasConversionOffered() const { return m_bConversionOffered; }

    // The document moves to another page: what was pending is dropped.
    void ResetEditing();
    const CSelectionTracker& GetTracker() const { return m_tracker; }
    const CBitmap* GetOverlay() const { return m_pOverlay.get(); }

    // The image at its own size into the bitmap; FALSE without pixels.
    static BOOL RenderImageToBitmap(CBitmap* pBitmap, const ImageDesc* pImage);
    // The source rectangle of the image scaled into a bitmap of the
    // destination's size (area averaging); FALSE without pixels.
    static BOOL CreateBitmapFromImage(CBitmap* pBitmap, const ImageDesc* pImage, const CRect& src, const CRect& dst);

    // ---------------------------------------------------------- commands
    virtual void OnZoom(UINT nID);
    virtual void OnUpdateZoom(CCmdUI* pCmdUI);
    virtual void OnRecognize();
    // Crop, copy and cut: with the select tool and a selection.
    virtual void OnUpdateSelectionCommand(CCmdUI* pCmdUI);
    virtual void OnCrop();
    virtual void OnCopy();
    virtual void OnUpdatePaste(CCmdUI* pCmdUI);
    virtual void OnPaste();
    virtual void OnCut();
    virtual void OnErase();
    virtual void OnSelectAll();
    virtual void OnCancel();
    virtual void OnLineWidth();

    // ---------------------------------------------------------- overrides
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

private:
    // Writes the zoom, page and page-size panes.
    void UpdateStatusPanes();
    void SetPaneText(int nPane, const CString& strText);
    // "x,y" and "cx x cy" into the position and size panes.
    void SetPointPane(int nPane, CPoint pt, const char* lpszFormat);
    CPoint ToView(CPoint ptClient) const;
    CPoint ToImage(CPoint ptView) const;
    CRect ToImage(const CRect& rectView) const;

    // ---------------------------------------------------------- tools
    // The selected part of the page becomes the selection image (unless one
    // is given), shown as the overlay; with bErase white is left behind.
    BOOL LiftSelection(BOOL bErase, const ImageDesc* pImage);
    // Paints the rectangle of the page (image coordinates) white.
    BOOL FillWhite(const CRect& rect);
    // Draws what the tool has pending (the moved selection, the line, the
    // brush stroke) into the page.
    BOOL CommitToPage();
    // Draws into the page at its own size and stores the result back.
    BOOL PaintOnPage(const std::function<void(CDC&)>& paint);
    void ZoomToolClick(CPoint ptView, int nStep);
    void DropOverlay();
    void SelectionLButtonDown(CPoint ptView);
    void SelectionMouseMove(UINT nFlags, CPoint ptView);
    void SelectionLButtonUp();
    // Cut and Erase: the selection goes, white is left (and with bCopy it is
    // on the clipboard first).
    void RemoveSelection(BOOL bCopy);

    int m_nZoom = kImageZoomDefault;
    // The current page at the zoomed size; at its own size above 100 %,
    // which the painter then enlarges pixel by pixel.
    CBitmap m_pageBitmap;
    int m_nBitmapScale = 1; // the painter's enlargement of the page bitmap
    BOOL m_bConversionOffered = FALSE;
    // A zoom-tool click: the next update scrolls this page point to the middle.
    bool m_bCentrePending = false;
    CPoint m_ptCentre{0, 0};
    // The selection image at the zoomed size, drawn in the tracker's rectangle.
    std::unique_ptr<CBitmap> m_pOverlay;
    CSelectionTracker m_tracker;
    std::vector<CPoint> m_brushPoints; // image coordinates
    CPoint m_ptLiftOrigin{0, 0};       // the tracker's top-left when the piece was lifted
    BOOL m_bBilevelOverlay = FALSE;    // the overlay shows a thresholded copy of a grey piece
};

} // namespace qv
