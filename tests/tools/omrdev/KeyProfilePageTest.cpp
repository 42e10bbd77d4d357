// The key read from ink profiles alone (no network) after each clef and
// each barline of the five-clef pages (pages/keys-five-clefs.musicxml,
// Verovio at 300 dpi: staves 0 to 4 treble, bass, alto, tenor and soprano,
// one system, then the same again), and the page's key list taking it
// where a staff's start reads fewer signs.
#include "LocatedPage.h"

#include "Recognition/Locators/KeyProfile.h"
#include "Recognition/Locators/LocMgrBarline.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Score/KeySignature.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::SharedLocatedPage;

namespace {

std::string FiveClefPage(int n)
{
    return std::string(OMRDEV_PAGES_DIR) + "/keys-five-clefs-verovio-300dpi-p" + std::to_string(n) + "-g4.tif";
}

struct StaffKeys {
    int start = 0;            // the key word after the clef
    std::vector<int> changes; // after barline cells 1, 2, ... (cell 1 the system's opening line)
};

// The key words of every staff with a clef, as the profiles read them.
std::vector<StaffKeys> ReadKeys(const LocatedPage& page)
{
    const StaffTable& table = *page.ctx.staffTable;
    const KeyProfileSearch search(page.ctx.runImage, page.ctx.pageUnit);
    const int u = page.ctx.pageUnit;
    std::vector<StaffKeys> keys(std::size_t(table.staffCount));
    const CLocMgrClef& clefs = page.locator->Clefs();
    for (int c = 0; c < clefs.GetCount(); ++c) {
        const CLocMgr::TLocMgrData& clef = clefs.GetAt(c);
        const int code = KeyProfileClefCode(clefs.CodeAt(c));
        const StaffEntry& entry = table.entries[clef.staff];
        KeyProfileBoxes boxes{};
        boxes[0] = IntRect{clef.rect.right, 0, clef.rect.right, 0};
        StaffKeys& staff = keys[std::size_t(clef.staff)];
        staff.start = search.FindKeySignatureByProfile(true, code, boxes, entry);
        // Each sign's box lies right of the one before, on the staff.
        for (int k = 0; k < (staff.start & 0xff); ++k) {
            const IntRect& b = boxes[std::size_t(k)];
            EXPECT_FALSE(b.IsEmpty());
            EXPECT_GE(b.bottom, entry.breakpoints[0].lineY[0] - entry.lineSpacing);
            EXPECT_LE(b.top, entry.breakpoints[0].lineY[4] + entry.lineSpacing);
            if (k > 0)
                EXPECT_GT(b.left, boxes[std::size_t(k - 1)].left);
        }
        const StaveBarlineList& list = page.ctx.onStaffBarlines->lists[clef.staff];
        for (int k = 2; k < list.Count(); ++k) {
            const int x = list.cells[k].right + 1 + u;
            KeyProfileBoxes b{};
            b[0] = IntRect{x, 0, x, 0};
            staff.changes.push_back(search.FindKeySignatureByProfile(false, code, b, entry));
        }
    }
    return keys;
}

std::vector<int> Sharps(std::vector<int> counts)
{
    for (int& n : counts)
        n = n == 0 ? 0 : n | kProfileSharps;
    return counts;
}

std::vector<int> Flats(std::vector<int> counts)
{
    for (int& n : counts)
        n = n == 0 ? 0 : n | kProfileFlats;
    return counts;
}

} // namespace

