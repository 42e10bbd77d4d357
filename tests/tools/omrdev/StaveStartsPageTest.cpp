// What starts each staff, read as the recognition reads it: the clef before
// the key and time signatures.
#include "LocatedPage.h"

#include "Recognition/Locators/LocStave.h"
#include "Recognition/Locators/PageDispatch.h"
#include "Score/Clef.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qv;
using qv::omrdev_test::LocatedPage;

namespace {

// Each staff's clef code as its start was read (0 for none).
std::vector<int> StaffStartClefs(const LocatedPage& page)
{
    std::vector<int> clefs(std::size_t(page.ctx.staffTable->staffCount), 0);
    const CLocMgrClef& found = page.locator->Clefs();
    for (int n = 0; n < found.GetCount(); ++n)
        clefs[std::size_t(found.GetAt(n).staff)] = found.CodeAt(n);
    return clefs;
}

// Each staff's key at its start: its first sign's byte and the count.
std::vector<std::pair<int, int>> StaffStartKeys(const LocatedPage& page)
{
    std::vector<std::pair<int, int>> keys(std::size_t(page.ctx.staffTable->staffCount), {0, 0});
    for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
        if (!key.change)
            keys[std::size_t(key.staff)] = {key.first, key.count};
    return keys;
}

} // namespace

TEST(StaveStartsPage, AClefWhoseUprightReadsAsAStemFromItsLeftEdgeIsRead)
{
    // Five lines of a 200 dpi scan (s01001 by LilyPond): on the third and
    // fourth the treble clef's upright was taken for a stem whose left edge
    // is the clef's own, the clef search stopped at that stem, and the
    // line read no clef and kept the stem and its "head" as a note.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/treble-clefs-upright-read-as-a-stem-lilypond-200dpi-scan-g4.tif");
    const int staves = page.ctx.staffTable->staffCount;
    ASSERT_EQ(staves, 5);
    std::vector<int> clefs(std::size_t(staves), 0);
    const CLocMgrClef& found = page.locator->Clefs();
    for (int n = 0; n < found.GetCount(); ++n) {
        const CLocMgr::TLocMgrData& clef = found.GetAt(n);
        clefs[std::size_t(clef.staff)] = found.CodeAt(n);
        // No note group stands inside its clef.
        CLocStave& stave = *page.locator->GetStave(clef.staff);
        for (int k = 0; k < stave.StemCount(); ++k)
            EXPECT_FALSE(stave.GetStem(k).StemRect.left <= clef.rect.right && stave.GetStem(k).NoteCount > 0)
                << "staff " << clef.staff << ": a note at " << stave.GetStem(k).StemRect.left;
    }
    EXPECT_EQ(clefs, std::vector<int>(std::size_t(staves), CClefChunk::TYPE_TREBLE));
}

TEST(StaveStartsPage, ASystemLineASpeckWidensIsNoClef)
{
    // Three staves of a scan-like 300 dpi page by Verovio (rows 1500 to 2089
    // of the golden s00103 scan as the program turned it level). On the
    // middle one a speck of 3 x 3 pixels stands two columns right of the
    // system's line; within a sixth of a space it joined the line's run,
    // which grew half a space wide and was taken for the staff's clef. That
    // named no clef, so the staff read none, nor its key and time, and the
    // key's flat was left over and read as a sixteenth rest.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/clefs-beside-a-system-line-with-a-speck-verovio-300dpi-scan-g4.tif");
    const int staves = page.ctx.staffTable->staffCount;
    ASSERT_EQ(staves, 3);
    // 7: the tenor's treble clef with an 8 below.
    EXPECT_EQ(StaffStartClefs(page), (std::vector<int>{CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_TREBLE, 7}));
    // Each staff's key of one flat (32) and its 2/2.
    EXPECT_EQ(StaffStartKeys(page), (std::vector<std::pair<int, int>>(std::size_t(staves), {32, 1})));
    std::vector<std::pair<int, int>> times(std::size_t(staves), {0, 0});
    for (const PageContext::LocatedSymbol& time : page.ctx.timeSignatures)
        if (!time.change)
            times[std::size_t(time.staff)] = {time.first, time.count};
    EXPECT_EQ(times, (std::vector<std::pair<int, int>>(std::size_t(staves), {2, 2})));
    // Nothing at the staves' starts is left for the rests.
    DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
    for (const PageContext::LocatedSymbol& rest : page.ctx.rests)
        EXPECT_GT(rest.rect.left, 340) << "staff " << rest.staff << ": a rest at " << rest.rect.left;
}

