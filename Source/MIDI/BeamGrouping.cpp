/*
 * Finds the beats of a beam group in a small constant table, first by the denominator's row, then
 * by the numerators listed in it.
 */
#include "MIDI/BeamGrouping.h"

namespace qv {

namespace {

struct GroupingRow {
    int denominator;
    int defaultBeats;
    // Numerators with beats of their own, 0-terminated.
    int exceptions[8][2];
};

constexpr GroupingRow kGrouping[] = {
    {2, 1, {}},
    {4, 2, {{2, 1}, {3, 1}, {4, 1}, {6, 3}}},
    {8, 3, {{3, 3}, {4, 2}, {6, 3}, {8, 2}, {9, 3}, {12, 3}}},
};

} // namespace

int GetBeamGroupBeats(int nNumerator, int nDenominator)
{
    for (const GroupingRow& row : kGrouping) {
        if (row.denominator != nDenominator)
            continue;
        for (const auto& exception : row.exceptions) {
            // Pairs left out of the table are zero, which ends the list: 7/8 matches none and gets
            // the row's 3.
            if (exception[0] == 0)
                break;
            if (exception[0] == nNumerator)
                return exception[1];
        }
        return row.defaultBeats;
    }
    return 2;
}

} // namespace qv
