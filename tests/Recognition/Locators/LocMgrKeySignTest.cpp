// The key-signature manager: rows of sharps or flats competing where they
// overlap, naturals joined to the signature after them or left alone as a
// cancellation, the clean-up against the page's stems, the candidates of
// the recogniser groups, and the key chunks emitted into a page score.
#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/AreaMask.h"
#include "Recognition/Locators/LocMgrKeySign.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/TestPage.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// A row of n signs 10 wide and 30 high, from x, gap apart.
std::vector<IntRect> Row(int x, int n, int gap = 4, int top = 100)
{
    std::vector<IntRect> boxes;
    for (int k = 0; k < n; ++k)
        boxes.push_back({x + k * (10 + gap), top, x + k * (10 + gap) + 10, top + 30});
    return boxes;
}

std::vector<SizeRect> Sized(const std::vector<IntRect>& boxes)
{
    std::vector<SizeRect> sized;
    for (const IntRect& r : boxes)
        sized.push_back({r.left, r.top, r.Width(), r.Height()});
    return sized;
}

KeySignatureCandidate Candidate(int accidental, const std::vector<IntRect>& boxes)
{
    KeySignatureCandidate c;
    c.accidental = accidental;
    for (const SizeRect& r : Sized(boxes))
        c.boxes[c.count++] = r;
    return c;
}

// A page of one level staff (space 10, top line at y 100) with the stave
// workspace set up as the passes set it up.
struct KeyPage {
    KeyPage() : bits(2000, 400)
    {
        bits.Runs();
        table.staffCount = 1;
        table.entries[0] = LevelStaffEntry(0, 2000, 100, 10);
        pTable = &table;
        locator = std::make_unique<CPageLocator>(bits.runs.get(), &pTable);
        SetUpStaveParams(locator->ObtainStave(0)->Params(), &table.entries[0], &bits.info, 11, 12, 0);
    }
    void AddStem(const IntRect& r)
    {
        CLocStave& stave = *locator->GetStave(0);
        CLocStem stem(locator.get());
        stem.StemRect = stem.Bounds = r;
        stave.InsertStemAt(stave.StemCount(), stem);
    }

    TestPage bits;
    StaffTable table;
    StaffTable* pTable = nullptr;
    std::unique_ptr<CPageLocator> locator;
};

} // namespace

TEST(LocMgrKeySign, ARowOfAccidentalsReplacesAnotherKindOrAShorterRowAndYieldsToALongerOne)
{
    CLocMgrKeySign keys;
    // A recognised row of sharps over a flat signature read at the staff's
    // start replaces it.
    const std::vector<IntRect> flats = Row(100, 2);
    keys.AddExternal(0, 1, 2, flats.data());
    EXPECT_EQ(keys.ItemAt(0).recognised, 0);
    EXPECT_TRUE(keys.AddAccidentals(0, 0, 3, Sized(Row(100, 3)).data()));
    ASSERT_EQ(keys.GetCount(), 1);
    EXPECT_EQ(keys.ItemAt(0).flat, 0);
    EXPECT_EQ(keys.ItemAt(0).accidentalCount, 3);
    EXPECT_EQ(keys.ItemAt(0).rect, (IntRect{100, 100, 138, 130}));
    // As many of the same kind, or fewer than three under a longer row:
    // refused. On another staff: no competition.
    EXPECT_FALSE(keys.AddAccidentals(0, 0, 3, Sized(Row(102, 3)).data()));
    EXPECT_FALSE(keys.AddAccidentals(0, 0, 2, Sized(Row(100, 2)).data()));
    EXPECT_TRUE(keys.AddAccidentals(1, 0, 2, Sized(Row(100, 2)).data()));
    EXPECT_EQ(keys.GetCount(), 2);
    // A longer row replaces a shorter one of its kind.
    EXPECT_TRUE(keys.AddAccidentals(0, 0, 5, Sized(Row(100, 5)).data()));
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_EQ(keys.ItemAt(1).accidentalCount, 5);

    // Three sharps inside five evenly spaced ones are refused, and so they
    // are where the gap after the third is under twice the widest before;
    // inside three that a wide gap parts from two more (two signatures read
    // as one) they take the place of the long row.
    CLocMgrKeySign even, close, parted;
    even.AddAccidentals(0, 0, 5, Sized(Row(100, 5)).data());
    EXPECT_FALSE(even.AddAccidentals(0, 0, 3, Sized(Row(100, 3)).data()));
    std::vector<IntRect> wider = Row(100, 3);
    for (const IntRect& r : Row(138 + 6, 2))
        wider.push_back(r);
    close.AddAccidentals(0, 0, 5, Sized(wider).data());
    EXPECT_FALSE(close.AddAccidentals(0, 0, 3, Sized(Row(100, 3)).data()));
    std::vector<IntRect> two = Row(100, 3);
    for (const IntRect& r : Row(100 + 3 * 14 + 30, 2))
        two.push_back(r);
    parted.AddAccidentals(0, 0, 5, Sized(two).data());
    EXPECT_TRUE(parted.AddAccidentals(0, 0, 3, Sized(Row(100, 3)).data()));
    ASSERT_EQ(parted.GetCount(), 1);
    EXPECT_EQ(parted.ItemAt(0).accidentalCount, 3);

    // The boxes of an item stop at eight.
    KeySignatureItem item(0, 0);
    for (const IntRect& r : Row(0, 9))
        item.AddAccidentalBox(r);
    EXPECT_EQ(item.accidentalCount, 8);
    EXPECT_EQ(item.rect.right, 7 * 14 + 10);
}

