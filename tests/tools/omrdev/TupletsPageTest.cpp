// Tuplets read on engraved pages as the recognition job reads them (tuplets
// on, as the program's default option has it): every number found is one
// the page prints over its notes, and what else stands by a beam (a
// fermata, a slur, a tie, the next notes' sharps and ledger lines) makes no
// tuplet of the notes under it.
#include "LocatedPage.h"
#include "RecognisedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Tuplet.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace qv {
namespace {

// A page recognised with tuplets on. Recognising a page is most of what
// these tests cost, and tests read the same page: each is recognised once a
// run, and only looked at.
struct TupletsOnPage {
    CQuavermill4Doc document;

    explicit TupletsOnPage(const std::string& path)
    {
        omrdev_test::RecognisePage(document, path,
                                   [](CPageRecognizer& recognizer) { recognizer.SetRecognizeTuplets(true); });
    }
};

// Each tuplet of the page's recognised score.
void ForEachRecognisedTuplet(const std::string& path, const std::function<void(const CTupletChunkData&)>& visit)
{
    const CQuavermill4Doc& document = omrdev_test::SharedPages<TupletsOnPage>::Get(path).document;
    CScoreObjectList objects;
    document.GetScore()->CollectObjects(&objects);
    for (const CScoreObject* pObject : objects)
        if (auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pObject))
            visit(*pTuplet);
}

// The tuplets of the page's recognised score, by the number each shows.
std::map<int, int> RecognisedTuplets(const std::string& path)
{
    std::map<int, int> found;
    ForEachRecognisedTuplet(path, [&found](const CTupletChunkData& tuplet) { ++found[tuplet.GetActualNotes()]; });
    return found;
}

