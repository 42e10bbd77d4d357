// The key after a clef read sign by sign: signs set so close that no blank
// column parts them, each counted only at its clef's place, naturals
// before a change, and a flat whose stroke meets its bowl on a line.
#include "Recognition/Glyphon/SymbolCodes.h"
#include "Recognition/Locators/KeySignInk.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Score/Clef.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

constexpr int kSpace = 20;
constexpr int kTop = 100; // the top line's first row; lines are 3 rows
constexpr int kSharp = glyphon::code::Sharp, kFlat = glyphon::code::Flat;

// A staff with signs drawn on it; the engine names a box only when it is
// one drawn sign's (give or take the line a stroke ends on), so a sign read
// with a neighbour's ink, or in pieces, is named nothing.
struct KeyStaff {
    KeyStaff() : bits(600, 320), entry(LevelStaffEntry(0, 600, kTop, kSpace))
    {
        for (int j = 0; j < 5; ++j)
            bits.Fill(0, kTop + j * kSpace, 600, kTop + j * kSpace + 3);
    }
    // The middle row of a place counted in half spaces above the bottom
    // line.
    static int RowOf(int place) { return kTop + 4 * kSpace + 1 - place * kSpace / 2; }

    // Two strokes three spaces tall and two bars, 18 columns wide. With
    // bBroken, as a scan leaves it: the bars and the middles of the strokes,
    // two spaces tall, which the engine names nothing.
    void Sharp(int left, int place, bool bBroken = false)
    {
        const int c = RowOf(place), half = bBroken ? 20 : 30;
        bits.Fill(left + 4, c - half, left + 6, c + half);
        bits.Fill(left + 12, c - half, left + 14, c + half);
        bits.Fill(left, c - 9, left + 18, c - 4);
        bits.Fill(left, c + 4, left + 18, c + 9);
        if (!bBroken)
            signs[{left, c - 30, left + 18, c + 30}] = kSharp;
    }
    void Natural(int left, int place)
    {
        const int c = RowOf(place);
        bits.Fill(left, c - 30, left + 2, c + 8);
        bits.Fill(left + 9, c - 8, left + 11, c + 30);
        bits.Fill(left, c - 9, left + 11, c - 4);
        bits.Fill(left, c + 4, left + 11, c + 9);
        signs[{left, c - 30, left + 11, c + 30}] = glyphon::code::Natural;
    }
    // A stroke and a bowl half a space above its foot, 14 columns wide.
    // With bJoinOnLine the bowl stands one column off the stroke, joined to
    // it only by a bar as thin as a line, on the line's rows. A flat set
    // lower rows lower stays at its place within a quarter space.
    void Flat(int left, int place, bool bJoinOnLine = false, int lower = 0)
    {
        const int c = RowOf(place) + lower;
        const int foot = c + kSpace / 2;
        bits.Fill(left, c - 36, left + 2, foot);
        const int bowl = bJoinOnLine ? left + 3 : left + 2;
        bits.Fill(bowl, c - 6, left + 14, c - 3);
        bits.Fill(left + 11, c - 6, left + 14, foot);
        bits.Fill(bowl, foot - 3, left + 14, foot);
        if (bJoinOnLine) {
            // The bar joining them lies on the line the bowl crosses.
            const int line = kTop + (foot - kTop) / kSpace * kSpace;
            bits.Fill(left, line, left + 14, line + 3);
            bits.Fill(bowl, c - 6, bowl + 1, foot);
        }
        signs[{left, c - 36, left + 14, foot}] = kFlat;
    }

    KeySignInkResult Read(int clefType, bool naturalsFirst = false) const
    {
        const KeySignInkPage page{[this](int x, int y) { return bits.Get(x, y); },
                                  [this](const IntRect& r) { return CodeOf(r); },
                                  bits.info.width, bits.info.height};
        return ReadKeySignatureInk(page, entry, clefType, 40, 400, kTop - 3 * kSpace, kTop + 7 * kSpace, naturalsFirst);
    }

    int CodeOf(const IntRect& r) const
    {
        for (const auto& [sign, code] : signs)
            if (std::abs(sign.left - r.left) <= 3 && std::abs(sign.top - r.top) <= 3 &&
                std::abs(sign.right - r.right) <= 3 && std::abs(sign.bottom - r.bottom) <= 3)
                return code;
        return 0;
    }
    struct Less {
        bool operator()(const IntRect& a, const IntRect& b) const
        {
            return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
        }
    };
    TestPage bits;
    StaffEntry entry;
    std::map<IntRect, int, Less> signs;
};

