// The drawing context: the one object through which a score is placed on a
// desk of pages and painted.
//
// During layout the page layer adds one page entry per page and the staff-line
// layer one staff entry per printed staff line; the context arranges the pages
// on the desk (arrangement modes 0 to 4) and keeps every staff's geometry in
// device pixels at its scale. Between Begin and End it holds the device
// context, the score colours, a cache of 21 fonts and the stacks of pens,
// brushes, text colours and raster operations that drawing routines push and
// pop. At all times it converts between staff positions and device y on the
// current staff line, and between pages and their rectangles.
//
// Units: layout units are 1/9144 inch; scale is device pixels per 100 layout
// units, and a layout value u is int(u * scale / 100) pixels.
//
// Positions: a position word has a staff position in half staff spaces in its
// low 16 bits (a five-line staff: 0x8000 bottom line to 0x8008 top line) and a
// staff selector in 0x2F0000 (0x10000 the staff below, 0x200000 the staff
// above, anything else, usually 0x80000, the current staff). A fine position
// is a position word shifted left by 8 with a fraction 0..255 of a half space
// in its low byte.
//
// Without a device context (before Begin, after End) pushes, pops, clipping and
// drawing do nothing; conversions and page queries work from the layout alone.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPainter;

namespace qv {

class CBitmap;
class CBrush;
class CDC;
class CETextStyleMgr;
class CGuitarChordChunkDrawer;
class CPen;
class CScorePage;
class CStaffLine;
class CTextLines;
struct CDrawnItem;
class IPropertiesOwner;

// Drawing-state flags: the word every notation object's draw operation gets,
// turned into a colour by CDrawContext::GetStateColor.
inline constexpr UINT DRAW_SELECTED = 0x01;
inline constexpr UINT DRAW_PLAYING = 0x02;
inline constexpr UINT DRAW_PLAYING_VE = 0x04;
inline constexpr UINT DRAW_ACTIVE = 0x08;
inline constexpr UINT DRAW_HIDDEN = 0x10;
inline constexpr UINT DRAW_PAPER = 0x20;
inline constexpr UINT DRAW_KEEP_COLOR = 0x40;
inline constexpr UINT DRAW_BLACK = 0x80;
inline constexpr UINT DRAW_SLUR = 0x100;
inline constexpr UINT DRAW_NUDGE_MODE = 0x1000;
inline constexpr UINT DRAW_SHOW_HIDDEN = 0x2000;

// Staff selectors of a position word, and the same shifted into a fine position.
inline constexpr int POSITION_SELECTOR_MASK = 0x2F0000;
inline constexpr int POSITION_NEXT_STAFF = 0x10000;
inline constexpr int POSITION_PREVIOUS_STAFF = 0x200000;
inline constexpr int POSITION_CURRENT_STAFF = 0x80000;
inline constexpr int FINE_SELECTOR_MASK = 0x2F000000;
inline constexpr int FINE_NEXT_STAFF = 0x1000000;
inline constexpr int FINE_PREVIOUS_STAFF = 0x20000000;

// Page arrangement modes of Reset.
inline constexpr int ARRANGE_ROW = 0;
inline constexpr int ARRANGE_COLUMN = 1;
inline constexpr int ARRANGE_FACING = 2;
inline constexpr int ARRANGE_COLUMN_PARTS = 3;
inline constexpr int ARRANGE_PRINT = 4;

// Staff-entry flags.
inline constexpr UINT STAFF_FIRST_OF_SYSTEM = 0x1;
inline constexpr UINT STAFF_LAST_OF_SYSTEM = 0x2;
inline constexpr UINT STAFF_CONNECTS_ABOVE = 0x4;
inline constexpr UINT STAFF_CONNECTS_BELOW = 0x8;

// Colour slots, in the order of CDrawContext::m_colors.
enum ScoreColor {
    COLOR_VOICE1,
    COLOR_VOICE2,
    COLOR_VOICE3,
    COLOR_VOICE4,
    COLOR_HIDDEN,
    COLOR_HIDDEN_VOICE1,
    COLOR_HIDDEN_VOICE2,
    COLOR_HIDDEN_VOICE3,
    COLOR_HIDDEN_VOICE4,
    COLOR_SELECTED,
    COLOR_HIGHLIGHTED,
    COLOR_HIGHLIGHTED_VERTICAL_EVENT,
    COLOR_PAGE,
    COLOR_IMAGE_PAGE,
    COLOR_ERROR,
    COLOR_SELECTED_MEASURE,
    COLOR_MARGINS,
    COLOR_SLURS,
    SCORE_COLOR_COUNT
};

// The application property of each colour slot and its default; and those of
// the default colour.
struct ScoreColorProperty {
    int nPropertyId;
    COLORREF crDefault;
};
extern const std::array<ScoreColorProperty, SCORE_COLOR_COUNT> kScoreColorProperties;
inline constexpr ScoreColorProperty kDefaultColorProperty = {1552, 0x000000};

// x ranges in layout units, relative to a staff entry's left edge.
using StaffRanges = std::vector<std::pair<int, int>>;

struct DrawStaffEntry {
    int top = 0;              // device y of the top line
    int space = 0;            // staff space in pixels, at least 2
    double spaceExact = 0.0;  // staff space in pixels, unrounded
    int left = 0;             // layout units: the staff line's system x plus the origin
    int gapAbove = 0;         // pixels
    int gapBelow = 0;         // pixels
    int lineCount = 0;
    int topLinePos = 0;
    int bottomLinePos = 0;
    bool clipped = false;     // drawn only inside its ranges (an ossia staff)
    StaffRanges ranges;
    UINT flags = 0;           // STAFF_* bits
    int staffNumber = 0;      // within its part; consecutive numbers are adjacent staves
};

struct DrawPageEntry {
    std::vector<DrawStaffEntry> staffEntries;
    CRect rect;               // layout units, on the desk
    int topMargin = 0;
    int leftMargin = 0;
    int bottomMargin = 0;
    int rightMargin = 0;
};

// The arguments of AddStaffLine, in the order the staff-line layer knows them.
struct StaffLineGeometry {
    int staffNumber = 0;
    int systemX = 0;          // layout units
    int gapAbove = 0;         // layout units
    int space = 0;            // layout units
    int gapBelow = 0;         // layout units
    int lineCount = 5;
    bool connectsAbove = false;
    bool connectsBelow = false;
    bool isFirst = false;
    bool isLast = false;
    bool clipped = false;
    StaffRanges ranges;
    int topLinePos = 0x8008;
    int bottomLinePos = 0x8000;
};

// The number of font kinds the context caches.
inline constexpr int FONT_KIND_COUNT = 21;

class CDrawContext {
public:
    // Empty layout, scale 100, no fonts, no device context.
    explicit CDrawContext(const CETextStyleMgr* pTextStyles);
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;
    ~CDrawContext();

