// Typing into the score: the in-place editor opened for a new text or
// rehearsal mark, over an existing one or on a lyric line; its text
// committed as one undo step; lyrics typed syllable by syllable (a
// separator key stores the syllable and moves to the next event, the arrow
// keys between syllables and lyric lines); fret digits typed onto a
// tablature note. The editor itself is the context's (its typing cursor).
#pragma once

#include "Score/Pagging/ScoreToolFamily.h"

namespace qv {

class CChunk;
class CTabulatureNoteChunk;
class CTextEditor;

class TextTools : public ScoreToolFamily {
public:
    using ScoreToolFamily::ScoreToolFamily;

    // Opens the in-place editor for a new text (kind 1) or rehearsal mark
    // (kind 14) at the point; an open one is ended first.
    void BeginNewText(const ScorePointerRecord& click, int nKind);
    // Opens an editor over an existing text (kind 2) or rehearsal mark
    // (kind 15) and passes the click to it; whether the editor took the click.
    bool EditTextItem(const ScorePointerRecord& click, ChunkGraphicEntry* pItem, int nKind);
    // Opens an editor on lyric line nKind - 3 of the item's vertical event.
    void EditLyric(ChunkGraphicEntry* pItem, int nKind);
    // Ends the edit: a new text or rehearsal mark with any text becomes one
    // step in the measure under the editor's origin; the editor goes.
    void EndTextEdit(bool bRelayout);
    // The paste commands while an editor is open.
    void PasteIntoTextEditor();
    // The text styles dialog on the text being edited: after OK it takes the
    // style chosen (a lyric line keeps its style) and the score is laid out
    // again in the edited styles.
    void ChooseEditedTextStyle();
    // Keys and characters while an editor is open or fret digits are typed
    // (Escape ends the edit); true when taken. nFlags bit 0: Shift.
    bool OnKeyDown(UINT nChar, UINT nFlags);
    bool OnChar(UINT nChar, UINT nFlags);
    // The tablature note that typed digits go to (bNew: the next digit
    // starts a new fret number); the entry ends after application property
    // 70 seconds without a digit (0: never).
    void SetDigitTarget(CTabulatureNoteChunk* pNote, bool bNew);
    void EndDigitEntry();
    CTabulatureNoteChunk* GetDigitTarget() const { return m_pDigitTarget; }

private:
    // The lyric editor's commit and the steps of a separator or arrow key.
    void CommitLyric(CTextEditor* pEditor, int nKind);
    bool OnLyricChar(UINT nChar);
    bool OnLyricKeyDown(UINT nChar, bool bShift);
    // Opens the lyric editor on the event's entry after a relayout of the
    // current layout (and the next page, when needed); false when it has none.
    bool ContinueLyricAt(CChunk* pEvent, int nKind, bool bCaretToEnd);

    CTabulatureNoteChunk* m_pDigitTarget = nullptr;
};

} // namespace qv
