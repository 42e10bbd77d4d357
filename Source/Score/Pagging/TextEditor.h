// CTextEditor: a text, rehearsal mark or lyric syllable typed in place in
// the score view. The editor keeps its own copy of the lines, a caret and a
// selection, takes editing keys, typed characters, clicks and drags and the
// clipboard's plain text, and draws itself at the view's zoom with a
// blinking caret. It changes nothing in the score: the editing context reads
// the text back when the edit ends and turns it into undo steps.
//
// Positions are (column, line): the caret stands before the character at
// that column. The selection runs from the anchor (where it started) to the
// end (which moves with the caret); there is one when the two differ. Both
// always lie within the text. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/TextLines.h"

#include <cstdint>

namespace qv {

class CDC;
class CETextStyleMgr;
class IScoreEditView;
class CTextDataDrawer;

class CTextEditor {
public:
    // Virtual keys the editor acts on.
    enum : UINT {
        VK_EDIT_BACK = 8,
        VK_EDIT_RETURN = 13,
        VK_EDIT_PRIOR = 33,
        VK_EDIT_NEXT = 34,
        VK_EDIT_END = 35,
        VK_EDIT_HOME = 36,
        VK_EDIT_LEFT = 37,
        VK_EDIT_UP = 38,
        VK_EDIT_RIGHT = 39,
        VK_EDIT_DOWN = 40,
        VK_EDIT_DELETE = 46,
    };
    // The view's timer that repaints the caret.
    static constexpr UINT_PTR kCaretTimer = 3;
    static constexpr UINT kBlinkMs = 500;
    // The style index the editing context gives lyric syllables: their box
    // is centred on the origin.
    static constexpr int kLyricStyle = 1;

    // Opened at (x, y) of the view (device pixels) at the zoom; one empty
    // line in style 0, caret and selection at the start. The text styles
    // are the view's score's (none without a view or score).
    CTextEditor(int x, int y, double dZoom, IScoreEditView* pView);
    virtual ~CTextEditor();
    CTextEditor(const CTextEditor&) = delete;
    CTextEditor& operator=(const CTextEditor&) = delete;

    // ---------------------------------------------------------- caret steps
    virtual int MoveRight();
    virtual int MoveLeft();
    // A negative column or line becomes 0, a line past the last the last
    // line, a column past the line's end that end.
    virtual void ClampCaret();
    // The column after a vertical move from one line to another.
    virtual int ColumnForLine(int nColumn, int nFromLine, int nToLine);
    // Backspace: the selection goes, or (bCharacterOnly or none) the
    // character before the caret, or the line break before it.
    virtual void DeleteBackward(bool bCharacterOnly);
    // A drawer for the text (the caller deletes it).
    virtual CTextDataDrawer* CreateDrawer(CDC* pDC, const CTextLines* pText, const CETextStyleMgr* pStyles,
                                          double dZoom, int nFlag);

    // ---------------------------------------------------------- input
    // An editing key (virtual-key code); with bShift the selection runs
    // from where it started to the caret. Always true.
    bool OnKeyDown(UINT nKey, bool bShift);
    // A typed character (a code point). Without bAllowControl a character
    // below 32 or 127 is refused (false, nothing changes).
    bool OnChar(char32_t nCharacter, bool bAllowControl);
    // A click: false outside the box (nothing changes); inside, the caret
    // goes to the character under the point (and the anchor with it).
    bool SetCaretFromPoint(CPoint point, bool bSetAnchor);
    // A drag with the left button (flag bit 0) inside the box extends the
    // selection to the point.
    void DragTo(CPoint point, UINT nFlags);

    // ---------------------------------------------------------- clipboard
    // The selected text (UTF-8, lines joined by CR LF) to the clipboard.
    void Copy();
    // Copy, then the selection goes.
    void Cut();
    // The clipboard's text at the caret: line feeds break the line, other
    // control characters are dropped.
    void Paste();
    // Inserts UTF-8 text as Paste does.
    void InsertText(const CString& strText);

    // ---------------------------------------------------------- queries
    bool HasSelection() const { return m_nAnchorColumn != m_nEndColumn || m_nAnchorLine != m_nEndLine; }
    bool IsAtStart() const { return m_nCaretColumn == 0 && m_nCaretLine == 0; }
    bool IsAtEnd() const;
    // The selection as UTF-8; lines of a selection over several lines end
    // in carriage return and line feed.
    CString GetSelectedText() const;

    // ---------------------------------------------------------- editing steps
    void DeleteSelection();
    void DeleteForward();
    void BreakLine();
    void MoveUp();
    void MoveDown();
    void MoveToFirstLine();
    void MoveToLastLine();
    // The caret shows for the next 500 ms, then blinks; the view repaints
    // on its timer.
    void RestartBlink();

    // ---------------------------------------------------------- drawing
    // The text at the box (recomputed from the text), the selection and,
    // with bShowCaret, the caret in its visible half-periods.
    void Draw(CDC* pDC, bool bShowCaret);
    // Whether the caret is in a visible half-period at the moment (ns of
    // the steady clock).
    bool IsCaretVisibleAt(int64_t nNow) const;
    static int64_t Now();

    // ---------------------------------------------------------- state
    const CTextLines& GetText() const { return m_text; }
    // The owner assigns the text to edit, then clamps the caret.
    void SetText(const CTextLines& text);
    void SetTextStyle(int nStyle) { m_text.SetStyle(nStyle); }
    int GetCaretColumn() const { return m_nCaretColumn; }
    int GetCaretLine() const { return m_nCaretLine; }
    void SetCaret(int nColumn, int nLine);
    int GetAnchorColumn() const { return m_nAnchorColumn; }
    int GetAnchorLine() const { return m_nAnchorLine; }
    int GetEndColumn() const { return m_nEndColumn; }
    int GetEndLine() const { return m_nEndLine; }
    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified) { m_bModified = bModified; }
    CPoint GetOrigin() const { return m_origin; }
    const CRect& GetBox() const { return m_box; }
    double GetZoom() const { return m_dZoom; }
    BYTE GetSeparator() const { return m_nSeparator; }
    void SetSeparator(BYTE nSeparator) { m_nSeparator = nSeparator; }
    int64_t GetBlinkStart() const { return m_nBlinkStart; }

private:
    int LineLength(int nLine) const;
    // A position brought into the text: a line past the last is the end of
    // the text, a column past its line's end that end, negatives 0.
    void ClampPosition(int* pColumn, int* pLine) const;
    // Anchor and end brought into the text.
    void ClampSelection();
    // The selection's earlier and later ends.
    void OrderedSelection(int* pStartColumn, int* pStartLine, int* pEndColumn, int* pEndLine) const;
    void ClearSelection();
    // A vertical move: the caret to the line (clamped), its column kept
    // where the line is long enough.
    void MoveToLine(int nLine);
    // Takes a character as typed or pasted (the selection goes first).
    void InsertCharacter(char32_t nCharacter);

    int64_t m_nBlinkStart = 0;
    bool m_bModified = false;
    CPoint m_origin;
    CRect m_box;
    CTextLines m_text;
    const CETextStyleMgr* m_pStyles = nullptr;
    int m_nCaretColumn = 0;
    int m_nCaretLine = 0;
    int m_nAnchorColumn = 0;
    int m_nEndColumn = 0;
    int m_nAnchorLine = 0;
    int m_nEndLine = 0;
    double m_dZoom;
    IScoreEditView* m_pView;
    BYTE m_nSeparator = 0;
};

} // namespace qv
