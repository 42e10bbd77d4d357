// Every note value from the breve down, plain, dotted and double-dotted,
// one bar each in 16/4, 24/4 and 28/4 (the suite's rhythm-durations page,
// pages/rhythm-durations-{verovio,lilypond}-300dpi-g4.tif). The symbol
// network knows no whole sign for these fractions, and breves are neither
// whole notes nor stemmed ones.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Score/Clef.h"
#include "Score/MeasureChunk.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::PageScore;

namespace {

// The chords of the page score whose recognised box starts between left and
// right and no higher than top, left to right.
std::vector<CStemChunk*> ChordsStartingIn(const CScoreBuilder& builder, int left, int right, int top)
{
    std::vector<CStemChunk*> chords;
    omrdev_test::ForEachPageChunk(builder, [&](CMeasureChunk* pChunk) {
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
        auto* pStem = pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) : nullptr;
        if (pStem == nullptr)
            return;
        const CSubRecord box = pEvent->GetRecogRect();
        if (box.IsPresent() && box.left >= left && box.left <= right && box.top >= top)
            chords.push_back(pStem);
    });
    return chords;
}

// A page of the test pages emitted, and value(chord) of each chord whose
// box starts in the place ChordsStartingIn takes.
template <class Value>
std::vector<int> EmittedChordValues(const char* name, int left, int right, int top, Value value)
{
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + name);
    PageScore pageScore;
    std::vector<int> values;
    if (!page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1)) {
        ADD_FAILURE() << name << " was not emitted";
        return values;
    }
    for (const CStemChunk* pStem : ChordsStartingIn(*pageScore.pBuilder, left, right, top))
        values.push_back(value(*pStem));
    return values;
}

} // namespace

TEST(DurationsPage, TwoDigitTimeSignaturesAndBrevesAreRead)
{
    // Verovio sets the three signatures at the lines' starts (and as
    // courtesy ones at the first two lines' ends); LilyPond the 28/4 inside
    // the second line. Unread, the 16 was taken for a bass clef and the
    // numbers for whole notes and rests; the breves were lost or read as
    // whole notes.
    const std::vector<std::pair<int, int>> times = {{16, 4}, {24, 4}, {28, 4}};
    // The chords without stems in page order, (duration code, dots): a
    // breve and a whole note, both dotted, then the double-dotted whole.
    const std::vector<std::pair<int, int>> stemless = {{1, 0}, {2, 0}, {1, 1}, {2, 1}, {2, 2}};
    for (const char* engraver : {"verovio", "lilypond"}) {
        SCOPED_TRACE(engraver);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/rhythm-durations-" + engraver + "-300dpi-g4.tif");
        for (int n = 0; n < page.locator->Clefs().GetCount(); ++n)
            EXPECT_EQ(page.locator->Clefs().CodeAt(n), CClefChunk::TYPE_TREBLE)
                << "a clef at " << page.locator->Clefs().GetAt(n).rect.left;
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        EXPECT_EQ(omrdev_test::PageTimeSignatures(*pageScore.pBuilder), times);
        std::vector<std::pair<int, int>> chords;
        omrdev_test::ForEachPageChunk(*pageScore.pBuilder, [&](CMeasureChunk* pChunk) {
            if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
                    pStem != nullptr && pStem->GetDurationCode() <= 2)
                    chords.emplace_back(pStem->GetDurationCode(), pStem->GetDots());
        });
        EXPECT_EQ(chords, stemless);
    }
}

TEST(DurationsPage, AShortBeamEndingBesideTheNextStemCountsForItsOwnStemOnly)
{
    // A line of a generated page: a 64th, 32nd, 16th and eighth under one
    // beam, set so close that the 64th's short fourth line ends eight pixels
    // before the 32nd's stem, on a stave line. Counted with the stave line's
    // rows as reaching it, the 32nd had four lines too, and every onset of
    // the bar after it came a 64th early.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/short-beam-beside-the-next-stem-verovio-300dpi-g4.tif");
    PageScore pageScore;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
    std::vector<int> codes;
    omrdev_test::ForEachPageChunk(*pageScore.pBuilder, [&](CMeasureChunk* pChunk) {
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                codes.push_back(pStem->GetDurationCode());
    });
    // Duration codes: 5 an eighth, 6 a 16th, 7 a 32nd, 8 a 64th. The line's
    // only 64th is the group's first chord.
    const auto first = std::find(codes.begin(), codes.end(), 8);
    ASSERT_NE(first, codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 8), 1);
    ASSERT_GE(codes.end() - first, 4);
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{8, 7, 6, 5}));
}

