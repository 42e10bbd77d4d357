// Typing into the score: the in-place editor's text committed as a text,
// rehearsal mark or lyric syllable, lyrics typed syllable by syllable (a
// separator key stores the syllable and moves to the next event, the arrow
// keys between syllables and lyric lines), and fret digits typed onto a
// tablature note.
#include "Score/Pagging/ScoreContext.h"

#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Score/ApplicationProperty.h"
#include "Score/Measure.h"
#include "Score/Operations/OpText.h"
#include "Score/Operations/Transaction.h"
#include "Score/Pagging/ChunkGraphicEntry.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Pagging/TextEditor.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/TabNote.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"
#include "UI/Quavermill4View.h"
#include "UI/TextStylesDlg.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kTextEntryUndoInsertText = 44125;
constexpr int kTextEntryUndoInsertRehearsal = 44039;
constexpr int kTextEntryUndoSetLyric = 44129;
constexpr int kTextEntryRehearsalStyle = 5;
// The fine position of a point on the current staff line alone.
constexpr int kTextEntryFineThisStaff = 0x8000000;
// Seconds without a digit that end the fret entry (0: never).
constexpr int kTextEntryPropDigitTimeout = 70;

// Virtual keys.
constexpr UINT kTextEntryKeyBack = 8;
// The same value serves twice: OnKeyDown's handlers could meet it as a virtual key, and OnChar
// compares it with a character, since the Tab character also has code 9.
constexpr UINT kTextEntryKeyTab = 9;
constexpr UINT kTextEntryKeyEnter = 13;
constexpr UINT kTextEntryKeyEscape = 27;
constexpr UINT kTextEntryKeySpace = 32;
// Not a key this code reacts to itself: ContinueLyricAt feeds it to the editor to put the caret
// behind the last character.
constexpr UINT kTextEntryKeyEnd = 35;
constexpr UINT kTextEntryKeyLeft = 37;
constexpr UINT kTextEntryKeyUp = 38;
constexpr UINT kTextEntryKeyRight = 39;
constexpr UINT kTextEntryKeyDown = 40;
constexpr UINT kTextEntryKeyDelete = 46;
// Limits only the lines added with Shift+Return in OnLyricKeyDown; moving between existing lines
// is bounded by the lyric kinds instead.
constexpr int kTextEntryMaxLyricLines = 10;

// The lyric kinds are one unbroken range, so a kind minus TEXT_EDIT_FIRST_LYRIC is the zero-based
// lyric line, and a neighbouring line is the kind plus or minus one. The Up and Down keys rely on
// this test to stop at both ends.
bool TextEntryIsLyricKind(int nKind)
{
    return nKind >= ScoreContext::TEXT_EDIT_FIRST_LYRIC && nKind <= ScoreContext::TEXT_EDIT_LAST_LYRIC;
}

// The place (0 to 0x7FFF) of an offset from a measure's left edge.
int TextEntryPlaceOfOffset(const CMeasure* pMeasure, int nOffset)
{
    const int nWidth = pMeasure->GetWidth();
    const int nLeft = pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetLeftX() : 0;
    if (nWidth <= 0)
        return 0;
    // The offset is widened first because an int product would overflow from an offset of 65536
    // on. With left edge 100 and width 400, offset 200 gives 100 * 32768 / 400 = 8192; offset 500,
    // the right edge, gives 32768 and is clamped to 32767. Points left of the measure become 0.
    const long long nPlace = (static_cast<long long>(nOffset) - nLeft) * 32768 / nWidth;
    return int(std::clamp<long long>(nPlace, 0, 0x7FFF));
}

// Gives null for a null item, an item without a chunk or a chunk of another kind, so callers need
// a single null test. The tag comparison is what makes the static_cast valid.
CVerticalEventChunk* TextEntryEventOf(const ChunkGraphicEntry* pItem)
{
    return pItem != nullptr && pItem->chunk != nullptr && pItem->chunk->GetTag() == TAG_VERTICAL_EVENT
               ? static_cast<CVerticalEventChunk*>(pItem->chunk)
               : nullptr;
}