TEST(KeyProfilePage, EveryKeyOfFourClefsIsReadAfterItsClefAndAfterItsBarlines)
{
    {
        const std::vector<StaffKeys> keys = ReadKeys(SharedLocatedPage(FiveClefPage(1)));
        ASSERT_EQ(keys.size(), 10u);
        for (int staff = 0; staff < 4; ++staff) {
            SCOPED_TRACE(staff);
            // No key at the first line's start, then one to six sharps.
            EXPECT_EQ(keys[std::size_t(staff)].start, 0);
            EXPECT_EQ(keys[std::size_t(staff)].changes, Sharps({1, 2, 3, 4, 5, 6}));
            // Six at the second line's start, seven, the naturals of the
            // change to none (no sharps or flats), then one to four flats.
            const StaffKeys& second = keys[std::size_t(staff + 5)];
            EXPECT_EQ(second.start, 6 | kProfileSharps);
            std::vector<int> expected = Sharps({7});
            expected.push_back(0);
            for (int n : Flats({1, 2, 3, 4}))
                expected.push_back(n);
            EXPECT_EQ(second.changes, expected);
        }
        // The soprano clef's keys are the recognisers' alone.
        EXPECT_EQ(keys[4].start, 0);
        EXPECT_EQ(keys[9].start, 0);
    }
    const std::vector<StaffKeys> keys = ReadKeys(SharedLocatedPage(FiveClefPage(2)));
    ASSERT_GE(keys.size(), 4u);
    for (int staff = 0; staff < 4; ++staff) {
        SCOPED_TRACE(staff);
        // Four flats at the line's start, then five, six and seven: the
        // seventh flat of the treble and bass clefs stands low, in the
        // first space and below the staff.
        EXPECT_EQ(keys[std::size_t(staff)].start, 4 | kProfileFlats);
        ASSERT_GE(keys[std::size_t(staff)].changes.size(), 3u);
        EXPECT_EQ(std::vector<int>(keys[std::size_t(staff)].changes.begin(),
                                   keys[std::size_t(staff)].changes.begin() + 3),
                  Flats({5, 6, 7}));
    }
}

TEST(KeyProfilePage, TheProfilesKeyStandsWhereTheStaffsStartReadsFewerSigns)
{
    LocatedPage page(FiveClefPage(1));
    // The second line's starts read as if their sign-by-sign reading had
    // found two sharps of the six on the treble staff and none on the bass
    // staff.
    std::vector<PageContext::LocatedSymbol>& read = page.ctx.keySignatures;
    read.erase(std::remove_if(read.begin(), read.end(),
                              [](const PageContext::LocatedSymbol& k) { return k.staff == 6 && !k.change; }),
               read.end());
    for (PageContext::LocatedSymbol& k : read)
        if (k.staff == 5 && !k.change) {
            k.count = 2;
            k.boxes.resize(2);
        }
    page.ctx.LocateKeys(*page.locator);
    const CLocMgrKeySign& keys = page.locator->Keys();
    // Each start holds one key of six sharps, come in with the staff's
    // start (not found again by the recognisers, which check their rows).
    std::array<int, 10> sharps{}, items{};
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        if (item.staff < 5 || item.staff > 8 || item.rect.left > 400)
            continue;
        ++items[std::size_t(item.staff)];
        if (item.flat == 0 && item.recognised == 0)
            sharps[std::size_t(item.staff)] = item.accidentalCount;
    }
    for (int staff : {5, 6, 7, 8}) {
        EXPECT_EQ(items[std::size_t(staff)], 1) << staff;
        EXPECT_EQ(sharps[std::size_t(staff)], 6) << staff;
    }
}

