// CLocStrokeScan: finds the thin vertical strokes of a staff from which its
// stems are set up. For each measure stretch of a staff the page locator sets
// two finders up (the second accepting strokes 2 pixels wider) and lets them
// scan the three bands of the stretch (above, on and below the staff) column
// by column. Each finder keeps its strokes, at most 1000, by decreasing left
// edge (equal left edges by decreasing top).
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>
#include <vector>

namespace qv {

class CLocMgr;
class CPageLocator;
class CRunImage;
struct StaffEntry;

inline constexpr int kMaxStrokes = 1000;

// Strokes as (left, top, right, bottom), right and bottom exclusive.
struct StrokeList {
    int16_t count = 0;
    ShortRect strokes[kMaxStrokes];
};

// A measure stretch of a staff: its x range and three bands over it
// (above the staff, the staff, below the staff).
struct StaffStretch {
    int32_t left = 0;
    int32_t right = 0;
    ShortRect bands[3];
};

class CLocStrokeScan {
public:
    CLocStrokeScan(const CRunImage* pRuns, CPageLocator* pLocator);

    void Reset();
    // A new staff empties the list.
    void SetStaff(int nStaff);
    // Managers whose items cut strokes (chord diagrams, clefs); either may
    // be null.
    void SetCutters(const CLocMgr* pChordDiagrams, const CLocMgr* pClefs);
    // A page turned level: its thin strokes may step aside (CarryOverStep).
    void SetPageTurned(bool bTurned) { m_pageTurned = bTurned; }
    // The page's staves were read from the specks a scan left of their
    // lines: its thin strokes are beads too, ink where they cross a line
    // and little between, and a second scan bridges their gaps.
    void SetBeadedStrokes(bool bBeaded) { m_beadedStrokes = bBeaded; }
    // Stores the staff entries (above and below may be null), the two
    // profile buffers (as wide as the page) and the stretch, and scans its
    // three bands. nWidth -1: the widest stroke follows from the staff's
    // line weight. Returns 1.
    int SetUp(const StaffEntry* pAbove, const StaffEntry* pStaff, const StaffEntry* pBelow, int16_t* pProfile,
              int16_t* pScratch, const StaffStretch& stretch, int nWidth);
    // The widest stroke a finder set up with width -1 accepts (exclusive).
    static int DefaultWidthMax(const StaffEntry& staff);
    // Joins a beamed stem's two pieces a dropout parted (beaded pages).
    void JoinAcrossDropouts();
    // Drops every stroke that lies within its neighbour in the list.
    void RemoveContained();

    const StrokeList& Strokes() const { return m_list; }
    int WidthMax() const { return m_widthMax; }

    // The steps of a scan, open to tests.
    void ScanBand(const ShortRect& band);
    // The black extent of column x through row y, white gaps of at most
    // GapMax rows bridged: 1 with [top, bottom), or 0 when y lies in a longer
    // white gap, with the gap in [top, bottom).
    int FollowColumn(int x, int y, int& top, int& bottom) const;
    bool Widen(ShortRect& stroke) const;
    // Past the end of the stroke whose first column is x (the row after
    // bottom going down, before top going up), a thin run that steps aside
    // from that column and goes on for half a space carries the stroke on.
    void CarryOverStep(int x, int& top, int& bottom, bool down) const;
    bool CheckWidth(ShortRect& stroke) const;
    bool CheckStaff(const ShortRect& stroke) const;
    bool TrimBy(const CLocMgr* pManager, ShortRect& stroke) const;
    // Whether the stroke's top (bottom) end lies in a beam: thick, rows of
    // a beam's thickness about the end (a line is thinner); else any row
    // within half a space inside it.
    bool EndsInABeam(const ShortRect& stroke, bool top, bool thick) const;
    // Whether white gaps nearly a space tall (a stave line's thickness short
    // of it or less) cut the stroke in two places or more, and none of its
    // pieces is as long as two spaces and a half.
    bool OnlyBeadsBeyondAShortPiece(const ShortRect& stroke) const;
    // Whether the stroke's top (bottom) end lies in a head: rows a head wide
    // within half a space inside it.
    bool EndsInAHead(const ShortRect& stroke, bool top) const;
    // 0 when the list is full.
    int Add(const ShortRect& stroke);

    void SetGeometry(int nThresholdMin, int nGapMax, int nWidthMax);

private:
    bool Merge(int i, const ShortRect& stroke);
    void MoveToPlace(int i);
    void Insert(int at, const ShortRect& stroke);
    void Remove(int at);

    const CRunImage* m_pRuns;
    CPageLocator* m_pLocator;
    const CLocMgr* m_pChordDiagrams = nullptr;
    const CLocMgr* m_pClefs = nullptr;
    int16_t m_staff = 0;
    int16_t m_lookAhead = 1;
    int16_t m_thresholdMin = 0;
    int16_t m_gapMax = 0;
    int16_t m_probeCount = 2;
    int16_t m_widthMax = 0;
    bool m_pageTurned = false;
    bool m_beadedStrokes = false;
    // The beads' second scan is running (its gaps as tall as a space).
    bool m_bridging = false;
    int16_t* m_pProfile = nullptr;
    int16_t* m_pScratch = nullptr;
    const StaffEntry* m_pAbove = nullptr;
    const StaffEntry* m_pStaff = nullptr;
    const StaffEntry* m_pBelow = nullptr;
    StaffStretch m_stretch;
    StrokeList m_list;
    // While the beads are scanned: the strokes the plain scan found as tall
    // as a stem.
    std::vector<ShortRect> m_plainStrokes;
    // And its shorter strokes that end in a beam, with the ends that do.
    struct BeamedStroke {
        ShortRect stroke;
        bool top, bottom;
    };
    std::vector<BeamedStroke> m_beamedStrokes;
};

} // namespace qv