TEST(DurationsPage, ASixteenthsShortBeamAfterADottedEighthCountsAt200Dpi)
{
    // Two lines of a generated page at 200 dpi, beams four rows thick: a
    // sixteenth after a dotted eighth under one beam, its short second line
    // pointing back. Where the page's estimate of the thickness was a row
    // short of the first line as drawn (a stave line running along its
    // edge), and where a stave line along the short line's edge made it a
    // row thicker, the short line was refused and the sixteenth came out an
    // eighth, every later onset of its bar a sixteenth late.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/sixteenths-after-dotted-eighths-lilypond-200dpi-g4.tif");
    PageScore pageScore;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
    struct Case {
        int headLeft, headRight, headTop; // where the sixteenth's chord starts in the crop
    };
    for (const Case& c : {Case{640, 652, 90}, Case{1318, 1330, 230}, Case{240, 250, 230}}) {
        SCOPED_TRACE(c.headLeft);
        std::vector<int> codes;
        for (const CStemChunk* pStem : ChordsStartingIn(*pageScore.pBuilder, c.headLeft, c.headRight, c.headTop))
            codes.push_back(pStem->GetDurationCode());
        EXPECT_EQ(codes, (std::vector<int>{6}));
    }
}

TEST(DurationsPage, ABeamOfTwoTracedFromOneStemBeamsBoth)
{
    // Systems of generated piano pages where only the second stem of a beam
    // of two traced the beam, and a beam with one stem was dropped: both
    // notes were read as quarters, and every later onset of the bar came an
    // eighth late. (1) A short beam leaving the lower staff's bottom line,
    // slanting a space and more: the first stem's end stands on the stave
    // line. (2) A chord's eighth and the next eighth at the closest spacing,
    // their beam two spaces long, half a staff height, under a fermata
    // whose arc touches it at the chord's stem; (3) the same at 200 dpi,
    // where the line, stopping at the inner edge of the stem that traced
    // it, came out a pixel short of half a staff height.
    struct Case {
        const char* page;
        int headLeft, headRight, headTop; // where the pair's chords start in the crop
    };
    const Case cases[] = {
        {"beam-traced-from-one-stem-lilypond-300dpi-g4.tif", 1545, 1620, 250},
        {"beam-of-two-under-a-fermata-lilypond-300dpi-g4.tif", 848, 895, 0},
        {"beam-of-two-under-a-fermata-lilypond-200dpi-g4.tif", 566, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        std::vector<int> codes;
        for (const CStemChunk* pStem : ChordsStartingIn(*pageScore.pBuilder, c.headLeft, c.headRight, c.headTop))
            codes.push_back(pStem->GetDurationCode());
        EXPECT_EQ(codes, (std::vector<int>{5, 5}));
    }
}

TEST(DurationsPage, FlagsOnAStaveLineAreCountedWhereTheirTailsPassedForStems)
{
    // A system of a generated piano page: flagged sixteenths whose flags
    // start on the staff's second line. The second one's thick top, the
    // stave line on to the first one's flag tail, and its own tail traced
    // as one line joining its stem to the two tails, which passed for
    // stems: they left as stems without heads, but the note was still
    // taken for a beamed one, its flags never counted, and it came out a
    // quarter, every later onset of the bar three sixteenths late.
    EXPECT_EQ(EmittedChordValues("sixteenth-flags-on-a-stave-line-verovio-300dpi-g4.tif", 2120, 2240, 0,
                                 [](const CStemChunk& chord) { return chord.GetDurationCode(); }),
              (std::vector<int>{6, 6, 6, 6}));
}

TEST(DurationsPage, ADoubleDotWhoseFirstDotStandsCloseToTheHeadCountsTwo)
{
    // A system of a generated piano page: a double-dotted eighth chord of
    // two Es an octave apart on the lower staff, tied on above and below.
    // The upper head's first dot stands nearer the head than the outline
    // test's margin, which found its second dot first: one dot for that
    // head, two for the other, the chord took the smaller count and the
    // bar's later onsets came a thirty-second early.
    EXPECT_EQ(EmittedChordValues("double-dot-beside-the-head-lilypond-300dpi-g4.tif", 1045, 1060, 240,
                                 [](const CStemChunk& chord) { return chord.GetDots(); }),
              std::vector<int>{2});
}

TEST(DurationsPage, ADotUnderASlurCountsAndTheNextNotesStaccatoDoesNot)
{
    // Two systems of generated pages. A double-dotted eighth on the lower
    // staff under the slur from its head: the dot network, judging a window
    // a staff high around each dot, saw the slur with the first dot and
    // refused it, so neither dot counted and the bar's later onsets came a
    // dotted sixteenth early. A quintuplet's first eighth whose next note
    // carries a staccato just right of and below the first head: that dot
    // is no dot of the first note. On a small engraving's systems, a dotted
    // half chord whose top head a ledger line crosses, the line widening
    // the heads' box to the dots, and a dotted quarter whose dot stands two
    // pixels nearer the head than the search's margin: both dots were cut
    // by the search's edge and lost, and the bars' later onsets came early.
    struct Case {
        const char* page;
        int headLeft, headRight, headTop; // the chord's head box in the crop
        int dots;
    };
    const Case cases[] = {
        {"double-dot-under-a-slur-lilypond-300dpi-g4.tif", 1060, 1075, 250, 2},
        {"staccato-beside-the-last-head-verovio-300dpi-g4.tif", 760, 775, 150, 0},
        {"dots-beside-heads-a-ledger-line-widened-verovio-300dpi-g4.tif", 1930, 1945, 180, 1},
        {"dots-close-to-the-head-verovio-300dpi-g4.tif", 620, 635, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        std::vector<int> dots;
        for (const CStemChunk* pStem : ChordsStartingIn(*pageScore.pBuilder, c.headLeft, c.headRight, c.headTop))
            dots.push_back(pStem->GetDots());
        EXPECT_EQ(dots, std::vector<int>{c.dots});
    }
}

TEST(DurationsPage, TwoVoicesWhoseStemsMeetInOneLineEachCountTheirOwnFlags)
{
    // A system of a generated piano page: an upper voice's C5 eighth, stem
    // up with its flag at the top, over the lower voice's dotted B4
    // quarter, stem down, the two stems one stroke. The stroke's flags were
    // sought only at the end its direction named, the bottom, and once the
    // stroke was split in two the eighth had no flag: it came out a
    // quarter and the upper voice's later onsets of the bar came an eighth
    // late. Each voice's chord, top to bottom: (duration code, dots).
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/two-voices-stems-in-one-line-verovio-300dpi-g4.tif");
    PageScore pageScore;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
    std::vector<std::pair<int, std::pair<int, int>>> chords; // (top, (code, dots))
    omrdev_test::ForEachPageChunk(*pageScore.pBuilder, [&](CMeasureChunk* pChunk) {
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
        for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot));
            CSubRecord box;
            if (pStem != nullptr)
                pStem->GetRecogRect(&box);
            if (pStem != nullptr && box.IsPresent() && box.left >= 1360 && box.left <= 1395 && box.top < 300)
                chords.push_back({box.top, {pStem->GetDurationCode(), pStem->GetDots()}});
        }
    });
    std::sort(chords.begin(), chords.end());
    std::vector<std::pair<int, int>> values;
    for (const auto& chord : chords)
        values.push_back(chord.second);
    EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{5, 0}, {4, 1}}));
}

