/*
 * Edits a private copy of some text lines through keys, characters, mouse points and the
 * clipboard, and paints the result. Input changes the caret and lines first, after which the caret
 * is clamped into the text and the selection's end follows it or the selection is dropped. Larger
 * edits are built from single steps: deleting a selection is a run of backspaces, and inserting
 * text is a run of characters and line breaks. Drawing also recomputes the box that clicks and
 * drags are tested against, so hit testing depends on the last draw.
 */
#include "Score/Pagging/TextEditor.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/Pagging/TextDataDrawer.h"
#include "Score/Score.h"
#include "Score/Pagging/ScoreEditView.h"
#include "Mac/MacMFC/App/TextClipboard.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

namespace qv {

namespace {

// The grey of the selection's background.
constexpr COLORREF kTextEditorSelectionGrey = 0xAAAAAA;
// The box of a new editor, and the room after its widest line.
constexpr int kTextEditorInitialBoxSize = 100;
// Even an empty text keeps a box 5 pixels wide, and a click just after the widest line still falls
// inside.
constexpr int kTextEditorBoxSlack = 5;

// Carriage return, line feed and tab count as control characters too; codes from 128 up pass.
bool TextEditorIsControl(char32_t nCharacter)
{
    return nCharacter < 32 || nCharacter == 127;
}

} // namespace

// The style table is not copied: m_pStyles points at the score's own, which therefore has to
// outlive the editor.
CTextEditor::CTextEditor(int x, int y, double dZoom, IScoreEditView* pView)
    : m_origin(x, y)
    , m_box(x, y, x + kTextEditorInitialBoxSize, y + kTextEditorInitialBoxSize)
    , m_dZoom(dZoom)
    , m_pView(pView)
{
    if (pView != nullptr && pView->GetScore() != nullptr)
        m_pStyles = &pView->GetScore()->GetTextStyles();
    RestartBlink();
}

// The timer belongs to the view and would otherwise go on firing for a caret that no longer
// exists.
CTextEditor::~CTextEditor()
{
    if (m_pView != nullptr && m_pView->HasWindow())
        m_pView->StopTimer(kCaretTimer);
}

// The steady clock never runs backwards, so setting the system time does not disturb the blinking.
int64_t CTextEditor::Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CTextEditor::RestartBlink()
{
    m_nBlinkStart = Now();
    if (m_pView != nullptr && m_pView->HasWindow())
        m_pView->StartTimer(kCaretTimer, kBlinkMs);
}

// Even half-periods show the caret: 300 ms after the start is period 0 (shown), 700 ms is period 1
// (hidden) and 1200 ms is period 2 (shown).
bool CTextEditor::IsCaretVisibleAt(int64_t nNow) const
{
    const int64_t nPeriods = (nNow - m_nBlinkStart) / (int64_t(kBlinkMs) * 1000000);
    return nPeriods % 2 == 0;
}

// ---------------------------------------------------------------- positions

int CTextEditor::LineLength(int nLine) const
{
    return int(m_text.GetLine(nLine).size());
}

bool CTextEditor::IsAtEnd() const
{
    return m_nCaretLine == m_text.GetLineCount() - 1 && m_nCaretColumn == LineLength(m_nCaretLine);
}

// Caret, selection and modified flag keep their old values, so the caret may lie outside the new
// text until ClampCaret runs.
void CTextEditor::SetText(const CTextLines& text)
{
    m_text = text;
    // The editor always has a line to type into.
    if (m_text.GetLineCount() == 0)
        m_text.AppendLine(CString());
}

void CTextEditor::SetCaret(int nColumn, int nLine)
{
    m_nCaretColumn = nColumn;
    m_nCaretLine = nLine;
    ClampCaret();
}

int CTextEditor::MoveRight()
{
    return ++m_nCaretColumn;
}

int CTextEditor::MoveLeft()
{
    return --m_nCaretColumn;
}

// The line is settled before the column, because the column's limit is the length of that line.
// Callers rely on this to pass -1 or INT_MAX as a plain way to say first or last.
void CTextEditor::ClampCaret()
{
    m_nCaretColumn = std::max(m_nCaretColumn, 0);
    m_nCaretLine = std::max(m_nCaretLine, 0);
    m_nCaretLine = std::min(m_nCaretLine, std::max(m_text.GetLineCount() - 1, 0));
    m_nCaretColumn = std::min(m_nCaretColumn, LineLength(m_nCaretLine));
}

int CTextEditor::ColumnForLine(int nColumn, int, int)
{
    return nColumn;
}

void CTextEditor::ClampPosition(int* pColumn, int* pLine) const
{
    const int nLast = std::max(m_text.GetLineCount() - 1, 0);
    if (*pLine > nLast) {
        // Past the last line (a line that a deletion joined away): the end
        // of the text, which keeps the position after everything before it.
        *pLine = nLast;
        *pColumn = LineLength(nLast);
        return;
    }
    *pLine = std::max(*pLine, 0);
    *pColumn = std::clamp(*pColumn, 0, LineLength(*pLine));
}

void CTextEditor::ClampSelection()
{
    ClampPosition(&m_nAnchorColumn, &m_nAnchorLine);
    ClampPosition(&m_nEndColumn, &m_nEndLine);
}

// Equal ends mean no selection, whatever their value. The next key with Shift sets the anchor at
// the caret again.
void CTextEditor::ClearSelection()
{
    m_nAnchorColumn = m_nAnchorLine = m_nEndColumn = m_nEndLine = 0;
}

void CTextEditor::OrderedSelection(int* pStartColumn, int* pStartLine, int* pEndColumn, int* pEndLine) const
{
    int nAnchorColumn = m_nAnchorColumn;
    int nAnchorLine = m_nAnchorLine;
    int nEndColumn = m_nEndColumn;
    int nEndLine = m_nEndLine;
    ClampPosition(&nAnchorColumn, &nAnchorLine);
    ClampPosition(&nEndColumn, &nEndLine);
    const bool bAnchorFirst = nAnchorLine < nEndLine || (nAnchorLine == nEndLine && nAnchorColumn <= nEndColumn);
    *pStartColumn = bAnchorFirst ? nAnchorColumn : nEndColumn;
    *pStartLine = bAnchorFirst ? nAnchorLine : nEndLine;
    *pEndColumn = bAnchorFirst ? nEndColumn : nAnchorColumn;
    *pEndLine = bAnchorFirst ? nEndLine : nAnchorLine;
}

// ---------------------------------------------------------------- editing

void CTextEditor::DeleteBackward(bool bCharacterOnly)
{
    // Sets the flag even at the very start of the text, where nothing is left to delete.
    m_bModified = true;
    if (bCharacterOnly || !HasSelection()) {
        if (m_nCaretColumn > 0) {
            --m_nCaretColumn;
            m_text.EraseChar(m_nCaretColumn, m_nCaretLine);
        } else if (m_nCaretLine > 0) {
            --m_nCaretLine;
            // The column is taken before the join, while the length still marks the seam: "ab" and
            // "cd" become "abcd" with the caret at 2.
            m_nCaretColumn = LineLength(m_nCaretLine);
            m_text.JoinWithNext(m_nCaretLine);
        }
    } else {
        DeleteSelection();
    }
    ClampCaret();
}

// The caret stays where it is; the text after it moves up, either by one character or, at a line's
// end, by joining the next line.
void CTextEditor::DeleteForward()
{
    m_bModified = true;
    if (!HasSelection()) {
        if (m_nCaretColumn < LineLength(m_nCaretLine))
            m_text.EraseChar(m_nCaretColumn, m_nCaretLine);
        else if (m_nCaretLine < m_text.GetLineCount() - 1)
            m_text.JoinWithNext(m_nCaretLine);
    } else {
        DeleteSelection();
    }
    ClampCaret();
}

// Puts the caret on the later end and backspaces until it meets the anchor. Selecting from column
// 2 of "abc" to column 1 of "de" takes three steps (the d, the line break, the c) and leaves
// "abe". The anchor stays valid throughout, as everything removed lies after it. An override of
// DeleteBackward must move the caret back each time, or the loop does not end.
void CTextEditor::DeleteSelection()
{
    m_bModified = true;
    int nStartColumn = 0;
    int nStartLine = 0;
    int nEndColumn = 0;
    int nEndLine = 0;
    OrderedSelection(&nStartColumn, &nStartLine, &nEndColumn, &nEndLine);
    m_nCaretColumn = m_nEndColumn = nEndColumn;
    m_nCaretLine = m_nEndLine = nEndLine;
    m_nAnchorColumn = nStartColumn;
    m_nAnchorLine = nStartLine;
    while (HasSelection()) {
        // The argument must be true: with false, DeleteBackward would see the selection and call
        // this method again.
        DeleteBackward(true);
        m_nEndColumn = m_nCaretColumn;
        m_nEndLine = m_nCaretLine;
    }
}

void CTextEditor::BreakLine()
{
    m_bModified = true;
    if (HasSelection())
        DeleteSelection();
    m_text.SplitLine(m_nCaretColumn, m_nCaretLine);
    ++m_nCaretLine;
    m_nCaretColumn = 0;
    ClampCaret();
}

// Leaves the modified flag to its callers, OnChar and InsertText.
void CTextEditor::InsertCharacter(char32_t nCharacter)
{
    if (HasSelection())
        DeleteSelection();
    m_text.InsertChar(m_nCaretColumn, m_nCaretLine, nCharacter);
    ++m_nCaretColumn;
    ClampCaret();
}

void CTextEditor::MoveToLine(int nLine)
{
    // Kept before clamping, which may shorten it for the new line. The column is not remembered
    // over several moves: from column 8 through a line of 3 characters, the caret arrives in a
    // longer line at column 3.
    const int nColumn = m_nCaretColumn;
    const int nFrom = m_nCaretLine;
    m_nCaretLine = nLine;
    ClampCaret();
    m_nCaretColumn = std::min(ColumnForLine(nColumn, nFrom, m_nCaretLine), LineLength(m_nCaretLine));
}

void CTextEditor::MoveUp()
{
    MoveToLine(m_nCaretLine - 1);
}

void CTextEditor::MoveDown()
{
    MoveToLine(m_nCaretLine + 1);
}

void CTextEditor::MoveToFirstLine()
{
    MoveToLine(0);
}

void CTextEditor::MoveToLastLine()
{
    // Clamping gives the last line.
    MoveToLine(INT_MAX);
}

// ---------------------------------------------------------------- input

bool CTextEditor::OnKeyDown(UINT nKey, bool bShift)
{
    // The anchor has to be fixed before the key moves the caret.
    if (bShift && !HasSelection()) {
        m_nAnchorColumn = m_nEndColumn = m_nCaretColumn;
        m_nAnchorLine = m_nEndLine = m_nCaretLine;
    }
    // Keys not listed leave the selection alone, so that the character belonging to such a key,
    // which comes through OnChar, can still replace it.
    bool bListed = true;
    switch (nKey) {
    case VK_EDIT_BACK:
        DeleteBackward(false);
        break;
    case VK_EDIT_RETURN:
        BreakLine();
        break;
    case VK_EDIT_PRIOR:
        MoveToFirstLine();
        break;
    case VK_EDIT_NEXT:
        MoveToLastLine();
        break;
    case VK_EDIT_END:
        m_nCaretColumn = INT_MAX;
        ClampCaret();
        break;
    case VK_EDIT_HOME:
        m_nCaretColumn = 0;
        ClampCaret();
        break;
    case VK_EDIT_LEFT:
        // At the very start of the text MoveLeft gives -1 and the clamp brings it back to 0; at
        // the start of a later line the caret goes to the end of the line above.
        if (m_nCaretColumn > 0 || m_nCaretLine == 0) {
            MoveLeft();
            ClampCaret();
        } else {
            --m_nCaretLine;
            ClampCaret();
            m_nCaretColumn = LineLength(m_nCaretLine);
        }
        break;
    case VK_EDIT_UP:
        MoveUp();
        break;
    case VK_EDIT_RIGHT:
        // Past a line's end the caret goes on to the next line; on the last line the step
        // overshoots and is clamped back.
        if (m_nCaretColumn >= LineLength(m_nCaretLine) && m_nCaretLine < m_text.GetLineCount() - 1) {
            ++m_nCaretLine;
            m_nCaretColumn = 0;
        } else {
            MoveRight();
            ClampCaret();
        }
        break;
    case VK_EDIT_DOWN:
        MoveDown();
        break;
    case VK_EDIT_DELETE:
        DeleteForward();
        break;
    default:
        bListed = false;
        break;
    }
    if (bShift) {
        m_nEndColumn = m_nCaretColumn;
        m_nEndLine = m_nCaretLine;
        // A deleting key may have taken away the text the anchor stood in
        // (Shift+Backspace at column 0 of the last line joins that line to
        // the one before): the anchor comes back into the text.
        ClampSelection();
    } else if (bListed) {
        ClearSelection();
    }
    RestartBlink();
    return true;
}

bool CTextEditor::OnChar(char32_t nCharacter, bool bAllowControl)
{
    if (!bAllowControl && TextEditorIsControl(nCharacter))
        return false;
    m_bModified = true;
    InsertCharacter(nCharacter);
    return true;
}

bool CTextEditor::SetCaretFromPoint(CPoint point, bool bSetAnchor)
{
    if (!m_box.PtInRect(point))
        return false;
    CDC* pDC = m_pView != nullptr ? m_pView->GetViewDC() : nullptr;
    // The box's left edge already accounts for centring, so the drawer measures as left-aligned.
    // Without a device context all widths are 0 and a point right of the edge lands at the line's
    // end.
    std::unique_ptr<CTextDataDrawer> pDrawer(CreateDrawer(pDC, &m_text, m_pStyles, m_dZoom, 0));
    int nColumn = 0;
    int nLine = 0;
    pDrawer->HitTest(point.x - m_box.left, point.y - m_box.top, &nColumn, &nLine);
    // The drawer must go before the device context is released, since its destructor may still use
    // it.
    pDrawer.reset();
    if (pDC != nullptr)
        m_pView->ReleaseViewDC(pDC);
    m_nCaretColumn = nColumn;
    m_nCaretLine = nLine;
    // Turns the -1 that HitTest gives at or left of the edge into column 0.
    ClampCaret();
    // Without this step the old anchor stays and only the end moves, which is how a drag extends
    // the selection.
    if (bSetAnchor) {
        m_nAnchorColumn = m_nCaretColumn;
        m_nAnchorLine = m_nCaretLine;
    }
    m_nEndColumn = m_nCaretColumn;
    m_nEndLine = m_nCaretLine;
    return true;
}

void CTextEditor::DragTo(CPoint point, UINT nFlags)
{
    if ((nFlags & 1) == 0 || !m_box.PtInRect(point))
        return;
    SetCaretFromPoint(point, false);
}

// ---------------------------------------------------------------- clipboard

CString CTextEditor::GetSelectedText() const
{
    int nStartColumn = 0;
    int nStartLine = 0;
    int nEndColumn = 0;
    int nEndLine = 0;
    OrderedSelection(&nStartColumn, &nStartLine, &nEndColumn, &nEndLine);
    std::u32string text;
    for (int nLine = nStartLine; nLine <= nEndLine; ++nLine) {
        const std::u32string line = m_text.GetLine(nLine);
        const size_t nFrom = nLine == nStartLine ? size_t(nStartColumn) : 0;
        // From column 1 of "abc" to column 1 of "de" the result is "bc", CR LF, "d": only the
        // first and last lines are cut.
        const size_t nTo = nLine == nEndLine ? size_t(nEndColumn) : line.size();
        if (nTo > nFrom)
            text.append(line, nFrom, nTo - nFrom);
        if (nLine != nEndLine)
            text.append(U"\r\n");
    }
    return CString(Utf32ToUtf8(text).c_str());
}

void CTextEditor::Copy()
{
    if (HasSelection())
        SetClipboardText(GetSelectedText());
}

void CTextEditor::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    DeleteSelection();
}

