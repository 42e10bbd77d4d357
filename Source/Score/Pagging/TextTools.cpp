// Typing into the score: the in-place editor's text committed as a text,
// rehearsal mark or lyric syllable, lyrics typed syllable by syllable (a
// separator key stores the syllable and moves to the next event, the arrow
// keys between syllables and lyric lines), and fret digits typed onto a
// tablature note.
#include "Score/Pagging/TextTools.h"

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
#include "Score/Pagging/ScoreEditView.h"
#include "Score/Pagging/ScoreEditPrompts.h"

#include <algorithm>

namespace qv {

namespace {

// These numbers are handed to the transaction's Begin for the steps recorded below.
constexpr int kTextEntryUndoInsertText = 44125;
constexpr int kTextEntryUndoInsertRehearsal = 44039;
constexpr int kTextEntryUndoSetLyric = 44129;
// Given to a new rehearsal mark's editor, whose text carries it into the score on commit.
constexpr int kTextEntryRehearsalStyle = 5;
// The fine position of a point on the current staff line alone.
constexpr int kTextEntryFineThisStaff = 0x8000000;
// Seconds without a digit that end the fret entry (0: never).
constexpr int kTextEntryPropDigitTimeout = 70;

// Virtual keys.
constexpr UINT kTextEntryKeyBack = 8;
constexpr UINT kTextEntryKeyTab = 9;
constexpr UINT kTextEntryKeyEnter = 13;
constexpr UINT kTextEntryKeyEscape = 27;
constexpr UINT kTextEntryKeySpace = 32;
constexpr UINT kTextEntryKeyEnd = 35;
constexpr UINT kTextEntryKeyLeft = 37;
constexpr UINT kTextEntryKeyUp = 38;
constexpr UINT kTextEntryKeyRight = 39;
constexpr UINT kTextEntryKeyDown = 40;
constexpr UINT kTextEntryKeyDelete = 46;
// Shift+Enter adds no lyric line to a staff line that already has this many.
constexpr int kTextEntryMaxLyricLines = 10;

// The lyric kinds are consecutive, one for each verse: a kind minus the first one is the verse
// index, and adding or subtracting 1 moves to the neighbouring verse.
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
    // With a left edge of 100 and a width of 400, offset 300 gives 200 * 32768 / 400 = 16384, the
    // middle. The right edge would give 32768 and is clamped to 32767. The product is taken in 64
    // bits, as it can exceed 32.
    const long long nPlace = (static_cast<long long>(nOffset) - nLeft) * 32768 / nWidth;
    return int(std::clamp<long long>(nPlace, 0, 0x7FFF));
}

// The tag is tested before the cast, so callers get null for an empty item or any other kind of
// chunk and need one test only.
CVerticalEventChunk* TextEntryEventOf(const ChunkGraphicEntry* pItem)
{
    return pItem != nullptr && pItem->chunk != nullptr && pItem->chunk->GetTag() == TAG_VERTICAL_EVENT
               ? static_cast<CVerticalEventChunk*>(pItem->chunk)
               : nullptr;
}

// The next or previous vertical event along the staff, across measures.
CVerticalEventChunk* TextEntryNeighbour(const CVerticalEventChunk* pEvent, bool bNext)
{
    // Null also when the neighbouring chunk is not a vertical event; callers take that as the end
    // of the staff.
    if (pEvent == nullptr)
        return nullptr;
    CMeasureChunk* pChunk = bNext ? pEvent->GetNext(false, false) : pEvent->GetPrevious(false, false);
    return pChunk != nullptr && pChunk->GetTag() == TAG_VERTICAL_EVENT ? static_cast<CVerticalEventChunk*>(pChunk)
                                                                       : nullptr;
}

} // namespace

// ---------------------------------------------------------------- opening editors

