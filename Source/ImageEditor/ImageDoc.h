// CImageDoc: the document of the image editor. It holds the pages of one
// TIFF or bitmap file (at most 128), the current page, the floating
// selection image and one level of undo and redo, each a whole page image,
// and writes the pages back as TIFF or bitmap through the image library's
// safe save: the old file stays whole until the new one is complete.
//
// Pages are stored as read (a bilevel page keeps its set bits black); colour
// pages become grey when they are opened, since the editor and the file
// writers handle bilevel and grey pages only. GUI thread only.
#pragma once

#include "Image/ImageDesc.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Document/Document.h"

#include <array>

namespace qv {

class CBitmap;
class CCmdUI;
class CWnd;

// The largest number of pages of a document; further pages of a file are dropped.
inline constexpr int kImageDocMaxPages = 128;

// Raster operations of the document's drawing mode: opaque and transparent.
inline constexpr DWORD kImageRopOpaque = 0xCC0020;      // SRCCOPY
inline constexpr DWORD kImageRopTransparent = 0x8800C6; // SRCAND

// The editing tools.
enum ImageTool : int {
    kImageToolNone = 0,
    kImageToolSelect = 1,
    kImageToolLine = 2,
    kImageToolBrush = 3,
    kImageToolDeskew = 4,
    kImageToolZoom = 5,
};

// Begins the wait cursor and "Please Wait..." in pane 0 of the status bar
// shown (or a text of the caller's in pane 3); both go when it ends.
class WaitStatus {
public:
    explicit WaitStatus(const char* lpszText = nullptr);
    ~WaitStatus();
    WaitStatus(const WaitStatus&) = delete;
    WaitStatus& operator=(const WaitStatus&) = delete;
};

class CImageDoc : public CDocument {
    DECLARE_DYNCREATE(CImageDoc)
public:
    // No pages; tool, pen and drawing mode from the application's settings.
    CImageDoc();
    // Writes tool, pen and drawing mode back to the settings.
    ~CImageDoc() override;

    // ---------------------------------------------------------- accessors
    ImageDesc* GetSelectionImage() const { return m_pSelection; }
    // The current page, null without pages.
    ImageDesc* GetCurrentPage() const;
    // The slot of the current page, to replace it; null without pages.
    ImageDesc** GetCurrentPageSlot();
    int GetTool() const { return m_nTool; }
    int GetPageCount() const { return m_nPages; }
    // Null outside 0 ... count - 1.
    ImageDesc* GetPage(int nIndex) const;
    int GetCurrentPageIndex() const { return m_nCurPage; }
    COLORREF GetPenColor() const { return m_crPen; }
    int GetPenWidth() const { return m_nPenWidth; }
    DWORD GetPasteMode() const { return m_dwRop; }
    int GetFormat() const { return m_nFormat; }
    void SetFormat(int nFormat) { m_nFormat = nFormat; }
    BOOL HasUndo() const { return m_pUndo != nullptr; }
    BOOL HasRedo() const { return m_pRedo != nullptr; }

    // ---------------------------------------------------------- operations
    // Takes the image as the last page: 0 when 128 pages exist or it is null.
    int AddPage(ImageDesc* pImage);
    // Pages handed over by a scan have their paper as set bits, as the image
    // holders keep pages: their bilevel pages become the document's form, ink
    // as set bits and the palette white, black. 1 when every page was taken.
    int RenderPagesThroughBitmaps();
    // 0 outside 0 ... count - 1.
    int SetCurrentPage(int nIndex);
    void SetTool(int nTool);
    // The transient tools give way: deskew becomes select, zoom becomes brush.
    void ResetTransientTool();
    BOOL AllPagesBilevel() const;
    BOOL IsCurrentPageBilevel() const;
    // The undo image becomes a copy of the current page and the redo image
    // goes; FALSE (and nothing kept) when the copy fails.
    BOOL PrepareUndo();
    // The rectangle of the page (clipped to it) becomes the selection image.
    BOOL SelectRect(const CRect& rect);
    // The current page becomes the selection image, or the rectangle.
    BOOL CropPage(const CRect& rect, BOOL bPrepareUndo);
    // FALSE when there was no selection image.
    BOOL DropSelection();
    // Puts the selection image, or the rectangle of the page, on the
    // clipboard as a bitmap; FALSE without a page, for an empty rectangle or
    // when the clipboard refuses it.
    BOOL CopySelectionToClipboard(const CRect& rect);
    // A bitmap on the clipboard becomes the selection image, bilevel on a
    // bilevel page and grey on a grey one, and the tool becomes select.
    // FALSE without a target, a page or a bitmap on the clipboard.
    BOOL PasteFromClipboard(CWnd* pTarget);
    // The bitmap's pixel buffer replaces the slot's image: bilevel (light
    // pixels clear) when the current page is bilevel, else grey, with the
    // resolution given. FALSE, the slot empty, when it cannot be made.
    BOOL ImageFromBitmap(ImageDesc** ppSlot, const CBitmap* pBitmap, LONG nXPelsPerMeter, LONG nYPelsPerMeter);
    // Rotates the current page by degrees (counter-clockwise on screen for
    // positive angles); with bExpand the page grows to hold the whole picture,
    // else it keeps its size.
    BOOL RotatePage(double dAngle, BOOL bExpand, BOOL bPrepareUndo);
    // Levels the line from a to b (view coordinates) by rotating the page.
    BOOL DeskewByLine(CPoint a, CPoint b);

