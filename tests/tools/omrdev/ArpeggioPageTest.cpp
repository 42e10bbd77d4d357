// Arpeggios of generated pages (pages/arpeggios.musicxml: five arpeggiated
// chords of three and four notes among single notes and a plain chord,
// Verovio and LilyPond, clean and scan-like): each wavy line is found left
// of its chord and reaches that chord in the page score.
#include "LocatedPage.h"

#include "Recognition/Locators/Arpeggio.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Arpeggio.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/System.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace arpeggio_page {

using omrdev_test::LocatedPage;
using omrdev_test::PageScore;

// Per measure of the page score, the note count of each chord that carries
// an arpeggio, left to right.
std::vector<std::vector<int>> ArpeggiatedChords(const CScoreBuilder& builder)
{
    std::vector<std::vector<int>> measures;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i) {
            std::vector<int> chords;
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                    if (pEvent->GetArpeggio() != nullptr)
                        chords.push_back(pEvent->CountNotes());
            measures.push_back(chords);
        }
    return measures;
}

TEST(ArpeggioPage, EachArpeggioReachesTheChordRightOfIt)
{
    // LilyPond's line before the triad is 2.5 spaces tall with waves
    // almost a space wide, and the detector takes only lines three times
    // as tall as their waves' core widened by half each side: it is not
    // read.
    const std::vector<std::vector<int>> all{{3, 4}, {4}, {4, 4}}, lilypond{{4}, {4}, {4, 4}};
    const struct {
        const char* name;
        const std::vector<std::vector<int>>& chords;
    } pages[] = {{"arpeggios-verovio-300dpi", all},
                 {"arpeggios-verovio-300dpi-scan", all},
                 {"arpeggios-lilypond-300dpi", lilypond},
                 {"arpeggios-lilypond-300dpi-scan", lilypond}};
    for (const auto& [name, chords] : pages) {
        SCOPED_TRACE(name);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + name + "-g4.tif");
        const ArpeggioList& list = page.locator->Arpeggios();
        int expected = 0;
        for (const std::vector<int>& measure : chords)
            expected += int(measure.size());
        EXPECT_EQ(list.Count(), expected);
        for (int i = 0; i < list.Count(); ++i) {
            // Each is a line of its own staff, taller than a staff space.
            EXPECT_EQ(list.FirstStaff(i), 0);
            EXPECT_EQ(list.LastStaff(i), 0);
            EXPECT_GT(list.Segment(i).Height(), 2 * page.ctx.staffTable->entries[0].lineSpacing);
        }
        PageScore score;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
        EXPECT_EQ(ArpeggiatedChords(*score.pBuilder), chords);
    }
}

} // namespace arpeggio_page

namespace arpeggio_page {

// The page score's arpeggios linked to one below them (one line drawn
// across two staves).
int LinkedArpeggios(const CScoreBuilder& builder)
{
    int linked = 0;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                    if (pEvent->GetArpeggio() != nullptr && pEvent->GetArpeggio()->GetLower() != nullptr)
                        ++linked;
    return linked;
}

// A grand staff (pages/arpeggios-piano.musicxml): arpeggios of one hand
// and over both. Verovio draws one line across the staves, which becomes
// an arpeggio on each staff's chord, the upper linked to the lower;
// LilyPond draws one line a staff, left unlinked as printed.
TEST(ArpeggioPage, ALineAcrossAGrandStaffReachesTheChordOfEachStaff)
{
    // Per column, the staves' measures top down.
    const std::vector<std::vector<int>> verovio{{3}, {3}, {4}, {}, {4}, {3, 2}};
    // LilyPond's short line before the fifth in the bass is not read, as
    // the triad's above.
    const std::vector<std::vector<int>> lilypond{{3}, {3}, {4}, {}, {4}, {3}};
    const struct {
        const char* name;
        const std::vector<std::vector<int>>& chords;
        int linked;
    } pages[] = {{"arpeggios-piano-verovio-300dpi", verovio, 2},
                 {"arpeggios-piano-verovio-300dpi-scan", verovio, 2},
                 {"arpeggios-piano-lilypond-300dpi", lilypond, 0},
                 {"arpeggios-piano-lilypond-300dpi-scan", lilypond, 0}};
    for (const auto& [name, chords, linked] : pages) {
        SCOPED_TRACE(name);
        LocatedPage page(std::string(OMRDEV_PAGES_DIR) + "/" + name + "-g4.tif");
        PageScore score;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
        EXPECT_EQ(ArpeggiatedChords(*score.pBuilder), chords);
        EXPECT_EQ(LinkedArpeggios(*score.pBuilder), linked);
    }
}

} // namespace arpeggio_page

namespace arpeggio_page {

// Pieces of one line join whichever end they continue; separate lines are
// kept up to a hundred, and the next is refused.
TEST(ArpeggioList, PiecesThatContinueALineJoinItAndTheListHoldsAHundredLines)
{
    const struct {
        const char* order;
        std::vector<IntRect> pieces;
    } cases[] = {
        {"top down", {{100, 0, 108, 30}, {101, 28, 109, 60}, {100, 58, 108, 90}}},
        {"bottom up", {{100, 58, 108, 90}, {101, 28, 109, 60}, {100, 0, 108, 30}}},
    };
    for (const auto& [order, pieces] : cases) {
        SCOPED_TRACE(order);
        ArpeggioList list(nullptr);
        for (const IntRect& r : pieces)
            EXPECT_TRUE(list.Add(r, 0));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Segment(0).top, 0);
        EXPECT_EQ(list.Segment(0).bottom, 90);
        EXPECT_EQ(list.Segment(0).left, 100);
        EXPECT_EQ(list.Segment(0).right, 109);
    }
    ArpeggioList list(nullptr);
    for (int i = 0; i < ArpeggioList::kMaxSegments; ++i)
        ASSERT_TRUE(list.Add(IntRect{40 * i, 0, 40 * i + 8, 30}, 0));
    EXPECT_FALSE(list.Add(IntRect{40 * ArpeggioList::kMaxSegments, 0, 40 * ArpeggioList::kMaxSegments + 8, 30}, 0));
    EXPECT_EQ(list.Count(), ArpeggioList::kMaxSegments);
    // A piece of a line already held still joins it.
    EXPECT_TRUE(list.Add(IntRect{0, 30, 8, 60}, 0));
    EXPECT_EQ(list.Segment(0).bottom, 60);
}

} // namespace arpeggio_page
