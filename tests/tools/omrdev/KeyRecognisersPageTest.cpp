// The key-signature recognisers on engraved keys in five clefs (pages/
// keys-five-clefs.musicxml, Verovio at 300 dpi: staves 0 to 4 treble,
// bass, alto, tenor and soprano, one system, then the same again). Each
// recogniser tries its own clef's places on every stave; what one finds is
// a row of its own kind, at most seven signs, every sign confirmed by the
// symbol network.
#include "LocatedPage.h"

#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/KeySignatureRecognizer.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/PageLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

std::string Page(int n)
{
    return std::string(OMRDEV_PAGES_DIR) + "/keys-five-clefs-verovio-300dpi-p" + std::to_string(n) + "-g4.tif";
}

// (stave, count) of a group's records, their kind checked.
std::multiset<std::pair<int, int>> Rows(const KeyCandidateGroup& group, int accidental)
{
    std::multiset<std::pair<int, int>> rows;
    for (int k = 0; k < group.count; ++k) {
        const KeySignatureCandidate& c = group.records[std::size_t(k)];
        EXPECT_EQ(c.accidental, accidental);
        EXPECT_GE(c.count, 2);
        EXPECT_LE(c.count, 7);
        rows.emplace(c.stave, c.count);
    }
    return rows;
}

} // namespace

TEST(KeyRecognisersPage, SharpsAndNaturalsAreFoundRowByRowAtTheirClefsPlaces)
{
    LocatedPage page(Page(1));
    CPageLocator& locator = *page.locator;
    // Treble sharps: the changes to two, three, four and five sharps of the
    // treble staff, and the courtesy six at its end; seven sharps on the
    // second system's treble staff, after the six at its start.
    auto pGroup = std::make_unique<KeyCandidateGroup>();
    TrebleSharpSignatureRecognizer(&locator).RunAllStaves(*pGroup);
    const auto treble = Rows(*pGroup, 0);
    for (int n : {2, 3, 4, 5, 6})
        EXPECT_EQ(treble.count({0, n}), 1u) << n;
    EXPECT_EQ(treble.count({5, 7}), 1u);
    // The bass clef's sharps stand a line lower: the bass recogniser finds
    // the bass staff's rows, not the treble staff's.
    pGroup = std::make_unique<KeyCandidateGroup>();
    BassSharpSignatureRecognizer(&locator).RunAllStaves(*pGroup);
    const auto bass = Rows(*pGroup, 0);
    EXPECT_GE(bass.count({1, 5}), 1u);
    EXPECT_EQ(bass.count({0, 5}), 0u);
    // Seven naturals cancel the seven sharps on every staff of the second
    // system; one record each, whatever sequences they fit.
    pGroup = std::make_unique<KeyCandidateGroup>();
    NaturalSignatureRecognizer(&locator).RunAllStaves(*pGroup);
    const auto naturals = Rows(*pGroup, 2);
    for (int stave : {5, 6, 7, 8})
        EXPECT_EQ(naturals.count({stave, 7}), 1u) << stave;
    EXPECT_EQ(naturals.count({0, 7}), 0u);
}

TEST(KeyRecognisersPage, FlatsAreFoundFromTheStrokesNoStemTook)
{
    LocatedPage page(Page(2));
    CPageLocator& locator = *page.locator;
    // Four to seven flats on the treble staff, at the line's start and at
    // three changes.
    auto pGroup = std::make_unique<KeyCandidateGroup>();
    TrebleFlatSignatureRecognizer(&locator).RunAllStaves(*pGroup);
    const auto treble = Rows(*pGroup, 1);
    for (int n : {4, 5, 6, 7})
        EXPECT_GE(treble.count({0, n}), 1u) << n;
    // The bass, tenor, alto and soprano tables into one group.
    pGroup = std::make_unique<KeyCandidateGroup>();
    CLocMgrKeySign keys(&locator);
    keys.RunFlatRecognisers(*pGroup);
    const auto others = Rows(*pGroup, 1);
    for (int n : {4, 5, 6, 7})
        EXPECT_GE(others.count({1, n}), 1u) << n;
    for (int k = 0; k < pGroup->count; ++k)
        EXPECT_NE(pGroup->records[std::size_t(k)].clefKind, 0);
}

TEST(KeyRecognisersPage, TheManagerKeepsOneRowAPlaceAndMarksEverySign)
{
    LocatedPage page(Page(1));
    CLocMgrKeySign& keys = page.locator->Keys();
    keys.Locate();
    // Rows of several recognisers at one place (the treble sharps fit the
    // tenor flats' places too) leave one item there.
    std::multiset<std::pair<int, int>> items;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& a = keys.ItemAt(i);
        items.emplace(a.staff, a.accidentalCount + a.naturalCount);
        EXPECT_EQ(a.recognised, 1);
        for (int j = i + 1; j < keys.GetCount(); ++j) {
            const KeySignatureItem& b = keys.ItemAt(j);
            if (a.staff == b.staff)
                EXPECT_TRUE(a.rect.right <= b.rect.left || b.rect.right <= a.rect.left)
                    << a.staff << ": " << a.rect.left << " and " << b.rect.left;
        }
    }
    EXPECT_EQ(items.count({0, 4}), 1u);
    EXPECT_EQ(items.count({5, 7}), 2u); // the seven sharps, then their naturals
    // The mask holds every sign, not the whole row: the corners a row of
    // signs at staggered heights leaves blank stay free.
    AreaMask mask(page.ctx.info.width, page.ctx.info.height);
    keys.MarkAreas(mask);
    int rows = 0;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        for (int k = 0; k < item.accidentalCount; ++k) {
            const IntRect& r = item.accidentals[std::size_t(k)];
            EXPECT_EQ(mask.CountSet(r), r.Width() * r.Height());
        }
        if (item.accidentalCount >= 3) {
            ++rows;
            EXPECT_LT(mask.CountSet(item.rect), item.rect.Width() * item.rect.Height());
        }
    }
    EXPECT_GT(rows, 0);
}

TEST(KeyRecognisersPage, AFlatReadAgainHalfASignOnIsNoFurtherFlat)
{
    // Six flats before a 6/8 (s01012 by Verovio): the treble flats'
    // recogniser read the sixth flat's ink again half a sign further on as
    // a seventh, and that row outnumbered the six the staff's start read.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/piano-middle-line-lost-verovio-300dpi-g4.tif");
    CLocMgrKeySign& keys = page.locator->Keys();
    keys.Locate();
    int rows = 0;
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        if (item.staff != 0 || item.accidentalCount < 3)
            continue;
        ++rows;
        EXPECT_EQ(item.flat, 1);
        EXPECT_EQ(item.accidentalCount, 6);
    }
    EXPECT_EQ(rows, 1);
}
