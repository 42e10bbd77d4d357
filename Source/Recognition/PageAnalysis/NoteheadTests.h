// Shape tests of a notehead candidate beside a stem, measured on the
// run-length page image and scored by fuzzy rules.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"

#include <cstdint>

namespace qv {

class CRunImage;
struct StaveParams;

// A notehead measured beside a stem (or any rectangle).
struct HeadMeasure {
    int32_t result = 0;    // 1: a notehead was accepted
    IntRect candidate;     // the notehead
    int32_t side = 0;      // 1: the head lies left of the rectangle (the stem on its right)
    int32_t confirmed = 0; // set by the solid test; a hollow head is confirmed later
    double score = 0;      // the last fuzzy score
    int32_t position = 0;  // NotePos; odd codes lie in a space
    int32_t hollowPassed = 0;
};

// Is there a notehead at R, reaching from R's edge on the stem side? The
// head is measured on the column profile from that edge; a width that fits
// a solid head is scored by ScoreSolidNotehead (confirmed on success), one
// that fits a hollow head by ScoreHollowNotehead. The accepted head's box
// goes into measure.candidate. Confirming a hollow head with the notehead
// network is the caller's.
bool MeasureNoteheadBeside(const CRunImage& runs, const StaveParams& params, HeadMeasure& measure, bool bHeadLeft,
                           int nPosition, const IntRect& r);

// A hollow notehead at measure.candidate? Phase one scores its width, ink,
// balance and openness; then its hole is traced from both sides and its top
// and bottom edges scored. pw: the staff's mean hollow-head width; W its
// line weight. True when the whole score exceeds 0.9 (measure.confirmed is
// then cleared); measure.hollowPassed after phase one.
bool ScoreHollowNotehead(const CRunImage& runs, HeadMeasure& measure, int pw, int lineWeight);

// A filled notehead at candidate (right and bottom exclusive)? bHeadLeftOfStem:
// the stem is on its right. fw: the staff's mean solid-head width; staffHeight
// its height. *pScore receives the score (1 for a candidate almost all ink);
// true when it exceeds 0.85.
bool ScoreSolidNotehead(const CRunImage& runs, const IntRect& candidate, bool bHeadLeftOfStem, int fw,
                        int staffHeight, double* pScore);

} // namespace qv