TEST(DurationsPage, AChordsFlagsAreCountedByTheirRootsBesideTheStem)
{
    // Systems of two generated piano pages: a 32nd chord of two heads on
    // the lower staff and a sixteenth chord of two heads, their stems down.
    // The flag network, counting on a square a staff high around the
    // flags, read one flag more on each (a 64th and a 32nd), and every
    // later onset of the bar came early; beside the stem each flag leaves
    // it as a stroke of its own. On the third, a slur from the upper left
    // crosses an eighth's stem and runs down past its flag: the network
    // read four flags, and the slur, meeting the columns beside the stem
    // away from it, passed for two more roots. The codes of the chords
    // whose heads start in the column (7 a 32nd, 6 a sixteenth, 5 an
    // eighth; the second page's lower staff has an eighth there, the
    // third's a quarter). On the fourth, a sixteenth's stem is no longer
    // than its two flags and its head: the column beside it met the head
    // too, a third root, beside the network's three flags; the rows of the
    // head's end of the stem hold no root.
    struct Case {
        const char* page;
        int headLeft, headRight, headTop;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"thirty-second-chord-flags-verovio-300dpi-g4.tif", 800, 810, 300, {7}},
        {"chord-sixteenth-flags-verovio-300dpi-g4.tif", 385, 395, 30, {6, 5}},
        {"eighth-flag-a-slur-crosses-verovio-300dpi-g4.tif", 345, 360, 100, {5, 4}},
        {"sixteenth-flags-under-the-head-lilypond-300dpi-g4.tif", 2135, 2150, 0, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(EmittedChordValues(c.page, c.headLeft, c.headRight, c.headTop,
                                     [](const CStemChunk& chord) { return chord.GetDurationCode(); }),
                  c.codes);
    }
}