// The next or previous vertical event along the staff, across measures.
CVerticalEventChunk* TextEntryNeighbour(const CVerticalEventChunk* pEvent, bool bNext)
{
    if (pEvent == nullptr)
        return nullptr;
    CMeasureChunk* pChunk = bNext ? pEvent->GetNext(false, false) : pEvent->GetPrevious(false, false);
    // Only the immediate neighbour is looked at: if it is not a vertical event the result is null,
    // the same as at the end of the music. ContinueLyricAt accepts that null and opens nothing.
    return pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk)
                                                                       : nullptr;
}

} // namespace

// ---------------------------------------------------------------- opening editors

void ScoreContext::BeginNewText(const ScorePointerRecord& click, int nKind)
{
    // An open editor has to be committed before the kind is overwritten below, because EndTextEdit
    // decides by m_textEditKind what to do with the typed text.
    if (m_pTextEditor != nullptr)
        EndTextEdit(false);
    PickAt(click, true, false);
    EnsureSynced();
    m_textEditKind = nKind;
    // Nothing is inserted into the score yet. The text chunk is created in EndTextEdit, and an
    // editor left empty creates none and records no undo step.
    m_pTextEditor = std::make_unique<CTextEditor>(click.pixel.x, click.pixel.y, GetScale(), m_pView);
    if (nKind == TEXT_EDIT_NEW_REHEARSAL)
        m_pTextEditor->SetTextStyle(kTextEntryRehearsalStyle);
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
}

// Opens the editor over an existing text. The result is false if the item holds no text or has no
// staff line, and these tests come first so that a refused call leaves an open editor alone.
// Otherwise the result is that of placing the caret at the click.
bool ScoreContext::EditTextItem(const ScorePointerRecord& click, ChunkGraphicEntry* pItem, int nKind)
{
    auto* pText = pItem != nullptr ? dynamic_cast<CTextChunk*>(pItem->chunk) : nullptr;
    if (pText == nullptr || pItem->owner == nullptr)
        return false;
    if (m_pTextEditor != nullptr)
        EndTextEdit(false);
    m_textEditKind = nKind;
    // EndTextEdit finds the text to change through the hot item, so it must stay set for as long
    // as the editor is open.
    m_pHotItem = pItem;
    // The text is not drawn while it is edited.
    pText->SetEditing(true);
    // The conversions below work from the draw context's current line and origin, so the line is
    // set first, then the origin, and only then are pixels computed.
    m_drawContext.SetCurrentStaffLine(pItem->owner);
    m_drawContext.SetOriginToStaffLine();
    const int x = m_drawContext.ToPixels(m_drawContext.GetOriginX() + pItem->left);
    const int y = m_drawContext.FinePositionToY(pItem->top);
    m_pTextEditor = std::make_unique<CTextEditor>(x, y, GetScale(), m_pView);
    m_pTextEditor->SetText(pText->GetText());
    m_pTextEditor->ClampCaret();
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
    return m_pTextEditor->SetCaretFromPoint(click.pixel, true);
}

