// A staff line: one staff of a part inside one system layout, the measures of
// that staff in the layout's columns side by side. It places the notation
// objects of its measures into graphic entries of the score's record pools
// (smallest area first, so that a hit test finds the innermost symbol), keeps
// the drag handles and the overlay points of those objects, draws its staff
// and answers hit tests. x inside a line is layout units from the line's left
// edge; y of entries is a fine staff position. The drawing context indexes its
// staff entries by staff line.
#pragma once

#include "Score/Pagging/ColumnEntry.h"

#include <tuple>
#include <utility>
#include <vector>

namespace qv {

class CChunk;
class CDrawContext;
class CMeasure;
class CScoreSelection;
class CStaff;
class CSystemLayout;
class CTransaction;
class CVerticalEventChunk;
class ILayoutViewState;
struct CDrawnItem;
struct ChunkGraphicEntry;
struct CRecordPools;

// A passage of an ossia staff: the x range of its run and the run's value.
struct OssiaRange {
    int start = 0;
    int end = 0;
    int value = 0;
};

// Staff-line group flags (the staff's own, adjusted to the staves shown).
enum StaffLineFlags {
    LINE_BARLINE_GROUP = 0x1,
    LINE_BARLINE_FIRST = 0x2,
    LINE_BARLINE_LAST = 0x4,
    LINE_BRACKET_GROUP = 0x10,
    LINE_BRACKET_FIRST = 0x20,
    LINE_BRACKET_LAST = 0x40,
    LINE_BRACE_GROUP = 0x100,
    LINE_BRACE_FIRST = 0x200,
    LINE_BRACE_LAST = 0x400,
    LINE_SUB_BRACKET_GROUP = 0x1000,
    LINE_SUB_BRACKET_FIRST = 0x2000,
    LINE_SUB_BRACKET_LAST = 0x4000,
    LINE_INNER_SUB_BRACKET_GROUP = 0x10000,
    LINE_INNER_SUB_BRACKET_FIRST = 0x20000,
    LINE_INNER_SUB_BRACKET_LAST = 0x40000,
};

// Fine positions of the overlays: the velocity scale runs from 0x7FF900 (0)
// by 44 per step; the tempo scale maps -150..150 % onto the same range.
inline constexpr int OVERLAY_BOTTOM = 0x7FF900;
inline constexpr int OVERLAY_TOP = 0x800F00;
inline constexpr int OVERLAY_VELOCITY_STEP = 44;

// How far what a staff line holds reaches over its top staff line and
// under its bottom one, column by column (step layout units a column; 0
// where nothing reaches out): the outlines the system sets neighbouring
// staves by.
struct StaffSkyline {
    int step = 1;
    std::vector<int> above;
    std::vector<int> below;
};

class CStaffLine {
public:
    // A line outside any layout (tests, tools): no pools, nothing placed.
    CStaffLine() = default;
    CStaffLine(CStaff* pStaff, CSystemLayout* pLayout, CRecordPools* pPools);
    // Gives every record of every list back to its pool.
    ~CStaffLine();
    CStaffLine(const CStaffLine&) = delete;
    CStaffLine& operator=(const CStaffLine&) = delete;

    // ---- construction and extents
    // Appends the measure; the first one gives the line its distances and
    // staff space, every one widens the range of line positions.
    void AddMeasure(CMeasure* pMeasure);
    // Staves of three lines or fewer take the height of a five-line staff.
    void ApplyMinimumExtent();
    int GetStaffHeight() const;
    // Registers the line as a staff entry of the drawing context's page.
    void AddToDrawContext(CDrawContext* pContext, int nLeftIndent, bool bFirst, bool bLast) const;
    // Takes the line's page positions from the drawing context.
    void UpdatePositions(CDrawContext* pContext);

    // ---- placement and records
    // Full: releases and places every chunk, barline and lyric entry of the
    // measures at the columns' offsets. Quick: only the lyric anchors.
    // Without bHitOrder the chunks' entries are not put smallest first: a
    // placement only measured and released at once (the distances' fit)
    // skips that sort; nothing may draw or hit-test it.
    void PlaceChunks(const std::vector<ColumnEntry>& columns, bool bQuick, bool bHitOrder = true);
    // Places the chunks at the layout's columns as drawing the line first
    // does; true when they were not placed yet. Placing takes records from
    // the part's shared pools: pages drawn at once on several threads have
    // their lines placed before.
    bool PlaceForDrawing();
    // Grows the distances above and below the staff to hold what the placed
    // chunks and the lyric lines reach on it, with half a space to spare, so
    // that ledger-line notes, chord symbols and lyrics keep clear of the
    // staves above and below. With a skyline (its step set) also records
    // the line's outlines there.
    void FitDistancesToEntries(StaffSkyline* pSkyline = nullptr);
    void BuildHandles();
    void BuildVelocityPoints();
    void BuildTempoPoints();
    void ReleaseEntries(bool bQuick);
    void ReleaseHandles();
    void ReleaseVelocityPoints();
    void ReleaseTempoPoints();
    // Take the index out of the list its entry or handle is in.
    void RemoveEntry(int nIndex);
    void RemoveHandle(int nIndex);

