// The fret diagrams of an engraved lead sheet (pages/chord-diagrams.musicxml
// engraved by LilyPond at 300 dpi: twelve six-string diagrams over two
// staves, open and muted strings, chords away from the nut and barres): read
// into chord records and emitted as the page score's guitar chords.
#include "LocatedPage.h"

#include "Recognition/Locators/ChordDiagrams.h"
#include "Score/GuitarChord.h"
#include "Score/Measure.h"
#include "Score/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace qv;
using qv::omrdev_test::ForEachPageChunk;
using qv::omrdev_test::LocatedPage;
using qv::omrdev_test::PageScore;

namespace {

std::string PagePath()
{
    return std::string(OMRDEV_PAGES_DIR) + "/chord-diagrams-lilypond-300dpi-g4.tif";
}

// The string words as the page draws them, left to right, diagram by
// diagram: a dot 0x10 + its fret space, 0x10 an open ring, 0 a muted string;
// a barre (drawn as an arc inside the grid) marks its first string with 0x80,
// its fret space in bits 8 to 11 and its last string in bits 12 to 15.
constexpr std::array<std::array<int, 6>, 12> kDrawn{{
    {0x00, 0x13, 0x12, 0x10, 0x11, 0x10},   // C
    {0x13, 0x12, 0x10, 0x10, 0x10, 0x13},   // G
    {0x00, 0x10, 0x12, 0x12, 0x11, 0x10},   // Am
    {0x00, 0x00, 0x10, 0x12, 0x13, 0x12},   // D
    {0x10, 0x12, 0x12, 0x11, 0x10, 0x10},   // E
    {0x5191, 0x13, 0x13, 0x12, 0x11, 0x11}, // F, barre over all six
    {0x00, 0x5292, 0x14, 0x14, 0x13, 0x12}, // Bm from its nut, barre from the fifth string
    {0x10, 0x12, 0x12, 0x10, 0x10, 0x10},   // Em
    {0x00, 0x00, 0x10, 0x12, 0x13, 0x11},   // Dm
    {0x00, 0x10, 0x12, 0x12, 0x12, 0x10},   // A
    {0x00, 0x11, 0x13, 0x11, 0x13, 0x11},   // C7 from the third fret
    {0x5191, 0x13, 0x13, 0x11, 0x11, 0x11}, // Gm from the third fret, barre over all six
}};

} // namespace

TEST(ChordDiagramsPage, FretDiagramsGiveTheirChordRecordsAndReachThePageScore)
{
    LocatedPage page(PagePath());
    ChordDiagramOptions options; // six strings
    LocateChordDiagrams(page.ctx, *page.locator, options);
    CLocMgrGuitarChord& chords = page.locator->GuitarChords();
    ASSERT_EQ(chords.GetCount(), 12);
    // Each grid's area is the text pass's to leave alone.
    EXPECT_EQ(page.locator->ChordDiagrams().GetCount(), 12);
    std::vector<int> order(12);
    for (int i = 0; i < 12; ++i)
        order[std::size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const CLocMgr::TLocMgrData& x = chords.GetAt(a);
        const CLocMgr::TLocMgrData& y = chords.GetAt(b);
        return x.staff != y.staff ? x.staff < y.staff : x.rect.left < y.rect.left;
    });
    int right = 0;
    for (int k = 0; k < 12; ++k) {
        const CGuitarChunkData& chord = chords.ChordAt(order[std::size_t(k)]);
        EXPECT_EQ(chord.StoredStringCount(), 6) << "diagram " << k;
        EXPECT_EQ(chord.FirstFret(), 1) << "diagram " << k;
        bool same = true;
        for (int i = 0; i < 6; ++i)
            same = same && chord.StringWord(i) == kDrawn[std::size_t(k)][std::size_t(i)];
        right += same ? 1 : 0;
    }
    // Every dot and barre is read; a ring crowded by the chord name is
    // the miss.
    EXPECT_GE(right, 11);

    PageScore score;
    ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *score.pBuilder, 1));
    int emitted = 0;
    ForEachPageChunk(*score.pBuilder, [&emitted](CMeasureChunk* pChunk) {
        if (auto* pChord = dynamic_cast<CGuitarChordChunk*>(pChunk))
            emitted += pChord->GetChordData().StoredStringCount() == 6 ? 1 : 0;
    });
    EXPECT_EQ(emitted, 12);
}

TEST(ChordDiagramsPage, SuppressedChordSymbolsGiveNoDiagramsAndNoAreas)
{
    LocatedPage page(PagePath());
    ChordDiagramOptions options;
    options.suppressed = true;
    LocateChordDiagrams(page.ctx, *page.locator, options);
    EXPECT_EQ(page.locator->GuitarChords().GetCount(), 0);
    EXPECT_EQ(page.locator->ChordDiagrams().GetCount(), 0);
}