    // The owner whose property set holds the text-font settings (the score
    // document); the text fonts take their defaults without one.
    void SetDocument(const IPropertiesOwner* pDocument) { m_pDocument = pDocument; }
    const IPropertiesOwner* GetDocument() const { return m_pDocument; }
    const CETextStyleMgr* GetTextStyles() const { return m_pTextStyles; }

    double GetScale() const { return m_dScale; }
    // The staff entries hold pixels of the scale: lay the score out again after a change.
    void SetScale(double dScale) { m_dScale = dScale; }
    // int(u * scale / 100), truncated toward zero.
    int ToPixels(int nLayoutUnits) const { return int(nLayoutUnits * m_dScale / 100.0); }

    // ---------------------------------------------------------- layout
    // Drops every page and staff entry and starts a desk in the arrangement mode.
    void Reset(int nMode);
    // Appends a page entry and places the next page by the mode. Lengths in layout units.
    void AddPage(const CScorePage* pPage, int nWidth, int nHeight, int nLeftMargin, int nTopMargin,
                 int nRightMargin, int nBottomMargin, int nTitleBand, int nComposerBand, bool bEndsRow);
    // Moves the y where the next staff entry of the page goes (layout units).
    void MoveCursorY(int nLayoutUnits) { m_nCursorY += nLayoutUnits; }
    // Appends a staff entry to the current page; nothing before the first page.
    void AddStaffLine(const CStaffLine* pStaffLine, const StaffLineGeometry& geometry);
    // The average staff space of all staff entries, leaving out the smallest
    // and the largest value (the smallest when nothing else remains).
    void ComputeTextStaffSpace();

    int GetMode() const { return m_nMode; }
    int GetExtentWidth() const { return m_nExtentWidth; }
    int GetExtentHeight() const { return m_nExtentHeight; }
    int GetTextStaffSpace() const { return m_nTextStaffSpace; }
    int GetPageCount() const { return int(m_pages.size()); }
    const DrawPageEntry* GetPageEntry(int nPage) const;
    // The current staff entry, or null.
    const DrawStaffEntry* GetCurrentStaffEntry() const;
    int GetCurrentPage() const { return m_nCurPage; }
    int GetCurrentStaff() const { return m_nCurStaff; }
    // The index of a page added since the last Reset, or -1.
    int GetPageIndex(const CScorePage* pPage) const;

    // ---------------------------------------------------------- painting
    // Takes the device context (null draws nothing), reads the colours, sets
    // the pen width and drops the fonts.
    void Begin(CDC* pDC, bool bMonochrome, bool bCleanOutput);
    // Restores the font the device context had before the glyphs, forgets the
    // fonts' device context and the device context itself.
    void End();
    CDC* GetDC() const { return m_pDC; }
    QPainter* GetPainter() const { return m_hdc; }
    bool IsMonochrome() const { return m_bMonochrome; }
    bool IsCleanOutput() const { return m_bCleanOutput; }
    int GetPenWidth() const { return m_nPenWidth; }
    bool GetVoiceColors() const { return m_bVoiceColors; }
    void SetVoiceColors(bool bVoiceColors) { m_bVoiceColors = bVoiceColors; }
    COLORREF GetDefaultColor() const { return m_crDefault; }
    COLORREF GetColor(ScoreColor nSlot) const { return m_colors[size_t(nSlot)]; }
    int GetPageShadow() const { return m_nPageShadow; }