TEST(TupletsPage, EveryTupletReadIsPrintedAndMarksBesideBeamsMakeNone)
{
    struct Case {
        std::string page;
        std::map<int, int> printed; // number -> tuplets the page prints
        int atLeast;                // of them read
    };
    const Case cases[] = {
        // Fermatas over two beamed pairs (their bow and dot read as an 8
        // and a 2) and ties under a beamed group (an 8), beside eleven
        // triplets, two quintuplets and a sextuplet.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplets-and-fermatas-lilypond-300dpi-g4.tif", {{3, 11}, {5, 2}, {6, 1}}, 9},
        // A slur over a beamed pair (a 6) and a sharp with its ledger
        // lines beyond a group's heads (a 4); its one triplet has a bracket.
        {std::string(GOLDEN_PAGES_DIR) + "/s00105-lilypond-p1-300dpi-g4.tif", {{3, 1}}, 0},
        // A line of a generated page: a triplet of eighths with its stems
        // up, its 3 breaking a bracket under the notes into two halves
        // shorter than a head and a half.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-bracket-under-stems-up-verovio-300dpi-g4.tif", {{3, 1}}, 1},
        // A system of a generated piano page: a 6 whose bracket lies
        // between the staves under the upper staff's beam, a 3 whose
        // bracket slopes under three flagged eighths rising to the right,
        // and a 6 under the lower staff.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplets-sloping-and-between-staves-verovio-300dpi-g4.tif", {{3, 1}, {6, 2}},
         3},
        // A system of another: a 3 over three eighths whose beam rises
        // inside the staff, the top line running through the 3.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-on-a-stave-line-lilypond-300dpi-g4.tif", {{3, 1}}, 1},
        // A line of a generated page: a 3 under a beam on the middle line,
        // hung between the two lower lines, which run through its top and
        // its foot (read with them, a 5).
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-between-two-stave-lines-lilypond-300dpi-g4.tif", {{3, 1}}, 1},
        // Four bracketed 3s, one of whose arms reach past the ink grown
        // from its middle column.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-numbers-between-bracket-halves-verovio-300dpi-g4.tif", {{3, 4}}, 4},
        // A 6 between two half brackets whose hooks are a third of a space
        // long, a slur crossing the left one.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-half-brackets-with-short-hooks-lilypond-300dpi-g4.tif", {{6, 1}}, 1},
        // A system of a generated piano page: two 3s over beamed groups,
        // the first with a slur leaving its top arm's end (grown along the
        // slur, its box was wider than a digit and the 3 went unread).
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-a-slur-leaves-lilypond-300dpi-g4.tif", {{3, 2}}, 2},
        // A system of a generated piano page: a 6 over a beamed group of
        // the lower staff with a fermata over its third chord, the number
        // beyond the fermata and not in its place by the beam.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-over-a-fermata-lilypond-300dpi-g4.tif", {{6, 1}}, 1},
        // A system of a generated piano page (scan-like): two bracketed 5s,
        // the lower one's flag parted from its bowl by a white row and the
        // bracket with its number read as a word, "L_--a-".
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-a-scan-broke-verovio-300dpi-scan-g4.tif", {{5, 2}}, 2},
        // Part of a system of a generated piano page (scan-like, 400 dpi):
        // a 3 over the upper voice and a bracketed 5 under the lower one,
        // a speck on the 5's left arm thickening it two thirds of the way
        // to the number.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-bracket-arm-a-speck-thickened-lilypond-400dpi-scan-g4.tif",
         {{3, 1}, {5, 1}},
         2},
        // A bar of a generated piano page (scan-like): a marcato under a
        // beam of five sixteenths, its wedge two white rows from the beam
        // (read as an 8, the group's notes took a ratio of 8).
        {std::string(OMRDEV_PAGES_DIR) + "/marcato-under-a-beam-lilypond-300dpi-scan-g4.tif", {}, 0},
        // A staff of a choir page (scan-like, 200 dpi): an mf under a beam
        // of three, its f read as a 6 beside the m.
        {std::string(OMRDEV_PAGES_DIR) + "/dynamic-under-a-beam-verovio-200dpi-scan-g4.tif", {}, 0},
        // Part of a staff of another: a lyric under a beam of three, its
        // d read as a 6 between the e and the r.
        {std::string(OMRDEV_PAGES_DIR) + "/lyric-under-a-beam-verovio-200dpi-scan-g4.tif", {}, 0},
        // The last system of a generated piano page (scan-like), the rest
        // of the page left white so that it is turned as scanned: a
        // bracketed 6 under the lower staff whose left arm a slur crosses
        // near its hook, the scan's thickened strokes one band a row below
        // the arm's.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-bracket-arm-a-slur-merges-into-lilypond-300dpi-scan-g4.tif", {{6, 1}}, 1},
        // A staff of a scan-like page read from its lines' specks (bars
        // 20-24): a bracketed 5 under a beam, the digit's flag parted from
        // its bowl by two white rows and the bowl touching both arms' ends.
        // Grown from the window's middle, the box took in the arms and the
        // number was not read between the halves.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-number-parted-between-bracket-halves-verovio-300dpi-scan-g4.tif",
         {{5, 1}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const std::map<int, int> found = RecognisedTuplets(c.page);
        int nRead = 0;
        for (const auto& [number, count] : found) {
            const auto printed = c.printed.find(number);
            EXPECT_LE(count, printed == c.printed.end() ? 0 : printed->second) << "tuplets of " << number;
            nRead += count;
        }
        EXPECT_GE(nRead, c.atLeast);
    }
}

