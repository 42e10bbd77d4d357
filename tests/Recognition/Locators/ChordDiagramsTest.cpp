#include "Recognition/Locators/ChordDiagrams.h"

#include "Mac/MacMFC/Strings/CString.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One level staff (space 20, lines at y = 401 to 481) with a grid above it:
// strings two pixels wide 20 apart from x = 300, fret lines 25 apart from
// y = 250 (the nut four rows thick, the others two).
struct DiagramPage {
    static constexpr int kLeft = 300;
    static constexpr int kTop = 250;
    static constexpr int kString = 20;
    static constexpr int kFret = 25;

    DiagramPage() : page(1200, 700)
    {
        table.staffCount = 1;
        table.entries[0] = qv::test::LevelStaffEntry(50, 1150, 400, 20);
        for (int j = 0; j < 5; ++j)
            page.Fill(50, 400 + 20 * j, 1150, 403 + 20 * j);
    }
    int StringX(int i) const { return kLeft + kString * i; }
    int Right(int strings) const { return StringX(strings - 1) + 2; }
    // strings upright lines and lines fret lines; the strings reach
    // stringsBelow rows past the last line.
    void DrawGrid(int strings, int lines, int stringsBelow = 0, const std::vector<int>& gaps = {})
    {
        int x = kLeft;
        for (int i = 0; i < strings; ++i) {
            page.Fill(x, kTop, x + 2, kTop + kFret * (lines - 1) + 2 + stringsBelow);
            stringX.push_back(x);
            x += i < int(gaps.size()) ? gaps[std::size_t(i)] : kString;
        }
        for (int k = 0; k < lines; ++k)
            page.Fill(kLeft, kTop + kFret * k, stringX.back() + 2, kTop + kFret * k + (k == 0 ? 4 : 2));
    }
    // A round dot on string i whose middle lies at row y.
    void DotAt(int i, int y)
    {
        const int cx = stringX[std::size_t(i)] + 1;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (dx * dx + dy * dy <= 36)
                    page.Set(cx + dx, y + dy);
    }
    // A dot in fret space f (1 between the first and the second line).
    void Dot(int i, int f) { DotAt(i, kTop + kFret * (f - 1) + 14); }
    // An open string's ring, 12 across, its lowest row at y = 244.
    void Ring(int i)
    {
        const double cx = stringX[std::size_t(i)] + 0.5, cy = 238.0;
        for (int y = 231; y <= 245; ++y)
            for (int x = int(cx) - 8; x <= int(cx) + 8; ++x) {
                const double r = std::hypot(x - cx, y - cy);
                if (r <= 6.0 && r > 4.0)
                    page.Set(x, y);
            }
    }
    // A muted string's cross, 11 across, its lowest row at y = 244.
    void Cross(int i)
    {
        const int cx = stringX[std::size_t(i)] + 1;
        for (int k = 0; k <= 10; ++k) {
            page.Fill(cx - 5 + k, 234 + k, cx - 3 + k, 235 + k);
            page.Fill(cx + 4 - k, 234 + k, cx + 6 - k, 235 + k);
        }
    }
    ChordDiagramFinder Finder(int strings = 6, bool suppressed = false)
    {
        ChordDiagramOptions options;
        options.strings = strings;
        options.suppressed = suppressed;
        return ChordDiagramFinder(page.Runs(), table, chords, options);
    }

    TestPage page;
    StaffTable table;
    CLocMgrGuitarChord chords;
    std::vector<int> stringX;
};

} // namespace