    // ---------------------------------------------------------- pages and staff lines
    // The first page entry whose rectangle holds the point (layout units), or -1.
    int FindPage(CPoint point) const;
    // Top-left in layout units; (0, 0) for an index out of range.
    CPoint GetPageOrigin(int nPage) const;
    CPoint PageOriginToPixels(int nPage) const;
    CPoint GetPageOriginPixels(int nPage) const;
    // In pixels; all zero for an index out of range.
    CRect GetPageRect(int nPage) const;
    CRect GetPageRectWithShadow(int nPage) const;
    // Makes the staff line's entry current; a staff line not added since the
    // last Reset leaves the current entry as it was.
    void SetCurrentStaffLine(const CStaffLine* pStaffLine);
    const CStaffLine* GetCurrentStaffLine() const { return m_pCurStaffLine; }
    // Makes it current; (top - bottom line position) / 2 * space.
    int GetStaffLineHeight(const CStaffLine* pStaffLine);
    // Makes it current; (page left in pixels + 10, top - gap above).
    CPoint GetStaffLineLabelPoint(const CStaffLine* pStaffLine);
    void SetOriginToStaffLine();
    void SetStaffRanges(const StaffRanges& ranges);
    // Whether a span (x1, x2 relative to the origin, layout units) may reach
    // the pixel rectangle, with a margin of its own width; true when either is null.
    bool IsSpanVisible(const std::pair<int, int>* pSpan, const CRect* pRect) const;

    int GetOriginX() const { return m_nOriginX; }
    void SetOriginX(int nOriginX) { m_nOriginX = nOriginX; }
    void PushOrigin() { m_originStack.push_front(m_nOriginX); }
    void PopOrigin();

    // ---------------------------------------------------------- coordinates
    int PositionToY(int nPosition) const;
    int FinePositionToY(int nFinePosition) const;
    double FinePositionToYExact(int nFinePosition) const;
    // The 16-bit position of y on that staff entry (0 for a missing entry).
    int YToPositionAt(int y, int nPage, int nStaff) const;
    int YToPosition(int y, bool bAllowNeighbour, int nPreferred) const;
    int YToLinePosition(int y) const;
    int YToFinePosition(int y, bool bAllowNeighbour, int nPreferredFine) const;
    // y of text line nLines below the fine position, raised by nEighths eighths
    // of a line; lines have the height of text style 1 at the scale.
    int GetTextLineY(int nFinePosition, int nLines, int nEighths) const;

    // ---------------------------------------------------------- colours and device state
    COLORREF GetStateColor(int nVoice, UINT nFlags, COLORREF crCaller) const;
    void PushPen(COLORREF crColor, int nWidth, int nStyle);
    void PushBrush(COLORREF crColor);
    void PushTextColor(COLORREF crColor);
    void PushRasterOp(int nMode);
    void PushColor(COLORREF crColor);
    void PushStateColor(UINT nFlags, int nVoice, COLORREF crCaller);
    void PopPens(int n);
    void PopBrushes(int n);
    void PopTextColors(int n);
    void PopRasterOps(int n);
    void PopColor(int n);
    void ResetClip();
    void ClipToRanges(const StaffRanges& ranges);
    // The page's paper (or the image background) with its frame and shadow.
    void DrawPage(const CScorePage* pPage, bool bImageBackground);

    // ---------------------------------------------------------- music font and text fonts
    // Called by every drawing routine before its primitives: drops the fonts
    // when any input differs from what they were made for; with a device
    // context sets a transparent background and baseline-left alignment.
    void PrepareFonts(CDC* pDC, int nStaffSpace, int nTextStaffSpace, double dScale);
    // Creates the font of the kind when needed and selects it; nothing
    // without a font device context or for a kind outside 0..20.
    void SelectFont(int nKind);
    void DropFonts();
    CDC* GetFontDC() const { return m_pFontDC; }
    int GetFontStaffSpace() const { return m_nFontStaffSpace; }
    // The character height of a kind's font since it was made; 0 otherwise.
    int GetFontHeight(int nKind) const;
    // The font description a kind is made from at the current sizes.
    LOGFONT GetFontDescription(int nKind) const;

