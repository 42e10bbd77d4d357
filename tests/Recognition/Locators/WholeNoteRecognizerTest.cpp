#include "Recognition/Locators/WholeNoteRecognizer.h"

#include "Recognition/Locators/TurnedFff.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One level five-line staff, space 20, 3-pixel lines from row 200 (middle
// rows 201 ... 281), and whole notes drawn as an engraver draws them: a
// flat oval ring 34 x 22 whose hollow leans, thick at the sides and thin
// above and below. The network stands in: it names every head a whole
// note unless told otherwise, and counts what it was asked.
struct HeadPage {
    explicit HeadPage(int width = 1000) : page(width, 520)
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(50, 200 + 20 * j, width - 50, 203 + 20 * j);
        table = std::make_unique<StaffTable>();
        table->staffCount = 1;
        table->entries[0] = qv::test::LevelStaffEntry(50, width - 50, 200, 20);
    }
    // A whole note centred on (cx, cy); its box.
    IntRect Note(int cx, int cy, bool hollow = true)
    {
        for (int y = cy - 12; y <= cy + 12; ++y)
            for (int x = cx - 18; x <= cx + 18; ++x) {
                const double dx = x - cx, dy = y - cy;
                if ((dx * dx) / (17.0 * 17.0) + (dy * dy) / (11.0 * 11.0) > 1.0)
                    continue;
                const double u = dx * std::cos(1.0) + dy * std::sin(1.0), v = -dx * std::sin(1.0) + dy * std::cos(1.0);
                if (hollow && (u * u) / (7.5 * 7.5) + (v * v) / (5.5 * 5.5) < 1.0)
                    continue;
                page.Set(x, y);
            }
        return {cx - 17, cy - 11, cx + 18, cy + 12};
    }
    // A ledger line 46 wide, 3 thick, through row y.
    void Ledger(int cx, int y) { page.Fill(cx - 23, y - 1, cx + 23, y + 2); }

    WholeNoteRecognizer& Recognizer()
    {
        if (!recognizer)
            recognizer = std::make_unique<WholeNoteRecognizer>(page.Runs(), *table, [this](const IntRect&) {
                ++asked;
                return code;
            });
        return *recognizer;
    }
    std::vector<int> Codes(const IntRect& box)
    {
        WholeNoteRecognizer& r = Recognizer();
        std::vector<int> codes;
        if (r.Locate(box, 0))
            for (int k = 0; k < r.GetCount(); ++k)
                codes.push_back(r.HeadAt(k).code);
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    TestPage page;
    std::unique_ptr<StaffTable> table;
    std::unique_ptr<WholeNoteRecognizer> recognizer;
    int code = 97;
    int asked = 0;
};

} // namespace

