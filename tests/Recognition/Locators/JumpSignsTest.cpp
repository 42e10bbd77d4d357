#include "Recognition/Locators/JumpSigns.h"

#include "Recognition/Locators/PictureClassifiers.h"
#include "Recognition/PageAnalysis/TestPage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using qv::test::TestPage;

namespace {

// One level staff, space 20, its top line at y = 301; the band above it
// reaches the top line, and the classifier stands in: it names every blob
// kind and counts the blobs it is shown.
struct JumpPage {
    JumpPage() : page(1200, 600), entry(qv::test::LevelStaffEntry(50, 1150, 300, 20))
    {
        for (int j = 0; j < 5; ++j)
            page.Fill(50, 300 + 20 * j, 1150, 303 + 20 * j);
    }
    JumpSignScanner Scanner()
    {
        return JumpSignScanner(page.Runs(), jumps, [this](const IntRect& blob) {
            shown.push_back(blob);
            return kind;
        });
    }
    ShortRect Band(int left) const { return ShortRect{int16_t(left), 100, 1100, 301}; }
    // A coda's ring as a frame 30 x 40 at (400, 220) and its upright stroke
    // through the middle, length rows long from y = 228.
    void DrawCoda(int length)
    {
        page.Fill(400, 220, 430, 223);
        page.Fill(400, 257, 430, 260);
        page.Fill(400, 220, 403, 260);
        page.Fill(427, 220, 430, 260);
        page.Fill(414, 228, 417, 228 + length);
    }

    TestPage page;
    StaffEntry entry;
    CLocMgrJumps jumps;
    char kind = 'S';
    std::vector<IntRect> shown;
};

} // namespace

TEST(JumpSigns, ABlobOfASignsHeightIsClassifiedOnceAndItsKindKept)
{
    for (const int height : {28, 30}) { // 1.4 and 1.5 spaces
        SCOPED_TRACE(height);
        JumpPage p;
        p.page.Fill(420, 250, 444, 250 + height);
        int x = 0;
        JumpSignScanner scanner = p.Scanner();
        scanner.ScanBar(p.entry, p.Band(400), x, 0);
        // The next bar opens less than eight spaces further: its window
        // starts after what the first one looked at.
        scanner.ScanBar(p.entry, p.Band(450), x, 0);
        ASSERT_EQ(p.shown.size(), height < 30 ? 0u : 1u);
        ASSERT_EQ(p.jumps.GetCount(), height < 30 ? 0 : 1);
        if (height == 30) {
            EXPECT_EQ(p.jumps.KindAt(0), 'S');
            EXPECT_EQ(p.jumps.GetAt(0).rect, (IntRect{420, 250, 444, 280}));
        }
    }
}

TEST(JumpSigns, ACodaNeedsAnUprightStrokeLongerThanFourFifthsOfItsWidth)
{
    for (const int length : {24, 25}) {
        SCOPED_TRACE(length);
        JumpPage p;
        p.kind = 'C';
        p.DrawCoda(length);
        int x = 0;
        p.Scanner().ScanBar(p.entry, p.Band(400), x, 0);
        EXPECT_FALSE(p.shown.empty());
        ASSERT_EQ(p.jumps.GetCount(), length > 24 ? 1 : 0);
        if (length > 24)
            EXPECT_EQ(p.jumps.GetAt(0).rect, (IntRect{400, 220, 430, 260}));
    }
}

TEST(JumpSigns, ALargerBlobOverASignReplacesItAndASmallerOneLeavesIt)
{
    JumpPage p;
    p.page.Fill(600, 200, 630, 240);
    p.jumps.AddJump(0, IntRect{605, 205, 625, 235}, 'C');
    int x = 0;
    JumpSignScanner scanner = p.Scanner();
    scanner.ClassifyBlob(IntRect{600, 200, 630, 240}, p.entry, x, 0);
    ASSERT_EQ(p.jumps.GetCount(), 1);
    EXPECT_EQ(p.jumps.KindAt(0), 'S');
    EXPECT_EQ(x, 630);
    // A smaller blob inside the sign (its grown box no bigger) is not shown.
    JumpPage q;
    q.page.Fill(700, 200, 725, 235);
    q.jumps.AddJump(0, IntRect{690, 190, 740, 245}, 'C');
    x = 0;
    q.Scanner().ClassifyBlob(IntRect{700, 200, 725, 235}, q.entry, x, 0);
    EXPECT_TRUE(q.shown.empty());
    ASSERT_EQ(q.jumps.GetCount(), 1);
    EXPECT_EQ(q.jumps.KindAt(0), 'C');
    EXPECT_EQ(x, 725);
}

TEST(LinearPictureClassifier, TheBestScoreAboveZeroWinsAndNoneGivesTheNoClassLabel)
{
    static double scale[kPictureFeatureCount], offset[kPictureFeatureCount], weights[3 * kPictureFeatureCount];
    for (int j = 0; j < kPictureFeatureCount; ++j)
        scale[j] = 0.5, offset[j] = 0;
    // Class c weighs feature c alone.
    for (int c = 0; c < 3; ++c)
        weights[3 * c + c] = 1;
    const LinearPictureTables tables{scale, offset, weights, {0.25, 0.25, 0.25}, {'C', 'S', '0'}, ' '};
    struct Case {
        double f0, f1, f2;
        char label;
    } cases[] = {
        {2, 0, 0, 'C'}, {0, 2, 1, 'S'}, {0, 0, 2, '0'},
        {0.5, 0.5, 0, ' '}, // every score 0: none wins
        {1, 1, 0, 'C'},     // equal scores keep the earlier class
    };
    for (const Case& c : cases) {
        LinearPictureClassifier classifier(tables);
        PictureFeatures f{};
        f[0] = c.f0, f[1] = c.f1, f[2] = c.f2;
        EXPECT_EQ(classifier.ClassifyFeatures(f), c.label) << c.f0 << " " << c.f1 << " " << c.f2;
    }
}
