#include "Recognition/Locators/StemEnds.h"

#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StemSplit.h"
#include "Recognition/PageAnalysis/BeamTracing.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/RunImage.h"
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
    const bool topFound =
        TraceEnd(stem, topSegment, top, top + m, left, right, params) || traceInside(true, topSegment);
    const bool bottomFound = TraceEnd(stem, bottomSegment, bottom - 1, bottom - 1 - m, left, right, params) ||
                             traceInside(false, bottomSegment);
    if (topFound || bottomFound) {
        if (topSegment.valid)
            topSegment.Normalize();
        if (bottomSegment.valid)
            bottomSegment.Normalize();
    }
}

} // namespace qv