void TextTools::BeginNewText(const ScorePointerRecord& click, int nKind)
{
    // An edit still open is committed first, as replacing the editor would lose its text. This
    // must come before the new kind is set, because EndTextEdit resets it. The score gets nothing
    // from the new editor until it is closed.
    if (Editor() != nullptr)
        EndTextEdit(false);
    Context().PickAt(click, true, false);
    Context().EnsureSynced();
    EditKind() = nKind;
    Editor() = std::make_unique<CTextEditor>(click.pixel.x, click.pixel.y, Context().GetScale(), View());
    if (nKind == ScoreContext::TEXT_EDIT_NEW_REHEARSAL)
        Editor()->SetTextStyle(kTextEntryRehearsalStyle);
    if (View() != nullptr && Context().CanPaint())
        View()->Repaint(FALSE);
}

bool TextTools::EditTextItem(const ScorePointerRecord& click, ChunkGraphicEntry* pItem, int nKind)
{
    // Needs a drawn text with an owner, since the editor's position is worked out from the staff
    // line that owns the item.
    auto* pText = pItem != nullptr ? dynamic_cast<CTextChunk*>(pItem->chunk) : nullptr;
    if (pText == nullptr || pItem->owner == nullptr)
        return false;
    if (Editor() != nullptr)
        EndTextEdit(false);
    EditKind() = nKind;
    SetHotItem(pItem);
    // The text is not drawn while it is edited.
    pText->SetEditing(true);
    // The staff line and origin have to be set before the two conversions below, which are
    // relative to them.
    Drawing().SetCurrentStaffLine(pItem->owner);
    Drawing().SetOriginToStaffLine();
    const int x = Drawing().ToPixels(Drawing().GetOriginX() + pItem->left);
    const int y = Drawing().FinePositionToY(pItem->top);
    Editor() = std::make_unique<CTextEditor>(x, y, Context().GetScale(), View());
    Editor()->SetText(pText->GetText());
    // SetText leaves the caret alone, so it is brought into the new lines here.
    Editor()->ClampCaret();
    if (View() != nullptr && Context().CanPaint())
        View()->Repaint(FALSE);
    // False when the click misses the editor's box; the editor is open all the same, with the
    // caret at the start.
    return Editor()->SetCaretFromPoint(click.pixel, true);
}

void TextTools::EditLyric(ChunkGraphicEntry* pItem, int nKind)
{
    // Opens an editor on one verse's syllable under an event. An event without a syllable there is
    // fine and starts with an empty text.
    Context().EnsureSynced();
    CVerticalEventChunk* pEvent = TextEntryEventOf(pItem);
    if (pEvent == nullptr || pItem->owner == nullptr || !TextEntryIsLyricKind(nKind))
        return;
    if (Editor() != nullptr)
        EndTextEdit(false);
    EditKind() = nKind;
    SetHotItem(pItem);
    const int nVerse = nKind - ScoreContext::TEXT_EDIT_FIRST_LYRIC;
    const CMeasure* pMeasure = pEvent->GetMeasure();
    Drawing().SetCurrentStaffLine(pItem->owner);
    Drawing().SetOriginToStaffLine();
    const int nLines = pMeasure != nullptr ? pMeasure->GetLyricLineCount() : 0;
    const int y = Drawing().GetTextLineY(pItem->owner->GetDrawnLyricsPos(), nVerse, nLines);
    // The item's middle, because the editor centres a lyric on its origin: edges at 40 and 60 give
    // 50.
    const int x = Drawing().ToPixels(Drawing().GetOriginX() + (pItem->left + pItem->right) / 2);
    const LyricSyllable syllable = pEvent->GetLyricLine(nVerse);
    // Marks the verse as being in the editor; CommitLyric takes the mark away again with -1.
    pEvent->SetEditedLyricLine(nVerse);
    Editor() = std::make_unique<CTextEditor>(x, y, Context().GetScale(), View());
    Editor()->SetText(CTextLines(syllable.Text, CTextEditor::kLyricStyle));
    Editor()->ClampCaret();
    // The stored separator is carried along because a commit writes text and separator together;
    // otherwise correcting a letter would lose a hyphen.
    Editor()->SetSeparator(BYTE(syllable.IsEmpty ? ' ' : syllable.Separator));
    if (View() != nullptr && Context().CanPaint())
        View()->Repaint(FALSE);
}