    // Glyph primitives: x and y are device pixels; s is the font staff space.
    // Each draws nothing without a font device context.
    void GlyphAccidental(int x, int y, int nCode, bool bRightAligned);
    void GlyphGraceAccidental(int x, int y, int nCode, bool bRightAligned);
    void GlyphArticulation(int x, int y, int nKind, bool bAbove);
    // A glyph of the table by index, its origin at (x, y), centred on x or
    // starting there.
    void GlyphMark(int x, int y, int nGlyph, bool bCentred = true);
    void GlyphBracketEnd(bool bUpper, int x, int y);
    // The breath mark's shapes: 0 comma, 1 tick, 2 up-bow, 3 caesura, 4
    // curved caesura (whose origin lies on the top line, at y).
    void GlyphBreath(int x, int y, int nShape = 0);
    void GlyphClef(int nClefKind, bool bSmall, int x, int y);
    void GlyphCoda(int x, int y);
    void GlyphSegno(int x, int y);
    void GlyphDot(int x, int y);
    void GlyphFlags(int x, int y, int nCount, bool bDown);
    void GlyphGraceFlags(int x, int y, int nCount, bool bDown);
    void GlyphFromList(int x, int y, int nIndex, const std::vector<int>& glyphs);
    void GlyphGraceHead(int x, int y, bool bLeftOfStem, int nShift);
    void GlyphNoteHead(int x, int y, int nShape, bool bLeftOfStem, bool bOpen, int nShift);
    void GlyphWholeHead(int x, int y, int nDurationCode, bool bLeftOfStem);
    // The longa's head, placed as the breve's, with the glyph's own stem.
    void GlyphLongaHead(int x, int y, bool bLeftOfStem, bool bStemDown);
    void GlyphNoteSymbol(int x, int y, int nFlagCount, bool bDown);
    void GlyphMultiRest(int x, int y);
    void GlyphMeasureMark(int x, int y);
    void GlyphProgramChange(int x, int y, bool bFlag);
    void GlyphPedal(int x, int y, int nPedalKind);
    void GlyphRest(int x, int y, int nDurationCode);
    void GlyphTimeSignature(int x, int y, int nNumerator, int nDenominator);
    // A composite meter centred on x: each fraction's beats text over its
    // beat type, plus signs between the fractions and in the beats texts.
    void GlyphCompositeTimeSignature(int x, int y, const std::vector<std::pair<std::string, int>>& terms);
    void GlyphTremolo(int x, int y, int nStrokes, bool bOnStem);
    void GlyphTrillAccidental(int x, int y, int nAccidentalCode);
    void GlyphTrillWave(int x, int y, int nLength);
    void GlyphArpeggio(int x, int nTop, int nBottom, bool bArrow);
    void GlyphTempoMark(int x, int y, int nDurationCode, int nDots, int nBeatsPerMinute);

    // Text primitives.
    void TextCentred(int x, int y, int nKind, const CString& text);
    void TextLeft(int x, int y, int nKind, const CString& text);
    void TextRight(int x, int y, int nKind, const CString& text);
    void TextTopCentred(int x, int y, int nKind, const CString& text);
    void TextTempoChange(int x, int y, int nKind);
    void TextTempoWord(int x, int y, int nKind);
    void TextTempo(int x, int y, const CString& text);
    // "8va" / "8vb", or "15ma" / "15mb" for two octaves.
    void TextOttava(int x, int y, bool bAbove, int nOctaves = 1);
    void TextCrescendo(int x, int y, bool bCrescendo);
    void TextDynamicMark(int x, int y, int nKind);
    void TextDynamicWords(int x, int y, const CString& text);
    void TextExpression(int x, int y, const CString& text);
    void TextToCoda(int x, int y);
    void TextChordSymbol(int x, int y, const CString& chordName, bool bSmall);
    void TextTabFret(int x, int y, int nFret, int nHalo);
    void TextTabHalo(int x, int y, const CString& text, int nHalo);

    // ---------------------------------------------------------- notes, chords and rests
    // x values are layout units relative to the origin; positions are position
    // words (stored ones carry POSITION_CURRENT_STAFF) on the current staff entry.
    void DrawNoteHead(int x, int nDurationCode, int nPitch, bool bLeftOfStem, int nHeadShape);
    // A longa's head draws its stem: up on the head's right, down on its left.
    void DrawLongaHead(int x, int nPitch, bool bLeftOfStem, bool bStemDown);
    void DrawGraceHead(int x, int nPitch, bool bLeftOfStem);
    // x is the accidental's right edge.
    void DrawAccidental(int x, int nPitch, int nAccidentalCode);
    void DrawGraceAccidental(int x, int nPitch, int nAccidentalCode);
    // A positive length (fine-position units) points the stem up; 0 and
    // negative lengths count as downward.
    void DrawStem(int x, int nDurationCode, int nLowestPitch, int nHighestPitch, int nLength, int nGraceKind,
                  int nTremoloStrokes);
    void DrawDots(int x, int nCount, const std::vector<int>& positions);
    // A side without heads passes a lowest position above and a highest
    // position below everything (its lines are then all shortened).
    void DrawLedgerLines(int x, int nLowLeft, int nHighLeft, int nLowRight, int nHighRight, int nHeadSize,
                         int nBottomLine, int nTopLine);
    // pRecord: the chord's 15-byte articulation record, or null; pFurther:
    // its further marks (ArticulationSet::Further), or null.
    void DrawArticulations(int x, int nAbove, int nBelow, const BYTE* pRecord, int nFermata,
                           const signed char* pFurther = nullptr);
    // The lines of brass and jazz at a chord's heads (ArticulationSet's
    // further marks): scoop and plop end at nLeft, doit and falloff start at
    // nRight, at the height of the head at nPosition.
    void DrawHeadLines(int nLeft, int nRight, int nPosition, const signed char* pFurther);
    void DrawRest(int x, int nRestCode, int nPitch);
    void DrawCrossStaffLine(int x1, int nFine1, int x2, int nFine2, bool bDotted, int nVoice, UINT nFlags);
    void DrawDottedLine(int x1, int y1, int x2, int y2, int nDash);
    void DrawHeadGhost(int x, int nPosition);