// A 3 over a staff's upper voice and a 5 under its lower one over the same
// beats. Each group takes its own voice's chords only; with both voices in
// both, the upper voice's chords were five and three in the time of eight.
// Both engravers set these brackets at their chords' stem ends, so a group
// under its notes holds stems down only and one over them stems up.
TEST(TupletsPage, TwoVoicesOfOneStaffKeepTheirOwnTuplets)
{
    struct Case {
        std::string page;
        int quintuplets; // at least
    };
    const Case cases[] = {
        // The first page of a generated piano score. The 6 under bar 16's
        // lower voice took the upper voice's chords once the bar's voices
        // were numbered again at the end of the page.
        {std::string(OMRDEV_PAGES_DIR) + "/two-voices-sharing-tuplets-lilypond-300dpi-g4.tif", 1},
        // A system of the same score by the other engraver: the eighths of
        // the 5 under bar 10 stayed in the 3 over it, and the 5 lost them
        // all (a quintuplet under bar 9's lower staff besides).
        {std::string(OMRDEV_PAGES_DIR) + "/two-voices-under-a-3-and-a-5-verovio-300dpi-g4.tif", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        int quintuplets = 0;
        ForEachRecognisedTuplet(c.page, [&quintuplets](const CTupletChunkData& tuplet) {
            quintuplets += tuplet.GetActualNotes() == 5 && !tuplet.GetMembers().empty() ? 1 : 0;
            const bool below =
                static_cast<long long>(tuplet.GetBracketPitch(0)) + tuplet.GetBracketPitch(1) < 2 * 0x08800401LL;
            for (const CDurationChunk* pMember : tuplet.GetMembers()) {
                EXPECT_EQ(pMember->GetTuplets().size(), 1U) << "a chord of a " << tuplet.GetActualNotes();
                if (const auto* pChord = dynamic_cast<const CStemChunk*>(pMember))
                    EXPECT_EQ(pChord->GetStemHeight() < 0, below) << "a chord of a " << tuplet.GetActualNotes();
            }
        });
        EXPECT_GE(quintuplets, c.quintuplets);
    }
}

// A chord stands where its leftmost head begins, and a bracket begins over
// that head: one engraver's hook stands over its middle, the other's a
// pixel inside it. Each group takes the chord under its hook; left out, the
// group began a chord late and took the chord after its last instead.
TEST(TupletsPage, EachGroupStartsAtTheChordUnderItsBracketsFirstHook)
{
    struct Case {
        std::string page;
        int whole; // groups of as many chords as their number, at least
    };
    const Case cases[] = {
        // Four triplets of quarters under both staves of a piano system,
        // each bracket's hook a pixel inside its first head.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplets-starting-over-their-first-head-verovio-300dpi-g4.tif", 4},
        // The LilyPond page above: triplets and sextuplets whose hooks stand
        // over the middle of their first heads (bars 12, 14, 15, 17, 18).
        {std::string(OMRDEV_PAGES_DIR) + "/two-voices-sharing-tuplets-lilypond-300dpi-g4.tif", 9},
        // A system of a generated piano page: a sextuplet of sixteenths on
        // the lower staff, stems up, whose bracket's left hook stands at the
        // first stem, and a slur from the bar before runs along the bracket's
        // arm for two spaces, up to that hook. The arm was taken to end where
        // the slur joins it, the slur's edge passing for a short hook, and
        // the group began a chord late.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-bracket-a-slur-runs-along-lilypond-300dpi-g4.tif", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        int whole = 0;
        int groups = 0;
        ForEachRecognisedTuplet(c.page, [&](const CTupletChunkData& tuplet) {
            ++groups;
            whole += int(tuplet.GetMembers().size()) == tuplet.GetActualNotes() ? 1 : 0;
        });
        EXPECT_GE(whole, c.whole) << "of " << groups << " groups";
    }
}

// A number between a piano system's staves is read over the beams of both
// staves; it groups one staff's notes only. A bracket's hooks point to
// them; without a bracket, the number is the beam's it stands nearer. Given
// to the other staff, the group took that staff's chords, and its own
// notes kept their printed lengths.
TEST(TupletsPage, ANumberBetweenTheStavesGroupsOneStaffsNotes)
{
    struct Case {
        std::string page;
        int staffWithout; // in the part: 0 upper, 1 lower
    };
    const Case cases[] = {
        // A 5 with its bracket hooked down over the lower staff's sixteenths,
        // a pixel or two under the upper staff's thirty-seconds' beam,
        // nearer that beam than its own.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-between-staves-over-both-beams-verovio-300dpi-g4.tif", 0},
        // A bracketed 3 over the lower staff's eighths read only from the
        // upper staff's beam: its bracket, hidden by that reading, was never
        // joined.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-between-staves-over-the-upper-beam-verovio-300dpi-g4.tif", 0},
        // A 5 with no bracket just under the upper staff's sixteenths' beam,
        // the lower staff's beam rising a space and more below it.
        {std::string(OMRDEV_PAGES_DIR) + "/tuplet-between-staves-nearer-the-upper-beam-lilypond-300dpi-g4.tif", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        int groups = 0;
        ForEachRecognisedTuplet(c.page, [&](const CTupletChunkData& tuplet) {
            groups += tuplet.GetMembers().empty() ? 0 : 1;
            for (const CDurationChunk* pMember : tuplet.GetMembers()) {
                const CMeasure* pMeasure = pMember->GetMeasure();
                ASSERT_NE(pMeasure, nullptr);
                EXPECT_NE(pMeasure->GetStaff()->GetIndexInPart(), c.staffWithout)
                    << "a chord of a " << tuplet.GetActualNotes();
            }
        });
        EXPECT_GE(groups, 1);
    }
}

} // namespace
} // namespace qv