// ---------------------------------------------------------------- commit

void TextTools::CommitLyric(CTextEditor* pEditor, int nKind)
{
    // The event is found through the hot item, which therefore must not change between EditLyric
    // and the commit.
    CVerticalEventChunk* pEvent = TextEntryEventOf(HotItem());
    if (pEvent == nullptr)
        return;
    const int nVerse = nKind - ScoreContext::TEXT_EDIT_FIRST_LYRIC;
    // A syllable that was only visited records nothing.
    if (pEditor->IsModified() && Transaction() != nullptr) {
        // A syllable is a single line, so further lines in the editor are not stored.
        const CString strText(Utf32ToUtf8(pEditor->GetText().GetLine(0)).c_str());
        const char cSeparator = pEditor->GetSeparator() != 0 ? char(pEditor->GetSeparator()) : ' ';
        pEvent->SetLyricTextUndoable(Transaction(), nVerse, strText, cSeparator);
    }
    // Done whether or not something was stored, so that no verse stays marked as edited.
    pEvent->SetEditedLyricLine(-1);
}

void TextTools::EndTextEdit(bool bRelayout)
{
    if (Editor() == nullptr)
        return;
    // The editor is taken out and the kind reset before anything is written. A nested call then
    // finds no editor and returns at once, instead of committing the same text twice.
    std::unique_ptr<CTextEditor> pEditor = std::move(Editor());
    const int nKind = EditKind();
    EditKind() = ScoreContext::TEXT_EDIT_NONE;
    const bool bNew = nKind == ScoreContext::TEXT_EDIT_NEW_TEXT || nKind == ScoreContext::TEXT_EDIT_NEW_REHEARSAL;
    // A new text left empty inserts nothing.
    if (bNew && !pEditor->GetText().IsEmpty() && Transaction() != nullptr) {
        // (An existing text or lyric is the hot item, which a sync would drop.)
        Context().EnsureSynced();
        // The measure under the editor's origin, on the current line.
        CMeasure* pMeasure = nullptr;
        int nOffset = 0;
        const CPoint origin = Context().ToLayout(pEditor->GetOrigin());
        // If no measure is found under the origin, the typed text is dropped without a step being
        // recorded.
        if (Line() != nullptr && Line()->MeasureAt(origin.x, true, &pMeasure, &nOffset) && pMeasure != nullptr) {
            const int nPlace = TextEntryPlaceOfOffset(pMeasure, nOffset);
            // The text stands at the height where it was typed.
            Drawing().SetCurrentStaffLine(Line());
            const int nFine = Drawing().YToFinePosition(pEditor->GetOrigin().y, false, kTextEntryFineThisStaff);
            const bool bRehearsal = nKind == ScoreContext::TEXT_EDIT_NEW_REHEARSAL;
            // Showing the measure, inserting the chunk, filling it and setting its height all lie
            // between one Begin and End.
            Transaction()->Begin(bRehearsal ? kTextEntryUndoInsertRehearsal : kTextEntryUndoInsertText);
            // A text typed into a hidden measure shows it.
            if (!pMeasure->IsVisible())
                pMeasure->SetVisibleUndoable(Transaction(), true);
            CTextChunk* pText = bRehearsal ? Transaction()->InsertRehearsalMark(pMeasure, nPlace)
                                           : Transaction()->InsertText(pMeasure, nPlace);
            if (pText != nullptr) {
                // The chunk is inserted first and then given its lines, style included, and its
                // height. If the insertion yields nothing, only these two steps are skipped and
                // End is still reached.
                Transaction()->Execute(new COpTextChangeData(pText, pEditor->GetText()));
                pText->SetPitchPosUndoable(Transaction(), nFine);
            }
            Transaction()->End();
            bRelayout = true;
        }
    } else if (nKind == ScoreContext::TEXT_EDIT_TEXT || nKind == ScoreContext::TEXT_EDIT_REHEARSAL) {
        auto* pText = HotItem() != nullptr ? dynamic_cast<CTextChunk*>(HotItem()->chunk) : nullptr;
        if (pText != nullptr && Transaction() != nullptr) {
            // Lifts the mark set by EditTextItem, which kept the text from being drawn.
            pText->SetEditing(false);
            // An emptied text goes; an unchanged one records nothing.
            if (pEditor->GetText().IsEmpty()) {
                pText->DeleteUndoable(Transaction());
                bRelayout = true;
            } else if (pEditor->IsModified()) {
                pText->SetTextUndoable(Transaction(), pEditor->GetText());
                bRelayout = true;
            }
            pText->ClearMarked();
        }
        ForgetHotItem();
    } else if (TextEntryIsLyricKind(nKind)) {
        // Asks for no layout of its own: the lyric key handlers run Relayout after this call, and
        // other callers pass bRelayout.
        CommitLyric(pEditor.get(), nKind);
    }
    // Destroyed before the layout and repaint, which stops the caret timer.
    pEditor.reset();
    if (bRelayout)
        RelayoutAndSync(false);
    if (View() != nullptr && Context().CanPaint())
        View()->Repaint(FALSE);
}

