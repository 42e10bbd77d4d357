// The five record pools a score keeps for its layout: graphic entries, drag
// handles, the points of the velocity and tempo overlays and the staff
// entries of the printed lines. Layout takes records from them on every pass
// and gives them back when a line lets go of its placement; everything
// outside a pool names a record by its index.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Score/Pagging/ChunkGraphicEntry.h"

namespace qv {

class CStaff;
class CSystemLayout;
struct OverlayPoint;
struct SystemStaffEntry;

using COverlayPointPool = CDrawnItemPool<OverlayPoint>;
using CStaffEntryPool = CDrawnItemPool<SystemStaffEntry>;

// A point of the velocity or tempo overlay of a staff line: the rectangle of
// a graphic entry (x from the line's left edge, y fine positions) for the
// vertical event or tempo symbol it stands for. The chunk does not keep a
// list of these: the line that owns them releases them.
struct OverlayPoint {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    CStaffLine* owner = nullptr;
    CChunk* chunk = nullptr;
    COverlayPointPool* pool = nullptr;
    int index = -1;
    int anchor = 0;

    void Set(CChunk* pChunk, int x1, int y1, int x2, int y2, int nAnchor);
    void Release()
    {
        owner = nullptr;
        chunk = nullptr;
        pool = nullptr;
    }
};

// One staff of the part in one printed line, also when the staff is hidden
// there: the vertical centre of the staff (from the top line of the layout's
// first staff line) and where its system handle was last drawn.
struct SystemStaffEntry {
    CStaff* staff = nullptr;
    CStaffLine* line = nullptr;
    CSystemLayout* layout = nullptr;
    CStaffEntryPool* pool = nullptr;
    int index = -1;
    int x = 0;
    int y = 0;
    CRect handleRect;

    void Release()
    {
        staff = nullptr;
        line = nullptr;
        layout = nullptr;
        pool = nullptr;
    }
};

struct CRecordPools {
    CGraphicEntryPool entries;
    CHandlePool handles;
    COverlayPointPool velocityPoints;
    COverlayPointPool tempoPoints;
    CStaffEntryPool staffEntries;
};

} // namespace qv