    // ---------------------------------------------------------- clefs, signatures, barlines, measures
    // The drawing type and reference-line pitch word of a clef kind (kinds
    // outside the table are treble clefs).
    static int ClefDrawType(int nClefKind, bool bHasStringList, int* pPitch);
    // nClefType: a drawing type, with 0x100 added to an octave clef whose
    // figure is 15 (two octaves).
    void DrawClef(int nClefType, int x, int nPitch, bool bSmall);
    void DrawTabClef(int x, int nPitch, const CString& name);
    void DrawKeySignature(int x, int nAccidentalCode, const std::vector<int>& naturals,
                          const std::vector<int>& accidentals);
    void DrawTimeSignature(int x, int nNumerator, int nDenominator, bool bAboveTab);
    // A composite meter between the layout x of its left and right edges:
    // each fraction's beats text ("3+2") over its beat type, the fractions
    // joined by plus signs, the whole centred in the room.
    void DrawCompositeTimeSignature(int nLeft, int nRight, const std::vector<std::pair<std::string, int>>& terms,
                                    bool bAboveTab);
    // Barline routines: the caller has moved the origin to the barline's x and
    // made the system's first staff line current.
    void DrawBarline(int nType, bool bOpening, bool bSystemEnd);
    void DrawBarlineStroke(int xPx, int nWidthPx, bool bJoinAll);
    void DrawRepeatDots(int xPx);
    void DrawBarlineExtras(bool bOpening, bool bSystemEnd, UINT nEndingsMask, bool bClosingEnding);
    void DrawEndingBracket(int xPx, UINT nEndingsMask, int nThicknessPx);
    // The line of an ending from the origin nLength units to the right,
    // stopping where a closing hook there stands.
    void DrawEndingLine(int nLength);
    // The number centred on the origin, its baseline at a staff position of
    // the current staff (0: half a space above the top line).
    void DrawMeasureNumber(int nNumber, int nBaselinePosition = 0);
    void DrawMeasureBody(int nLineCount, int nBottomLine, UINT nHiddenLines, int nWidth, bool bRepeatLast,
                         bool bSelected, bool bError, bool bPaintBackground);
    // A multi-measure rest across the measure's free room between the
    // layout x of its left and right ends, and its count above the staff.
    void DrawMultiRestCount(int nLeft, int nRight, int nCount);

    // ---------------------------------------------------------- system and page furniture
    void DrawSystemBracket(const CStaffLine* pFirst, const CStaffLine* pLast);
    void DrawBracketLine(int xPx, int nTopPx, int nBottomPx);
    void DrawBrace(const CStaffLine* pFirst, const CStaffLine* pLast, bool bShifted);
    // A thin square bracket with hooks toward the staves, from the first
    // line's top to the last one's bottom line; nColumn brackets stand
    // between it and the staves.
    void DrawSubBracket(const CStaffLine* pFirst, const CStaffLine* pLast, int nColumn);
    void DrawSystemMarks(const CStaffLine* pFirst, const CStaffLine* pLast);
    void DrawMarginFrame(const CScorePage* pPage, int nTop, int nBottom, int nLeft, int nRight);
    // nAlign: -1 left, 0 centre, 1 right.
    void DrawPageNumber(const CScorePage* pPage, bool bAtTop, int nMargin, int nLeftMargin, int nRightMargin,
                        int nAlign, int nNumber);

    // A part name (text style 4, at 3/4 size when small) centred on the
    // staves from the first line to the last, its lines centred on one
    // another and the widest ending at x (layout units from the page's left
    // edge).
    void DrawPartName(const CStaffLine* pFirst, const CStaffLine* pLast, const CString& text, int x, bool bSmall);
    // A light tint over the staff lines of the current system.
    void DrawGroupTint(const CStaffLine* pFirst, const CStaffLine* pLast);
    // The triangle of a system handle at x (relative to the origin), height
    // layout units below the top line; its pixel rectangle (empty without a
    // device context).
    CRect DrawSystemHandle(int x, int nHeight);
    // Title (style 2) centred over the page, ending offset units below the
    // top margin; composer (style 3) right-aligned at the right margin.
    void DrawTitleText(const CScorePage* pPage, int nOffset, const CString& text);
    void DrawComposerText(const CScorePage* pPage, int nOffset, const CString& text);
    // The first page's further texts in the composer's style: on the
    // composer's line, left (the lyricist) or centred (the subtitle); and
    // the rights, smaller, centred in the bottom margin.
    void DrawCreditText(const CScorePage* pPage, int nOffset, const CString& text, bool bCentred);
    void DrawRightsText(const CScorePage* pPage, const CString& text);
    // The scanned page unscaled at the page's top-left pixel.
    void DrawPageImage(const CScorePage* pPage, const CBitmap* pBitmap);
    // Lines of a message in 20-pixel rows from 20 pixels below the page's
    // top, within the page and the update rectangle.
    void DrawPageText(const CScorePage* pPage, const CString& text, const CRect& update);

