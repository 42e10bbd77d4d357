// Stem tables and note groups: the 256-record table kept right to left,
// its limits and exceptions, the note table of a stem, position codes and
// the stem direction.
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/Locators/StrokeScan.h"
#include "Recognition/PageAnalysis/LocExceptions.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::test {
namespace {

struct Workspace {
    Workspace() : bits(400, 200)
    {
        bits.Runs();
        entry = LevelStaffEntry(0, 400, 99, 10); // lines at 100, 110, ..., 140
        locator = std::make_unique<CPageLocator>(bits.runs.get(), nullptr);
        stave = locator->ObtainStave(0);
        SetUpStaveParams(stave->Params(), &entry, &bits.info, 11, 12, 0);
    }

    TestPage bits;
    StaffEntry entry;
    std::unique_ptr<CPageLocator> locator;
    CLocStave* stave = nullptr;
};

std::unique_ptr<StrokeList> Strokes(const std::vector<ShortRect>& strokes)
{
    auto list = std::make_unique<StrokeList>();
    for (const ShortRect& r : strokes)
        list->strokes[list->count++] = r;
    return list;
}

std::vector<int> Lefts(CLocStave& stave)
{
    std::vector<int> lefts;
    for (int n = 0; n < stave.StemCount(); ++n)
        lefts.push_back(stave.GetStem(n).StemRect.left);
    return lefts;
}

} // namespace

TEST(LocStave, TheStemTableHoldsTwoHundredFiftySixRecords)
{
    Workspace w;
    EXPECT_NO_THROW(w.stave->GetStem(255));
    for (const int n : {256, -1}) {
        try {
            w.stave->GetStem(n);
            FAIL() << n;
        } catch (const CLocExc_BadNumStem& e) {
            EXPECT_EQ(e.GetNumber(), n);
        }
    }

    // 300 strokes for room of 255 stems: the 60 found first stand well above
    // the lines (a line of words), the 240 after them cross the staff. The
    // strokes at the staff take the room first, the words' strokes the rest,
    // and the table fills without running out.
    auto many = std::make_unique<StrokeList>();
    for (int i = 0; i < 300; ++i) {
        const int16_t top = i < 60 ? 20 : 80;
        const int16_t bottom = i < 60 ? 40 : 160;
        many->strokes[many->count++] = ShortRect{int16_t(399 - i), top, int16_t(400 - i), bottom};
    }
    auto second = Strokes({{10, 80, 10, 160}, {20, 80, 22, 160}});
    EXPECT_NO_THROW(w.stave->SetUpStems(nullptr, *many, *second));
    EXPECT_EQ(w.stave->StemCount(), 255);
    EXPECT_EQ(w.stave->ExtraStrokeCount(), 1); // the zero-width stroke is ignored
    const std::vector<int> lefts = Lefts(*w.stave);
    EXPECT_EQ(std::count_if(lefts.begin(), lefts.end(), [](int left) { return left <= 339; }), 240);
    EXPECT_EQ(std::count_if(lefts.begin(), lefts.end(), [](int left) { return left > 339; }), 15);

    CLocStave& s = *w.stave;
    s.RemoveStem(254);
    EXPECT_EQ(s.StemCount(), 254);
    EXPECT_TRUE(s.GetStem(254).StemRect.IsEmpty());
    EXPECT_THROW(s.RemoveStem(254), CLocExc_BadNumStem);
    CLocStem shared = s.GetStem(0);
    s.InsertSharedStem(shared);
    EXPECT_EQ(s.StemCount(), 255);
    EXPECT_TRUE(shared.CrossStaffCandidate);
    CLocStem another = s.GetStem(0);
    s.InsertSharedStem(another);
    EXPECT_EQ(s.StemCount(), 255);
    EXPECT_FALSE(another.CrossStaffCandidate);
}

TEST(LocStave, StemsStayRightToLeft)
{
    Workspace w;
    auto first = Strokes({{300, 80, 303, 160}, {200, 80, 203, 160}, {150, 80, 150, 160}, {100, 80, 103, 160}});
    auto none = Strokes({});
    {
        CPageLocator other(w.bits.runs.get(), nullptr);
        EXPECT_THROW(other.ObtainStave(0)->SetUpStems(nullptr, *first, *none), CLocExc_BadStaveParams);
    }
    w.stave->SetUpStems(nullptr, *first, *none);
    EXPECT_EQ(Lefts(*w.stave), (std::vector<int>{300, 200, 100}));

    CLocStem stem(w.locator.get());
    stem.StemRect = {200, 90, 202, 150};
    w.stave->InsertStemAt(2, stem);
    EXPECT_EQ(Lefts(*w.stave), (std::vector<int>{300, 200, 200, 100}));
    EXPECT_THROW(w.stave->InsertStemAt(5, stem), CLocExc_BadNumStem);

    // Widths 3, 2, 3, 3 -> median at index 2 of 2, 3, 3, 3.
    w.stave->MeasureStemWidth();
    EXPECT_EQ(w.stave->Params().medianStemWidth, 3);
    w.stave->CollectStems();
    ASSERT_EQ(w.stave->StemList().size(), 4u);
    EXPECT_EQ(w.stave->StemList()[3], &w.stave->GetStem(3));
}