void TextTools::PasteIntoTextEditor()
{
    if (Editor() != nullptr)
        Editor()->Paste();
}

// ---------------------------------------------------------------- lyric entry

bool TextTools::ContinueLyricAt(CChunk* pEvent, int nKind, bool bCaretToEnd)
{
    // Moves the editor to another event in the same or another verse. On false no editor has been
    // opened, and lyric entry simply ends there.
    if (pEvent == nullptr)
        return false;
    ChunkGraphicEntry* pItem = pEvent->GetFirstDrawnItem();
    // An event gets its drawn item only when its page is laid out, so crossing a page end needs
    // the next page laid out first. Only that one page is tried.
    if (pItem == nullptr && Page() != nullptr) {
        // The event stands on a page that was not laid out yet.
        if (CScorePage* pNext = Page()->GetNextPage()) {
            pNext->RelayoutSystems();
            pNext->UpdateLinePositions(&Drawing());
            pItem = pEvent->GetFirstDrawnItem();
        }
    }
    if (pItem == nullptr)
        return false;
    Context().MakeItemCurrent(pItem);
    Context().ScrollToItem(pItem, true, false);
    Context().MakeItemCurrent(pItem);
    EditLyric(pItem, nKind);
    // Used when coming from the right, so that the caret continues at the end of the syllable.
    if (bCaretToEnd && Editor() != nullptr)
        Editor()->OnKeyDown(kTextEntryKeyEnd, false);
    return true;
}

