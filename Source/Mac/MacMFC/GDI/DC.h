// The device context: the classic drawing interface (current pen, brush and
// font, text colour and alignment, viewport origin, clip region, lines,
// rectangles and text) carried out on a QPainter. The painter pointer is the
// device-context handle, and FromHandle turns it back into the CDC.
//
// There is one coordinate system: device pixels of the painter plus the
// viewport origin. Mapping modes and extents are accepted and ignored. Lines
// and outlines run through pixel centres, so that a rectangle (left, top,
// right, bottom) covers the pixels left to right - 1 and top to bottom - 1.
// Clip regions are device pixels, without the origin.
//
// A DC owns its painter: destroying it ends and deletes the painter unless
// Detach took it away first. Selected pens, brushes and fonts stay with their
// owners. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QPointF>
#include <QtGui/QPen>

#include <memory>

class QPaintEvent;
class QPainter;

namespace qv {

class CBitmap;
class CFont;
class CWnd;
class ImagePainter;

// Text alignment of TextOut.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// DrawText formats that change the result; the others are ignored.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// Background modes: stored and returned, never used for drawing.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Raster operations of SetROP2; only R2_NOT changes the painter.
inline constexpr int R2_BLACK = 1;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_WHITE = 16;

// Raster operations of PatBlt and BitBlt (ignored).
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD DSTINVERT = 0x00550009;

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

// GetDeviceCaps indexes that are answered.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    // No painter and no window; registered.
    CDC();
    // Draws with pPainter (owned from now on). The painter's brush becomes
    // fully transparent; with a window, the clip region is the window's
    // client rectangle with the no-clip flag set.
    CDC(CWnd* pWnd, QPainter* pPainter, QPaintEvent* pPaintEvent);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // Restores the painter state of the current clip, then ends and deletes
    // the painter (unless detached).
    ~CDC() override;

    // The live DC that draws with hDC, or null.
    static CDC* FromHandle(HDC hDC);

    // FALSE for null; otherwise draws with hDC (owned from now on).
    BOOL Attach(HDC hDC);
    // Takes the painter away without deleting it (a painter on a bitmap's
    // pixel buffer still goes with the DC).
    HDC Detach();
    // Ends and deletes the painter; FALSE without one.
    BOOL DeleteDC();
    // Draws from now on into the bitmap's pixel buffer (FALSE when it has
    // none); the painter drawn with before is dropped, not deleted.
    bool AttachBitmapBits(CBitmap* pBitmap);
    int IsPrinting() const { return m_bPrinting; }
    // LOGPIXELSX and LOGPIXELSY: the painter device's logical DPI; else 0.
    int GetDeviceCaps(int nIndex) const;
    COLORREF GetNearestColor(COLORREF crColor) const { return crColor; }