    // ---------------------------------------------------------- editing aids
    // A drag handle's square; its pixel point is written back into it.
    void DrawHandle(CDrawnItem* pItem);
    // A dotted line from a handle to its partner handle.
    void DrawLinkLine(const CDrawnItem* pItem);
    // Tempo graph: a level from x1 to x2, a joining line in a colour, a label.
    void DrawTimeGuide(int x1, int x2, int nFine);
    void DrawOverlayLine(int x, int nFine1, int nFine2, COLORREF crColor);
    void DrawOverlayText(int x, int nFine, const CString& text);
    // Velocity graph: a bar at x whose top is the given fine position.
    void DrawOverlayMarker(int x, int nFine);
    // The rubber band, any corner order.
    void DrawFocusFrame(const CRect& rect);

    // ---------------------------------------------------------- beams, tremolo bars, tablature
    // Lengths and offsets in layout units relative to the origin, heights as
    // fine positions; the segment is the piece of the line the chunk owns and
    // nothing reaches outside it. An empty segment or a length of 0 or less
    // draws nothing.
    void DrawBeam(int nCount, int nLength, int nRise, int xOffset, int nSegmentStart, int nSegmentEnd, int nFine,
                  bool bStackUp, bool bSmall);
    // A floating bar (a tremolo's bar that does not meet the stems) stops
    // half a staff space short of both segment ends.
    void DrawBeamBar(int nLength, int nRise, int xOffset, int nSegmentStart, int nSegmentEnd, int nFine, bool bSmall,
                     bool bFloating);
    // The bars between the two chords of a tremolo, each as thick as a
    // beam: the first nJoined run the whole segment (from stem to stem, as
    // a beam does, or between two stemless heads), the others float.
    void DrawLongTremolo(int nCount, int nJoined, int nLength, int nRise, int xOffset, int nSegmentStart,
                         int nSegmentEnd, int nFine, bool bStackUp);
    // The current staff entry's staff space in layout units (0 without one).
    int GetStaffSpaceUnits() const;
    // Beam bars' distance in fine-position units, full size or small.
    static int BeamSpacing(bool bSmall);
    // How much longer a stem with tremolo strokes and flags is drawn, in
    // fine-position units: the strokes keep their place near the heads and
    // the flags move out beyond them (0 without strokes or flags).
    static int TremoloFlagRoom(int nFlags, int nTremoloStrokes);
    // How far the bars of a two-chord tremolo reach, from the outer edge of
    // the first bar to that of the last, in fine-position units.
    static int LongTremoloHeight(int nCount);
    // Whether the rhythm of a tablature staff (stems, rests, beams, tuplets,
    // time signatures) is drawn: always when the application shows it (72),
    // else only on screen for the active staff line, then in the hidden
    // colour (DRAW_HIDDEN is added to the flags).
    bool ShowsTabRhythm(UINT* pFlags) const;
    // The rhythm of a tablature chord or rest as a small note outside the
    // staff: above it for voice 0, below for the others.
    void DrawTabStem(int x, int nDurationCode, int nDots, bool bAbove);
    void DrawTabRest(int x, int nRestCode, int nDots, bool bAbove);
    // The fret number on its string, knocking the string line out behind it.
    void DrawTabFret(int x, int nPitch, int nFret);
    // The frame of a tablature note whose fret is being typed.
    void DrawTabMark(int nLeft, int nLowerFine, int nRight, int nUpperFine);

