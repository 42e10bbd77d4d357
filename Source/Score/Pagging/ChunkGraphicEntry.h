// The records that layout places for notation objects, kept in the score's
// record pools: a graphic entry is the rectangle of one placed object on one
// staff line, a drag handle is one point of an object the user may drag.
// Both name their pool and their own index, because everything outside a
// pool refers to a record by index: growing the pool moves the array.
#pragma once

#include "Score/DrawnItemPool.h"

#include <cstdint>
#include <tuple>
#include <vector>

namespace qv {

class CChunk;
class CDrawContext;
class CRect;
class CStaffLine;
class CTransaction;
struct ChunkGraphicEntry;
struct CDrawnItem;

using CGraphicEntryPool = CDrawnItemPool<ChunkGraphicEntry>;
using CHandlePool = CDrawnItemPool<CDrawnItem>;

// Entry flags the layout sets; kinds may add bits of their own above these.
enum GraphicEntryFlags {
    ENTRY_FIRST_COLUMN = 0x4,
    ENTRY_LAST_COLUMN = 0x8,
    ENTRY_LYRIC_ANCHOR = 0x10,
    ENTRY_BARLINE = 0x20,
    ENTRY_REPEAT_START_COPY = 0x40,
    // Set by the staff line that lists the entry; only then does giving the
    // entry back take it out of the owner's list.
    ENTRY_LISTED = 0x40000000,
};

struct ChunkGraphicEntry {
    // Rectangle: x in layout units, y in pitch-position units; always
    // normalised (left <= right, bottom <= top).
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    CStaffLine* owner = nullptr;
    CChunk* chunk = nullptr;
    // Null while the record is free.
    CGraphicEntryPool* pool = nullptr;
    int index = -1;
    int anchor = 0;
    int entryFlags = 0;
    std::int64_t spare = 0;

    // Stores the chunk, the rectangle of the two corners and the anchor, then
    // lets the chunk record the entry in its own list.
    void Set(CChunk* pChunk, int x1, int y1, int x2, int y2, int nAnchor);
    // Stores the chunk (or none) and lets it record the entry.
    void SetChunk(CChunk* pChunk);
    void SetOwner(CStaffLine* pLine) { owner = pLine; }
    // The owner that lists the entry: giving it back takes it off the list.
    void SetListedOwner(CStaffLine* pLine)
    {
        owner = pLine;
        entryFlags |= ENTRY_LISTED;
    }
    // The chunk forgets the entry, the owner line takes it out of its list
    // and the record becomes free; the caller pushes the index back on the
    // pool.
    void Release();
    // Lets the chunk draw itself for this entry, the drawing-state flags
    // telling it whether it is selected, marked (playing) or hidden. With a
    // clip (device pixels) nothing is drawn when the entry's span misses it.
    void Draw(CDrawContext* pContext, int nFlags, int nExtra) { Draw(pContext, nFlags, nullptr, nExtra); }
    void Draw(CDrawContext* pContext, int nFlags, const CRect* pClip, int nExtra);
    // The chunk draws every entry of its own, those on the active line
    // flagged active.
    void DrawChunkEntries(CDrawContext* pContext, const CStaffLine* pActiveLine, int nFlags, int nExtra);
    // A vertical event's lyrics for this anchor, between the neighbouring
    // anchors of the line (null at its ends).
    void DrawLyric(CDrawContext* pContext, const ChunkGraphicEntry* pPrevious, const ChunkGraphicEntry* pNext) const;
    // Whether the rectangle overlaps or touches the entry: its centre lies
    // within the entry grown by half its size on every side.
    bool Intersects(int x1, int y1, int x2, int y2) const;
    // The chunk's own test of the palette's mode word and tool.
    bool MatchesFilter(int nMode, int nTool, int nFlags);
    // The chunk adds its drag handles for this entry (a barline only on a
    // regular staff).
    void AddHandles(CHandlePool* pPool, std::vector<int>* pHandles);
    int GetStaffSpace() const;
    // Whether the fine position lies above the entry's vertical centre.
    bool IsBelow(int nFinePosition) const { return ((long long)top + bottom) / 2 < nFinePosition; }
    void MarkChunk();
    int Width() const { return right - left; }
};

struct CDrawnItem {
    CHandlePool* pool = nullptr;
    int index = -1;
    CStaffLine* owner = nullptr;
    CChunk* chunk = nullptr;
    // Which handle of the object, and what kind of handle; the object's drag
    // operation tells its handles apart by them.
    unsigned handleNumber = 0;
    unsigned handleKind = 0;
    // The linked handle in the same pool, -1 for none.
    int partner = -1;
    int anchorX = 0;
    unsigned anchorY = 0;
    int spare[2] = {};
    // HANDLE_LINE_RELATIVE_X: the drag gets x relative to the owner line.
    unsigned flags = 0;
    int pixelX = 0;
    int pixelY = 0;

