#include "Recognition/Locators/StemEnds.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemSplit.h"
#include "Recognition/PageAnalysis/BeamTracing.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/StaveParams.h"

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Traces both sides of the stem from startY towards limitY and joins them
// into the end's segment.
bool TraceEnd(CLocStem& stem, BeamSegment& end, int startY, int limitY, int leftLimit, int rightLimit,
              StaveParams& params)
{
    const CRunImage& runs = stem.pLocator->Runs();
    BeamSegment left, right;
    left.pLocator = right.pLocator = stem.pLocator;
    int foundLeft = TraceBeamFromStem(left, runs, stem.StemRect.left - 1, startY, leftLimit, limitY, params);
    int foundRight = TraceBeamFromStem(right, runs, stem.StemRect.right, startY, rightLimit, limitY, params);
    // A beam leaves the stem at its end: a band further in (a line of a
    // stack at the other end of a short stem) is not this end's. Each side
    // is held to that before the two are joined: on a scan a ledger line by
    // the head, thickened to a beam's weight, is traced on the side the beam
    // leaves free, and joined with the beam it tilts the end's line so far
    // that the line no longer joins its neighbours' into one beam.
    const int s = params.staff->lineSpacing;
    const auto keepAtEnd = [&](BeamSegment& side, int& found) {
        if (found && std::abs(side.y0 - startY) > (s + 1) / 2) {
            side.Reset();
            found = 0;
        }
    };
    keepAtEnd(left, foundLeft);
    keepAtEnd(right, foundRight);
    if (!(foundLeft || foundRight) || BeamSegment::JoinSides(end, left, right) == 0)
        return false;
    if (std::abs(end.YAt((stem.StemRect.left + stem.StemRect.right) / 2) - startY) > (s + 1) / 2) {
        end.Reset();
        return false;
    }
    return true;
}

// On a page whose stems a scan left as beads, a stem between the staff and
// a beam off it keeps no ink where it crosses no line: the stroke stops at
// the outer line or at its last bead, up to two spaces short of the beam.
// Past the end, in the stem's own columns, the rows up to the beam are
// white or thin (beads), and the beam is a band of rows black along two
// spaces through the stem; a band of a stack, with the white between its
// lines, counts as one. The row one past the band's outer edge, or -1 where
// something wider than a bead (a head, a letter) or nothing stands there.
int BeamPastBeadedEnd(const CLocStem& stem, bool atTop, const StaveParams& params)
{
    const CRunImage& runs = stem.pLocator->Runs();
    const IntRect& r = stem.StemRect;
    const int s = params.staff->lineSpacing;
    const int reach = 2 * s + s / 2;
    const int step = atTop ? -1 : 1;
    const int from = atTop ? r.top - 1 : r.bottom;
    // The widest black run of the row that meets the stem's columns.
    const auto widthAt = [&](int y) {
        int widest = 0;
        for (int x = std::max(0, r.left - 1); x <= r.right && x < runs.Width(); ++x) {
            int16_t start = int16_t(x), end = 0;
            if (runs.FindRunInRow(start, end, y) == 0) {
                widest = std::max(widest, end - start);
                x = end;
            }
        }
        return widest;
    };
    // A beam past the middle between this staff and its neighbour is the
    // neighbour's (a stroke of a word between the staves runs on to it).
    int limit = atTop ? 0 : runs.Height() - 1;
    const StaffTable* pTable = stem.pLocator->Table();
    if (pTable != nullptr && params.staff >= pTable->entries && params.staff < pTable->entries + pTable->staffCount) {
        const int i = int(params.staff - pTable->entries);
        const int x = (r.left + r.right) / 2;
        if (!atTop)
            limit = stem.pLocator->MidYBelowStave(i, x);
        else if (i > 0)
            limit = stem.pLocator->MidYBelowStave(i - 1, x);
    }
    int bandRows = 0, outer = -1, white = 0;
    for (int k = 0; k < reach + 2 * s; ++k) {
        const int y = from + step * k;
        if (y < 0 || y >= runs.Height() || (atTop ? y < limit : y > limit))
            break;
        const int w = widthAt(y);
        if (w >= 2 * s) {
            ++bandRows;
            outer = y + step;
            white = 0;
            continue;
        }
        if (bandRows == 0) {
            if (w >= s || k >= reach)
                return -1;
            continue;
        }
        if (++white > s / 2)
            break;
    }
    return bandRows >= std::max(3, s / 4) ? outer : -1;
}

} // namespace