TEST(ChordDiagrams, AGridAboveTheStaffGivesItsChordRecord)
{
    DiagramPage p;
    p.DrawGrid(6, 5);
    p.Dot(0, 3);
    p.Dot(1, 2);
    p.Ring(2);
    p.Cross(3);
    p.Dot(4, 1);
    p.Ring(5);
    ChordDiagramFinder finder = p.Finder();
    const std::vector<IntRect> found = finder.FindChordDiagrams(0);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(p.chords.GetCount(), 1);
    const CGuitarChunkData& chord = p.chords.ChordAt(0);
    EXPECT_EQ(chord.Grid(), 0x65); // six strings, five fret lines
    const std::vector<int> words{0x13, 0x12, 0x10, 0x00, 0x11, 0x10};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(chord.StringWord(i), words[std::size_t(i)]) << "string " << i;
    // The grid's box reaches up to the rings.
    EXPECT_EQ(found[0].left, 300);
    EXPECT_EQ(found[0].right, p.Right(6));
    EXPECT_LT(found[0].top, 236);
    EXPECT_GE(found[0].top, 231);
    EXPECT_EQ(found[0].bottom, 352);
    EXPECT_EQ(p.chords.GetAt(0).staff, 0);
    EXPECT_EQ(p.chords.GetAt(0).rect, found[0]);
}