TEST(WholeNoteRecognizer, AHeadOnALineOrInASpaceGetsItsStavePosition)
{
    struct Case {
        const char* what;
        int cy;
        int ledgers[2]; // rows of the ledger lines drawn (0: none)
        int code;
    } cases[] = {
        {"on the middle line", 241, {0, 0}, 132},
        {"in the top space", 211, {0, 0}, 135},
        {"on the bottom line", 281, {0, 0}, 128},
        {"in the space above the staff", 191, {0, 0}, 137},
        {"in the space below the staff", 291, {0, 0}, 127},
        {"on the first ledger line above", 181, {181, 0}, 138},
        {"in the space above the first ledger line", 171, {181, 0}, 139},
        {"on the second ledger line below", 321, {301, 321}, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadPage h;
        for (const int y : c.ledgers)
            if (y > 0)
                h.Ledger(400, y);
        const IntRect note = h.Note(400, c.cy);
        // The candidate box as the symbol pass cuts it: the head with a
        // pixel or two of paper.
        EXPECT_EQ(h.Codes({note.left - 2, note.top - 1, note.right + 2, note.bottom + 1}), std::vector<int>{c.code});
        ASSERT_EQ(h.Recognizer().GetCount(), 1);
        const IntRect& head = h.Recognizer().HeadAt(0).box;
        EXPECT_LE(std::abs(head.left - note.left), 2);
        EXPECT_LE(std::abs(head.right - note.right), 2);
        EXPECT_EQ(h.asked, 1);
    }
}

TEST(WholeNoteRecognizer, BoxesTooLowFilledHeadsAndHeadsTheNetworkRefusesGiveNothing)
{
    HeadPage h;
    const IntRect note = h.Note(400, 211);
    // Under 0.9 spaces tall: no slot at all.
    EXPECT_TRUE(h.Codes({note.left - 2, 211 - 8, note.right + 2, 211 + 8}).empty());
    EXPECT_EQ(h.asked, 0);
    // A filled oval (a half rest's or a stemless quarter's blot) has no hollow.
    const IntRect solid = h.Note(600, 231, false);
    h.recognizer.reset();
    EXPECT_TRUE(h.Codes({solid.left - 2, solid.top - 1, solid.right + 2, solid.bottom + 1}).empty());
    EXPECT_EQ(h.asked, 0);
    // The network has the last word.
    h.code = 96;
    EXPECT_TRUE(h.Codes({note.left - 2, note.top - 1, note.right + 2, note.bottom + 1}).empty());
    EXPECT_EQ(h.asked, 1);
}

TEST(WholeNoteRecognizer, AHeadOutsideTheStaffNeedsEveryLedgerLineOutToIt)
{
    // Three ledger lines above, the head on the third (code 142): passes
    // with all three drawn, not with one left out nor with one too many
    // under it (then it would stand a line further out).
    for (const int drop : {0, 161, 141}) {
        SCOPED_TRACE(drop);
        HeadPage h;
        for (const int y : {181, 161, 141})
            if (y != drop)
                h.Ledger(400, y);
        const IntRect note = h.Note(400, 141);
        const std::vector<int> codes = h.Codes({note.left - 2, note.top - 1, note.right + 2, note.bottom + 1});
        if (drop == 0)
            EXPECT_EQ(codes, std::vector<int>{142});
        else
            EXPECT_TRUE(codes.empty());
    }
}

TEST(WholeNoteRecognizer, ChordsGiveEveryHeadOnceFromOneBox)
{
    // A chord of thirds stacked in one column: the box of 3.3 spaces is cut
    // into three slots, a head in each.
    HeadPage h;
    IntRect box = h.Note(400, 221);
    h.Note(400, 241);
    h.Note(400, 261);
    box.bottom = 261 + 12;
    EXPECT_EQ(h.Codes({box.left - 2, box.top - 1, box.right + 2, box.bottom + 1}),
              (std::vector<int>{130, 132, 134}));
    // A second: its upper head stands right of the lower one, half a head
    // up, and is found beside it.
    HeadPage second;
    const IntRect low = second.Note(400, 241);
    const IntRect high = second.Note(400 + 35, 231);
    EXPECT_EQ(second.Codes({low.left - 2, low.top - 1, low.right + 2, low.bottom + 1}),
              (std::vector<int>{132, 133}));
    ASSERT_EQ(second.Recognizer().GetCount(), 2);
    EXPECT_LE(std::abs(second.Recognizer().HeadAt(1).box.left - high.left), 2);
}

TEST(WholeNoteRecognizer, ABoxKeepsTwentyHeadsAndTheNextBoxStartsWithNone)
{
    HeadPage h;
    const IntRect note = h.Note(400, 231);
    WholeNoteRecognizer& r = h.Recognizer();
    for (int k = 0; k < 21; ++k)
        r.AddHead({10 * k, 0, 10 * k + 5, 5}, 128 + k);
    EXPECT_EQ(r.GetCount(), WholeNoteRecognizer::kMaxHeads);
    EXPECT_TRUE(r.Locate({note.left - 2, note.top - 1, note.right + 2, note.bottom + 1}, 0));
    EXPECT_EQ(r.GetCount(), 1);
    // A staff the table has not is no staff.
    EXPECT_FALSE(r.Locate(note, 1));
    EXPECT_FALSE(r.Locate(note, 36));
    EXPECT_EQ(r.GetCount(), 0);
}

TEST(WholeNoteRecognizer, AProbesHitStaysOnlyWhereAHeadsOutlineFitsAboutIt)
{
    // Probe windows as the whole-note locator keeps them (a head and a half
    // wide, a space high) over a whole note, over a filled blot and over
    // the bowl of an arc (a slur's end over the staff): only the note's hit
    // stays, with its position as the probes read it.
    HeadPage h;
    h.Note(300, 231);
    h.Note(500, 231, false);
    for (int x = 660; x < 700; ++x) {
        const int y = 231 - int(std::lround(std::sqrt(std::max(0.0, 400.0 - (x - 680) * (x - 680)))));
        h.page.Fill(x, y, x + 1, y + 3);
    }
    auto probe = [](int cx) { return IntRect{cx - 15, 221, cx + 15, 241}; };
    std::vector<WholeNoteHit> hits{{probe(300), 133, 0}, {probe(500), 133, 0}, {probe(680), 133, 0}, {probe(300), 133, 3}};
    KeepOutlinedHits(hits, h.Recognizer(), *h.table);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].box, probe(300));
    EXPECT_EQ(hits[0].notePos, 133);
}

TEST(WholeNoteRecognizer, TheHoleBetweenALettersStemsUnderItsCrossbarIsNoHead)
{
    // The crossbar runs across the box like a ledger line through a head,
    // and the stems stand for the ring's sides; but under the bar the paper
    // between the stems runs on out of the box, where a head's ring closes.
    // The box is the one the symbol pass left there (the fff and the lyric
    // under it, which is not drawn here); before, a whole note on the
    // second ledger line below was read in it.
    qv::test::TurnedFffPage fff;
    WholeNoteRecognizer recognizer(fff.page.Runs(), *fff.table, [](const IntRect&) { return 97; });
    EXPECT_FALSE(recognizer.Locate({117, 940, 180, 1005}, 0));
    EXPECT_EQ(recognizer.GetCount(), 0);
}
