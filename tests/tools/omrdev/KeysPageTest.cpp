// A key that changes to none where a line turns (pages/
// key-to-none-at-a-line-start.musicxml: two flats, C major from the second
// line on): the engraver prints the naturals at the end of the first line
// and no key at the start of the second, and the page score changes to a
// key of none there.
#include "LocatedPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/LocStem.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

// The located page emitted into a score: the keys its first staff's
// measures hold as their own, as (measure, kind, count), and the number of
// measures.
std::vector<std::tuple<int, int, int>> KeysOfColumns(LocatedPage& page, int& columns)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CScoreBuilder builder(pScore);
    builder.StartPart();
    columns = 0;
    std::vector<std::tuple<int, int, int>> keys;
    if (!page.ctx.EmitPage(*page.locator, builder, 1)) {
        ADD_FAILURE() << "the page was not emitted";
        return keys;
    }
    for (const CSystem* pColumn : pScore->GetPart(0)->GetSystemManager()->GetSystems()) {
        const CMeasure* pMeasure = pColumn->GetMeasure(0);
        const CKeySignatureChunk* pKey = pMeasure != nullptr ? pMeasure->GetKeySignature() : nullptr;
        if (pKey != nullptr && pKey->GetOwner() == pMeasure)
            keys.emplace_back(columns, pKey->GetAccidentalKind(), pKey->GetAccidentalCount());
        ++columns;
    }
    return keys;
}

} // namespace

TEST(KeysPage, AStaffShowingItsClefAndNoKeyAtALinesStartIsInAKeyOfNone)
{
    for (const char* variant : {"", "-scan"}) {
        SCOPED_TRACE(variant);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/key-to-none-at-a-line-start-verovio-300dpi" + variant +
                         "-g4.tif");
        // The keys the measures hold, by measure: two flats in the first,
        // none from the seventh (the second line's first) on.
        int column = 0;
        const std::vector<std::tuple<int, int, int>> keys = KeysOfColumns(page, column);
        ASSERT_EQ(column, 8);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0], std::make_tuple(0, 0x20, 2));
        EXPECT_EQ(std::get<0>(keys[1]), 6);
        EXPECT_EQ(std::get<2>(keys[1]), 0);
    }
}

TEST(KeysPage, ALoneSignAfterABarlineThatIsNoKeyTakesNoNotesFromTheBar)
{
    // The second line's third bar opens with a beamed triplet high over the
    // staff, its heads on ledger lines: the search for a key change read a
    // lone sharp among them, dropped it as no key, and still took the
    // notes it was read among for the signature's.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/tuplets-and-fermatas-lilypond-300dpi-g4.tif");
    ASSERT_GE(page.locator->StaveCount(), 2);
    CLocStave& stave = *page.locator->GetStave(1);
    int triplet = 0;
    for (int n = 0; n < stave.StemCount(); ++n) {
        const int x = stave.GetStem(n).StemRect.left;
        triplet += x > 1614 && x < 1789 && stave.GetStem(n).NoteCount > 0;
    }
    EXPECT_EQ(triplet, 3);
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
        EXPECT_FALSE(key.staff == 1 && key.change) << "a key change at " << key.rect.left;
}

TEST(KeysPage, WholeNotesAfterABarlineAreNoKeyOrTimeChange)
{
    // A piano page in seven flats (the second page of a generated score):
    // after the first line's second barline a quarter rest stands over the
    // other voice's whole note, which the network names the fraction 1/2;
    // after the third a chord of whole notes, whose hollow heads' sides read
    // as two naturals level with each other, a change to no key that took
    // every flat from the rest of the line. The page has no change of key
    // or time.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/seven-flats-whole-note-chords-verovio-300dpi-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 6);
    for (const std::vector<PageContext::LocatedSymbol>* list : {&page.ctx.keySignatures, &page.ctx.timeSignatures})
        for (const PageContext::LocatedSymbol& symbol : *list)
            EXPECT_FALSE(symbol.change) << "a change on staff " << symbol.staff << " at " << symbol.rect.left;
    int sevenFlats = 0;
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
        sevenFlats += key.first == 32 && key.count == 7;
    EXPECT_EQ(sevenFlats, 6);
}

TEST(KeysPage, NotesHighOnLedgerLinesAtALinesStartAreNoKey)
{
    // A line of the suite's pitches page whose first bar, just after the
    // clef, climbs from G6 to C7 on four and five ledger lines, the stems
    // down into the staff. Above the rows a key keeps to only the ledger
    // lines and the stem are left, and the first two such runs read as
    // flats: the line was in two flats and lost the two notes.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) +
                     "/notes-high-on-ledger-lines-at-a-line-start-lilypond-300dpi-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 1);
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
        ADD_FAILURE() << "a key of " << key.count << " signs at " << key.rect.left;
    // The bar's four chords, before its barline at x 492.
    CLocStave& stave = *page.locator->GetStave(0);
    int chords = 0;
    for (int n = 0; n < stave.StemCount(); ++n)
        chords += stave.GetStem(n).StemRect.left < 492 && stave.GetStem(n).NoteCount > 0;
    EXPECT_EQ(chords, 4);
}