TEST(KeyProfile, PeaksAndRangesOfAProfile)
{
    struct Case {
        std::vector<int16_t> profile;
        int t, k, first, fromEnd;
    };
    const Case cases[] = {
        // The first entry equal to the target.
        {{1, 3, 5, 3, 5}, 5, 1, 2, 4},
        // A near peak before it: entries rise above t - k and fall back.
        {{1, 9, 2, 10, 2}, 10, 2, 1, 3},
        {{2, 10, 3, 9, 1}, 10, 2, 1, 3},
        // Nothing near the target, and no entry equal to it.
        {{1, 2, 3}, 5, 1, -1, -1},
    };
    for (const Case& c : cases) {
        const int n = int(c.profile.size());
        EXPECT_EQ(FindPeakColumn(c.profile.data(), n, c.t, c.k), c.first);
        EXPECT_EQ(FindPeakColumnFromEnd(c.profile.data(), n - 1, c.t, c.k), c.fromEnd);
    }
    const std::vector<int16_t> p{4, 0, 2, 0, 7};
    EXPECT_EQ(MinOfRange(p.data(), 2, 5), 0);
    EXPECT_EQ(MinOfRange(p.data(), 2, 2), 2); // an empty range: its first entry
    EXPECT_EQ(CountEmptyEntries(IntRect{0, 0, 1, 5}, p.data()), 2);
    EXPECT_EQ(CountEmptyEntries(IntRect{0, 3, 1, 3}, p.data()), 0);
    // Clefs the tables hold no places for read no key.
    for (int type : {10, 11, 12, 0, 99})
        EXPECT_EQ(KeyProfileClefCode(type), 0) << type;
    EXPECT_EQ(KeyProfilePositions(6, false), nullptr);
}

TEST(KeyProfilePage, NaturalsCancelTheSevenSharpsBeforeThem)
{
    const LocatedPage& page = SharedLocatedPage(FiveClefPage(1));
    const StaffTable& table = *page.ctx.staffTable;
    const KeyProfileSearch search(page.ctx.runImage, page.ctx.pageUnit);
    const CLocMgrClef& clefs = page.locator->Clefs();
    for (int c = 0; c < clefs.GetCount(); ++c) {
        const int staff = clefs.GetAt(c).staff;
        if (staff < 5 || staff > 8)
            continue;
        SCOPED_TRACE(staff);
        const StaffEntry& entry = table.entries[staff];
        const int code = KeyProfileClefCode(clefs.CodeAt(c));
        const StaveBarlineList& list = page.ctx.onStaffBarlines->lists[staff];
        ASSERT_GT(list.Count(), 3);
        // The change to none follows the bar of seven sharps.
        const int x = list.cells[3].right;
        const int s = entry.lineSpacing;
        const std::vector<IntRect> strokes = UprightStrokes(page.ctx.runImage, x + 1, x + 12 * s,
                                                            entry.breakpoints[0].lineY[0] - 3 * s,
                                                            entry.breakpoints[0].lineY[4] + 3 * s, 2 * s);
        IntRect box{x, 0, x + 1, 0};
        EXPECT_EQ(search.CountCancellingNaturals(code, 7 | kProfileSharps, box, entry, strokes), 7);
        EXPECT_GT(box.left, x);
        // Against a key of three sharps the first three cancel it.
        IntRect three{x, 0, x + 1, 0};
        EXPECT_EQ(search.CountCancellingNaturals(code, 3 | kProfileSharps, three, entry, strokes), 3);
        // With no stroke right of the barline no natural is read, and the
        // box closes to one column.
        IntRect none{x, 0, x + 1, 0};
        EXPECT_EQ(search.CountCancellingNaturals(code, 7 | kProfileSharps, none, entry, {}), 0);
        EXPECT_EQ(none.Width(), 1);
    }
}

TEST(KeyProfilePage, ARestReadFromAKeysSignIsNoRest)
{
    // The rests the page score holds, with a rest read where a sign of the
    // second line's change to seven sharps stands (treble staff), or none
    // added (the page as emitted, shared).
    const auto restsIn = [](CScore& score) {
        CScoreObjectList objects;
        score.CollectObjects(&objects);
        int rests = 0;
        for (const CScoreObject* pObject : objects)
            rests += dynamic_cast<const CRestChunk*>(pObject) != nullptr ? 1 : 0;
        return rests;
    };
    LocatedPage page(FiveClefPage(1));
    const auto key = std::find_if(page.ctx.keySignatures.begin(), page.ctx.keySignatures.end(),
                                  [](const PageContext::LocatedSymbol& k) { return k.staff == 5 && k.change; });
    ASSERT_NE(key, page.ctx.keySignatures.end());
    ASSERT_GE(key->boxes.size(), 2u);
    page.ctx.rests.push_back({5, key->boxes[1], 4, 0});
    omrdev_test::PageScore score;
    EXPECT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
    const omrdev_test::EmittedPage& plain = omrdev_test::SharedEmittedPage(FiveClefPage(1));
    ASSERT_TRUE(plain.emitted);
    EXPECT_EQ(restsIn(*score.pScore), restsIn(*plain.score.pScore));
}