TEST(LocMgrKeySign, ARowKeepsItsPlaceAgainstAPartOfItselfAndAFewSignsOfTheOtherKind)
{
    // Six flats set touching (each a pixel into the next), read at the
    // staff's start.
    std::vector<IntRect> touching;
    for (int k = 0; k < 6; ++k)
        touching.push_back({100 + 9 * k, 100, 110 + 9 * k, 130});
    struct Case {
        const char* what;
        int flat;
        int first; // the new row's first sign
        int count;
        bool added;
    };
    const Case cases[] = {
        {"three flats from its first", 1, 0, 3, false},
        {"four flats from its third", 1, 2, 4, false},
        {"three sharps over it", 0, 1, 3, false},
        {"six sharps over it", 0, 0, 6, true},
        {"seven flats from its first", 1, 0, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLocMgrKeySign keys;
        keys.AddExternal(0, 1, 6, touching.data());
        std::vector<SizeRect> row;
        for (int k = 0; k < c.count; ++k)
            row.push_back({100 + 9 * (c.first + k), 100, 10, 30});
        EXPECT_EQ(keys.AddAccidentals(0, c.flat, c.count, row.data()), c.added);
        ASSERT_EQ(keys.GetCount(), 1);
        EXPECT_EQ(keys.ItemAt(0).accidentalCount, c.added ? c.count : 6);
    }
    // A row whose signs advance less than half a space (10) each is a
    // chord's accidentals.
    EXPECT_TRUE(CLocMgrKeySign::SignsCrowded(Candidate(1, {{100, 100, 110, 130}, {104, 80, 114, 110}}), 10));
    EXPECT_FALSE(CLocMgrKeySign::SignsCrowded(Candidate(1, {{100, 100, 110, 130}, {105, 80, 115, 110}}), 10));
}

TEST(LocMgrKeySign, NaturalsJoinTheSignatureWithinThreeSpacesAfterThemAndGoOutBeforeIt)
{
    KeyPage page;
    CLocMgrKeySign& keys = page.locator->Keys();
    // Two flats 25 pixels after three naturals (the staff's three spaces
    // are 30): one item, flats with naturals.
    keys.AddAccidentals(0, 1, 2, Sized(Row(500, 2)).data());
    keys.AddAccidentals(0, 1, 2, Sized(Row(900, 2)).data());
    EXPECT_TRUE(keys.AddNaturals(Candidate(2, Row(500 - 25 - 38, 3))));
    ASSERT_EQ(keys.GetCount(), 2);
    const KeySignatureItem& joined = keys.ItemAt(0);
    EXPECT_EQ(joined.flat, 1);
    EXPECT_EQ(joined.accidentalCount, 2);
    EXPECT_EQ(joined.naturalCount, 3);
    EXPECT_EQ(joined.rect, (IntRect{437, 100, 524, 130}));
    // 35 pixels before the other flats: too far, naturals alone.
    EXPECT_TRUE(keys.AddNaturals(Candidate(2, Row(900 - 35 - 38, 3))));
    ASSERT_EQ(keys.GetCount(), 3);
    EXPECT_EQ(keys.ItemAt(2).flat, 1);
    EXPECT_EQ(keys.ItemAt(2).accidentalCount, 0);
    EXPECT_EQ(keys.ItemAt(2).naturalCount, 3);
    // Naturals over more than a quarter of a signature's width are
    // dropped; over a quarter exactly they are not.
    EXPECT_FALSE(keys.AddNaturals(Candidate(2, Row(505, 1))));
    EXPECT_TRUE(keys.AddNaturals(Candidate(2, {{922, 200, 930, 230}})));

    // Emitted into a page score: the flats with their naturals as a key of
    // two flats, the naturals alone as a key without accidentals, each in
    // the bar under it.
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CScoreBuilder builder(pScore);
    builder.StartPart();
    ASSERT_TRUE(builder.BeginPage(CString(), 1, 2000, 400, 300));
    builder.BuildSystems(page.table);
    ASSERT_TRUE(builder.SelectStave(0, 0));
    ASSERT_NE(builder.EmitBarline(0, 700, -1), nullptr);
    CLocMgrKeySign emitted(page.locator.get());
    emitted.AddAccidentals(0, 1, 2, Sized(Row(500, 2)).data());
    emitted.AddNaturals(Candidate(2, Row(437, 3)));
    emitted.AddNaturals(Candidate(2, Row(900, 3)));
    emitted.EmitAll(builder, 0);
    std::vector<std::pair<int, int>> found;
    for (const CSystem* pColumn : pScore->GetPart(0)->GetSystemManager()->GetSystems())
        if (const CKeySignatureChunk* pKey = pColumn->GetMeasure(0)->GetKeySignature())
            found.push_back({pKey->GetAccidentalKind(), pKey->GetAccidentalCount()});
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0x20, 2}, {0x20, 0}}));
}