bool TextTools::OnLyricChar(UINT nChar)
{
    // Ends a syllable with a separator and goes on to the next event. The caller has checked that
    // an editor and a transaction exist.
    const int nKind = EditKind();
    // Set before the commit, because CommitLyric reads the separator from the editor.
    Editor()->SetSeparator(BYTE(nChar));
    // A separator typed into an empty syllable becomes its text.
    if (Editor()->GetText().IsEmpty() && (nChar == '-' || nChar == '_')) {
        // Typing "-" under an event without a syllable stores the text "-" with a space as
        // separator.
        Editor()->OnChar(char32_t(nChar), false);
        Editor()->SetSeparator(' ');
    }
    const bool bEmpty = Editor()->GetText().IsEmpty();
    // Forces a commit even for unchanged text, as the separator may be new. Tab leaves the flag as
    // typing left it, so it steps over an untouched syllable without recording it.
    if (nChar != kTextEntryKeyTab)
        Editor()->SetModified(true);
    // Fetched before the commit and layout; the way to the next syllable starts from the event,
    // not from a drawn item.
    CVerticalEventChunk* pEvent = TextEntryEventOf(HotItem());
    Transaction()->Begin(kTextEntryUndoSetLyric);
    EndTextEdit(false);
    CVerticalEventChunk* pNext = TextEntryNeighbour(pEvent, true);
    // After "A" and an underscore on event 1, event 2 receives "_" and the editor opens on event
    // 3.
    if (nChar == '_' && !bEmpty && pNext != nullptr) {
        // The extender mark under the next event; editing goes on after it.
        pNext->SetLyricUndoable(Transaction(), nKind - ScoreContext::TEXT_EDIT_FIRST_LYRIC,
                                LyricSyllable("_", '_', nKind - ScoreContext::TEXT_EDIT_FIRST_LYRIC));
        pNext = TextEntryNeighbour(pNext, true);
    }
    // Has to come before ContinueLyricAt, which looks for the event's drawn item.
    if (Layout() != nullptr)
        Layout()->Relayout(true);
    ContinueLyricAt(pNext, nKind, false);
    Transaction()->End();
    return true;
}

bool TextTools::OnLyricKeyDown(UINT nChar, bool bShift)
{
    // Handles the keys that leave a syllable; the others fall through to the editor at the end.
    // Kind, event and staff line are read first, because EndTextEdit resets the kind and the
    // editor is gone afterwards.
    const int nKind = EditKind();
    const int nVerse = nKind - ScoreContext::TEXT_EDIT_FIRST_LYRIC;
    CVerticalEventChunk* pEvent = TextEntryEventOf(HotItem());
    CStaffLine* pLine = HotItem() != nullptr ? HotItem()->owner : nullptr;
    // Backspace at the start stores this syllable, cuts its link to the previous one and goes on
    // at the end of that one.
    if (nChar == kTextEntryKeyBack && Editor()->IsAtStart()) {
        Transaction()->Begin(kTextEntryUndoSetLyric);
        EndTextEdit(false);
        if (Layout() != nullptr)
            Layout()->Relayout(true);
        CVerticalEventChunk* pPrevious = TextEntryNeighbour(pEvent, false);
        if (pPrevious != nullptr) {
            // The previous syllable no longer runs on into this one.
            const LyricSyllable syllable = pPrevious->GetLyricLine(nVerse);
            pPrevious->SetLyricTextUndoable(Transaction(), nVerse, syllable.Text, ' ');
        }
        // Backing out of a staff line's first syllable removes the lyric line, provided nothing
        // else is left in it. A previous event that is drawn on the same line means this was not
        // the first.
        if (pLine != nullptr && (pPrevious == nullptr || pPrevious->FindDrawnItemOnLine(pLine) == nullptr) &&
            pLine->IsLyricLineEmpty(nVerse))
            pLine->DeleteLyricLine(Transaction(), nVerse);
        if (pPrevious != nullptr)
            ContinueLyricAt(pPrevious, nKind, true);
        Transaction()->End();
        return true;
    }
    // Enter stores the syllable and goes to the first event of the same staff line, one verse
    // further down. On the last verse it only ends the entry.
    if (nChar == kTextEntryKeyEnter) {
        EndTextEdit(false);
        if (Layout() != nullptr)
            Layout()->Relayout(true);
        CVerticalEventChunk* pFirst = pLine != nullptr ? pLine->GetFirstVerticalEvent() : nullptr;
        if (pFirst != nullptr && pFirst->GetFirstDrawnItem() != nullptr && nKind < ScoreContext::TEXT_EDIT_LAST_LYRIC) {
            // With Shift a lyric line is inserted before moving on.
            if (bShift && pLine->GetLyricLineCount() < kTextEntryMaxLyricLines && Transaction() != nullptr)
                pLine->InsertLyricLine(Transaction(), nVerse);
            ContinueLyricAt(pFirst, nKind + 1, false);
        }
        return true;
    }
    // Left and Right leave the syllable only from its outer ends; inside it they move the caret.
    const bool bLeftOut = nChar == kTextEntryKeyLeft && Editor()->IsAtStart();
    const bool bRightOut = nChar == kTextEntryKeyRight && Editor()->IsAtEnd();
    if (bLeftOut || bRightOut) {
        Transaction()->Begin(kTextEntryUndoSetLyric);
        EndTextEdit(false);
        if (Layout() != nullptr)
            Layout()->Relayout(true);
        // bRightOut doubles as the direction and bLeftOut as the caret's place: going left opens
        // the previous syllable with the caret at its end, going right opens the next one at its
        // start.
        ContinueLyricAt(TextEntryNeighbour(pEvent, bRightOut), nKind, bLeftOut);
        Transaction()->End();
        return true;
    }
    if (nChar == kTextEntryKeyUp || nChar == kTextEntryKeyDown) {
        const int nNewKind = nChar == kTextEntryKeyUp ? nKind - 1 : nKind + 1;
        // Up on the first line and Down on the last stay where they are.
        if (!TextEntryIsLyricKind(nNewKind))
            return true;
        // Read before the commit, to reopen the same event in the other verse.
        ChunkGraphicEntry* pItem = HotItem();
        EndTextEdit(false);
        if (Layout() != nullptr)
            Layout()->Relayout(true);
        // The kept item serves if it still stands for this event; otherwise the event's drawn item
        // is looked up again.
        if (pItem != nullptr && pItem->chunk == pEvent)
            EditLyric(pItem, nNewKind);
        else if (pEvent != nullptr)
            ContinueLyricAt(pEvent, nNewKind, false);
        return true;
    }
    return Editor()->OnKeyDown(nChar, bShift);
}

