// Draws a guitar chord from its chord record: the fretboard grid with its nut,
// dots on fretted strings, open circles and crosses above the nut, barres, the
// first-fret label and the chord name. The score draws in score units through
// its drawing context; the chord dialogs draw previews in plain pixels.
//
// Drawing only reads the record: a record whose layout byte leaves the string
// or fret-line count unset is drawn with the defaults (6 strings, 5 fret
// lines) and keeps its byte as it was.
#pragma once

#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace qv {

class CDC;
class CDrawContext;
struct CGuitarChunkData;

// A text font selected for one piece of chord text; the destructor gives the
// device context back its font, background mode, text colour and alignment.
class CChordTextFont {
public:
    CChordTextFont(CDC* pDC, int nHeight, const LOGFONT& description, UINT nAlign, COLORREF crText);
    ~CChordTextFont();
    CChordTextFont(const CChordTextFont&) = delete;
    CChordTextFont& operator=(const CChordTextFont&) = delete;
    bool IsSelected() const { return m_bSelected; }

private:
    CDC* m_pDC;
    CFont m_font;
    bool m_bSelected = false;
    CFont* m_pPreviousFont = nullptr;
    int m_nPreviousMode = 0;
    COLORREF m_crPreviousText = 0;
    UINT m_nPreviousAlign = 0;
};

class CGuitarChordChunkDrawer {
public:
    // Modes of Draw.
    static constexpr int MODE_DIAGRAM_AND_NAME = 0;
    static constexpr int MODE_DIAGRAM = 1;
    static constexpr int MODE_NAME = 2;

    CGuitarChordChunkDrawer(const CGuitarChunkData* pChord, const CString& name, const LOGFONT& nameFont,
                            COLORREF crChord);
    virtual ~CGuitarChordChunkDrawer() = default;

    // x: the grid's centre; y: its lowest fret line. Outputs, when given, take
    // the device x of every string (16 entries) and the y of every fret line
    // (16 entries).
    void Draw(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize, double dScale, int* pStringX, int* pFretY,
              COLORREF crGrid, COLORREF crDot, UINT nFlags, int nMode);
    // y the vertical centre of the grid.
    void DrawCentred(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize, double dScale, int* pStringX,
                     int* pFretY, COLORREF crGrid, COLORREF crDot, UINT nFlags);
    // x the left string.
    void DrawLeftAligned(CDC* pDC, CDrawContext* pContext, int x, int y, int nSize, double dScale, int* pStringX,
                         int* pFretY, COLORREF crGrid, COLORREF crDot, UINT nFlags);

    // Lengths of the current draw in device pixels.
    int StringSpacing() const;
    int FretSpacing() const;
    int NutThickness() const;
    int LineThickness() const;
    int DotRadius() const;
    int OpenHeight() const;
    int Nudge() const;
    COLORREF GetTextColour() const { return textColour; }

    int unitMode = 1; // 1 score units, 0 pixels; anything else makes every length 0

private:
    int Length(double v) const;
    int LengthUp(double v) const;
    void DrawGrid(int* pStringX, int* pFretY);
    void DrawDot(int nString, int nFret);
    void DrawOpen(int nString);
    void DrawMuted(int nString);
    void DrawBarre(int nFirst, int nLast, int nFret);
    void DrawFirstFret();
    void DrawName(CDrawContext* pContext, bool bBelow, bool bSmall);
    void Bar(int left, int top, int right, int bottom, COLORREF crColor);

    const CGuitarChunkData* chord;
    CString name;
    LOGFONT nameFont;
    COLORREF chordColour;
    CDC* dc = nullptr;
    double scale = 100.0;
    int size = 100;
    int gridLeft = 0;
    int gridTop = 0;
    COLORREF gridColour = 0;
    COLORREF dotColour = 0;
    COLORREF textColour = 0;
};

} // namespace qv
