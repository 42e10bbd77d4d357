// Draws and measures a block of text lines in a score text style at a zoom:
// free texts, rehearsal marks, lyrics, part names, titles, and the text being
// edited in place with its caret and selection. A short-lived object: build one
// for a text, draw or measure, destroy it.
//
// The style is the text's style when its index lies in the table, else style 0.
// Its font height is scaled to int(height * 127 * zoom * 0.75 / 100) pixels
// (127 layout units to the point); lines run downward from the top by |height|.
// Every measuring or drawing call selects the font into the device context
// once, however deeply nested, and gives the previous font back when the
// outermost call ends. Without a device context nothing is drawn and every
// width is 0.
#pragma once

#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <string>

namespace qv {

class CDC;
class CETextStyleMgr;
class CTextLines;

class CTextDataDrawer {
public:
    // nCentred: 1 centred on x, 0 left-aligned at x.
    CTextDataDrawer(CDC* pDC, const CTextLines* pLines, const CETextStyleMgr* pStyles, double dZoom, int nCentred);
    CTextDataDrawer(const CTextDataDrawer&) = delete;
    CTextDataDrawer& operator=(const CTextDataDrawer&) = delete;
    virtual ~CTextDataDrawer();

    // Width of the first nCount characters of the line (the whole line when
    // nCount exceeds it; 0 for a negative count).
    virtual int GetPrefixWidth(int nLine, int nCount);
    // Writes line nLine standing on y with the device context's alignment,
    // colour and background.
    virtual void DrawLine(int nLine, int x, int y);
    // The character and line under a point relative to the block's top-left:
    // the character is -1 for x <= 0 and the line's length beyond its end.
    virtual void HitTest(int x, int y, int* pCharIndex, int* pLineIndex);

    // All lines from the top (or top-centre) at (x, y), and the style's frame.
    void Draw(int x, int y);
    int GetLineWidth(int nLine);
    int GetLineWidthVirtual(int nLine);
    int GetMaxLineWidth();
    int GetMaxLineWidthVirtual();
    // Line count * line height.
    int GetHeight() const;
    // |scaled font height|: the distance between lines.
    int GetLineHeight() const;
    // Draws (visible) or removes the caret before character nChar of line nLine.
    void DrawCaret(int x, int y, int nChar, int nLine, bool bVisible);
    // Marks the characters from (nStartChar, nStartLine) to (nEndChar, nEndLine)
    // with pDC's current brush and pen.
    void DrawSelection(CDC* pDC, int x, int y, int nStartChar, int nStartLine, int nEndChar, int nEndLine);

    const LOGFONT& GetLogFont() const { return m_logFont; }
    COLORREF GetColor() const { return m_crColor; }
    DWORD GetFrameFlags() const { return m_nFrameFlags; }

private:
    void SelectFont();
    void ReleaseFont();
    std::string LinePrefix(int nLine, int nCount) const;
    int MeasureWidth(const std::string& text);
    int LineLength(int nLine) const;
    // The caret's bottom y on a line and its height.
    int CaretBottom(int y, int nLine) const;
    int CaretHeight() const;

    CDC* m_pDC;
    const CTextLines* m_pLines;
    const CETextStyleMgr* m_pStyles;
    LOGFONT m_logFont;
    COLORREF m_crColor = 0;
    DWORD m_nFrameFlags = 0;
    double m_dZoom;
    int m_nCentred;
    CFont m_font;
    CFont* m_pPreviousFont = nullptr;
    int m_nSelectCount = 0;
};

} // namespace qv