    // ---- drawing
    void Draw(CDrawContext* pContext, const ILayoutViewState* pState);
    void DrawChunks(CDrawContext* pContext, const ILayoutViewState* pState, const void* pClip);
    void DrawEndItems(CDrawContext* pContext, bool bClipped);
    // Every lyric anchor's event draws its lyrics between its neighbours.
    void DrawLyrics(CDrawContext* pContext);
    void DrawHandles(CDrawContext* pContext);
    // The tempo curve over the notes area: a level at each tempo point's
    // value (continuing from the previous line's last point, else the
    // middle), with the tempo in beats per minute at metronome marks and
    // tempo words.
    void DrawTempoOverlay(CDrawContext* pContext, const std::vector<ColumnEntry>& columns,
                          CStaffLine* pPreviousLine);
    // A bar at every event with notes up to its average velocity; under a
    // crescendo or hairpin the events without a velocity of their own (85)
    // take the value of the ramp from its start to its end velocity.
    void DrawVelocityOverlay(CDrawContext* pContext);
    // The state flags of the line's symbols: black or coloured on paper,
    // active, nudge and show-hidden colours in the view.
    static int StateFlags(const CStaffLine* pLine, const ILayoutViewState* pState);

    // ---- hit tests and queries
    // The smallest chunk entry, then the first barline entry, that contains
    // (x - start x, position << 8), edges included, and passes the filter.
    ChunkGraphicEntry* HitTest(int x, int nPosition, int nMode, int nTool, int nFlags);
    // The measure under a page x and the offset in it; with clamp, points
    // before the line and after it give the first and the last measure.
    bool MeasureAt(int x, bool bClamp, CMeasure** ppMeasure, int* pOffset) const;
    // x - start x - the widths of the measures before it; false when the
    // measure is not in the line.
    bool OffsetInMeasure(const CMeasure* pMeasure, int x, int* pOffset) const;
    // The measures whose boxes, and the matching entries that, meet the
    // selection's band (x on the page, y pixels).
    void CollectMeasuresInRect(CScoreSelection* pSelection, CDrawContext* pContext);
    void CollectItemsInRect(CScoreSelection* pSelection, CDrawContext* pContext, int nMode, int nTool, int nFlags);
    CDrawnItem* FindHandleNear(int nPixelX, int nPixelY);
    // The handle whose anchor (object id, kind, number) equals the triple.
    CDrawnItem* FindHandle(unsigned nObjectId, unsigned nKind, unsigned nNumber);
    CDrawnItem* FindHandleAt(unsigned nKind, unsigned nNumber);
    CVerticalEventChunk* GetFirstVerticalEvent() const;
    // The next chunk of the tag after pAfter (from the first measure for null).
    CChunk* FindChunk(const CChunk* pAfter, unsigned nTag) const;
    int IndexOfLyricEntry(const CChunk* pChunk) const;
    bool IsSpecial() const;
    int GetStaffIndex() const;
    int GetStaffNumber() const;
    int GetOssiaAt(int x) const;
    int GetLyricLineCount() const;
    bool HasLyricLines() const;
    int GetLyricValue() const;
    // The fine position the line draws its lyrics at: its first measure's
    // lyric position, lowered when a head, stem, beam or rest of the line
    // reaches so far down that the first verse would meet it. Set when the
    // line places its chunks.
    int GetDrawnLyricsPos() const { return m_bPlaced ? m_nDrawnLyricsPos : GetLyricValue(); }
    int GetTotalWidth() const;

    // ---- edits
    void SetDistanceAbove(CTransaction* pTransaction, int nValue);
    void SetDistanceBelow(CTransaction* pTransaction, int nValue);
    void SetStaffSpace(CTransaction* pTransaction, int nValue);
    // Lyric line n of every measure: an empty line inserted there (the lines
    // from n on move down), deleted (the lines after it move up), or whether
    // it holds nothing anywhere in the line.
    void InsertLyricLine(CTransaction* pTransaction, int nLine);
    void DeleteLyricLine(CTransaction* pTransaction, int nLine);
    bool IsLyricLineEmpty(int nLine) const;
    // The selected notes of every measure move by the steps (and to the
    // staff above or below), as a dragged note takes them.
    void ShiftPitches(CTransaction* pTransaction, int nSteps, int nStaffChange);
    // With as many measures on both lines, each measure's tempo marks, tempo
    // words and texts move to the other line's measure at the same index.
    void CopyTextsTo(CTransaction* pTransaction, CStaffLine* pOther);
    // Clears and hides the staff in this line, one undo step: its texts go
    // to the nearest regular line (below, else above), its ossia staves are
    // emptied too, and keys and clef changes carry on after the line.
    void DeleteStaff(CTransaction* pTransaction);
    // The staff loses the voice from this line's first measure to its last,
    // or to the staff's end with bToEnd.
    void RemoveVoiceUndoable(CTransaction* pTransaction, int nVoice, bool bToEnd);
    // Sets the velocities of the events under the line drawn from (x1, y1)
    // to (x2, y2); true when a note changed.
    bool ApplyVelocityLine(CTransaction* pTransaction, int x1, int y1, int x2, int y2);
    // Moves every handle of the same kind and number that moves with the
    // selection by (dx, dy).
    void MoveHandles(CTransaction* pTransaction, int dx, int dy, unsigned nKind, unsigned nNumber);