TEST(KeysPage, ABeamedGroupJustAfterALinesClefIsNoKey)
{
    // A system of s01006 by Verovio p3 at 300 dpi, scan-like (bar 28): the
    // line has no key, and its first notes, a beamed group of sixteenths
    // with a chord, stand just after the treble clef. The scan leaves no
    // blank column in the group, the network named its ink a sharp, and
    // the staff was read in one sharp while the group was lost.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/beamed-group-at-a-line-start-verovio-300dpi-scan-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 2);
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
        ADD_FAILURE() << "a key of " << key.count << " signs on staff " << key.staff << " at " << key.rect.left;
    // The group's four stems, before the whole note at x 570.
    CLocStave& stave = *page.locator->GetStave(0);
    int chords = 0;
    for (int n = 0; n < stave.StemCount(); ++n)
        chords += stave.GetStem(n).StemRect.left < 560 && stave.GetStem(n).NoteCount > 0;
    EXPECT_EQ(chords, 4);
}

TEST(KeysPage, APartNameTheStaffIsReadToBeginOnLeavesTheStartsClefAndTimeToBeRead)
{
    // The first line of the suite's spanners page, the part's name before
    // it. The staff is found to begin some twenty pixels early, under the
    // name's last letter, and that letter, short for a clef, ended the
    // search for one: the line's start read no clef and no 3/4.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/part-name-before-the-staffs-start-verovio-300dpi-g4.tif");
    ASSERT_EQ(page.locator->StaveCount(), 1);
    ASSERT_EQ(page.locator->Clefs().GetCount(), 1);
    EXPECT_EQ(page.locator->Clefs().CodeAt(0), CClefChunk::TYPE_TREBLE);
    std::vector<std::pair<int, int>> times;
    for (const PageContext::LocatedSymbol& time : page.ctx.timeSignatures)
        times.emplace_back(time.first, time.count);
    EXPECT_EQ(times, (std::vector<std::pair<int, int>>{{3, 4}}));
}

TEST(KeysPage, AChangeToBeadedSharpsInsideALineIsReadWithAllItsSigns)
{
    // Two lines of a scan-like 300 dpi page by Verovio (s01007 p1, rows
    // 300-800) whose staves were read from specks: three sharps, then after
    // the double barline of the line's second bar a change to two, both
    // left as beads with their bars. The network names the first sign
    // alone; the profiles that read on from it tested the second as a
    // plain sharp, found no upright strokes, and the key changed to one.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/beaded-sharps-after-blurred-clefs-verovio-300dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    ASSERT_TRUE(page.ctx.stavesFromSpecks);
    int columns = 0;
    const std::vector<std::tuple<int, int, int>> keys = KeysOfColumns(page, columns);
    ASSERT_GE(columns, 2);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], std::make_tuple(0, int(CKeySignatureChunk::KIND_SHARPS), 3));
    EXPECT_EQ(keys[1], std::make_tuple(1, int(CKeySignatureChunk::KIND_SHARPS), 2));
}

TEST(KeysPage, AStaffsKeyWhoseFirstSignAScanLostTakesItsSystemsKey)
{
    // The last system of a choir page (scan-like, Verovio, 200 dpi), two
    // sharps on each staff: the alto's F sharp, its strokes thinned, read
    // as a natural, and its key as a natural and one sharp at the C sharp's
    // place; every C of the alto's bars came out natural.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/key-sharp-read-as-a-natural-verovio-200dpi-scan-g4.tif");
    ASSERT_TRUE(page.failed.empty()) << page.failed;
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CScoreBuilder builder(pScore);
    builder.StartPart();
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, builder, 1));
    const std::vector<CSystem*>& columns = pScore->GetPart(0)->GetSystemManager()->GetSystems();
    ASSERT_FALSE(columns.empty());
    for (int staff = 0; staff < 4; ++staff) {
        SCOPED_TRACE(staff);
        const CMeasure* pMeasure = columns.front()->GetMeasure(staff);
        ASSERT_NE(pMeasure, nullptr);
        const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        ASSERT_NE(pKey, nullptr);
        EXPECT_EQ(pKey->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);
        EXPECT_EQ(pKey->GetAccidentalCount(), 2);
    }
}