void CTextEditor::Paste()
{
    m_bModified = true;
    InsertText(GetClipboardText());
}

void CTextEditor::InsertText(const CString& strText)
{
    m_bModified = true;
    // The CR of a CR LF pair is dropped as a control character and the LF breaks the line, so
    // copied text comes back with the same lines. A selection is replaced by the first character
    // or break inserted; text that yields neither leaves it standing.
    for (char32_t nCharacter : Utf8ToUtf32(std::string(strText.GetString()))) {
        if (nCharacter == U'\n')
            BreakLine();
        else if (!TextEditorIsControl(nCharacter))
            InsertCharacter(nCharacter);
    }
}

// ---------------------------------------------------------------- drawing

CTextDataDrawer* CTextEditor::CreateDrawer(CDC* pDC, const CTextLines* pText, const CETextStyleMgr* pStyles,
                                           double dZoom, int nFlag)
{
    // A derived editor can return a drawer with its own GetPrefixWidth; the box, clicks and caret
    // then follow its widths.
    return new CTextDataDrawer(pDC, pText, pStyles, dZoom, nFlag);
}

void CTextEditor::Draw(CDC* pDC, bool bShowCaret)
{
    std::unique_ptr<CTextDataDrawer> pDrawer(CreateDrawer(pDC, &m_text, m_pStyles, m_dZoom, 0));
    const int nWidth = pDrawer->GetMaxLineWidthVirtual();
    // A lyric with its origin at 200 and a width of 50 gets a box from 175 to 230, and moves left
    // as it grows.
    if (m_text.GetStyle() == kLyricStyle)
        m_box.left = m_origin.x - nWidth / 2;
    m_box.right = m_box.left + nWidth + kTextEditorBoxSlack;
    m_box.bottom = m_box.top + pDrawer->GetHeight();
    if (pDC != nullptr && HasSelection()) {
        int nStartColumn = 0;
        int nStartLine = 0;
        int nEndColumn = 0;
        int nEndLine = 0;
        OrderedSelection(&nStartColumn, &nStartLine, &nEndColumn, &nEndLine);
        CBrush brush(kTextEditorSelectionGrey);
        CPen pen(0, 0, kTextEditorSelectionGrey);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        CPen* pOldPen = pDC->SelectObject(&pen);
        // Comes before the text, because the filled rectangles would cover it.
        pDrawer->DrawSelection(pDC, m_box.left, m_box.top, nStartColumn, nStartLine, nEndColumn, nEndLine);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
    }
    pDrawer->Draw(m_box.left, m_box.top);
    if (bShowCaret && IsCaretVisibleAt(Now()))
        pDrawer->DrawCaret(m_box.left, m_box.top, m_nCaretColumn, m_nCaretLine, true);
}

} // namespace qv