    // The velocity of each event under a ramp from nStart to nEnd by its
    // distance from the first (across the part's columns); events whose
    // notes carry a velocity of their own keep it. Empty when the ramp is
    // flat or there are no events.
    static std::vector<int> InterpolateRamp(const std::vector<CVerticalEventChunk*>& events, int nStart, int nEnd);
    // The fine position of a tempo percentage on the overlay scale.
    static int TempoToPosition(int nValue);
    // The velocity a fine position of the overlay stands for, 1 to 127.
    static int PositionToVelocity(int nFinePosition);

    CSystemLayout* GetLayout() const { return m_pLayout; }
    CRecordPools* GetPools() const { return m_pPools; }
    bool IsPlaced() const { return m_bPlaced; }
    const std::vector<int>& GetChunkEntries() const { return m_chunkEntries; }
    const std::vector<int>& GetBarlineEntries() const { return m_barlineEntries; }
    const std::vector<int>& GetLyricEntries() const { return m_lyricEntries; }
    const std::vector<int>& GetHandles() const { return m_handles; }
    const std::vector<int>& GetVelocityPoints() const { return m_velocityPoints; }
    const std::vector<int>& GetTempoPoints() const { return m_tempoPoints; }
    const std::vector<OssiaRange>& GetOssiaRanges() const { return m_ossiaRanges; }
    ChunkGraphicEntry* GetEntry(int nIndex) const;
    CDrawnItem* GetHandle(int nIndex) const;

    CStaff* m_pStaff = nullptr;
    // The staff's measure in each column of the line, left to right.
    std::vector<CMeasure*> m_measures;
    int m_nDistAbove = 0;     // distance above the staff
    int m_nDistBelow = 0;     // distance below the staff
    // The room above and below the staff that what it holds reaches into,
    // with its clearance (0 where nothing reaches out): how far a page too
    // short for the line may close its distances up.
    int m_nContentAbove = 0;
    int m_nContentBelow = 0;
    int m_nSpace = 1;         // staff space, at least 1
    int m_nTopLinePos = 0x8004;
    int m_nBottomLinePos = 0x8004;
    // Page x where the line starts and ends and y of its top and bottom staff
    // lines, recorded by the last drawing.
    int m_nStartX = 0;
    int m_nTopY = 0;
    int m_nEndX = 1;
    int m_nBottomY = 1;
    // Group flags (LINE_*), set by the layout.
    int m_nFlags = LINE_BARLINE_GROUP;

private:
    void ReleaseList(std::vector<int>* pList);
    void PlaceLyricAnchors(CMeasure* pMeasure, int x);
    // Sets the drawn lyric position from the placed entries.
    void PlaceLyricLine();
    // Moves the placed marks over and under the staff (texts, tempo marks
    // and words, dynamics, jump signs) clear of one another and of the
    // marks over and under the chords and rests, outward from the staff.
    void SetMarksApart();
    bool InOssiaPassage(const ChunkGraphicEntry& entry) const;
    // The selection band relative to the line: x from start x, y fine.
    bool SelectionBand(CScoreSelection* pSelection, CDrawContext* pContext, ChunkGraphicEntry* pBand) const;

    CSystemLayout* m_pLayout = nullptr;
    CRecordPools* m_pPools = nullptr;
    std::vector<OssiaRange> m_ossiaRanges;
    std::vector<int> m_chunkEntries;
    std::vector<int> m_barlineEntries;
    std::vector<int> m_lyricEntries;
    std::vector<int> m_velocityPoints;
    std::vector<int> m_tempoPoints;
    std::vector<int> m_handles;
    bool m_bPlaced = false;
    int m_nDrawnLyricsPos = 0;
    bool m_bTempoBuilt = false;
    bool m_bVelocityBuilt = false;
    bool m_bHandlesBuilt = false;
    int m_nTempoCache = -1;
};

} // namespace qv