// Opens the editor on one lyric line of an event. A wrong item or kind returns before the open
// editor is touched. The event is told which of its lines is being edited, and CommitLyric takes
// that mark back with -1.
void ScoreContext::EditLyric(ChunkGraphicEntry* pItem, int nKind)
{
    EnsureSynced();
    CVerticalEventChunk* pEvent = TextEntryEventOf(pItem);
    if (pEvent == nullptr || pItem->owner == nullptr || !TextEntryIsLyricKind(nKind))
        return;
    if (m_pTextEditor != nullptr)
        EndTextEdit(false);
    m_textEditKind = nKind;
    m_pHotItem = pItem;
    const int nVerse = nKind - TEXT_EDIT_FIRST_LYRIC;
    const CMeasure* pMeasure = pEvent->GetMeasure();
    m_drawContext.SetCurrentStaffLine(pItem->owner);
    m_drawContext.SetOriginToStaffLine();
    const int nLines = pMeasure != nullptr ? pMeasure->GetLyricLineCount() : 0;
    const int y = m_drawContext.GetTextLineY(pItem->owner->GetDrawnLyricsPos(), nVerse, nLines);
    // The editor is centred on the event's drawn item: edges 100 and 140 give 120, counted from
    // the line's origin.
    const int x = m_drawContext.ToPixels(m_drawContext.GetOriginX() + (pItem->left + pItem->right) / 2);
    const LyricSyllable syllable = pEvent->GetLyricLine(nVerse);
    pEvent->SetEditedLyricLine(nVerse);
    m_pTextEditor = std::make_unique<CTextEditor>(x, y, GetScale(), m_pView);
    m_pTextEditor->SetText(CTextLines(syllable.Text, CTextEditor::kLyricStyle));
    m_pTextEditor->ClampCaret();
    // The stored separator is handed to the editor because CommitLyric writes text and separator
    // together; without this, correcting a letter in a hyphenated syllable would lose its hyphen.
    // An empty syllable starts with a space.
    m_pTextEditor->SetSeparator(BYTE(syllable.IsEmpty ? ' ' : syllable.Separator));
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
}

// Moves the whole current position to the item, working upwards from its staff line to system,
// page and part, so that pointers and indexes agree. Without a page or a score only the hot item,
// the line and its index change. An index lookup that yields a negative number is stored as 0.
void ScoreContext::MakeItemCurrent(ChunkGraphicEntry* pItem)
{
    if (pItem == nullptr || pItem->owner == nullptr)
        return;
    CStaffLine* pLine = pItem->owner;
    CSystemLayout* pLayout = pLine->GetLayout();
    CScorePage* pPage = pLayout != nullptr ? pLayout->GetPage() : nullptr;
    m_pHotItem = pItem;
    m_pLine = pLine;
    if (pLayout != nullptr)
        m_lineIndex = std::max(0, pLayout->IndexOfLine(pLine));
    if (pPage == nullptr || m_pScore == nullptr)
        return;
    m_pSystem = pLayout;
    m_systemIndex = std::max(0, pPage->IndexOfLayout(pLayout));
    m_pPage = pPage;
    m_pPart = pPage->GetPart();
    for (int i = 0; i < m_pScore->GetPageCount(); ++i) {
        if (m_pScore->GetScorePage(i) == pPage)
            m_pageIndex = i;
    }
}

void ScoreContext::ScrollToItem(ChunkGraphicEntry* pItem, bool bSamePartOnly, bool)
{
    EnsureSynced();
    if (pItem == nullptr || pItem->owner == nullptr || pItem->owner->GetLayout() == nullptr)
        return;
    CScorePage* pPage = pItem->owner->GetLayout()->GetPage();
    if (pPage == nullptr || (bSamePartOnly && pPage->GetPart() != m_pPart))
        return;
    // The item becomes current even when there is no view or painting is not possible; only the
    // scrolling depends on those.
    MakeItemCurrent(pItem);
    if (m_pView == nullptr || !CanPaint())
        return;
    // The item's x brought into the view, a tenth of the width from its left.
    m_drawContext.SetCurrentStaffLine(pItem->owner);
    m_drawContext.SetOriginToStaffLine();
    CRect clientArea;
    m_pView->GetClientRect(&clientArea);
    const CPoint scroll = m_pView->GetScrollPosition();
    // The client rectangle starts at zero, so the scroll position is added to compare it with the
    // item's position in the scrolled area.
    const CRect client(scroll.x, scroll.y, scroll.x + clientArea.Width(), scroll.y + clientArea.Height());
    const int x = m_drawContext.ToPixels(m_drawContext.GetOriginX() + pItem->left);
    const int y = m_drawContext.FinePositionToY(pItem->top);
    // Each axis moves only if the item lies outside it. In a view 800 wide, an item at x 2000
    // scrolls to 2000 - 80 = 1920; in a height of 600, one at y 1000 scrolls to 900. Neither
    // target goes below 0.
    CPoint target = client.TopLeft();
    if (x < client.left || x >= client.right)
        target.x = std::max(0, x - client.Width() / 10);
    if (y < client.top || y >= client.bottom)
        target.y = std::max(0, y - client.Height() / 6);
    if (target != client.TopLeft())
        m_pView->ScrollToPosition(target);
}

