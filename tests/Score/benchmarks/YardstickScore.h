// The yardstick score of the score-model benchmarks: 16 parts (the last a
// piano part of two staves) of 400 measures each, about 26,000 notes, made by
// a seeded generator so that every run and every machine builds the same
// score. Rhythms, chords, rests, clefs, key and time changes are drawn from
// the seed.
#pragma once

#include <cstdint>

namespace qv {

class CQuavermill4Doc;

struct YardstickSize {
    int parts = 16;
    int measures = 400;
};

// The process's peak resident memory so far, in MiB.
double PeakResidentMiB();

// Fills the document with a new yardstick score (its score, transaction and
// ids); returns the number of notes made.
int BuildYardstickScore(CQuavermill4Doc* pDocument, uint32_t nSeed = 20261214, YardstickSize size = {});

} // namespace qv
