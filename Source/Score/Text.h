// CTextChunk ('text'): a free block of lines standing in a measure at an x
// and a pitch position, drawn in one of the score's text styles.
// CRehearsalChunk ('fing'): a rehearsal mark, a text always in the score's
// rehearsal-mark style (5).
#pragma once

#include "Score/MeasureChunk.h"
#include "Score/TextLines.h"

namespace qv {

class CDC;
struct tagETextStyle;

inline constexpr DWORD TAG_TEXT = MakeTag("text");
inline constexpr DWORD TAG_REHEARSAL_MARK = MakeTag("fing");
// The style of rehearsal marks in the score's text-style table.
inline constexpr int TEXT_STYLE_REHEARSAL_MARK = 5;

class CTextChunk : public CMeasureSimplePosChunk {
public:
    // 16 steps above the bottom line of the own staff.
    static constexpr DWORD kDefaultPitchPos = 0x08801000;

    explicit CTextChunk(DWORD nId);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The lines in their style at the text's place; nothing while the
    // in-place editor has the text open.
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;
    // One step "Delete text"; with a history the text is recorded first so
    // that undo gives the re-created chunk its lines and style back.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    // The box of the measured block rising above the pitch position.
    void Place(CGraphicEntryPool* pPool, int nOriginX, int nStaffSpace, std::vector<int>* pIndices,
               int nFlags) override;
    // A pasted text (a rehearsal mark arrives as a text with its lines).
    void InsertCopyUndoable(CMeasure* pTarget, CTransaction* pTransaction, CPasteAssociationsMap* pMap,
                            const BYTE* pOptions, int nOffsetX) override;

    // Lines and style at once (no undo, no layout).
    virtual void SetTextData(const CTextLines& text);

    const CTextLines& GetText() const { return m_text; }
    // The style record the text is drawn in: entry 0 of the score's table
    // for an index outside it; null without a score.
    const tagETextStyle* GetStyleRecord() const;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool IsEditing() const { return m_bEditing; }
    void SetEditing(bool bEditing) { m_bEditing = bEditing; }
    // Width of the widest line and the (negative) block height at zoom 100,
    // from the score's text styles.
    void Measure(CDC* pDC);
    // Without a transaction directly, else one step "Change text".
    void SetTextUndoable(CTransaction* pTransaction, const CTextLines& text);
    // Nothing when the style is already the text's.
    void SetStyleUndoable(CTransaction* pTransaction, int nStyle);
    // Only a text in the given style goes back to style 0 (a style deleted
    // from the score's table).
    void ResetStyleUndoable(CTransaction* pTransaction, int nStyle);

protected:
    CTextChunk(DWORD nTag, DWORD nId);
    // The record body after the positioned-chunk fields.
    void ReadText(CRozReader* pReader);

    CTextLines m_text;
    int m_nWidth = -1;
    int m_nHeight = 0;
    // The room a framed style's box or ring takes beside the lines.
    int m_nFrameMargin = 0;
    bool m_bEditing = false;
};

class CRehearsalChunk : public CTextChunk {
public:
    explicit CRehearsalChunk(DWORD nId);
    // The mark of older files: the single character of code number + 49.
    CRehearsalChunk(DWORD nId, int nNumber);

    void Read(CRozReader* pReader) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    int GetToolId(CDrawnItem* pItem) override;
    // Takes the lines; the style stays the rehearsal-mark style.
    void SetTextData(const CTextLines& text) override;
};

} // namespace qv