// ---------------------------------------------------------------- commit

void ScoreContext::CommitLyric(CTextEditor* pEditor, int nKind)
{
    CVerticalEventChunk* pEvent = TextEntryEventOf(m_pHotItem);
    if (pEvent == nullptr)
        return;
    const int nVerse = nKind - TEXT_EDIT_FIRST_LYRIC;
    // An unmodified syllable records nothing. OnLyricChar therefore marks the editor modified
    // itself when only the separator may have changed.
    if (pEditor->IsModified() && m_pTransaction != nullptr) {
        const CString strText(Utf32ToUtf8(pEditor->GetText().GetLine(0)).c_str());
        const char cSeparator = pEditor->GetSeparator() != 0 ? char(pEditor->GetSeparator()) : ' ';
        pEvent->SetLyricTextUndoable(m_pTransaction, nVerse, strText, cSeparator);
    }
    // Must run whether or not the syllable was stored, or the event would stay marked as being
    // edited.
    pEvent->SetEditedLyricLine(-1);
}

// Closes the editor and stores its text according to the kind. New texts are inserted, existing
// ones changed or deleted, lyrics handed to CommitLyric. There is no way through here that
// discards the typed text of an existing item. Calling it with no editor open does nothing.
void ScoreContext::EndTextEdit(bool bRelayout)
{
    if (m_pTextEditor == nullptr)
        return;
    // The editor and the kind are taken out of the members before any work, so whatever runs below
    // finds no edit in progress and a nested call returns at once.
    std::unique_ptr<CTextEditor> pEditor = std::move(m_pTextEditor);
    const int nKind = m_textEditKind;
    m_textEditKind = TEXT_EDIT_NONE;
    const bool bNew = nKind == TEXT_EDIT_NEW_TEXT || nKind == TEXT_EDIT_NEW_REHEARSAL;
    if (bNew && !pEditor->GetText().IsEmpty() && m_pTransaction != nullptr) {
        // (An existing text or lyric is the hot item, which a sync would drop.)
        EnsureSynced();
        // The measure under the editor's origin, on the current line.
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        // Two coordinate systems are in use: the measure is looked up with the converted origin,
        // while the height further down is computed from the unconverted pixel y.
        const CPoint origin = ToLayout(pEditor->GetOrigin());
        if (m_pLine != nullptr && m_pLine->MeasureAt(origin.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nPlace = TextEntryPlaceOfOffset(pMeasure, nOffset);
            // The text stands at the height where it was typed.
            m_drawContext.SetCurrentStaffLine(m_pLine);
            const int nFine = m_drawContext.YToFinePosition(pEditor->GetOrigin().y, false, kTextEntryFineThisStaff);
            const bool bRehearsal = nKind == TEXT_EDIT_NEW_REHEARSAL;
            // Showing the measure, inserting the chunk, filling in its text and setting its height
            // all lie between Begin and End, so one undo takes back the whole text.
            m_pTransaction->Begin(bRehearsal ? kTextEntryUndoInsertRehearsal : kTextEntryUndoInsertText);
            // A text typed into a hidden measure shows it.
            if (!pMeasure->IsVisible())
                pMeasure->SetVisibleUndoable(m_pTransaction, true);
            CTextChunk* pText = bRehearsal ? m_pTransaction->InsertRehearsalMark(pMeasure, nPlace)
                                           : m_pTransaction->InsertText(pMeasure, nPlace);
            if (pText != nullptr) {
                m_pTransaction->Execute(new COpTextChangeData(pText, pEditor->GetText()));
                pText->SetPitchPosUndoable(m_pTransaction, nFine);
            }
            m_pTransaction->End();
            bRelayout = true;
        }
    } else if (nKind == TEXT_EDIT_TEXT || nKind == TEXT_EDIT_REHEARSAL) {
        auto* pText = m_pHotItem != nullptr ? dynamic_cast<CTextChunk*>(m_pHotItem->chunk) : nullptr;
        if (pText != nullptr && m_pTransaction != nullptr) {
            // Makes the text drawn again after EditTextItem hid it, so it comes before the
            // decision whether anything changed.
            pText->SetEditing(false);
            // An emptied text goes; an unchanged one records nothing.
            if (pEditor->GetText().IsEmpty()) {
                pText->DeleteUndoable(m_pTransaction);
                bRelayout = true;
            } else if (pEditor->IsModified()) {
                pText->SetTextUndoable(m_pTransaction, pEditor->GetText());
                bRelayout = true;
            }
            pText->ClearMarked();
        }
        m_pHotItem = nullptr;
    } else if (TextEntryIsLyricKind(nKind)) {
        CommitLyric(pEditor.get(), nKind);
    }
    pEditor.reset();
    // Runs at the caller's wish or after a text was inserted, changed or deleted. A lyric commit
    // does not ask for it: the lyric handlers pass false and lay out just the current system
    // themselves.
    if (bRelayout)
        RelayoutAndSync(false);
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
}

void ScoreContext::PasteIntoTextEditor()
{
    if (m_pTextEditor != nullptr)
        m_pTextEditor->Paste();
}

// ---------------------------------------------------------------- lyric entry

bool ScoreContext::ContinueLyricAt(CChunk* pEvent, int nKind, bool bCaretToEnd)
{
    // A null event means there is nowhere to go on. The callers have already closed the previous
    // editor, so lyric entry simply ends.
    if (pEvent == nullptr)
        return false;
    ChunkGraphicEntry* pItem = pEvent->GetFirstDrawnItem();
    if (pItem == nullptr && m_pPage != nullptr) {
        // The event stands on a page that was not laid out yet.
        if (CScorePage* pNext = m_pPage->GetNextPage()) {
            // The editor's place comes from the event's drawn item, so the following page is laid
            // out and its line positions updated before asking again. Only that one page is tried.
            pNext->RelayoutSystems();
            pNext->UpdateLinePositions(&m_drawContext);
            pItem = pEvent->GetFirstDrawnItem();
        }
    }
    if (pItem == nullptr)
        return false;
    // Made current before scrolling because ScrollToItem compares the item's part with the current
    // one, and again afterwards because ScrollToItem syncs first and may return before selecting
    // the item.
    MakeItemCurrent(pItem);
    ScrollToItem(pItem, true, false);
    MakeItemCurrent(pItem);
    EditLyric(pItem, nKind);
    if (bCaretToEnd && m_pTextEditor != nullptr)
        m_pTextEditor->OnKeyDown(kTextEntryKeyEnd, false);
    return true;
}

// Stores the syllable with the typed separator and opens the next event on the same lyric line. It
// uses the editor and the transaction without testing them; OnChar has checked both.
bool ScoreContext::OnLyricChar(UINT nChar)
{
    const int nKind = m_textEditKind;
    // Has to precede EndTextEdit, since CommitLyric reads the separator from the editor.
    m_pTextEditor->SetSeparator(BYTE(nChar));
    // A separator typed into an empty syllable becomes its text.
    if (m_pTextEditor->GetText().IsEmpty() && (nChar == '-' || nChar == '_')) {
        m_pTextEditor->OnChar(char32_t(nChar), false);
        m_pTextEditor->SetSeparator(' ');
    }
    const bool bEmpty = m_pTextEditor->GetText().IsEmpty();
    // A space, hyphen or underscore is stored even if the text is unchanged. Tab alone does not
    // count as a change, so it can step through finished lyrics without rewriting them.
    if (nChar != kTextEntryKeyTab)
        m_pTextEditor->SetModified(true);
    CVerticalEventChunk* pEvent = TextEntryEventOf(m_pHotItem);
    // Begun before EndTextEdit so that the syllable and the extender mark under the next event
    // form one undo step.
    m_pTransaction->Begin(kTextEntryUndoSetLyric);
    EndTextEdit(false);
    CVerticalEventChunk* pNext = TextEntryNeighbour(pEvent, true);
    if (nChar == '_' && !bEmpty && pNext != nullptr) {
        // The extender mark under the next event; editing goes on after it.
        pNext->SetLyricUndoable(m_pTransaction, nKind - TEXT_EDIT_FIRST_LYRIC,
                                LyricSyllable("_", '_', nKind - TEXT_EDIT_FIRST_LYRIC));
        // For example, "love" ended with an underscore on the first event stores "love" there and
        // "_" on the second, and the editor opens on the third.
        pNext = TextEntryNeighbour(pNext, true);
    }
    if (m_pSystem != nullptr)
        m_pSystem->Relayout(true);
    ContinueLyricAt(pNext, nKind, false);
    m_pTransaction->End();
    return true;
}

bool ScoreContext::OnLyricKeyDown(UINT nChar, bool bShift)
{
    const int nKind = m_textEditKind;
    const int nVerse = nKind - TEXT_EDIT_FIRST_LYRIC;
    // Event and line are noted before EndTextEdit and the relayout, as every branch below needs
    // them to find where editing goes on.
    CVerticalEventChunk* pEvent = TextEntryEventOf(m_pHotItem);
    CStaffLine* pLine = m_pHotItem != nullptr ? m_pHotItem->owner : nullptr;
    if (nChar == kTextEntryKeyBack && m_pTextEditor->IsAtStart()) {
        m_pTransaction->Begin(kTextEntryUndoSetLyric);
        EndTextEdit(false);
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(true);
        CVerticalEventChunk* pPrevious = TextEntryNeighbour(pEvent, false);
        if (pPrevious != nullptr) {
            // The previous syllable no longer runs on into this one.
            const LyricSyllable syllable = pPrevious->GetLyricLine(nVerse);
            // The text is written back unchanged with a space as separator: "glo" followed by a
            // hyphen becomes "glo" followed by a space.
            pPrevious->SetLyricTextUndoable(m_pTransaction, nVerse, syllable.Text, ' ');
        }
        // The lyric line is removed only when stepping back leaves this staff line, or finds no
        // event at all, and no syllable remains on it. An empty line is thus kept while the caret
        // still moves within it.
        if (pLine != nullptr && (pPrevious == nullptr || pPrevious->FindDrawnItemOnLine(pLine) == nullptr) &&
            pLine->IsLyricLineEmpty(nVerse))
            pLine->DeleteLyricLine(m_pTransaction, nVerse);
        if (pPrevious != nullptr)
            ContinueLyricAt(pPrevious, nKind, true);
        m_pTransaction->End();
        return true;
    }
    if (nChar == kTextEntryKeyEnter) {
        EndTextEdit(false);
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(true);
        CVerticalEventChunk* pFirst = pLine != nullptr ? pLine->GetFirstVerticalEvent() : nullptr;
        // Goes on at the staff line's first event, one lyric line further down. If that event is
        // not drawn or this is the last lyric kind, the editor just stays closed.
        if (pFirst != nullptr && pFirst->GetFirstDrawnItem() != nullptr && nKind < TEXT_EDIT_LAST_LYRIC) {
            if (bShift && pLine->GetLyricLineCount() < kTextEntryMaxLyricLines && m_pTransaction != nullptr)
                pLine->InsertLyricLine(m_pTransaction, nVerse);
            ContinueLyricAt(pFirst, nKind + 1, false);
        }
        return true;
    }
    const bool bLeftOut = nChar == kTextEntryKeyLeft && m_pTextEditor->IsAtStart();
    const bool bRightOut = nChar == kTextEntryKeyRight && m_pTextEditor->IsAtEnd();
    if (bLeftOut || bRightOut) {
        m_pTransaction->Begin(kTextEntryUndoSetLyric);
        EndTextEdit(false);
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(true);
        // The two flags double as arguments. Leaving to the right asks for the next event with the
        // caret at its start; leaving to the left asks for the previous one with the caret at its
        // end.
        ContinueLyricAt(TextEntryNeighbour(pEvent, bRightOut), nKind, bLeftOut);
        m_pTransaction->End();
        return true;
    }
    if (nChar == kTextEntryKeyUp || nChar == kTextEntryKeyDown) {
        const int nNewKind = nChar == kTextEntryKeyUp ? nKind - 1 : nKind + 1;
        // Up on the first line and Down on the last stay where they are.
        if (!TextEntryIsLyricKind(nNewKind))
            return true;
        ChunkGraphicEntry* pItem = m_pHotItem;
        EndTextEdit(false);
        if (m_pSystem != nullptr)
            m_pSystem->Relayout(true);
        if (pItem != nullptr && pItem->chunk == pEvent)
            EditLyric(pItem, nNewKind);
        else if (pEvent != nullptr)
            ContinueLyricAt(pEvent, nNewKind, false);
        return true;
    }
    return m_pTextEditor->OnKeyDown(nChar, bShift);
}

// ---------------------------------------------------------------- keys and characters

bool ScoreContext::OnKeyDown(UINT nChar, UINT nFlags)
{
    const bool bShift = (nFlags & 1) != 0;
    // Fret entry takes precedence over an open text editor: while a note is the target, no key
    // gets past this block.
    if (m_pDigitTarget != nullptr) {
        if (nChar == kTextEntryKeyDelete || nChar == kTextEntryKeyBack) {
            CTabulatureNoteChunk* pNote = m_pDigitTarget;
            pNote->EraseFretDigitUndoable(m_pTransaction);
            // Setting the same note again puts it back into the append state and restarts the
            // timeout.
            SetDigitTarget(pNote, false);
            RelayoutAndSync(false);
            return true;
        }
        if (nChar == kTextEntryKeyEnter || nChar == kTextEntryKeyEscape || nChar == kTextEntryKeySpace)
            EndDigitEntry();
        // Digits are reported as handled here but typed in OnChar. The keys that end the entry
        // return false, as do all others.
        return nChar >= '0' && nChar <= '9';
    }
    if (m_pTextEditor == nullptr)
        return false;
    // Tested before the lyric keys, so Escape closes every kind of editor. It keeps the typed
    // text, as EndTextEdit commits it.
    if (nChar == kTextEntryKeyEscape) {
        EndTextEdit(true);
        return true;
    }
    if (TextEntryIsLyricKind(m_textEditKind) && m_pTransaction != nullptr)
        return OnLyricKeyDown(nChar, bShift);
    // Return ends the text, as in the program's other one-line fields (it
    // broke the line, and the text went on under the pointer's next click);
    // Shift+Return breaks the line of a text of several lines (and selects
    // nothing, as Shift with a moving key would).
    if (nChar == kTextEntryKeyEnter) {
        if (bShift)
            return m_pTextEditor->OnKeyDown(nChar, false);
        EndTextEdit(true);
        return true;
    }
    return m_pTextEditor->OnKeyDown(nChar, bShift);
}

bool ScoreContext::OnChar(UINT nChar, UINT)
{
    if (m_pDigitTarget != nullptr && nChar >= '0' && nChar <= '9') {
        CTabulatureNoteChunk* pNote = m_pDigitTarget;
        pNote->TypeFretDigitUndoable(m_pTransaction, int(nChar - '0'));
        SetDigitTarget(pNote, false);
        RelayoutAndSync(false);
        return true;
    }
    if (m_pTextEditor == nullptr)
        return false;
    // These characters separate syllables only in lyrics; in other texts they go to the editor as
    // ordinary input.
    const bool bSeparator = nChar == kTextEntryKeyTab || nChar == ' ' || nChar == '-' || nChar == '_';
    if (TextEntryIsLyricKind(m_textEditKind) && bSeparator && m_pTransaction != nullptr)
        return OnLyricChar(nChar);
    // Keys the editor acts on arrive as keys; their characters are not text.
    return m_pTextEditor->OnChar(char32_t(nChar), false);
}

// ---------------------------------------------------------------- digit entry

void ScoreContext::SetDigitTarget(CTabulatureNoteChunk* pNote, bool bNew)
{
    // The old note's state and its timer are cleared first, even if the same note is passed again,
    // so there is at most one marked note and its timeout counts from the latest digit.
    if (m_pDigitTarget != nullptr) {
        m_pDigitTarget->SetEditState(CTabulatureNoteChunk::EDIT_NONE);
        m_pDigitTarget = nullptr;
        if (m_pView != nullptr && CanPaint())
            m_pView->KillTimer(kDigitEntryTimer);
    }
    m_pDigitTarget = pNote;
    if (pNote != nullptr) {
        pNote->SetEditState(bNew ? CTabulatureNoteChunk::EDIT_NEW_NUMBER : CTabulatureNoteChunk::EDIT_APPEND);
        // The property is in seconds and the timer in milliseconds, so 3 becomes 3000.
        const int nSeconds = ApplicationIntProperty(kTextEntryPropDigitTimeout, 0);
        if (nSeconds != 0 && m_pView != nullptr && CanPaint())
            m_pView->SetTimer(kDigitEntryTimer, UINT(nSeconds * 1000), nullptr);
    }
    if (m_pView != nullptr && CanPaint())
        m_pView->Invalidate(FALSE);
}

// There is nothing to commit, since OnChar records each digit as it is typed. Calling it without a
// target is harmless.
void ScoreContext::EndDigitEntry()
{
    if (m_pDigitTarget != nullptr)
        m_pDigitTarget->SetEditState(CTabulatureNoteChunk::EDIT_NONE);
    m_pDigitTarget = nullptr;
    if (m_pView != nullptr && CanPaint()) {
        m_pView->KillTimer(kDigitEntryTimer);
        m_pView->Invalidate(FALSE);
    }
}

void ScoreContext::ChooseEditedTextStyle()
{
    if (m_pTextEditor == nullptr || m_pScore == nullptr || m_pTransaction == nullptr)
        return;
    // A lyric line keeps the lyric style: only the styles themselves change.
    const BOOL bLocked = TextEntryIsLyricKind(m_textEditKind) ? TRUE : FALSE;
    CTextStylesEdit edit(m_pScore, m_pTransaction);
    const int nStyle = edit.Run(m_pTextEditor->GetText().GetStyle(), bLocked);
    // A negative result means no style to apply. The editor is tested again because it is a member
    // that may have changed while the dialog ran.
    if (nStyle >= 0 && m_pTextEditor != nullptr)
        m_pTextEditor->SetTextStyle(nStyle);
    // Done whatever the result, because the dialog can alter the styles themselves and so the size
    // of texts in all parts.
    m_pScore->RelayoutParts();
}

} // namespace qv