TEST(LocMgrKeySign, StemsInsideSignsGoAndShortRowsBesideStemsAreNotesAccidentals)
{
    KeyPage page;
    CLocMgrKeySign& keys = page.locator->Keys();
    // A sharp's upright taken for a stem, and a real stem beside it.
    keys.AddAccidentals(0, 0, 3, Sized(Row(300, 3)).data());
    page.AddStem({302, 95, 304, 135});
    page.AddStem({400, 60, 402, 125});
    keys.RemoveStemsInside();
    ASSERT_EQ(page.locator->GetStave(0)->StemCount(), 1);
    EXPECT_EQ(page.locator->GetStave(0)->GetStem(0).StemRect.left, 400);

    // Two recognised signs within a space left of a stem are its note's
    // accidentals; three are a key, and so are two read at the staff's
    // start.
    page.AddStem({800, 60, 802, 125});
    CLocMgrKeySign near(page.locator.get());
    near.AddAccidentals(0, 0, 2, Sized(Row(372, 2)).data());
    near.AddAccidentals(0, 1, 2, Sized(Row(100, 2)).data());
    near.AddAccidentals(0, 0, 3, Sized(Row(760, 3)).data());
    const std::vector<IntRect> start = Row(372, 2);
    near.AddExternal(0, 1, 2, start.data());
    near.DropShortNearStems();
    ASSERT_EQ(near.GetCount(), 3);
    EXPECT_EQ(near.ItemAt(0).rect.left, 100);
    EXPECT_EQ(near.ItemAt(1).accidentalCount, 3);
    EXPECT_EQ(near.ItemAt(2).recognised, 0);
}

