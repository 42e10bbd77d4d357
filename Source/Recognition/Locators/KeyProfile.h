// The accidentals of a key signature read from ink profiles alone: after a
// staff's clef, a run of sharps or flats at the stave positions the clef's
// order of keys prescribes, each sign tested by the counts of black pixels
// in its columns and rows and scored by its shape (a flat's stem and bowl,
// a sharp's two strokes and two bars); at a key change, the naturals that
// cancel the key before it. No network takes part, so the search holds on
// pages where the symbol network names a key's signs poorly.
#pragma once

#include "Recognition/PageAnalysis/PageRects.h"
#include "Recognition/PageAnalysis/StaffTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class CRunImage;

// A key found: the count in the low byte, with one of these.
inline constexpr int kProfileSharps = 0x100;
inline constexpr int kProfileFlats = 0x200;
// What box 0's second word names on entry to a run.
inline constexpr int kProfileSharpKind = 16;
inline constexpr int kProfileFlatKind = 1;
// What the two-stroke scoring names a sign: the accidental bytes of a note.
inline constexpr int kTwoStrokeSharp = 0x80;
inline constexpr int kTwoStrokeNatural = 0x08;

// Box 0 holds the start column (as left and right) and the kind searched
// (as top); a test that accepts a sign writes its rectangle over its box.
using KeyProfileBoxes = std::array<IntRect, 8>;

// A stave position: 128 the bottom line, one step a half space upwards
// (136 the top line of a five-line staff).
using ProfileTable = std::array<int, 7>;

// The search's code of a clef type of the score: 1 treble, 7 the treble
// clefs with an 8, 2 bass, 8 the other F clefs, 3 the C clef on the second
// line, 4 alto, 5 tenor; 0 for the clefs it reads no key under (soprano,
// percussion, tablature, unknown).
int KeyProfileClefCode(int clefType);
// The positions of a clef code's sharps or flats in key order; null for a
// code without a table.
const ProfileTable* KeyProfilePositions(int clefCode, bool flats);

// The zero entries among the first bottom - top entries of the profile; 0
// when bottom <= top.
int CountEmptyEntries(const IntRect& r, const int16_t* profile);
// The first entry equal to t among the n; but where entries rose above
// t - k before it and then one falls below both their running greatest and
// t - k, the index of the last new greatest above t - k. -1 when neither.
int FindPeakColumn(const int16_t* profile, int n, int t, int k);
// The same search from entry last towards entry 0.
int FindPeakColumnFromEnd(const int16_t* profile, int last, int t, int k);
// The least of entries a..b-1 (entry a when b <= a).
int MinOfRange(const int16_t* profile, int a, int b);

// The black run through row y of each column first..end-1 (0 where row y
// is white there), with the greatest and least.
void PlainRunsThroughRow(const CRunImage& runs, int first, int end, int y, std::vector<int>& out, int& greatest,
                         int& least);
// As PlainRunsThroughRow, and where the run through row y (black, or the
// white one where y is white) begins fewer than reach rows above y, the
// black run through the row gap above its beginning is added; where it
// ends fewer than reach rows below y, the one gap below its end.
void ColumnRunsThroughRow(const CRunImage& runs, int first, int end, int y, int gap, int reach, std::vector<int>& out,
                          int& greatest, int& least);

// The upright strokes in columns left..right-1: each black run of a column
// at least minHeight tall within rows top..bottom-1, joined with the runs
// of the columns beside it that overlap it, as (left, top, right, bottom),
// left to right.
std::vector<IntRect> UprightStrokes(const CRunImage& runs, int left, int right, int top, int bottom, int minHeight);

class KeyProfileSearch {
public:
    // What tells an accepted sign's rectangle (and its staff) holds
    // something other than a key's accidental: non-zero then.
    using Rejection = std::function<int(const IntRect&, const StaffEntry&)>;
    // unit: the page's length unit (dpi / 64, at least 1).
    KeyProfileSearch(const CRunImage& runs, int unit, Rejection reject = {});

    // The key after the clef of a staff from the column in box 0's left:
    // the key word (count | kProfileSharps or kProfileFlats, 0 for none or
    // as many of each); the winner's signs are copied into boxes. With
    // shift the start moves a unit where the clef's table asks and every
    // run's signs are offered to the rejection test.
    int FindKeySignatureByProfile(bool shift, int clefCode, KeyProfileBoxes& boxes, const StaffEntry& entry) const;
    // The signs of box 0's kind found in table order from box 0 on (0..7);
    // retry seeks a missing sign once more an octave away.
    int FindAccidentalRun(KeyProfileBoxes& boxes, const ProfileTable& table, bool retry, const StaffEntry& entry,
                          bool quick) const;
    // A flat or sharp at stave position p within the box's columns: its
    // confidence in per mille (0 for none); the box then holds the sign.
    int TestFlatAt(IntRect& box, int p, const StaffEntry& entry) const;
    int TestSharpAt(IntRect& box, int p, const StaffEntry& entry) const;