    // ---------------------------------------------------------- file dialog
    // Asks for the file to save to; rstrPath holds the default on entry and
    // the chosen path (with the format's extension) on return. FALSE when
    // the user cancels. The format chosen becomes the document's.
    BOOL ChooseSaveFile(CString& rstrPath, BOOL bUseTitle);

    // ---------------------------------------------------------- CDocument
    void DeleteContents() override;
    // A PDF file is converted to a TIFF file beside it, which then opens as
    // a document of its own: the PDF itself opens nothing (FALSE).
    BOOL OnOpenDocument(const char* lpszPathName) override;
    BOOL OnSaveDocument(const char* lpszPathName) override;
    // Checks the format against the pages (asking for another when it cannot
    // hold them), writes, and reports a failed write with 24680.
    BOOL DoSave(const char* lpszPathName, BOOL bReplace = TRUE) override;

    // ---------------------------------------------------------- commands
    virtual void OnUpdateDeletePage(CCmdUI* pCmdUI);
    virtual void OnDeletePage();
    virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
    virtual void OnNextPage();
    virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);
    virtual void OnPrevPage();
    virtual void OnUpdateUndo(CCmdUI* pCmdUI);
    virtual void OnUndo();
    virtual void OnUpdateRedo(CCmdUI* pCmdUI);
    virtual void OnRedo();
    virtual void OnUpdateNoSelection(CCmdUI* pCmdUI);
    virtual void OnInvert();
    virtual void OnRotate(UINT nID);
    virtual void OnUpdateTool(CCmdUI* pCmdUI);
    virtual void OnTool(UINT nID);
    virtual void OnUpdatePenWidth(CCmdUI* pCmdUI);
    virtual void OnUpdateBlackPen(CCmdUI* pCmdUI);
    virtual void OnBlackPen();
    virtual void OnUpdateWhitePen(CCmdUI* pCmdUI);
    virtual void OnWhitePen();
    virtual void OnUpdatePenToggle(CCmdUI* pCmdUI);
    virtual void OnPenToggle();
    virtual void OnUpdateTransparent(CCmdUI* pCmdUI);
    virtual void OnTransparent();
    virtual void OnUpdateOpaque(CCmdUI* pCmdUI);
    virtual void OnOpaque();
    virtual void OnImageInfo();
    virtual void OnUpdateConvertToBW(CCmdUI* pCmdUI);
    virtual void OnConvertToBW();
    virtual void OnPenWidth(UINT nID);

private:
    void DeletePages();
    // Every view of the document drops its pending drawing and selection.
    void ResetViewsEditing();
    // Moves to the page at the offset from the current one.
    void MoveToPage(int nOffset);
    // The format that can hold the pages when nFormat cannot: 0 when it can.
    int FormatProblem(int nFormat, UINT* pnMessage) const;
    // Shows why the document's format cannot hold the pages and takes the
    // one that can: true when the user must choose again.
    bool AdjustSaveFormat();

    std::array<ImageDesc*, kImageDocMaxPages> m_pPages{};
    ImageDesc* m_pSelection = nullptr;
    ImageDesc* m_pUndo = nullptr;
    ImageDesc* m_pRedo = nullptr;
    int m_nPages = 0;
    int m_nCurPage = 0;
    int m_nTool = kImageToolSelect;
    int m_nPenWidth = 1;
    COLORREF m_crPen = 0;
    DWORD m_dwRop = kImageRopOpaque;
    int m_nFormat = 0;
};

// The file name the save dialog's choice stands for: the name as chosen
// when its suffix is the format's ("bmp" for the bitmap filter, else "tif",
// and "tiff" for TIFF), else the folder, the base name and that extension.
CString MakeImageFileName(const CString& strChosen, int nFilter);

} // namespace qv
