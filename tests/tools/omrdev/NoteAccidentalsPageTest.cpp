// The signs before notes on a page whose text the text engine has read:
// its lines of words keep their letters out of the notes' signs, while a
// line it read through the notes themselves (a run of sharps beside notes
// on ledger lines reads as a line of characters) hides none of them.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/PageAnalysis/PageRects.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using omrdev_test::LocatedPage;

// Each note's head with the sign found for it, after the search has run
// again with the given text lines.
std::vector<std::pair<IntRect, int>> SignsWithTextLines(LocatedPage& page, std::vector<IntRect> lines)
{
    CPageLocator& locator = *page.locator;
    for (int i = 0; i < locator.StaveCount(); ++i)
        for (int n = 0; n < locator.GetStave(i)->StemCount(); ++n) {
            CLocStem& stem = locator.GetStave(i)->GetStem(n);
            for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k)
                stem.Notes[k].AccidentalKind = -1;
        }
    page.ctx.textLines = std::move(lines);
    page.ctx.LocateNoteAccidentals(locator);
    std::vector<std::pair<IntRect, int>> signs;
    for (int i = 0; i < locator.StaveCount(); ++i)
        for (int n = 0; n < locator.GetStave(i)->StemCount(); ++n) {
            const CLocStem& stem = locator.GetStave(i)->GetStem(n);
            for (int k = 0; k < std::min(stem.NoteCount, kMaxStemNotes); ++k)
                if (stem.Notes[k].AccidentalKind != -1)
                    signs.emplace_back(stem.Notes[k].HeadRect, stem.Notes[k].AccidentalKind);
        }
    return signs;
}

TEST(NoteAccidentalsPage, ALineTheTextEngineReadThroughNotesHidesNoSignAndALineOfWordsStill)
{
    // The suite's pitches page: every note of its second and third lines
    // has a sharp or a flat, down to six ledger lines below the staff.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/pitches-ledger-signs-verovio-300dpi-g4.tif");
    const std::vector<std::pair<IntRect, int>> alone = SignsWithTextLines(page, {});
    ASSERT_GE(alone.size(), 40u);
    // The lines the page's text engine reads: the title, the measure
    // numbers, a lone sign, and lines through notes on ledger lines with
    // their sharps and flats (one of them through the second line's notes
    // and sharps below the staff, 1260,760-1820,810).
    const std::vector<IntRect> engine = {
        {942, 100, 1536, 130},   {99, 574, 114, 597},     {2016, 701, 2115, 752}, {1260, 760, 1820, 810},
        {93, 1000, 122, 1023},   {1165, 919, 1917, 968},  {2107, 1176, 2285, 1224}, {93, 1384, 123, 1408},
        {1820, 1330, 2284, 1379}, {195, 1512, 579, 1560}, {273, 1721, 288, 1743}, {194, 1686, 445, 1734},
        {90, 1768, 123, 1791},   {1718, 1770, 1730, 1806},
    };
    const std::vector<std::pair<IntRect, int>> read = SignsWithTextLines(page, engine);
    int nLedger = 0;
    for (const auto& sign : alone) {
        const IntRect& head = sign.first;
        if (head.left < 1820 && head.right > 1260 && head.top < 810 && head.bottom > 760) {
            ++nLedger;
            EXPECT_NE(std::find(read.begin(), read.end(), sign), read.end())
                << "the sign of the note at " << head.left << "," << head.top;
        }
    }
    EXPECT_EQ(nLedger, 6);
    EXPECT_GE(read.size() + 1, alone.size());
    // A line of words running on over the first of those sharps, short of its
    // note's head, is text there: that note gets no sign.
    const std::vector<std::pair<IntRect, int>> words = SignsWithTextLines(page, {{1190, 780, 1272, 842}});
    EXPECT_EQ(words.size() + 1, alone.size());
}

