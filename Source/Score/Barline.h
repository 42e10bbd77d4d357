// CBarlineChunk: the barline between two measure columns of a part. The
// barline between systems i and i + 1 is one object, the right barline of
// the one and the left barline of the other; the part's first system has a
// left barline of its own. Besides its style it carries the endings that
// start or stop there, the repeat count, a layout break request and the
// measure number shown there.
#pragma once

#include "Score/Chunk.h"

#include <vector>

namespace qv {

class CJumpChunk;
class CPart;
class CSystem;
class CSystemLayout;

inline constexpr DWORD TAG_BARLINE = MakeTag("brln");

class CBarlineChunk : public CChunk {
public:
    // Styles: single, double, final, repeat start, repeat end, both
    // repeats, double then repeat start, final then repeat start.
    enum { TYPE_SINGLE = 1, TYPE_DOUBLE, TYPE_FINAL, TYPE_REPEAT_START, TYPE_REPEAT_END, TYPE_REPEAT_BOTH,
           TYPE_DOUBLE_REPEAT_START, TYPE_FINAL_REPEAT_START };
    // Layout break requests: none, a new page, never a new line here, a new
    // line (kept from an imported file's own line breaks; files written
    // before it hold only the first three).
    enum { BREAK_NONE = 0, BREAK_PAGE = 1, BREAK_NEVER = 2, BREAK_LINE = 3 };
    // Parameters of GetParam and SetParam.
    enum { PARAM_TYPE = 0, PARAM_HIDDEN = 1, PARAM_LAYOUT_BREAK = 2, PARAM_REPEAT_COUNT = 3 };
    // Sides of SetSystem: the barline closes the system, or opens it.
    enum { SIDE_RIGHT_OF_SYSTEM = 0, SIDE_LEFT_OF_SYSTEM = 1 };
    // Files older than this have no repeat count.
    static constexpr int kFirstRepeatCountVersion = 518;

    explicit CBarlineChunk(DWORD nId);
    CBarlineChunk(DWORD nId, CPart* pPart, int nType);
    // Destroys its jump symbols.
    ~CBarlineChunk() override;

    // The system before and after the barline (null at the part's ends).
    CSystem* GetLeftSystem() const { return m_pLeftSystem; }
    CSystem* GetRightSystem() const { return m_pRightSystem; }
    CPart* GetPart() const { return m_pPart; }
    void SetPart(CPart* pPart) { m_pPart = pPart; }
    // Side SIDE_RIGHT_OF_SYSTEM makes the barline the system's right barline
    // (the system becomes its left system); SIDE_LEFT_OF_SYSTEM its left one.
    // The barline the system had on that side lets go of it first.
    void SetSystem(CSystem* pSystem, int nSide);
    // Lets go of the system on whichever side it stands, clearing the
    // system's slot too. A barline that borders nothing any more and is
    // asked to let go once more destroys itself (entered in the removed
    // list when one is given).
    void DetachSystem(CSystem* pSystem, CScoreObjectList* pRemoved);
    // Lets go of the system on its right (or left) side, which lets go of
    // the barline too; the barline stays even when it borders nothing.
    void ReleaseSide(bool bRightSide);
    // Only the system manager's bookkeeping: the pointer on one side.
    void SetLeftSystemPointer(CSystem* pSystem) { m_pLeftSystem = pSystem; }
    void SetRightSystemPointer(CSystem* pSystem) { m_pRightSystem = pSystem; }

    int GetMeasureNumber() const { return m_nMeasureNumber; }
    void SetMeasureNumber(int nNumber) { m_nMeasureNumber = nNumber; }
    int GetType() const { return m_nType; }
    int GetEndingNumbers() const { return m_nEndingNumbers; }
    void SetEndingNumbers(int nNumbers) { m_nEndingNumbers = nNumbers; }
    int GetRepeatCount() const { return m_nRepeatCount; }
    bool GetEndingStops() const { return m_bEndingStops != 0; }
    void SetEndingStops(bool bStops) { m_bEndingStops = bStops ? 1 : 0; }
    // An ending that stops here without a closing hook (a last ending
    // that runs on into what follows); it stops all the same.
    bool IsEndingLeftOpen() const { return m_bEndingStops == kEndingLeftOpen; }
    void SetEndingLeftOpen() { m_bEndingStops = kEndingLeftOpen; }
    int GetLayoutBreak() const { return m_nLayoutBreak; }
    // Parameter 0 the type, 1 the hidden flag, 2 the layout break, 3 the
    // repeat count; others read 0 and change nothing.
    int GetParam(int nParam) const;
    void SetParam(int nParam, int nValue);
    // With an undo history an atom; otherwise the value is set at once.
    void SetParamUndoable(CTransaction* pTransaction, int nParam, int nValue);
    // The endings: each change renumbers the part's measures and then makes
    // the style agree with the endings (NormalizeType).
    void SetEndingStopsUndoable(CTransaction* pTransaction, bool bStops);
    void SetEndingNumbersUndoable(CTransaction* pTransaction, int nNumbers);
    // A closing ending with numbers makes a repeat end; a closing ending
    // without numbers makes a single or double barline final; an opening
    // ending alone makes it single.
    void NormalizeType(CTransaction* pTransaction);
    // Makes it a plain single barline step by step (jumps, endings, then
    // style, hidden flag, break and repeat count), so that undo gives back
    // what a barline rebuilt afresh by an undone deletion would lose.
    void ResetUndoable(CTransaction* pTransaction);
    // For a barline that starts an ending: the first barline to its right
    // that closes one, or null at the part's end or where another ending
    // starts first.
    CBarlineChunk* FindEndingClose() const;
    // The length of the ending line drawn from the barline placed at the
    // entry: to the barline on its staff line where the ending stops (or
    // the line's end), for an ending begun here or, at the line's opening
    // barline, on an earlier line; 0 for none.
    int GetEndingLineLength(const ChunkGraphicEntry& entry, bool bOpening, bool bSystemEnd) const;
    // For a barline that closes an ending: the numbers of the nearest barline
    // to its left that starts one (stored in *ppStart when given); 0 at a
    // barline that closes an ending itself or at the part's start.
    int GetClosingEndingNumbers(CBarlineChunk** ppStart) const;
    // Systems merged: the endings, the larger repeat count and the jumps of
    // the other barline come here.
    void MergeFrom(CBarlineChunk* pOther);
    // Pasting systems: the target takes the style, the endings and copies
    // of the jumps (with their visibility, at the default place).
    void CopyAttributesUndoable(CBarlineChunk* pTarget, CTransaction* pTransaction);
    // Deletes the barline between two systems: its jumps and endings go and
    // the right system's contents join the left one, which takes both
    // widths. False, and nothing changes, at either end of the part.
    bool RemoveUndoable(CTransaction* pTransaction, bool bFlag);
    // Drags the barline: the systems on both sides change width (neither
    // below 1); a line-end barline moves its staff line's right edge.
    void DragTo(CDrawnItem* pItem, int x, int y, CTransaction* pTransaction) override;
    // Barlines go through RemoveUndoable.
    bool DeleteUndoable(CTransaction* pTransaction) override;
    bool MatchesFilter(ChunkGraphicEntry* pEntry, int nMode, int nTool, int nOption) override;
    void AddHitItems(CHandlePool* pPool, std::vector<int>* pIndices, ChunkGraphicEntry* pEntry) override;