    // ---------------------------------------------------------- spanners
    // One piece of a spanner: the start x of the whole spanner, the segment
    // this piece owns (x values relative to the origin) and the end of the
    // line. Start symbols are drawn only in the segment that begins at the
    // spanner's start.
    void DrawTempoChangeMark(int x, int nFine, int nType, UINT nFlags, bool bExtension, int nSpannerStart,
                             int nSegmentStart, int nSegmentEnd, int nLineEnd);
    void DrawTempoChangeText(int x, int nFine, const CString& text, UINT nFlags, bool bExtension, int nSpannerStart,
                             int nSegmentStart, int nSegmentEnd, int nLineEnd);
    void DrawCrescendoMark(int x, int nFine, bool bCrescendo, UINT nFlags, bool bExtension, int nSpannerStart,
                           int nSegmentStart, int nSegmentEnd, int nLineEnd);
    void DrawCrescendoText(int x, int nFine, const CString& text, UINT nFlags, bool bExtension, int nSpannerStart,
                           int nSegmentStart, int nSegmentEnd, int nLineEnd);
    void DrawOttava(bool bStart, int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nLineEnd, bool bAbove,
                    int nFine, int nOctaves = 1);
    // A dashed line from the text x plus the gap (pixels) to the line end,
    // closed by a solid hook to the hook's fine position.
    void DrawExtensionLine(int nTextX, int nSegmentStart, int nSegmentEnd, int nLineEnd, int nFine, int nHookFine,
                           int nGapPx);
    // Four control points: x relative to the origin, y fine positions.
    // The engraved curve of a slur or tie; line type 1 draws it in dashes,
    // 2 in dots (an editorial slur), both of an even thin width.
    void DrawCurve(const POINT points[4], int nSegmentStart, int nSegmentEnd, int nLineType = 0);
    void DrawHairpin(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, bool bCrescendo, int nUpperFine,
                     int nLowerFine);
    void DrawGlissando(int x1, int nFine1, int x2, int nFine2, int nSegmentStart, int nSegmentEnd);
    void DrawTrill(bool bStart, int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nWaveEnd, int nFine,
                   int nAccidentalCode);
    // Bracket modes: 0 and 1 a hooked bracket, 2 a curve, 3 and above the number alone.
    void DrawTuplet(int nStart, int nStartFine, int nSegmentStart, int nSegmentEnd, int nEnd, int nEndFine,
                    const CString& number, int nBracketMode, bool bSmall, bool bNumberPlacement);
    // Change offsets are x values relative to the segment start.
    void DrawPedalBracket(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, int nLineFine,
                          int nTopFine, const std::vector<int>& changes);
    void DrawPedalLine(int nSpannerStart, int nSegmentStart, int nSegmentEnd, int nEnd, int nLineFine, int nTopFine);
    void DrawArpeggio(int x, const CStaffLine* pFirstLine, int nFirstFine, const CStaffLine* pLastLine,
                      int nLastFine, bool bArrow);

    // ---------------------------------------------------------- symbols and texts
    // Single-point objects at x (layout units relative to the origin) and
    // their fine position, in the caller's colours.
    // nShape: the breath mark's subtype (BreathShape).
    void DrawBreathMark(int x, int nFine, int nShape = 0);
    // Kinds 3 to 15, "ppp" to "fp"; others draw nothing.
    void DrawDynamic(int x, int nFine, int nKind);
    void DrawDynamicText(int x, int nFine, const CString& text);
    void DrawExpression(int x, int nFine, const CString& text);
    // Types 1 to 9, 11 and 12; others (10 among them) draw nothing.
    void DrawJump(int x, int nFine, int nType);
    void DrawPedal(int x, int nFine, int nPedalKind);
    void DrawProgramChange(int x, int nFine);
    void DrawTempoMark(int x, int nFine, int nDurationCode, int nDots, int nBeatsPerMinute);
    // The rubato value in thousandths.
    void DrawTempoRubato(int x, int nFine, int nValue);
    void DrawTempoWord(int x, int nFine, int nKind);
    void DrawTempoText(int x, int nFine, const CString& text);
    // Text lines in their style (style 0 for an index outside the table), left-aligned.
    void DrawText(int x, int nFine, const CTextLines& lines);
    void DrawGuitarChord(int x, int nFine, int nSize, CGuitarChordChunkDrawer* pDrawer, UINT nFlags, int nMode);
    // A syllable centred on x, standing on its lyric line (text style 1).
    void DrawLyricSyllable(int x, int nFine, int nLine, int nLineSpacing, const CString& text);
    // The text repeated from the start x to the end x (whole copies on
    // multiples of its width with the snap flag); one copy when they are
    // closer than its width, none when the end lies before the start.
    void DrawLyricExtender(int nStart, int nEnd, int nFine, int nLine, int nLineSpacing, const CString& text,
                           bool bSnap);
    // The colour of a text style (style 0's when the table is shorter), black
    // in monochrome output; lyrics use style 1.
    COLORREF GetTextStyleColor(int nStyle) const;
    // The lyric style's colour; on paper and in PDF (clean output) its
    // standard screen colour prints black, a colour the user chose prints.
    COLORREF GetLyricColor() const;

private:
    DrawPageEntry* CurrentPage();
    const DrawPageEntry* CurrentPage() const;
    // The staff entry a selector picks from the current one, clamped to the
    // page, and the gap added when it was clamped. Null without staff entries.
    const DrawStaffEntry* SelectStaff(int nSelector, int* pOffset) const;
    void ReadColors();
    // Helpers of the drawing routines: the current staff entry's space (0
    // without one), a layout x relative to the origin in device pixels, a
    // filled rectangle in the current brush, fonts for a staff space, and
    // whether a staff entry is hidden at the origin's x.
    int CurrentSpace() const;
    int OriginPx(int x) const { return ToPixels(x + m_nOriginX); }
    int Thickness(int nLayoutUnits, int nMinimum) const;
    void FillBox(int left, int top, int right, int bottom);
    void PrepareStaffFonts(int nStaffSpace);
    bool IsSkippedAtOrigin(const DrawStaffEntry& entry) const;
    // A block of text in a style ending offset units below the page's top
    // margin: centred over the page, or right-aligned at its right margin.
    // nAlign: -1 left, 0 centred, 1 right between the margins.
    void DrawPageHeading(const CScorePage* pPage, int nOffset, const CString& text, int nStyle, int nAlign);
    // Clips to a rectangle of device pixels (right and bottom exclusive).
    void ClipPixels(int left, int top, int right, int bottom);
    // The colour and width of the device context's current pen (black, 0 without one).
    COLORREF CurrentPenColor() const;
    int CurrentPenWidth() const;
    // A tempo-change or crescendo text: its extension line in the hidden
    // colour when the extension flag is set (nGapSpaces staff spaces after
    // the spanner start), then, in the start segment, the text written by the
    // primitive at the device point.
    void DrawTextSpanner(int x, int nFine, UINT nFlags, bool bExtension, int nSpannerStart, int nSegmentStart,
                         int nSegmentEnd, int nLineEnd, int nGapSpaces, const std::function<void(int, int)>& write);
    // The staff entries of the current system, from the current one through
    // the last of its system.
    std::pair<int, int> CurrentSystemEntries() const;
    int BottomLineY(const DrawStaffEntry& entry) const;
    // Writes a string in the selected font at the point with the alignment.
    void Write(int x, int y, UINT nAlign, const CString& text);
    // Write through the cache of shaped texts; false where only the device
    // context can write it (not a raster device, or a font not ours).
    bool WriteShaped(int x, int y, const CString& text);
    // Whether the box (device context pixels, before its origin) lies wholly
    // outside the painter's clip, so that drawing it would change nothing.
    bool IsCulled(int left, int top, int right, int bottom) const;
    void WriteGlyph(int x, int y, UINT nAlign, int nGlyphIndex);
    int TextWidth(const CString& text) const;
    CSize TextExtent(const CString& text) const;