    // The shape scores: 0, or the confidence in per mille. A flat's box
    // runs a quarter staff height above and below its bowl's row c; a
    // sharp's or natural's box is two strokes of m columns each, q rows
    // above and below c. H is the staff's height.
    int ScoreFlat(const IntRect& box, int c, int H) const;
    int ScoreSharp(const IntRect& box, int c, int m, int q, int H) const;
    int ScoreNatural(const IntRect& box, int c, int m, int q, int H) const;
    // A sign of two upright strokes (the box of its ink) that the network
    // named (kTwoStrokeSharp or kTwoStrokeNatural), scored both as a sharp
    // and as a natural: the kind whose confidence is the greater (a sharp's
    // below 150 per mille counting as none). Against the network's word it
    // wins only with 150 per mille at least: a scan's thinned sharp scores
    // a little as a natural.
    int ScoreTwoStrokeSign(const IntRect& box, const StaffEntry& entry, int named) const;

    // At a key change: how many signs of the previous key (a key word)
    // the naturals right of box cancel, read from the upright strokes
    // (left, top, right, bottom, left to right) and from the ink at the
    // key's later places; 0 when none or too few. The box then holds the
    // naturals, or shrinks to one column when the first is not found.
    int CountCancellingNaturals(int clefCode, int previousKey, IntRect& box, const StaffEntry& entry,
                                const std::vector<IntRect>& strokes) const;

    const CRunImage& Runs() const { return m_runs; }
    int Unit() const { return m_unit; }
    // On a page whose staves were read from the specks a scan's threshold
    // left of their lines, a sign's thin strokes are beads too: a flat's
    // stem is then measured with the gaps down each column bridged.
    void SetBeadedStrokes(bool beaded) { m_beaded = beaded; }

private:
    struct Profile {
        std::vector<int16_t> v;
        int16_t min = 0, max = 0, mean = 0;
        int Size() const { return int(v.size()); }
        int At(int i) const { return i >= 0 && i < Size() ? v[std::size_t(i)] : 0; }
    };
    Profile Columns(int left, int top, int right, int bottom) const;
    Profile Rows(int left, int top, int right, int bottom) const;
    // Columns(), and on a page of beaded strokes each column's white gaps
    // of a quarter staff height or less between ink counted as ink.
    Profile StrokeColumns(int left, int top, int right, int bottom, int H) const;
    // The black run through (x, y) joined to the runs a quarter staff
    // height or less above and below it, bead to bead, within rows
    // top..bottom-1: its length, 0 where (x, y) is white.
    int BeadedRunThroughRow(int x, int y, int top, int bottom, int H) const;
    // TestSharpAt() on a plain page. On a beaded one a sharp may have lost
    // its upright strokes but for beads, its two thick bars left:
    // TestBeadedSharpAt() finds it by the bars.
    int TestPlainSharpAt(IntRect& box, int p, const StaffEntry& entry) const;
    int TestBeadedSharpAt(IntRect& box, int p, const StaffEntry& entry) const;
    // Whether a column between left and right holds ink over three
    // quarters of the rows from the sign's bottom to the bottom line, or
    // from the top line to the sign's top: a stroke of the sign's height,
    // which no sharp has there.
    bool TallInkBesideSign(int left, int right, int top, int bottom, int lineTop, int lineBottom, int H) const;
    // The column profiles of a two-stroke sign's box (2m columns) above and
    // below row c; false where its top and bottom thirds or its halves show
    // no strokes, so that no sign stands there.
    bool TwoStrokeHalves(const IntRect& box, int c, int m, Profile& upper, Profile& lower) const;
    // The points of the band between a two-stroke sign's strokes around
    // its middle row: ink and paper in it, paper in at least half of it.
    static int PointsBetweenStrokes(const Profile& middle);
    // The row of stave position p at column x and the staff height there;
    // false where the staff has no lines.
    bool PositionRow(const StaffEntry& entry, int x, int p, int& c, int& H, int& top, int& bottom) const;
    // The test of the kind at p, with the octave retry where allowed.
    int TestAt(int kind, IntRect& box, int p, bool retry, const StaffEntry& entry) const;
    int Reject(const IntRect& r, const StaffEntry& entry) const { return m_reject ? m_reject(r, entry) : 0; }

    const CRunImage& m_runs;
    int m_unit;
    Rejection m_reject;
    bool m_beaded = false;
};

} // namespace qv