    // ---------------------------------------------------------- virtual operations
    virtual void SetAttribDC(HDC hDC);
    virtual void SetOutputDC(HDC hDC);
    virtual void ReleaseAttribDC();
    // Forgets the painter without deleting it.
    virtual void ReleaseOutputDC();
    virtual int SaveDC();
    virtual BOOL RestoreDC(int nSavedDC);
    virtual CGdiObject* SelectStockObject(int nIndex);
    virtual CFont* SelectObject(CFont* pFont);
    virtual COLORREF SetBkColor(COLORREF crColor);
    virtual COLORREF SetTextColor(COLORREF crColor);
    virtual int SetMapMode(int nMapMode);
    virtual CPoint SetViewportOrg(int x, int y);
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    virtual CSize SetViewportExt(int cx, int cy);
    virtual CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    virtual CSize SetWindowExt(int cx, int cy);
    virtual CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
    // The bounding box and type of the clip region.
    virtual int GetClipBox(LPRECT lpRect) const;
    virtual BOOL PtVisible(int x, int y) const;
    virtual BOOL RectVisible(LPCRECT lpRect) const;
    // Draws the first nCount bytes at (x, y) with the text alignment, the
    // selected font and the text colour. TRUE.
    virtual BOOL TextOut(int x, int y, const char* lpszString, int nCount);
    // The character-array form has no working body: FALSE.
    virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char* lpszString, UINT nCount,
                            const int* lpDxWidths);
    virtual CSize TabbedTextOut(int x, int y, const char* lpszString, int nCount, int nTabPositions,
                                const int* lpnTabStopPositions, int nTabOrigin);
    // One line of text placed in a rectangle (never wrapped); nothing without
    // text or font. Returns 0.
    virtual int DrawText(const char* lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    virtual int DrawTextEx(char* lpszString, int nCount, LPRECT lpRect, UINT nFormat, void* lpDTParams);
    virtual BOOL GrayString(CBrush* pBrush, BOOL (*lpfnOutput)(HDC, LPARAM, int), LPARAM lpData, int nCount, int x,
                            int y, int nWidth, int nHeight);
    virtual int Escape(int nEscape, int nCount, const char* lpszInData, void* lpOutData);

    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
    CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
    BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
    {
        return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
    }

    // ---------------------------------------------------------- selection and attributes
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    // The DC keeps no selected bitmap: null.
    CBitmap* SelectObject(CBitmap* pBitmap);
    CPen* GetCurrentPen() const { return m_pPen; }
    CBrush* GetCurrentBrush() const { return m_pBrush; }
    CFont* GetCurrentFont() const { return m_pFont; }
    COLORREF GetTextColor() const { return m_crTextColor; }
    COLORREF GetBkColor() const { return m_crBkColor; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_nBkMode; }
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_nTextAlign; }
    // R2_NOT inverts what is drawn until the painter state is restored; other
    // modes are reported as not implemented and change nothing. 0.
    int SetROP2(int nDrawMode);
    CPoint GetViewportOrg() const { return m_ptViewportOrg; }
    // The painter's current brush keeps its colour with alpha 255, or with alpha 0.
    void SetBrushOpaque();
    void SetBrushTransparent();

    // ---------------------------------------------------------- clipping
    // Clips to a copy of the region; null clips nothing (a DC with a window
    // goes back to its client rectangle). 1.
    int SelectClipRgn(CRgn* pRgn);
    // Cuts the clip region to a rectangle. 1.
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);

    // ---------------------------------------------------------- drawing (with the viewport origin)
    // Sets the current position; returns the previous one in device pixels.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    // Fills the inside with the painter's brush (the selected brush when
    // there is one), then outlines it with the selected pen, or a thin black
    // pen when none is selected; a PS_NULL pen draws no outline.
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect);
    // Filled with the odd-even rule.
    BOOL Polygon(const POINT* lpPoints, int nCount);
    // One cubic segment from the first four points; FALSE with fewer.
    BOOL PolyBezier(const POINT* lpPoints, int nCount);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    void FillSolidRect(LPCRECT lpRect, COLORREF crColor);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    // A translucent blue rectangle with a 2-pixel outline.
    void DrawSelectionRect(LPCRECT lpRect);
    // Device pixels, without the origin; an empty source means the whole pixmap.
    void DrawBitmap(LPCRECT lpDestRect, const CBitmap* pBitmap, LPCRECT lpSrcRect);
    // The string at x and the baseline rectangle top + |lfHeight|, optionally
    // clipped to the rectangle; nothing without font. 0.
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const int* lpDxWidths);
    // Not offered: images are drawn with DrawBitmap or into a bitmap's pixel
    // buffer. 0, nothing drawn.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);

    // ---------------------------------------------------------- text measurement
    // Advance width in the selected font and |lfHeight|; (0, 0) without font or painter.
    CSize GetTextExtent(const char* lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
    // FALSE for null, without font, or for an empty face without style.
    BOOL GetTextMetrics(TEXTMETRIC* lpMetrics) const;

    // The paint event the DC was made for (only stored) and its window.
    QPaintEvent* GetPaintEvent() const { return m_pPaintEvent; }
    CWnd* GetWindow() const { return m_pWnd; }

    HDC m_hDC = nullptr;       // output painter; the handle
    HDC m_hAttribDC = nullptr; // attribute painter; only stored
    int m_bPrinting = FALSE;   // TRUE while a printed page is drawn

private:
    // Restores the painter state saved by the previous clip (dropping every
    // painter change made since) and clips to the region unless it stands
    // for no clipping.
    void ApplyClip(const CRgn& region);
    void DropClipState();
    void ResetClipToWindow();
    // The painter coordinate of the centre of pixel (x, y) plus the origin.
    QPointF PixelCentre(int x, int y) const;
    // The thinnest pen in the text colour.
    QPen TextPen() const;
    // Ends and deletes the painter (or the bitmap painter that holds it).
    void DestroyPainter();

    QPaintEvent* m_pPaintEvent = nullptr;
    CWnd* m_pWnd = nullptr;

    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    CFont* m_pFont = nullptr;
    CRgn m_rgnClip;
    bool m_bClipSaved = false;
    int m_nBkMode = OPAQUE;
    COLORREF m_crTextColor = 0x000000;
    COLORREF m_crBkColor = 0xFFFFFF;
    UINT m_nTextAlign = 0;
    CPoint m_ptCurrent;
    CPoint m_ptViewportOrg;
    ImagePainter* m_pBitsPainter = nullptr; // made by AttachBitmapBits, owned
};

// A paint handler's DC. It starts like a default-constructed CDC: without
// painter and without window.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
};

} // namespace qv