TEST(NoteAccidentalsPage, AWholeNoteKeepsTheSignBeforeIt)
{
    // The second page of a generated piano score (s01006 by Verovio): the
    // dotted whole note C sharp 4 of the lower staff's bar 15, head at
    // (1944,996)-(1979,1019), is its one whole note with a sign printed
    // before it. The sign search once ran only before the stems' heads, so
    // every whole note came out without its sign.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/piano-whole-note-sharp-verovio-300dpi-g4.tif");
    omrdev_test::PageScore pageScore;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
    const IntRect sharpHead{1944, 996, 1979, 1019};
    int wholes = 0, withSign = 0, sharp = 0;
    omrdev_test::ForEachPageChunk(*pageScore.pBuilder, [&](CMeasureChunk* pChunk) {
        auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
        auto* pStem = pEvent != nullptr ? dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)) : nullptr;
        if (pStem == nullptr || pStem->GetDurationCode() != 2)
            return;
        for (const CNoteChunk* pNote : pStem->GetNotes()) {
            const CSubRecord& r = pNote->GetRecogRect();
            ++wholes;
            withSign += pNote->GetAccidental() != ACCIDENTAL_NONE;
            sharp += pNote->GetAccidental() == ACCIDENTAL_SHARP && r.left < sharpHead.right &&
                     r.right > sharpHead.left && r.top < sharpHead.bottom && r.bottom > sharpHead.top;
        }
    });
    EXPECT_GE(wholes, 2);
    EXPECT_EQ(sharp, 1);
    EXPECT_EQ(withSign, 1);
}

TEST(NoteAccidentalsPage, EachSignBeforeAChordIsReadThoughASlurTouchesOne)
{
    // A generated piano score (s01006 by LilyPond), bar 1: the chord C sharp
    // 6, E sharp 6 on ledger lines, its two sharps staggered before the
    // heads (727-746 and 748-768), the right one touching the slur over
    // them. Each head's search found the left sharp's ink first and looked
    // no further, and the right one grew into the slur, too large for a
    // sign: only one of the two was ever read.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/piano-chord-sharps-under-a-slur-lilypond-300dpi-g4.tif");
    int heads = 0;
    std::vector<int> signs;
    for (const auto& [head, sign] : SignsWithTextLines(page, {}))
        if (head.left > 765 && head.left < 785 && head.top < 300 && head.bottom > 270)
            signs.push_back(sign);
    CLocStave* pStave = page.locator->GetStave(0);
    for (int n = 0; n < pStave->StemCount(); ++n)
        for (int k = 0; k < std::min(pStave->GetStem(n).NoteCount, kMaxStemNotes); ++k) {
            const IntRect& head = pStave->GetStem(n).Notes[k].HeadRect;
            heads += head.left > 765 && head.left < 785 && head.top < 300 && head.bottom > 270;
        }
    EXPECT_EQ(heads, 2);
    EXPECT_EQ(signs, (std::vector<int>{0x80, 0x80}));
    // The page's text engine reads the left sharp alone as a line of its
    // own (728,279-746,328), a letter: a line no larger than one sign is
    // the sign, no words, and hides it from neither head.
    signs.clear();
    for (const auto& [head, sign] : SignsWithTextLines(page, {{728, 279, 746, 328}}))
        if (head.left > 765 && head.left < 785 && head.top < 300 && head.bottom > 270)
            signs.push_back(sign);
    EXPECT_EQ(signs, (std::vector<int>{0x80, 0x80}));
}