TEST(KeyProfilePage, ASignOfTwoStrokesIsTheSharpOrNaturalItsShapeShows)
{
    // The second line's change to seven sharps and the seven naturals that
    // cancel them, on the treble, bass, alto and tenor staves: each sign
    // named the other kind is read as the kind it is; named its own kind
    // it stays. Blank paper beside the staff shows neither shape and keeps
    // the name it was given.
    const LocatedPage& page = SharedLocatedPage(FiveClefPage(1));
    const StaffTable& table = *page.ctx.staffTable;
    const KeyProfileSearch search(page.ctx.runImage, page.ctx.pageUnit);
    int sharps = 0, naturals = 0;
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures) {
        if (key.staff < 5 || key.staff > 8 || !key.change)
            continue;
        SCOPED_TRACE(key.staff);
        const StaffEntry& entry = table.entries[key.staff];
        if (key.first == 128 && key.count == 7) // sharps
            for (const IntRect& box : key.boxes) {
                EXPECT_EQ(search.ScoreTwoStrokeSign(box, entry, kTwoStrokeNatural), kTwoStrokeSharp);
                EXPECT_EQ(search.ScoreTwoStrokeSign(box, entry, kTwoStrokeSharp), kTwoStrokeSharp);
                ++sharps;
            }
        for (const IntRect& box : key.naturalBoxes) {
            EXPECT_EQ(search.ScoreTwoStrokeSign(box, entry, kTwoStrokeSharp), kTwoStrokeNatural);
            EXPECT_EQ(search.ScoreTwoStrokeSign(box, entry, kTwoStrokeNatural), kTwoStrokeNatural);
            ++naturals;
        }
        const IntRect paper{2, entry.breakpoints[0].lineY[0], 2 + entry.lineSpacing, entry.breakpoints[0].lineY[4]};
        EXPECT_EQ(search.ScoreTwoStrokeSign(paper, entry, kTwoStrokeSharp), kTwoStrokeSharp);
        EXPECT_EQ(search.ScoreTwoStrokeSign(paper, entry, kTwoStrokeNatural), kTwoStrokeNatural);
    }
    EXPECT_EQ(sharps, 28);
    EXPECT_EQ(naturals, 28);
}