TEST(LocStem, ANoteGroupHoldsSixteenNotesAtMost)
{
    Workspace w;
    CLocStem& stem = w.stave->GetStem(0);
    stem.StemRect = {200, 60, 202, 140};
    for (int i = 0; i < kMaxStemNotes; ++i)
        stem.AddNote(120 + i, {190, 60 + 5 * i, 200, 68 + 5 * i});
    EXPECT_EQ(stem.NoteCount, 16);
    EXPECT_EQ(stem.Bounds, (IntRect{190, 60, 200, 143}));
    EXPECT_EQ(stem.NotesRect, stem.Bounds);
    EXPECT_TRUE(stem.HasNotePos(135));
    EXPECT_FALSE(stem.HasNotePos(136));
    // The 17th has no entry: refused, and nothing past the table changes.
    EXPECT_THROW(stem.AddNote(140, {0, 0, 5, 5}), CLocExc_NoEmptyNote);
    EXPECT_EQ(stem.NoteCount, 16);
    try {
        stem.Note(16);
        FAIL() << "no exception";
    } catch (const CLocExc_BadNumNote& e) {
        EXPECT_EQ(std::string(e.GetText()), "CLocExc_BadNumNote(16)");
    }

    // Copies point into their own notes.
    stem.NoteOrder[0] = &stem.Notes[3];
    const CLocStem copy = stem;
    EXPECT_EQ(copy.NoteOrder[0], &copy.Notes[3]);
    EXPECT_EQ(copy.NoteOrder[1], nullptr);
    EXPECT_EQ(copy.Notes[3].NotePos, 123);
    stem.Reset();
    EXPECT_EQ(stem.NoteCount, 0);
    EXPECT_EQ(stem.Notes[3].AccidentalKind, -1);
    EXPECT_EQ(stem.Notes[3].pLocator, w.locator.get());
    EXPECT_THROW(stem.EndSegment(1), CLocExc_NotRecognizedBeam);
}

TEST(LocStem, PositionCodesCountHalfSpacesFromTheBottomLine)
{
    Workspace w;
    // Lines at 100 (top) to 140 (bottom), half a space 5 pixels.
    struct Case {
        int y, code;
    };
    const Case cases[] = {
        {140, 128}, {135, 129}, {133, 129}, {130, 130}, {120, 132}, {100, 136}, {95, 137}, {94, 137},
        {90, 138},  {80, 140},  {138, 128}, {142, 128}, {143, 127}, {145, 127}, {146, 127}, {150, 126}, {160, 124},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StavePosCode(w.stave->Params(), {200, c.y, 210, c.y + 1}), c.code) << c.y;
}

TEST(LocStem, DirectionFollowsBeamsThenTheSideOfTheHeads)
{
    CLocStem stem;
    stem.StemRect = {100, 50, 102, 150};
    stem.NotesRect = {90, 52, 100, 60};
    stem.LeftCount = stem.RightCount = 1;
    stem.Ends[0].leftCount = 1; // a beam at the top end although the heads sit there
    stem.UpdateDirection();
    EXPECT_EQ(stem.Direction, 0u);
    stem.Ends[0] = {};
    stem.Ends[1].rightCount = 2;
    stem.UpdateDirection();
    EXPECT_EQ(stem.Direction, 1u);
    stem.Ends[1] = {};
    stem.UpdateDirection();
    EXPECT_EQ(stem.Direction, 1u); // heads near the top
    stem.NotesRect = {90, 140, 100, 148};
    stem.UpdateDirection();
    EXPECT_EQ(stem.Direction, 0u);
    stem.LeftCount = 0;
    stem.UpdateDirection();
    EXPECT_EQ(stem.Direction, 1u);
}

} // namespace qv::test

namespace qv::test {

TEST(LocStave, HeadsAreFoundByPointAndTheirSpanMeasured)
{
    Workspace w;
    CLocStave& s = *w.stave;
    EXPECT_EQ(ReferenceSpan(*w.locator, s.Params()).width, 0);
    // Right to left: a stem at 300 with its head left of it on the bottom
    // line, one at 200 with heads right of it, on the bottom line and the
    // top space (137).
    CLocStem first(w.locator.get());
    first.AddNote(128, {288, 136, 300, 145}).Solid = 1;
    first.StemRect = {300, 90, 302, 141};
    CLocStem second(w.locator.get());
    second.AddNote(128, {202, 136, 214, 145}).Solid = 1;
    second.AddNote(137, {202, 91, 216, 100}).Solid = 1;
    second.StemRect = {200, 92, 202, 160};
    s.InsertStemAt(0, first);
    s.InsertStemAt(1, second);

    EXPECT_EQ(s.FindNoteByKey(290, 140), &s.GetStem(0).Notes[0]);
    // Left of a stem, the heads on its right.
    EXPECT_EQ(s.FindNoteByKey(195, 140), &s.GetStem(1).Notes[0]);
    EXPECT_EQ(s.FindNoteByKey(195, 95), &s.GetStem(1).Notes[1]);
    EXPECT_EQ(s.FindNoteByKey(150, 140), nullptr); // 3 spaces short of the heads
    EXPECT_EQ(s.FindNoteByKey(195, 120), nullptr); // no head there

    // Spans to the stem's far edge: 14, 14 and 16 wide; the mean is 14.67.
    const SizeRect span = ReferenceSpan(*w.locator, s.Params());
    EXPECT_EQ(span.x, 288);
    EXPECT_EQ(span.width, 14);
    EXPECT_EQ(span.height, 9);
}

TEST(LocStave, SystemIndexCountsTheJoinedStaves)
{
    TestPage bits(100, 100);
    bits.Runs();
    StaffTable table;
    table.staffCount = 3;
    table.entries[1].systemFlags = kSystemJoinsAbove;
    StaffTable* pTable = &table;
    CPageLocator locator(bits.runs.get(), &pTable);
    EXPECT_EQ(locator.ObtainStave(0)->SystemIndex(), 0);
    EXPECT_EQ(locator.ObtainStave(1)->SystemIndex(), 0);
    EXPECT_EQ(locator.ObtainStave(2)->SystemIndex(), 1);
    EXPECT_EQ(locator.ObtainStave(3)->SystemIndex(), -1);
}

} // namespace qv::test