void DetectStemEnds(CLocStem& stem, StaveParams& params)
{
    IntRect& r = stem.StemRect;
    if (r.IsEmpty() || stem.pLocator == nullptr)
        throw CLocExc_BadRect(r);
    const int pageWidth = stem.pLocator->PageWidth(), pageHeight = stem.pLocator->PageHeight();
    const int W = params.flaggedHeadWidth.mean;
    const int left = std::max(0, r.left - W), right = std::min(pageWidth, r.right + W);
    const int top = std::max(0, r.top), bottom = std::min(pageHeight, r.bottom);
    const int height = bottom - top;
    const int m = 3 * height / 4;
    BeamSegment& topSegment = stem.EndSegmentRaw(0);
    BeamSegment& bottomSegment = stem.EndSegmentRaw(1);
    topSegment.Reset();
    bottomSegment.Reset();

    // A stub beyond a gap: the beam may start inside it. The stroke may
    // have run on over more than one gap (on a scan, through a word under
    // the beam, whose letters leave gaps of their own): each gap within a
    // third of the stem from the end is tried, the nearest first.
    const auto traceInside = [&](bool atTop, BeamSegment& segment) {
        const int end = atTop ? top : bottom - 1;
        const int inward = atTop ? 1 : -1;
        int from = end, first = -1, last = -1;
        while (FindStemGap(stem, true, from, atTop ? bottom : top, r.left, r.right, first, last)) {
            const int piece = std::abs(last - end);
            if (piece >= height / 3)
                return false;
            const int startY = last + inward;
            if (piece > 3 && TraceEnd(stem, segment, startY, startY + inward * m, left, right, params)) {
                (atTop ? r.top : r.bottom) = atTop ? startY : last;
                return true;
            }
            from = last;
        }
        return false;
    };
    bool topFound =
        TraceEnd(stem, topSegment, top, top + m, left, right, params) || traceInside(true, topSegment);
    bool bottomFound = TraceEnd(stem, bottomSegment, bottom - 1, bottom - 1 - m, left, right, params) ||
                       traceInside(false, bottomSegment);
    // A beaded stem that traced no beam at either end and stops short of
    // one reaches it (at one end only: a beam past the other end of a stem
    // that has one is another group's).
    if (stem.pLocator->BeadedStrokes() && !topFound && !bottomFound) {
        for (const bool atTop : {true, false}) {
            const int outer = BeamPastBeadedEnd(stem, atTop, params);
            if (outer < 0)
                continue;
            BeamSegment& segment = atTop ? topSegment : bottomSegment;
            const int s = params.staff->lineSpacing;
            const int end = atTop ? outer + 1 : outer - 1;
            const int inner = atTop ? end + 3 * (bottom - end) / 4 : end - 3 * (end - top) / 4;
            // A trace not taken teaches the staff no beam thickness; a band
            // thinner than two fifths of a space is a tie's or a slur's.
            const WeightedThickness learnt = params.beamThickness;
            if (TraceEnd(stem, segment, end, inner, left, right, params) &&
                5 * std::abs(segment.thickness) >= 2 * s) {
                (atTop ? r.top : r.bottom) = atTop ? end : outer;
                (atTop ? topFound : bottomFound) = true;
                break;
            }
            segment.Reset();
            params.beamThickness = learnt;
        }
    }
    if (topFound || bottomFound) {
        if (topSegment.valid)
            topSegment.Normalize();
        if (bottomSegment.valid)
            bottomSegment.Normalize();
    }
}

} // namespace qv