TEST(KeyProfilePage, TheBuilderChecksAKeyInsideALineAgainstTheKeyInForce)
{
    // The page's measures, clefs and keys emitted as the page's emission
    // does; then the builder is asked about keys read where its score
    // already holds the keys before them.
    LocatedPage page(FiveClefPage(1));
    omrdev_test::PageScore score;
    CScoreBuilder& builder = *score.pBuilder;
    const StaffTable& table = *page.ctx.staffTable;
    ASSERT_TRUE(builder.BeginPage(CString(), 1, page.ctx.info.width, page.ctx.info.height, page.ctx.dpi));
    builder.BuildSystems(table);
    page.locator->Barlines().EmitAll(builder, 0);
    page.locator->Clefs().EmitAll(builder, 0);
    page.ctx.LocateKeys(*page.locator);
    page.locator->Keys().EmitAll(builder, 0);
    const KeyProfileSearch search(page.ctx.runImage, page.ctx.pageUnit);
    auto united = [](const std::vector<IntRect>& boxes) {
        IntRect u = boxes.empty() ? IntRect{} : boxes.front();
        for (const IntRect& b : boxes)
            u = IntRect{std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right),
                        std::max(u.bottom, b.bottom)};
        return u;
    };
    int checked = 0;
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures) {
        if (key.staff < 5 || key.staff > 8 || !key.change)
            continue;
        SCOPED_TRACE(key.staff);
        const StaffEntry& entry = table.entries[key.staff];
        ASSERT_TRUE(builder.SelectStave(0, key.staff));
        if (!key.naturalBoxes.empty()) {
            // The seven naturals after the bar of seven sharps cancel them:
            // the change to none stands.
            int kind = 0x20, count = 0;
            EXPECT_TRUE(builder.CheckKeySignature(0, search, entry, united(key.naturalBoxes), IntRect{}, kind, count));
            EXPECT_EQ(count, 0);
            // Their last four alone cancel the key's last four sharps: the
            // first three stay (the alto staff's fifth natural stands an
            // octave below its table's place, on the staff's second line, as
            // its sharp did).
            ASSERT_EQ(key.naturalBoxes.size(), 7u);
            const std::vector<IntRect> last(key.naturalBoxes.begin() + 3, key.naturalBoxes.end());
            EXPECT_TRUE(builder.CheckKeySignature(0, search, entry, united(last), IntRect{}, kind, count));
            EXPECT_EQ(kind, 0x80);
            EXPECT_EQ(count, 3);
            // The same row read in the first line's second bar, where the
            // key in force has no sign, cancels nothing: no change.
            ASSERT_TRUE(builder.SelectStave(0, key.staff - 5));
            const StaveBarlineList& list = page.ctx.onStaffBarlines->lists[key.staff - 5];
            ASSERT_GT(list.Count(), 2);
            const StaffEntry& first = table.entries[key.staff - 5];
            const int x = list.cells[2].right + 2 * first.lineSpacing;
            const IntRect elsewhere{x, first.breakpoints[0].lineY[0], x + 6 * first.lineSpacing,
                                    first.breakpoints[0].lineY[4]};
            kind = 0x20;
            count = 0;
            EXPECT_FALSE(builder.CheckKeySignature(0, search, first, elsewhere, IntRect{}, kind, count));
            ++checked;
        }
        if (key.first == 128 && key.count == 7) {
            // Read short, two of the seven sharps: the profiles read on from
            // the first.
            int kind = 0x80, count = 2;
            EXPECT_TRUE(builder.CheckKeySignature(0, search, entry, IntRect{}, united(key.boxes), kind, count));
            EXPECT_EQ(count, 7);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 8);
    builder.EndPage();
}

TEST(KeyProfilePage, TheChangeToNoneAfterSevenSharpsReachesTheScore)
{
    // On the page's path the builder checks the row of naturals after the
    // bar of seven sharps against them: it cancels all seven, and the flats
    // that follow come in after it.
    const omrdev_test::EmittedPage& page = omrdev_test::SharedEmittedPage(FiveClefPage(1));
    ASSERT_TRUE(page.emitted);
    const omrdev_test::PageScore& score = page.score;
    for (int staff = 0; staff < 4; ++staff) {
        SCOPED_TRACE(staff);
        std::vector<std::pair<int, int>> keys;
        for (const CSystem* pColumn : score.pScore->GetPart(0)->GetSystemManager()->GetSystems()) {
            const CMeasure* pMeasure = pColumn->GetMeasure(staff);
            const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
            if (pKey != nullptr && pKey->GetOwner() == pMeasure)
                keys.emplace_back(pKey->GetAccidentalKind(), pKey->GetAccidentalCount());
        }
        const auto seven = std::find(keys.begin(), keys.end(), std::make_pair(0x80, 7));
        ASSERT_NE(seven, keys.end());
        ASSERT_NE(seven + 1, keys.end());
        EXPECT_EQ((seven + 1)->second, 0);
        ASSERT_NE(seven + 2, keys.end());
        EXPECT_EQ(*(seven + 2), std::make_pair(0x20, 1));
    }
}