    // Fonts kept from paint to paint, each with the texts already shaped in
    // it: building a font and shaping its text again at every glyph of every
    // paint was much of a paint's time.
    struct CachedFont;
    struct FontCache;
    struct FontCacheDeleter {
        void operator()(FontCache* pCache) const;
    };
    std::unique_ptr<FontCache, FontCacheDeleter> m_pFontCache;
    // The cached font of each kind for the current sizes (valid while ready).
    std::array<CachedFont*, FONT_KIND_COUNT> m_fonts{};
    std::array<bool, FONT_KIND_COUNT> m_fontReady{};
    std::array<int, FONT_KIND_COUNT> m_fontHeights{};
    int m_nFontStaffSpace = -1;
    int m_nFontTextSpace = -1;
    int m_nFontScaleUnit = -1;
    double m_dFontScale = -1.0;
    CDC* m_pFontDC = nullptr;
    // The font the font device context had before the first glyph font was
    // selected into it, given back by End.
    CFont* m_pFontDCPreviousFont = nullptr;
    bool m_bFontSelected = false;
    // The kind last selected by SelectFont, -1 before any.
    int m_nSelectedFontKind = -1;
    const IPropertiesOwner* m_pDocument = nullptr;

    double m_dScale = 100.0;
    int m_nExtentHeight = 0;
    int m_nExtentWidth = 0;
    QPainter* m_hdc = nullptr;
    // The painter's clip at Begin, in painter pixels: a text or box wholly
    // outside it is left out before it reaches the painter. Empty when the
    // painter does not clip.
    CRect m_cullRect;
    CDC* m_pDC = nullptr;
    bool m_bMonochrome = false;
    bool m_bCleanOutput = false;
    int m_nPenWidth = 1;
    int m_nTextStaffSpace = 0;
    int m_nPageShadow = 457;
    bool m_bVoiceColors = true;
    std::list<CPen*> m_penStack;
    std::list<CBrush*> m_brushStack;
    std::list<COLORREF> m_textColorStack;
    std::list<int> m_rasterOpStack;
    int m_nRasterOp = 13; // R2_COPYPEN: the device context does not report its mode
    COLORREF m_crDefault = 0;
    std::array<COLORREF, SCORE_COLOR_COUNT> m_colors{};

    int m_nCurPage = -1;
    int m_nCurStaff = -1;
    const CStaffLine* m_pCurStaffLine = nullptr;
    std::map<const CStaffLine*, std::pair<int, int>> m_staffLineMap;
    std::map<const CScorePage*, int> m_pageMap;
    std::vector<DrawPageEntry> m_pages;
    const CETextStyleMgr* m_pTextStyles;
    std::list<int> m_originStack;
    int m_nOriginX = 0;
    int m_nCursorY = 0;
    int m_nNextPageX = 0;
    int m_nNextPageY = 0;
    int m_nRowHeight = 0;
    int m_nRowCount = 0;
    int m_nMode = 0;
};

} // namespace qv