TEST(KeySignInk, SignsSetWithoutAColumnBetweenThemAreReadOneByOneAtTheirClefsPlaces)
{
    struct Case {
        const char* what;
        int clefType;
        bool flats;
        std::vector<int> places; // as drawn, left to right, 18 columns apart
        int count;
    };
    const std::vector<Case> cases = {
        {"four treble sharps", CClefChunk::TYPE_TREBLE, false, {8, 5, 9, 6}, 4},
        {"seven treble sharps", CClefChunk::TYPE_TREBLE, false, {8, 5, 9, 6, 3, 7, 4}, 7},
        // A sign off its place ends the key: the fourth here is a space low.
        {"a treble sharp off its place", CClefChunk::TYPE_TREBLE, false, {8, 5, 9, 4}, 3},
        // The same signs after a bass clef stand a line too high throughout.
        {"treble sharps after a bass clef", CClefChunk::TYPE_BASS, false, {8, 5, 9, 6}, 0},
        // An alto key's fifth sharp set an octave below the order's place;
        // a treble clef's first an octave below is no key.
        {"alto sharps, the fifth an octave low", 4, false, {7, 4, 8, 5, 2}, 5},
        {"a treble sharp an octave low", CClefChunk::TYPE_TREBLE, false, {1}, 0},
        {"three bass flats", CClefChunk::TYPE_BASS, true, {2, 5, 1}, 3},
        {"no key after a percussion clef", CClefChunk::TYPE_PERCUSSION, false, {8, 5}, 0},
        {"no key after an unknown clef", 0, false, {8, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyStaff staff;
        std::vector<IntRect> drawn;
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            const int left = 50 + int(k) * 18;
            c.flats ? staff.Flat(left, c.places[k]) : staff.Sharp(left, c.places[k]);
        }
        const KeySignInkResult key = staff.Read(c.clefType);
        EXPECT_EQ(key.count, c.count);
        ASSERT_EQ(int(key.boxes.size()), c.count);
        if (c.count == 0)
            continue;
        EXPECT_EQ(key.flats, c.flats);
        auto it = staff.signs.begin();
        for (int k = 0; k < c.count; ++k, ++it)
            EXPECT_EQ(staff.CodeOf(key.boxes[std::size_t(k)]), it->second) << "sign " << k;
        EXPECT_EQ(key.rect.left, key.boxes.front().left);
        EXPECT_EQ(key.rect.right, key.boxes.back().right);
    }
}

TEST(KeySignInk, ASignASpaceOrMoreAfterTheKeysLastIsNotTheKeys)
{
    // Four treble sharps set closely, and a fifth at the next sharp's place
    // a space and a half on (on a scan, the first note's sign or a rest
    // the network names a sharp): the key has four. Set as closely as the
    // others, it is the key's fifth.
    for (const auto& [left, count] : {std::pair{152, 4}, std::pair{122, 5}}) {
        KeyStaff staff;
        const int places[] = {8, 5, 9, 6};
        for (int k = 0; k < 4; ++k)
            staff.Sharp(50 + k * 18, places[k]);
        staff.Sharp(left, 3);
        EXPECT_EQ(staff.Read(CClefChunk::TYPE_TREBLE).count, count) << "fifth sharp at " << left;
    }
}

TEST(KeySignInk, ASignTheEngineNamesNothingCountsAtItsPlaceBesideSignsItNames)
{
    // Treble sharps 18 columns apart; 's' a sharp the engine names, 'b' one
    // the scan broke, 'h' a note's head (a space and a quarter wide, under
    // a space tall) at the next sharp's place.
    struct Case {
        const char* what;
        std::vector<int> places;
        const char* kinds;
        int count;
    };
    const std::vector<Case> cases = {
        {"five, the first, second and last broken", {8, 5, 9, 6, 3}, "bbssb", 5},
        {"four broken beside one named", {8, 5, 9, 6, 3}, "bbsbb", 5},
        {"two broken beside one named", {8, 5, 9}, "sbb", 1},
        {"five broken", {8, 5, 9, 6, 3}, "bbbbb", 5},
        {"four broken", {8, 5, 9, 6}, "bbbb", 0},
        {"a broken sign off its place", {8, 5, 2}, "ssb", 2},
        {"a head at the third sharp's place", {8, 5, 9}, "ssh", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyStaff staff;
        for (std::size_t k = 0; k < c.places.size(); ++k) {
            const int left = 50 + int(k) * 18;
            const int row = KeyStaff::RowOf(c.places[k]);
            if (c.kinds[k] != 'h')
                staff.Sharp(left, c.places[k], c.kinds[k] == 'b');
            else
                staff.bits.Fill(left, row - 8, left + 24, row + 8);
        }
        const KeySignInkResult key = staff.Read(CClefChunk::TYPE_TREBLE);
        EXPECT_FALSE(key.flats);
        EXPECT_EQ(key.count, c.count);
    }
}

TEST(KeySignInk, TheBarsOfASharpWhoseStrokesAScanLostAreOneShape)
{
    // A staff 11 rows a space apart (a 200 dpi page), lines two rows thick,
    // and a sharp of which only its two bars are left, parted by six rows
    // with a line between them: half a space, rounded up. Taken as two
    // shapes, each too small for a sign, the key ended before it.
    constexpr int space = 11, top = 60;
    TestPage bits(200, 160);
    for (int j = 0; j < 5; ++j)
        bits.Fill(0, top + j * space, 200, top + j * space + 2);
    bits.Fill(50, top + 14, 60, top + 20);
    bits.Fill(50, top + 26, 60, top + 32);
    const KeySignInkPage page{[&bits](int x, int y) { return bits.Get(x, y); }, [](const IntRect&) { return 0; },
                              bits.info.width, bits.info.height};
    const std::vector<IntRect> shapes = KeySignShapes(page, LevelStaffEntry(0, 200, top, space), {40, 30, 120, 140});
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].top, top + 14);
    EXPECT_EQ(shapes[0].bottom, top + 32);
}