TEST(StaveStartsPage, ABassClefWhoseDotsTheScanWidenedIsRead)
{
    // The first system of a choir page by Verovio (s01008, 300 dpi
    // scan-like, columns 0 to 999 and rows 60 to 829 of the page), four
    // staves, five flats. The scan's blur left the bass clef's dots three
    // columns from its bowl and ending three spaces and a column right of
    // its left edge, past what was joined to it: the bowl alone named no
    // clef and the lowest staff read none: every note of its first system
    // came out a thirteenth high, as in the treble clef.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/bass-clef-dots-blurred-past-three-spaces-verovio-300dpi-scan-g4.tif");
    const int staves = page.ctx.staffTable->staffCount;
    ASSERT_EQ(staves, 4);
    EXPECT_EQ(StaffStartClefs(page),
              (std::vector<int>{CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_TREBLE, 7, CClefChunk::TYPE_BASS}));
    EXPECT_EQ(StaffStartKeys(page), (std::vector<std::pair<int, int>>(std::size_t(staves), {32, 5})));
}

TEST(StaveStartsPage, AClefWhoseTailAScanPartedFromItsLoopIsRead)
{
    // The second system of a choir page by Verovio (s01003 p3, 200 dpi
    // scan-like, rows 590 to 1129 of the page), four staves whose lines the
    // scan left as specks. The treble clefs' thin tails broke off their
    // loops by a blank row or two, and the tenor's 8 hangs under a tail of
    // beads: the run that ended at the loop was named a rest, and the
    // soprano and tenor staves read no clef (nor then their key).
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/choir-clefs-tails-parted-verovio-200dpi-scan-g4.tif");
    ASSERT_EQ(page.ctx.staffTable->staffCount, 4);
    // The vote finds the crop slanted, but turned it holds fewer whole
    // staves, so its level reading is kept: those staves still make one
    // system.
    EXPECT_EQ(page.ctx.deskewDegrees, 0);
    for (int s = 0; s < 3; ++s)
        EXPECT_NE(page.ctx.staffTable->entries[s].systemFlags & kSystemJoinsBelow, 0) << "staff " << s;
    EXPECT_EQ(StaffStartClefs(page),
              (std::vector<int>{CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_TREBLE, 7, CClefChunk::TYPE_BASS}));
}

TEST(StaveStartsPage, ATablatureClefBetweenAScansSpecksIsRead)
{
    // The first bar of a guitar staff over its tablature by Verovio
    // (s00104, 400 dpi scan-like, columns 380 to 1444 and rows 250 to 879
    // of the page). A speck a space over the tablature clef's T and one
    // under its B, both in the clef's columns, made its box two spaces
    // taller: the network named it a treble clef, and the staff's frets
    // were not read.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/tablature-clef-between-specks-verovio-400dpi-scan-g4.tif");
    ASSERT_EQ(page.ctx.staffTable->staffCount, 2);
    EXPECT_EQ(StaffStartClefs(page), (std::vector<int>{7, CClefChunk::TYPE_TABLATURE}));
}

TEST(StaveStartsPage, ALinesFirstNoteUpToABeamIsNoTimeSignature)
{
    // A system of a choir page by Verovio (s01002, 200 dpi, columns 0 to
    // 799 and rows 660 to 1329 of the page). On the top staff the line's
    // first note, an E flat on the bottom line whose stem rises to a beam
    // over the top line, follows the key closely: the network named its
    // run 3/2, and it was taken for a time signature there, with its stem,
    // so the bar lost the note and its beam.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/first-note-up-to-a-beam-read-as-a-time-verovio-200dpi-g4.tif");
    ASSERT_EQ(page.ctx.staffTable->staffCount, 4);
    for (const PageContext::LocatedSymbol& time : page.ctx.timeSignatures)
        EXPECT_NE(time.staff, 0) << "a time signature at " << time.rect.left;
    CLocStave& stave = *page.locator->GetStave(0);
    bool note = false;
    for (int n = 0; n < stave.StemCount(); ++n)
        note = note || (stave.GetStem(n).StemRect.left == 221 && stave.GetStem(n).NoteCount == 1);
    EXPECT_TRUE(note);
}

TEST(StaveStartsPage, ABassClefKeepsTheStartOfLinesAScanBrokeIntoDashes)
{
    // A page of eight one-staff lines by Verovio (s01009, 300 dpi
    // scan-like), slanted half a degree, in four sharps. On the last two
    // lines the scan broke the staff lines into dashes up to the bass clef.
    // The end trimming keeps a clef on its staff by its columns' ink, over
    // half the staff's height; it measured that height by the staff's box,
    // 18 rows taller than the staff by the slant, and a bass clef holds
    // little more than half the staff's height: the two staves were cut at
    // a break of the dashes past the clef (x 364, in the key), and read no
    // clef, the key's last sign and the eighth rest after it as one flat.
    LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/four-sharps-eight-lines-verovio-300dpi-scan-g4.tif");
    ASSERT_EQ(page.ctx.staffTable->staffCount, 8);
    const std::vector<int> clefs = StaffStartClefs(page);
    const std::vector<std::pair<int, int>> keys = StaffStartKeys(page);
    for (int i : {6, 7}) {
        EXPECT_LT(page.ctx.staffTable->entries[i].left, 280) << "staff " << i;
        EXPECT_EQ(clefs[std::size_t(i)], CClefChunk::TYPE_BASS) << "staff " << i;
        EXPECT_EQ(keys[std::size_t(i)], (std::pair<int, int>{128, 4})) << "staff " << i;
    }
}