    // Binds the handle to its object, which records it in its own list.
    void Set(int nX, unsigned nY, unsigned nNumber, CChunk* pChunk, unsigned nKind);
    // The object forgets the handle, the owner line takes it out of its
    // list, a partner is unlinked, the record becomes free.
    void Release();
    CDrawnItem* GetPartner() const;
    // Links this handle and the one of the index both ways, unlinking the
    // former partners of both; -1 only unlinks.
    void SetPartner(int nIndex);
    // What finds the handle again after a relayout: (object id, kind, number).
    std::tuple<unsigned, unsigned, unsigned> GetAnchor() const;
    // Whether the object moves with the selection: a selected object, never a note.
    bool IsObjectSelected() const;
    // A drag of the handle starts: a spanner marks the chunks it covers, so
    // that they are painted highlighted while it moves.
    void BeginDrag();
    // One mouse move of a drag: every handle of the same kind and number of
    // the selection moves along when this one's object is selected.
    void DragTo(int x, int y, CTransaction* pTransaction);
    void DragBy(int dx, int dy, CTransaction* pTransaction);
    // Moves the object by this handle: x relative to the owner line, or an
    // offset in the measure under it; outside every measure nothing moves.
    // A spanner's covered chunks are unmarked around the move and marked
    // again after it, when it may cover others.
    void MoveTo(int x, int y, CTransaction* pTransaction);

private:
    void MoveObject(int x, int y, CTransaction* pTransaction);
};

inline constexpr unsigned HANDLE_LINE_RELATIVE_X = 0x2;
// Set by the staff line that lists the handle (see ENTRY_LISTED).
inline constexpr unsigned HANDLE_LISTED = 0x40000000;

// Stores the rectangle of two corners in a record, normalised so that
// left <= right and bottom <= top.
template <class Record>
void SetNormalisedRect(Record* pRecord, int x1, int y1, int x2, int y2)
{
    pRecord->left = x1 < x2 ? x1 : x2;
    pRecord->right = x1 < x2 ? x2 : x1;
    pRecord->bottom = y1 < y2 ? y1 : y2;
    pRecord->top = y1 < y2 ? y2 : y1;
}

// Takes a record from the pool, initialised as a fresh record of that pool;
// -1 when the pool cannot grow.
template <class Record>
int TakeRecord(CDrawnItemPool<Record>* pPool)
{
    const int index = pPool->Allocate();
    if (index >= 0) {
        Record& record = (*pPool)[index];
        record = Record{};
        record.pool = pPool;
        record.index = index;
    }
    return index;
}

// Releases the record and pushes its index back on the free stack; an
// index outside the pool is ignored.
template <class Record>
void GiveBackRecord(CDrawnItemPool<Record>* pPool, int nIndex)
{
    if (pPool == nullptr || nIndex < 0 || nIndex >= pPool->GetCapacity())
        return;
    (*pPool)[nIndex].Release();
    pPool->Release(nIndex);
}

inline int TakeGraphicEntry(CGraphicEntryPool* pPool)
{
    return TakeRecord(pPool);
}
inline int TakeHandle(CHandlePool* pPool)
{
    return TakeRecord(pPool);
}
inline void GiveBackGraphicEntry(CGraphicEntryPool* pPool, int nIndex)
{
    GiveBackRecord(pPool, nIndex);
}
inline void GiveBackHandle(CHandlePool* pPool, int nIndex)
{
    GiveBackRecord(pPool, nIndex);
}

} // namespace qv