// ---------------------------------------------------------------- keys and characters

// ---------------------------------------------------------------- digit entry

void TextTools::SetDigitTarget(CTabulatureNoteChunk* pNote, bool bNew)
{
    // The old target is reset first, even if it is the same note. Its timer is stopped as well, so
    // the timeout counts from the latest digit.
    if (m_pDigitTarget != nullptr) {
        m_pDigitTarget->SetEditState(CTabulatureNoteChunk::EDIT_NONE);
        m_pDigitTarget = nullptr;
        if (View() != nullptr && Context().CanPaint())
            View()->StopTimer(ScoreContext::kDigitEntryTimer);
    }
    m_pDigitTarget = pNote;
    if (pNote != nullptr) {
        pNote->SetEditState(bNew ? CTabulatureNoteChunk::EDIT_NEW_NUMBER : CTabulatureNoteChunk::EDIT_APPEND);
        // A value of 3 gives 3000 ms. The default of 0 starts no timer, and the entry then lasts
        // until a key or another call ends it.
        const int nSeconds = ApplicationIntProperty(kTextEntryPropDigitTimeout, 0);
        if (nSeconds != 0 && View() != nullptr && Context().CanPaint())
            View()->StartTimer(ScoreContext::kDigitEntryTimer, UINT(nSeconds * 1000));
    }
    if (View() != nullptr && Context().CanPaint())
        View()->Repaint(FALSE);
}

void TextTools::EndDigitEntry()
{
    // Also stops the timer when no note is the target, so it may be called at any time.
    if (m_pDigitTarget != nullptr)
        m_pDigitTarget->SetEditState(CTabulatureNoteChunk::EDIT_NONE);
    m_pDigitTarget = nullptr;
    if (View() != nullptr && Context().CanPaint()) {
        View()->StopTimer(ScoreContext::kDigitEntryTimer);
        View()->Repaint(FALSE);
    }
}