TEST(LocMgrKeySign, OverlappingCandidatesOfTheGroupsLeaveTheLongerOrTheLeftOne)
{
    KeyCandidateGroup groups[6];
    // Treble sharps and tenor flats at one place: the longer stays.
    groups[0].Add(Candidate(0, Row(100, 3)));
    groups[3].Add(Candidate(1, Row(104, 2)));
    // Of two as long, the one further left; on another stave, both.
    groups[1].Add(Candidate(1, Row(500, 2)));
    groups[4].Add(Candidate(0, Row(498, 2)));
    KeySignatureCandidate other = Candidate(0, Row(104, 2));
    other.stave = 1;
    groups[2].Add(other);
    // Signs that overlap by less than 150 per mille of the narrower width
    // do not compete.
    groups[5].Add(Candidate(2, Row(100 + 3 * 14 - 4 + 8, 2)));
    CLocMgrKeySign::ResolveCandidates(groups, 6);
    EXPECT_EQ(groups[0].count, 1);
    EXPECT_EQ(groups[3].count, 0);
    EXPECT_EQ(groups[1].count, 0);
    EXPECT_EQ(groups[4].count, 1);
    EXPECT_EQ(groups[2].count, 1);
    EXPECT_EQ(groups[5].count, 1);

    // A group holds 128 candidates at most.
    KeyCandidateGroup full;
    for (int k = 0; k < kMaxKeyCandidates; ++k)
        EXPECT_TRUE(full.Add(Candidate(0, Row(k * 50, 2))));
    EXPECT_FALSE(full.Add(Candidate(0, Row(0, 2))));
    EXPECT_EQ(full.count, kMaxKeyCandidates);
}

TEST(LocMgrKeySign, ALinesStartKeepsItsNaturalsWhileCourtesyRowsAndShortRowsBesideStemsGo)
{
    KeyPage page;
    CLocMgrKeySign& keys = page.locator->Keys();
    // A line's start cancelling the key before with two naturals alone,
    // and a change of two sharps inside the line, both as the page read them.
    keys.AddPageKey(0, false, 1, {}, Row(60, 2));
    keys.AddPageKey(0, true, 0, Row(500, 2), {});
    // A recogniser's row of two beside a stem (the next note's accidentals),
    // and one at the staff's end (the next line's courtesy key).
    keys.AddAccidentals(0, 1, 2, Sized(Row(800, 2)).data());
    keys.AddAccidentals(0, 0, 3, Sized(Row(1950, 3)).data());
    page.AddStem({600, 90, 602, 140});
    page.AddStem({828, 90, 830, 140});
    keys.DropCourtesyRows();
    keys.DropShortNearStems();
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_EQ(keys.ItemAt(0).naturalCount, 2);
    EXPECT_EQ(keys.ItemAt(0).accidentalCount, 0);
    EXPECT_EQ(keys.ItemAt(0).rect, (IntRect{60, 100, 84, 130}));
    EXPECT_EQ(keys.ItemAt(1).accidentalCount, 2);
    EXPECT_EQ(keys.ItemAt(1).rect.left, 500);

    // The areas: each sign's box, clipped to the page, never inside an
    // exclusion; the gap between two signs stays free.
    AreaMask mask(2000, 400);
    mask.AddExclusion({60, 100, 62, 130});
    keys.MarkAreas(mask);
    EXPECT_EQ(mask.CountSet({60, 100, 70, 130}), 8 * 30);
    EXPECT_EQ(mask.CountSet({70, 100, 74, 130}), 0);
    EXPECT_EQ(mask.CountSet({500, 100, 524, 130}), 2 * 10 * 30);
    mask.FillRect({1990, 390, 2100, 500});
    EXPECT_EQ(mask.CountSet({1990, 390, 2000, 400}), 100);
    EXPECT_FALSE(mask.IsSet(2000, 399));
}

} // namespace qv::test