TEST(KeySignInk, AFlatWhoseStrokeMeetsItsBowlOnALineIsOneSign)
{
    // Lifting the line off parts the stroke from the bowl; the reader puts
    // them together again (else the stroke alone is named nothing and the
    // key ends at the first flat).
    KeyStaff staff;
    staff.Flat(50, 4, true);
    staff.Flat(66, 7, true);
    staff.Flat(82, 3, true);
    const KeySignInkResult key = staff.Read(CClefChunk::TYPE_TREBLE);
    EXPECT_TRUE(key.flats);
    EXPECT_EQ(key.count, 3);
}

TEST(KeySignInk, AScansSpeckBeyondTheLineUnderAFlatIsNoPartOfIt)
{
    // Three bass flats, the first with its foot three rows above the
    // bottom line. A speck of 3 x 3 pixels just under the line, in the
    // flat's columns, lay within half a space of its foot and was taken in
    // as a fragment of its stroke: the flat then reached a space lower,
    // was named nothing and stood off its place, and the key read none.
    for (const bool speck : {false, true}) {
        SCOPED_TRACE(speck ? "with the speck" : "without");
        KeyStaff staff;
        staff.Flat(50, 2, false, 7);
        staff.Flat(66, 5);
        staff.Flat(82, 1);
        if (speck)
            staff.bits.Fill(55, kTop + 4 * kSpace + 6, 58, kTop + 4 * kSpace + 9);
        const KeySignInkResult key = staff.Read(CClefChunk::TYPE_BASS);
        EXPECT_TRUE(key.flats);
        EXPECT_EQ(key.count, 3);
    }
}

TEST(KeySignInk, AChangeMayBeginWithTheNaturalsThatCancelTheOldKey)
{
    // Two sharps to one flat: F and C naturals, then B flat. Where no change
    // may stand the naturals are no key's, and the key is not read past
    // them.
    KeyStaff staff;
    staff.Natural(50, 8);
    staff.Natural(68, 5);
    staff.Flat(86, 4);
    const KeySignInkResult change = staff.Read(CClefChunk::TYPE_TREBLE, true);
    EXPECT_EQ(change.naturals.size(), 2u);
    EXPECT_TRUE(change.flats);
    EXPECT_EQ(change.count, 1);
    EXPECT_EQ(change.rect.left, 50);
    EXPECT_EQ(change.rect.right, 100);
    EXPECT_EQ(staff.Read(CClefChunk::TYPE_TREBLE).count, 0);
}

} // namespace
} // namespace qv::test