void TextTools::ChooseEditedTextStyle()
{
    if (Editor() == nullptr || Score() == nullptr || Transaction() == nullptr)
        return;
    // A lyric line keeps the lyric style: only the styles themselves change.
    const BOOL bLocked = TextEntryIsLyricKind(EditKind()) ? TRUE : FALSE;
    // A negative result leaves the edited text's style as it was.
    const int nStyle =
        GetScoreEditPrompts().AskTextStyles(Score(), Transaction(), Editor()->GetText().GetStyle(), bLocked);
    // The editor is tested again, in case the edit ended while the prompt was open.
    if (nStyle >= 0 && Editor() != nullptr)
        Editor()->SetTextStyle(nStyle);
    // Runs whatever was chosen, since the prompt is given the transaction and can change the
    // styles themselves.
    Score()->RelayoutParts();
}

bool TextTools::OnKeyDown(UINT nChar, UINT nFlags)
{
    // A key is offered to the digit entry first, then to the open editor; false means that neither
    // took it.
    const bool bShift = (nFlags & 1) != 0;
    if (m_pDigitTarget != nullptr) {
        if (nChar == kTextEntryKeyDelete || nChar == kTextEntryKeyBack) {
            CTabulatureNoteChunk* pNote = m_pDigitTarget;
            // The note stays the target after a deletion, with its timeout restarted, so a wrong
            // digit can be replaced at once.
            pNote->EraseFretDigitUndoable(Transaction());
            SetDigitTarget(pNote, false);
            RelayoutAndSync(false);
            return true;
        }
        // These keys end the entry but are still reported as not handled, so the caller can give
        // them their usual meaning.
        if (nChar == kTextEntryKeyEnter || nChar == kTextEntryKeyEscape || nChar == kTextEntryKeySpace)
            EndDigitEntry();
        // Digits are claimed here although nothing happens yet: the number changes when the
        // character arrives in OnChar.
        return nChar >= '0' && nChar <= '9';
    }
    if (Editor() == nullptr)
        return false;
    // Escape commits like Return; it does not discard what was typed.
    if (nChar == kTextEntryKeyEscape) {
        EndTextEdit(true);
        return true;
    }
    // Without a transaction lyric keys are treated as in any other text, as the lyric handler
    // records its steps without testing for one.
    if (TextEntryIsLyricKind(EditKind()) && Transaction() != nullptr)
        return OnLyricKeyDown(nChar, bShift);
    // Return ends the text, as in the program's other one-line fields (it
    // broke the line, and the text went on under the pointer's next click);
    // Shift+Return breaks the line of a text of several lines (and selects
    // nothing, as Shift with a moving key would).
    if (nChar == kTextEntryKeyEnter) {
        if (bShift)
            return Editor()->OnKeyDown(nChar, false);
        EndTextEdit(true);
        return true;
    }
    return Editor()->OnKeyDown(nChar, bShift);
}

bool TextTools::OnChar(UINT nChar, UINT)
{
    // The character '7' becomes the number 7. The note is then set as target again for the next
    // digit, which also restarts the timeout.
    if (m_pDigitTarget != nullptr && nChar >= '0' && nChar <= '9') {
        CTabulatureNoteChunk* pNote = m_pDigitTarget;
        pNote->TypeFretDigitUndoable(Transaction(), int(nChar - '0'));
        SetDigitTarget(pNote, false);
        RelayoutAndSync(false);
        return true;
    }
    if (Editor() == nullptr)
        return false;
    // These four end a syllable only in a lyric. In other texts the space, hyphen and underscore
    // are typed as they are, and the editor refuses Tab as a control character.
    const bool bSeparator = nChar == kTextEntryKeyTab || nChar == ' ' || nChar == '-' || nChar == '_';
    if (TextEntryIsLyricKind(EditKind()) && bSeparator && Transaction() != nullptr)
        return OnLyricChar(nChar);
    // Keys the editor acts on arrive as keys; their characters are not text.
    return Editor()->OnChar(char32_t(nChar), false);
}

} // namespace qv