TEST(NoteAccidentalsPage, ASignIsReadThoughItTouchesALedgerLineOrAnotherNotesInk)
{
    // Generated piano pages (s01006): a sign on a ledger line grew along it
    // into the chord's stem and heads, and a probe's first ink was another
    // note's head or stem joined to it; either blob read as no sign and the
    // head kept none. A blob of many symbols the network reads as a sign
    // is none.
    struct Case {
        const char* page;
        IntRect head;
        int sign;
    };
    const Case cases[] = {
        // By Verovio p2, bar 19: the sharp and the natural before chords
        // whose ledger lines run through them to the stems.
        {"piano-whole-note-sharp-verovio-300dpi-g4.tif", {1519, 1872, 1546, 1896}, 0x80},
        {"piano-whole-note-sharp-verovio-300dpi-g4.tif", {1782, 1872, 1810, 1896}, 0x08},
        // By LilyPond p1: bar 3's sharp under a beamed chord, bar 10's
        // beside the stem of the note before it.
        {"piano-chord-sharps-under-a-slur-lilypond-300dpi-g4.tif", {2283, 1561, 2306, 1580}, 0x80},
        {"piano-chord-sharps-under-a-slur-lilypond-300dpi-g4.tif", {1063, 3090, 1085, 3109}, 0x80},
        // Blobs larger than any sign that the network reads as one: a
        // chord's three heads on their stem before a note of s01004 by
        // LilyPond p1 (read as a sharp), a head on its stem up to the beam
        // before one of s01012 by Verovio p1 (a flat). Neither note has a
        // sign printed.
        {"sixty-fourth-rest-under-a-note-lilypond-300dpi-g4.tif", {2225, 1334, 2247, 1352}, -1},
        {"piano-middle-line-lost-verovio-300dpi-g4.tif", {2215, 363, 2229, 374}, -1},
        // A scan's natural on ledger lines above the staff, its strokes too
        // ragged for the network to name anything (the first system of
        // s01006 by LilyPond p2, scan-like): its two strokes' shapes make
        // it a natural.
        {"piano-natural-on-ledger-lines-lilypond-300dpi-scan-g4.tif", {555, 120, 576, 134}, 0x08},
        // The first system of s01004 by LilyPond p2, bar 23: the flat
        // before the B flat 5 on a ledger line, after a thirty-second's
        // flags. The probe's first ink is the flags, and the ink nearest
        // the head is the head's own left edge (the head found is narrower
        // than its ink) with its ledger line, apart from the flat: the
        // earlier double flat of the bar went on and the note read B double
        // flat.
        {"flat-after-a-thirty-second-before-a-ledger-head-lilypond-300dpi-g4.tif", {1280, 178, 1301, 196}, 0x20},
        // Bar 24 there: the double flat before a chord's A flat 5, its
        // right half touching the head's ledger line, is no flat.
        {"flat-after-a-thirty-second-before-a-ledger-head-lilypond-300dpi-g4.tif", {1467, 188, 1490, 206}, 0x30},
    };
    std::string loaded;
    std::unique_ptr<LocatedPage> page;
    std::vector<std::pair<IntRect, int>> signs;
    for (const Case& c : cases) {
        if (loaded != c.page) {
            page = std::make_unique<LocatedPage>(std::string(OMRDEV_PAGES_DIR) + "/" + c.page);
            signs = SignsWithTextLines(*page, {});
            loaded = c.page;
        }
        int found = -1;
        for (const auto& [head, sign] : signs)
            if (head.left < c.head.right && head.right > c.head.left && head.top < c.head.bottom &&
                head.bottom > c.head.top)
                found = sign;
        EXPECT_EQ(found, c.sign) << c.page << " head at " << c.head.left << "," << c.head.top;
    }
}

TEST(NoteAccidentalsPage, AChordsSignsTheScanBroughtTogetherOnALineAreEachRead)
{
    // The top of a piano page by Verovio (s01006 p2, 300 dpi scan-like, rows
    // 0 to 699). In bar 13 a chord of G sharp and E sharp stands with its
    // two sharps side by side, the lower one first; the scan's blur left a
    // single blank column between them, crossed by the lines. The line's
    // pieces put back for the upper sharp joined the lower one to it and to
    // the heads, and the E sharp read as E.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/chord-sharps-joined-on-a-line-verovio-300dpi-scan-g4.tif");
    const std::vector<std::pair<IntRect, int>> signs = SignsWithTextLines(page, {});
    std::vector<int> chord;
    for (const auto& [head, sign] : signs)
        if (head.left > 2085 && head.left < 2105 && head.top > 240 && head.bottom < 300)
            chord.push_back(sign);
    EXPECT_EQ(chord, (std::vector<int>{0x80, 0x80}));
}

} // namespace
} // namespace qv