TEST(ChordDiagrams, GridsThatAreNoDiagramsAreRejected)
{
    struct Case {
        const char* what;
        int strings;
        int lines;
        std::vector<int> gaps;
        int fretboard;
    };
    const Case cases[] = {
        {"three fret lines", 6, 3, {}, 6},
        {"four strings, the second gap half a spacing wider", 4, 5, {20, 30}, 4},
        {"five strings on a six-string fretboard", 5, 5, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagramPage p;
        p.DrawGrid(c.strings, c.lines, 0, c.gaps);
        p.Dot(1, 1);
        ChordDiagramFinder finder = p.Finder(c.fretboard);
        EXPECT_TRUE(finder.FindChordDiagrams(0).empty());
        EXPECT_EQ(p.chords.GetCount(), 0);
        // The reading alone gives 0 for the grid's own rectangle.
        IntRect r{300, DiagramPage::kTop, p.stringX.back() + 2, DiagramPage::kTop + 25 * (c.lines - 1) + 2};
        EXPECT_EQ(finder.ReadChordDiagram(0, r, 20), 0);
    }
    // Four even strings on a four-string fretboard are a diagram (no arc: -1).
    DiagramPage p;
    p.DrawGrid(4, 5);
    p.Dot(1, 1);
    ChordDiagramFinder finder = p.Finder(4);
    IntRect r{300, DiagramPage::kTop, p.Right(4), DiagramPage::kTop + 102};
    EXPECT_EQ(finder.ReadChordDiagram(0, r, 20), -1);
    EXPECT_EQ(p.chords.GetCount(), 1);
}

TEST(ChordDiagrams, ADotOnAFretLineIsNoDot)
{
    DiagramPage p;
    p.DrawGrid(6, 5);
    p.Dot(0, 1);
    p.DotAt(3, DiagramPage::kTop + 2 * DiagramPage::kFret + 1); // on the third line
    ChordDiagramFinder finder = p.Finder();
    ASSERT_EQ(finder.FindChordDiagrams(0).size(), 1u);
    EXPECT_EQ(p.chords.ChordAt(0).StringWord(0), 0x11);
    EXPECT_EQ(p.chords.ChordAt(0).StringWord(3), 0);
}

TEST(ChordDiagrams, StringsReachingPastTheLastLineAddAFaintLineOnly)
{
    for (const bool faint : {true, false}) {
        SCOPED_TRACE(faint ? "a faint bottom line" : "strings drawn on past the grid");
        DiagramPage p;
        p.DrawGrid(6, 4, 25);
        p.Dot(2, 3);
        if (faint) // every other stretch of four pixels
            for (int x = DiagramPage::kLeft; x < p.Right(6); x += 8)
                p.page.Fill(x, DiagramPage::kTop + 75 + 25, x + 4, DiagramPage::kTop + 75 + 27);
        ChordDiagramFinder finder = p.Finder();
        ASSERT_EQ(finder.FindChordDiagrams(0).size(), 1u);
        EXPECT_EQ(p.chords.ChordAt(0).StoredFretLineCount(), faint ? 5 : 4);
        EXPECT_EQ(p.chords.ChordAt(0).StringWord(2), 0x13);
    }
}

TEST(ChordDiagrams, NothingIsReadOnAPageWithoutGridsOrWhenChordSymbolsAreSuppressed)
{
    {
        // Stems standing above the staff, evenly spaced, but no grid.
        DiagramPage p;
        for (int i = 0; i < 6; ++i)
            p.page.Fill(300 + 20 * i, 330, 302 + 20 * i, 410);
        ChordDiagramFinder finder = p.Finder();
        EXPECT_TRUE(finder.FindChordDiagrams(0).empty());
        EXPECT_EQ(p.chords.GetCount(), 0);
    }
    DiagramPage p;
    p.DrawGrid(6, 5);
    p.Dot(1, 1);
    ChordDiagramFinder finder = p.Finder(6, true);
    EXPECT_TRUE(finder.FindChordDiagrams(0).empty());
    EXPECT_EQ(p.chords.GetCount(), 0);
}

TEST(ChordDiagrams, TheWordOverADiagramNamesIt)
{
    CLocMgrGuitarChord chords;
    CGuitarChunkData grid;
    grid.SetGrid(0x65);
    grid.SetStringWord(1, 0x13);
    chords.AddDiagram(0, IntRect{300, 250, 402, 352}, grid);
    // Far above, and beside: not this diagram's name.
    EXPECT_FALSE(chords.AttachChordName(IntRect{300, 100, 340, 120}, CString("C")));
    EXPECT_FALSE(chords.AttachChordName(IntRect{420, 215, 460, 245}, CString("C")));
    // Over it but no chord name: the word is the diagram's all the same.
    EXPECT_TRUE(chords.AttachChordName(IntRect{330, 215, 370, 245}, CString("~~")));
    EXPECT_EQ(chords.ChordAt(0).Root(), 0);
    EXPECT_TRUE(chords.AttachChordName(IntRect{330, 215, 370, 245}, CString("Am7")));
    const CGuitarChunkData& named = chords.ChordAt(0);
    EXPECT_EQ(GetChordLabel(named, false), "Am7");
    EXPECT_EQ(named.Grid(), 0x65);
    EXPECT_EQ(named.StringWord(1), 0x13);
}

TEST(ChordDiagrams, RegularisingLinesDropsSplitRunsAndFillsAMissingOne)
{
    // Runs 20 apart with a stray one between two of them and one missing.
    std::vector<LineRun> lines{{100, 102}, {120, 122}, {128, 130}, {140, 142}, {180, 182}, {200, 202}};
    ChordDiagramFinder::RegulariseLines(lines, 20, 4);
    std::vector<int> starts;
    for (const LineRun& l : lines)
        starts.push_back(l.start);
    EXPECT_EQ(starts, (std::vector<int>{100, 120, 140, 160, 180, 200}));
}

TEST(ChordDiagrams, AnArcAcrossAFretSpaceIsThatFretsBarre)
{
    DiagramPage p;
    p.DrawGrid(6, 5);
    p.Dot(0, 2);
    p.Dot(5, 2);
    p.Dot(2, 3);
    // Over the second fret space's dots, from the second string to the last.
    p.page.Fill(p.StringX(1) + 2, 279, p.StringX(5), 281);
    p.Dot(1, 2);
    ChordDiagramFinder finder = p.Finder();
    ASSERT_EQ(finder.FindChordDiagrams(0).size(), 1u);
    const CGuitarChunkData& chord = p.chords.ChordAt(0);
    EXPECT_EQ(chord.StringWord(1), 0x12 | CGuitarChunkData::kBarre | 2 << 8 | 5 << 12);
    EXPECT_EQ(chord.StringWord(0), 0x12);
    EXPECT_EQ(chord.StringWord(2), 0x13);
    // Under the barre without a dot of its own: stopped at its fret.
    EXPECT_EQ(chord.StringWord(3), 0x12);
}