TEST(DurationsPage, ASixtyFourthsShortFourthBeamNearItsHeadIsCounted)
{
    // A generated piano page's last system: on the lower staff a 64th rest,
    // then a 64th, a 32nd and a sixteenth beamed steeply up to the right.
    // The 64th's stack reaches down to its head, and its fourth beam, a
    // short beamlet with a stave line through it, ends less than a space
    // above the stem's end: taken for the head, the 64th read a 32nd and
    // every later onset of the bar came a 64th late. The codes of the
    // chords whose heads start in the 64th's column (8 a 64th).
    EXPECT_EQ(EmittedChordValues("sixty-fourth-short-fourth-beam-verovio-300dpi-g4.tif", 560, 590, 300,
                                 [](const CStemChunk& chord) { return chord.GetDurationCode(); }),
              std::vector<int>{8});
}

TEST(DurationsPage, ASecondBeamPastTheRestOfTheFirstIsCounted)
{
    // A generated piano page's last system: six sixteenths beamed under the
    // upper staff's top line, which runs just over the third stem's end.
    // The stack was taken to start at that line, so the first beam's last
    // rows at the stem passed for the next line, spaced too close to be one,
    // and the second beam went uncounted: the third sixteenth read an
    // eighth and every later onset of the bar came a sixteenth late. The
    // codes of the chords whose heads start in its column (6 a sixteenth).
    EXPECT_EQ(EmittedChordValues("second-beam-a-stave-line-over-the-stem-lilypond-300dpi-g4.tif", 1310, 1320, 0,
                                 [](const CStemChunk& chord) { return chord.GetDurationCode(); }),
              std::vector<int>{6});
}

TEST(DurationsPage, ABeamedStemThatRanOnIntoAWordBelowEndsAtItsBeams)
{
    // A generated piano page by Verovio (300 dpi scan-like, two systems
    // kept, the page turned as scanned): the 64th after the first rest has
    // four beams, and the scan leaves five white rows between them and the
    // dynamic mark below, less than the stem's bridged gap. The stem ran on
    // into the mark's first letter; its end was sought past the letter's own
    // hole only, so the beams went unfound, three heads were read in their
    // ink and the 64th became a chord of four quarters.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                     "/sixty-fourth-stem-run-on-into-a-dynamic-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    CLocStave& stave = *page.locator->GetStave(0);
    int found = 0;
    for (int n = 0; n < stave.StemCount(); ++n) {
        const CLocStem& stem = stave.GetStem(n);
        if (stem.StemRect.left < 550 || stem.StemRect.left > 570 || stem.StemRect.top > 330)
            continue;
        ++found;
        EXPECT_EQ(stem.NoteCount, 1);
        EXPECT_LE(stem.StemRect.bottom, 446);
        EXPECT_EQ(stem.Ends[1].rightCount, 4);
    }
    EXPECT_EQ(found, 1);
}