namespace {

// The key at each staff's start as the key manager holds it: sharps
// positive, flats negative, none 0 (an item within the first quarter of
// the staff's width, the leftmost).
std::vector<int> StartKeys(LocatedPage& page)
{
    const StaffTable& table = *page.ctx.staffTable;
    const CLocMgrKeySign& keys = page.locator->Keys();
    std::vector<int> starts(std::size_t(table.staffCount), 0);
    std::vector<int> left(std::size_t(table.staffCount), 1 << 30);
    for (int i = 0; i < keys.GetCount(); ++i) {
        const KeySignatureItem& item = keys.ItemAt(i);
        const StaffEntry& entry = table.entries[item.staff];
        if (item.rect.left > entry.left + (entry.right - entry.left) / 4 || item.rect.left > left[item.staff])
            continue;
        left[std::size_t(item.staff)] = item.rect.left;
        starts[std::size_t(item.staff)] = item.flat ? -item.accidentalCount : item.accidentalCount;
    }
    return starts;
}

} // namespace

TEST(KeyProfilePage, ALineStartReadApartFromTheOtherLinesTakesTheirKey)
{
    // A scan of eight one-staff lines in four sharps throughout, whose
    // starts all read it; the cases of the vote below alter what they read
    // (a fifth sharp, the rest after the key; one flat, an eighth rest;
    // none).
    const std::string scan = std::string(OMRDEV_PAGES_DIR) + "/four-sharps-eight-lines-verovio-300dpi-scan-g4.tif";
    {
        LocatedPage page(scan);
        page.ctx.LocateKeys(*page.locator);
        EXPECT_EQ(StartKeys(page), std::vector<int>(8, 4));
        // The emitted key boxes stand on the staff's ink: every sign of the
        // key of the last line lies right of its clef, on its staff.
        const CLocMgrKeySign& keys = page.locator->Keys();
        const StaffEntry& last = page.ctx.staffTable->entries[7];
        for (int i = 0; i < keys.GetCount(); ++i)
            if (keys.ItemAt(i).staff == 7 && keys.ItemAt(i).rect.left < last.left + 600)
                for (int k = 0; k < keys.ItemAt(i).accidentalCount; ++k) {
                    const IntRect& b = keys.ItemAt(i).accidentals[std::size_t(k)];
                    EXPECT_GE(b.bottom, last.breakpoints[0].lineY[0]);
                    EXPECT_LE(b.top, last.breakpoints[0].lineY[4]);
                }
    }
    // The vote itself: the starts of the eight lines as read, then altered.
    LocatedPage page(scan);
    auto key = [](int staff, int sharps) {
        PageContext::LocatedSymbol k;
        k.staff = staff;
        k.first = sharps < 0 ? 32 : 128;
        k.count = std::abs(sharps);
        for (int n = 0; n < k.count; ++n)
            k.boxes.push_back(IntRect{300 + 20 * n, 100 + 350 * staff, 318 + 20 * n, 160 + 350 * staff});
        return k;
    };
    struct Case {
        const char* what;
        std::vector<int> read;     // sharps (negative flats) at each line's start
        std::vector<int> expected; // the lines the vote changes, -99 where none
        bool speckled = false;     // the page's staves read from specks
    };
    const int _ = -99;
    const Case cases[] = {
        {"all agree", {4, 4, 4, 4, 4, 4, 4, 4}, {_, _, _, _, _, _, _, _}},
        {"one short, one long", {4, 3, 4, 4, 5, 4, 4, 4}, {_, 4, _, _, 4, _, _, _}},
        {"the last line lost its key", {4, 4, 4, 4, 4, 4, 4, 0}, {_, _, _, _, _, _, _, 4}},
        // A change at a line's start holds on the lines after it.
        {"changed on the last two lines", {4, 4, 4, 4, 4, 4, 5, 5}, {_, _, _, _, _, _, _, _}},
        {"changed on the last line", {4, 4, 4, 4, 4, 4, 4, -1}, {_, _, _, _, _, _, _, _}},
        // The lines before a change read the key before it.
        {"the first line apart", {2, 4, 4, 4, 4, 4, 4, 4}, {_, _, _, _, _, _, _, _}},
        // A line without a key after a line in another key: the key changed
        // inside that line, unread, and the line lost its signs; two such
        // lines read none as the key.
        {"a line without a key after a change", {2, 0, 4, 4, 4, 4, 4, 4}, {_, 4, _, _, _, _, _, _}},
        {"two lines without a key after a change", {2, 0, 0, 4, 4, 4, 4, 4}, {_, _, _, _, _, _, _, _}},
        // No clear majority among the others.
        {"two keys", {4, 4, 4, 4, 2, 2, 2, 2}, {_, _, _, _, _, _, _, _}},
        // Where the staves were read from specks, the signs are beads too:
        // a first line that reads fewer of the key's signs lost them.
        {"speckled, the first line short", {2, 4, 4, 4, 4, 4, 4, 4}, {4, _, _, _, _, _, _, _}, true},
        {"speckled, the first line without a key", {0, 4, 4, 4, 4, 4, 4, 4}, {4, _, _, _, _, _, _, _}, true},
        {"speckled, the first line in flats", {-2, 4, 4, 4, 4, 4, 4, 4}, {_, _, _, _, _, _, _, _}, true},
        {"speckled, the first line long", {5, 4, 4, 4, 4, 4, 4, 4}, {_, _, _, _, _, _, _, _}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.ctx.stavesFromSpecks = c.speckled;
        std::vector<PageContext::LocatedSymbol> starts;
        for (int s = 0; s < 8; ++s)
            starts.push_back(key(s, c.read[std::size_t(s)]));
        const auto votes = page.ctx.VoteStartKeys(starts, page.locator->Clefs());
        ASSERT_EQ(votes.size(), 8u);
        for (int s = 0; s < 8; ++s) {
            const auto& v = votes[std::size_t(s)];
            EXPECT_EQ(v.has_value() ? (v->first == 32 ? -v->count : v->count) : _, c.expected[std::size_t(s)]) << s;
            if (v.has_value())
                EXPECT_EQ(int(v->boxes.size()), v->count) << s;
        }
    }
    page.ctx.stavesFromSpecks = false;
    // A change read inside a line of the staff: its starts stand as read.
    PageContext::LocatedSymbol change = key(3, 5);
    change.change = true;
    page.ctx.keySignatures.push_back(change);
    std::vector<PageContext::LocatedSymbol> starts;
    for (int s = 0; s < 8; ++s)
        starts.push_back(key(s, s == 4 ? 5 : 4));
    for (const auto& v : page.ctx.VoteStartKeys(starts, page.locator->Clefs()))
        EXPECT_FALSE(v.has_value());
}

TEST(KeyProfilePage, BeadedSharpsJustAfterABlurredClefAreRead)
{
    // The second and third lines of a scan-like 300 dpi page by Verovio
    // (s01007 p1, rows 300-800), three sharps and then two, whose lines and
    // the sharps' upright strokes the scan left as beads. Each line's first
    // sign begins a few columns after the edge its clef was read with, and
    // its box began on the clef's blurred last column: that sliver, too
    // narrow for a sign, was taken for it, and the lines read one flat and
    // one sharp.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/beaded-sharps-after-blurred-clefs-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    ASSERT_EQ(page.ctx.staffTable->staffCount, 2);
    page.ctx.LocateKeys(*page.locator);
    EXPECT_EQ(StartKeys(page), (std::vector<int>{3, 2}));
}