    // ---- jump symbols (owned)
    const std::vector<CJumpChunk*>& GetJumps() const { return m_jumps; }
    // Appends the jump once (its owner pointer is the jump's business).
    void AttachJump(CJumpChunk* pJump);
    // Removes every entry for the jump.
    void RemoveJump(CJumpChunk* pJump);
    CJumpChunk* FindJumpById(DWORD nId) const;
    CJumpChunk* GetJumpAt(int nIndex) const;
    CJumpChunk* FindJumpOfType(int nType) const;
    bool HasJumpOfType(int nType) const;
    // flags[type] = 1 for the type of every jump (types within the array).
    void MarkJumpTypes(BYTE* pFlags, int nCount) const;
    // A jump id for the link row (the loader of older files).
    void AddAttachedId(DWORD nId);
    void ClearMarkedDeep();
    // Lets each jump place itself for one of the barline's entries.
    void PlaceJumps(CGraphicEntryPool* pPool, int x, std::vector<int>* pIndices, int nStaffSpace, bool bAtLineStart,
                    bool bAtLineEnd);

    void Read(CRozReader* pReader) override;
    // The part, and the jumps it lists that no other barline took.
    void Link(CScoreObject* pObject) override;
    void WriteBody(CRozWriter* pWriter, bool bSelectionOnly) override;
    void WriteChildren(CRozWriter* pWriter, bool bSelectionOnly) override;
    // The jumps, then the barline.
    void CollectObjects(CScoreObjectList* pList) override;
    void PrepareLinkIds() override;
    // Fills the link rows (a zero system id leaves its slot).
    void SetLinkIds(DWORD nPartId, DWORD nLeftId, DWORD nRightId);

    int GetToolId(CDrawnItem* pItem) override;
    void Draw(CDrawContext* pContext, ChunkGraphicEntry* pEntry, int nFlags, int nExtra) override;

    // Where the measure number drawn at a placed entry stands: centred on
    // the barline, half its width each side (layout units), its baseline a
    // staff position of the entry's line (the bottom line 0x8000): half a
    // space above the top line, or above the accidentals of a key change
    // that begins under it.
    struct NumberPlace {
        int halfWidth = 0;
        int baseline = 0;
        // The middle's distance right of the barline.
        int shift = 0;
    };
    NumberPlace GetMeasureNumberPlace(const ChunkGraphicEntry& entry) const;
    // Whether the placed entry draws its measure number, as the document's
    // numbering asks (every bar, at line starts, every N bars).
    bool DrawsMeasureNumber(const ChunkGraphicEntry& entry) const;
    // Whether the placed entry draws the closing hook of an ending.
    bool DrawsClosingHook(const ChunkGraphicEntry& entry) const;

private:
    // The line-end drag: the printed line's right edge moves by d, its
    // columns scaled to fill the new width.
    static void MoveLineEnd(CSystemLayout* pLayout, long long d, CTransaction* pTransaction);

    CSystem* m_pLeftSystem = nullptr;
    CSystem* m_pRightSystem = nullptr;
    CPart* m_pPart = nullptr;
    int m_nMeasureNumber = 0;
    int m_nType = TYPE_SINGLE;
    int m_nEndingNumbers = 0;
    int m_nRepeatCount = 2;
    // 0 no ending stops here, 1 one stops with its closing hook,
    // kEndingLeftOpen one stops without it.
    static constexpr BYTE kEndingLeftOpen = 2;
    BYTE m_bEndingStops = 0;
    int m_nLayoutBreak = BREAK_NONE;
    std::vector<CJumpChunk*> m_jumps;
};

} // namespace qv
