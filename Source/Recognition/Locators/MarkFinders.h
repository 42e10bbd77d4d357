// The shapes of the marks that stand above and below a note group: dots
// (staccato and augmentation), accents, wedges (strong accents and the
// up-bow), fermatas, the down-bow and tenuto lines, each found on the run
// image inside a zone, and the six zone tests that the marks step of a note
// group runs with them. Every finder only reads the page: a zone that finds
// nothing, or lies off the page, answers false or 0.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CRunImage;

// Left, top, right, bottom; right and bottom exclusive.
using MarkZone = ShortRect;

// The mark bits of a note group (MarkFlags); the rectangle of bit 1 << i is
// MarkRects[i].
enum MarkBit : int32_t {
    MarkUpBow = 0x1,
    MarkDownBow = 0x2,
    MarkFermataAbove = 0x4,
    MarkFermataBelow = 0x8,
    MarkAccentAbove = 0x10,
    MarkAccentBelow = 0x20,
    MarkStrongAccentAbove = 0x40,
    MarkStrongAccentBelow = 0x80,
    MarkTenutoAbove = 0x100,
    MarkTenutoBelow = 0x200,
    MarkStaccatoAbove = 0x400,
    MarkStaccatoBelow = 0x800,
    MarkInvMordentAbove = 0x1000,
    MarkInvMordentBelow = 0x2000,
    MarkMordentAbove = 0x4000,
    MarkMordentBelow = 0x8000,
};
// The index of a single mark bit in MarkRects.
int MarkIndex(int32_t bit);

// What a zone test measures a group by: its rectangle (stem and heads), the
// staff's line weight (black pixels per column through all its lines), the
// mean solid head width and the y of the top and bottom line at the group.
struct MarkGroup {
    MarkZone group;
    int lineWeight = 0;
    int headWidth = 0;
    int topY = 0;
    int botY = 0;
};

// A mark found by a zone test: its bits and the rectangles of the one above
// and the one below.
struct MarkFind {
    int32_t bits = 0;
    MarkZone above;
    MarkZone below;
};

// ---- finders --------------------------------------------------------------
// A compact convex blob (a dot); its rightmost column, 0 when none. out is
// (left, top, right, bottom + 1).
int FindDot(const CRunImage& runs, MarkZone zone, int minSize, int maxSize, int rightMargin, MarkZone& out);
// Two strokes meeting at a point on the right (>).
bool FindAccent(const CRunImage& runs, MarkZone zone, int W, int b, MarkZone& out);
// Two straight strokes meeting at a point: a V when bPointDown, else a ^.
// meanLeft and meanRight are the strokes' mean widths, -1 for a filled shape.
bool FindWedge(const CRunImage& runs, MarkZone zone, int W, int b, bool bPointDown, MarkZone& out, int& meanLeft,
               int& meanRight);
// An arc with a dot inside, opening downward (above the notes) or upward.
bool FindFermata(const CRunImage& runs, MarkZone zone, int W, int b, bool bOpensUp, MarkZone& out, int& meanLeft,
                 int& meanRight);
// A bar with two legs hanging down.
bool FindDownBow(const CRunImage& runs, MarkZone zone, int W, MarkZone& out);
// A short thick horizontal line, the nearest to the group first.
bool FindTenuto(const CRunImage& runs, MarkZone zone, int W, int b, MarkZone& out, bool bBelow);
// The column of [x0, x1] whose black run through row y reaches farthest
// below (above) it, runs of limit or longer not counted; columns are
// visited from the middle out, the first largest wins; x0 when none reaches.
int FarthestRunBelow(const CRunImage& runs, int x0, int x1, int y, int limit);
int FarthestRunAbove(const CRunImage& runs, int x0, int x1, int y, int limit);

// ---- zone tests -----------------------------------------------------------
MarkFind DetectFermatas(const CRunImage& runs, const MarkGroup& g);
MarkFind DetectBowings(const CRunImage& runs, const MarkGroup& g);
MarkFind DetectAccents(const CRunImage& runs, const MarkGroup& g);
MarkFind DetectStrongAccents(const CRunImage& runs, const MarkGroup& g);
MarkFind DetectTenutos(const CRunImage& runs, const MarkGroup& g);
MarkFind DetectStaccatos(const CRunImage& runs, const MarkGroup& g);

// The zone cut to the page; empty (all 0) when nothing is left.
MarkZone ClipZoneToPage(const CRunImage& runs, int left, int top, int right, int bottom);

} // namespace qv
