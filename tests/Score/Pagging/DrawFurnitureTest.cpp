// Drawing of page and system furniture and of the editing aids: title and
// composer, part names, the tint and handle of the current system, page
// messages, drag handles with their link lines, the controllers' graphs and
// the rubber band.

#include "StaffDesk.h"

#include "Score/Pagging/ChunkGraphicEntry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::InkBox;
using test::kDeskSpace;
using test::StaffDesk;

// The limit of 250 out of 255 lets very light paint such as the group tint count as a mark, while
// the white of the paper does not.
bool Marked(QRgb pixel)
{
    return qGray(pixel) < 250;
}

// Uses the same limit as Marked, so box and single-pixel checks agree. An area without marks gives
// a null rectangle, which is why callers assert on isNull before they compare edges.
QRect MarkedBox(const QImage& image, const QRect& area)
{
    return InkBox(image, area, 250);
}

TEST(DrawTitleText, CentredOverThePageAndEndingAtItsOffset)
{
    StaffDesk desk; // a 15000-unit page at scale 4: 600 pixels wide
    const CRect page = desk.dc.GetPageRect(0);
    desk.dc.DrawTitleText(&desk.page, 5000, "Sonata");
    // The offset is where the text ends, measured from the top of the page: 15000 units on 600
    // pixels is 25 units a pixel, so 5000 units are 200 pixels.
    const int end = page.top + desk.dc.ToPixels(5000);
    // The search goes 20 pixels past the expected end, so a title that hangs too low is found and
    // fails the check instead of being cut off.
    const QRect title = MarkedBox(desk.Finish(), QRect(0, 0, 800, end + 20));
    ASSERT_FALSE(title.isNull());
    EXPECT_LE(title.bottom(), end);
    EXPECT_GT(title.bottom(), end - 40);
    EXPECT_NEAR((title.left() + title.right()) / 2, (page.left + page.right) / 2, 6);
}

TEST(DrawComposerText, RightAlignedAtTheRightMargin)
{
    StaffDesk desk;
    const CRect page = desk.dc.GetPageRect(0);
    desk.dc.DrawComposerText(&desk.page, 5000, "J. Haydn");
    // 220 pixels are the 200 of the offset plus 20 to spare for text that ends too low.
    const QRect composer = MarkedBox(desk.Finish(), QRect(0, 0, 1000, page.top + 220));
    ASSERT_FALSE(composer.isNull());
    EXPECT_NEAR(composer.right(), page.right, 4);
    EXPECT_GT(composer.left(), (page.left + page.right) / 2);
}

TEST(DrawCreditText, TheLyricistAtTheLeftMarginTheSubtitleCentredTheRightsAtTheFoot)
{
    // Each text gets a desk of its own: the lyricist and the subtitle use the same offset, and on
    // one image their boxes would merge.
    StaffDesk lyricist;
    const CRect page = lyricist.dc.GetPageRect(0);
    lyricist.dc.DrawCreditText(&lyricist.page, 5000, "W. Blake", false);
    const QRect words = MarkedBox(lyricist.Finish(), QRect(0, 0, 1000, page.top + 220));
    ASSERT_FALSE(words.isNull());
    EXPECT_NEAR(words.left(), page.left, 4);
    EXPECT_LT(words.right(), (page.left + page.right) / 2);

    StaffDesk subtitle;
    // The last argument picks the alignment: true centres the text on the page, false starts it at
    // the left margin.
    subtitle.dc.DrawCreditText(&subtitle.page, 5000, "Op. 1", true);
    const QRect sub = MarkedBox(subtitle.Finish(), QRect(0, 0, 1000, page.top + 220));
    ASSERT_FALSE(sub.isNull());
    EXPECT_NEAR((sub.left() + sub.right()) / 2, (page.left + page.right) / 2, 6);

    // Two lines of rights, below everything else of the page.
    StaffDesk rights;
    rights.dc.DrawRightsText(&rights.page, "(c) 2026 Y. Z.\nAll rights reserved.");
    const QRect foot = MarkedBox(rights.Finish(), QRect(0, 0, 1000, 1100));
    ASSERT_FALSE(foot.isNull());
    // The search covered the whole image, so a top edge below the middle of the page also proves
    // that nothing was drawn further up.
    EXPECT_GT(foot.top(), (page.top + page.bottom) / 2);
    EXPECT_LE(foot.bottom(), page.bottom);
    EXPECT_GT(foot.height(), 2 * 6) << "two lines";
    EXPECT_NEAR((foot.left() + foot.right()) / 2, (page.left + page.right) / 2, 6);
}

TEST(DrawPartName, RightAlignedAtXAndCentredOnItsStaves)
{
    StaffDesk desk;
    desk.dc.DrawPartName(desk.lines[0].get(), desk.lines[0].get(), "Violin", 3000, false);
    // Two spaces below the top line is the middle line of a five-line staff.
    const int middle = desk.Entry(0).top + 2 * kDeskSpace;
    StaffDesk small;
    // A null second staff is accepted for a name that belongs to one staff. The final true asks
    // for the short form, whose smaller font is compared below.
    small.dc.DrawPartName(small.lines[0].get(), nullptr, "Vl.", 3000, true);
    ASSERT_EQ(desk.Written().size(), 1u);
    ASSERT_EQ(small.Written().size(), 1u);
    // Compared without sign, since lfHeight is negative when it gives a character height rather
    // than a cell height.
    EXPECT_LT(std::abs(small.Written()[0].font.lfHeight), std::abs(desk.Written()[0].font.lfHeight))
        << "short names at three quarters";
    const QRect name = MarkedBox(desk.Finish(), QRect(0, 0, 800, 1100));
    ASSERT_FALSE(name.isNull());
    EXPECT_NEAR((name.top() + name.bottom()) / 2, middle, kDeskSpace / 2);
    EXPECT_NEAR(name.right(), desk.dc.GetPageRect(0).left + desk.dc.ToPixels(3000), 3);

    // Over two staves (a piano's hands) the name stands between them.
    StaffDesk pair({StaffLineGeometry{}, StaffLineGeometry{}});
    pair.dc.DrawPartName(pair.lines[0].get(), pair.lines[1].get(), "Piano", 3000, false);
    const QRect piano = MarkedBox(pair.Finish(), QRect(0, 0, 800, 1100));
    // The middle between the top line of the first staff and the bottom line of the second, which
    // is four spaces under that staff's top.
    const int between = (pair.Entry(0).top + pair.Entry(1).top + 4 * kDeskSpace) / 2;
    EXPECT_NEAR((piano.top() + piano.bottom()) / 2, between, kDeskSpace / 2);
}

TEST(DrawSystemAids, TintHandleAndFocusFrame)
{
    StaffDesk desk;
    desk.dc.DrawGroupTint(desk.lines[0].get(), desk.lines[0].get());
    const CRect handle = desk.dc.DrawSystemHandle(1000, 500);
    // The handle is 7 pixels wide and 14 tall. Its right edge stands 3 pixels left of the x given,
    // and its centre is 20 pixels below the staff's top line, which is 500 units at 25 a pixel.
    EXPECT_EQ(handle, CRect(desk.X(1000) - 10, desk.Entry(0).top + 20 - 7, desk.X(1000) - 3, desk.Entry(0).top + 27));
    // Left is 700 and right 500, top 900 and bottom 800, so the frame has to be put in order
    // first. The sample at (600, 850) lies inside it and must be marked, so the area is shaded and
    // not just outlined; (450, 850) lies to its left.
    desk.dc.DrawFocusFrame(CRect(700, 900, 500, 800)); // corners given backwards
    const QImage& image = desk.Finish();
    // The tint: light, between the gap above and the gap below, inside the page.
    const QRgb tint = image.pixel(300, desk.Entry(0).top - 10);
    EXPECT_TRUE(Marked(tint));
    // Together with Marked this keeps the tint between 200 and 250: visible, but too light to hide
    // the notes.
    EXPECT_GT(qGray(tint), 200);
    EXPECT_FALSE(Marked(image.pixel(300, desk.Entry(0).top - desk.Entry(0).gapAbove - 5)));
    EXPECT_TRUE(Marked(image.pixel(600, 850))) << "the rubber band";
    EXPECT_FALSE(Marked(image.pixel(450, 850)));

    // This context never had a Begin, so there is nothing to draw on and the handle comes back as
    // an empty rectangle.
    CETextStyleMgr styles;
    CDrawContext none(&styles);
    EXPECT_TRUE(none.DrawSystemHandle(0, 0).IsRectEmpty());
}

TEST(DrawPageText, LinesInConsecutiveRowsSkippingEmptyOnes)
{
    StaffDesk desk;
    const CRect page = desk.dc.GetPageRect(0);
    // Rows are 20 pixels high and the first starts 20 below the top of the page. The blank line
    // takes up no row: if it did, the second text would land at 60 and leave the band at 40 empty.
    desk.dc.DrawPageText(&desk.page, "Image not found\r\n\r\nscan.tif", CRect(0, 0, 1000, 1100));
    const QImage& image = desk.Finish();
    // The page rectangle of the first desk also serves for the second one, because both are built
    // alike.
    const auto row = [&](const QImage& im, int top, int height) {
        return MarkedBox(im, QRect(page.left, page.top + top, page.Width(), height));
    };
    EXPECT_FALSE(row(image, 20, 20).isNull());
    EXPECT_FALSE(row(image, 40, 20).isNull());
    EXPECT_TRUE(row(image, 60, 40).isNull());

    StaffDesk cut;
    // The limit falls at 45, between the start of the second row at 40 and that of the third at
    // 60.
    cut.dc.DrawPageText(&cut.page, "one\ntwo\nthree", CRect(0, 0, 1000, page.top + 45));
    const QImage& cutImage = cut.Finish();
    EXPECT_FALSE(row(cutImage, 20, 20).isNull());
    EXPECT_FALSE(row(cutImage, 40, 20).isNull()) << "a row that starts above the limit is drawn";
    EXPECT_TRUE(row(cutImage, 62, 60).isNull()) << "rows stop at the update rectangle";
}

TEST(DrawHandle, TheSquareAtItsAnchorAndTheLinkToItsPartner)
{
    CHandlePool pool;
    const int a = TakeHandle(&pool);
    const int b = TakeHandle(&pool);
    pool[a].anchorX = 1000;
    pool[a].anchorY = unsigned(test::FinePos(0x800A));
    pool[b].anchorX = 4000;
    pool[b].anchorY = unsigned(test::FinePos(0x800A));
    // The link is stored as the partner's index in the pool, and on one of the two handles only.
    pool[a].partner = b;
    StaffDesk desk;
    desk.dc.DrawHandle(&pool[a]);
    desk.dc.DrawHandle(&pool[b]);
    // DrawHandle writes the pixel position back into the handle. Both handles are drawn before the
    // link line, so both ends have their positions by then.
    EXPECT_EQ(pool[a].pixelX, desk.X(1000));
    EXPECT_EQ(pool[b].pixelY, desk.dc.FinePositionToY(test::FinePos(0x800A)));
    desk.dc.DrawLinkLine(&pool[a]);
    const int y = pool[a].pixelY;
    const QImage& image = desk.Finish();
    EXPECT_TRUE(Marked(image.pixel(desk.X(1000), y)));
    // Dotted between the two squares.
    const auto runs = test::InkRunsInRow(image, y, desk.X(1000) + 4, desk.X(4000) - 3, 250);
    // The squares are 3000 units or 120 pixels apart. A solid line would give a single run, so
    // more than ten prove the gaps.
    EXPECT_GT(runs.size(), 10u);
}

TEST(DrawOverlays, TempoLevelsLabelsAndVelocityBars)
{
    StaffDesk desk;
    const int level = test::FinePos(0x800C);
    desk.dc.DrawTimeGuide(1000, 3000, level);
    desk.dc.DrawOverlayLine(3000, level, test::FinePos(0x8010), 0x008092);
    desk.dc.DrawOverlayText(3000, test::FinePos(0x800F), "BPM=96");
    // The bar's value is 44 steps of 64, or 2816 fine units. At 256 to a staff position that is 11
    // positions, from 0x7FF9 up to 0x8004.
    desk.dc.DrawOverlayMarker(5000, 0x7FF900 + 44 * 64);
    EXPECT_EQ(desk.CountWritten("BPM=96"), 1);
    const QImage& image = desk.Finish();
    EXPECT_TRUE(Marked(image.pixel(desk.X(2000), desk.dc.FinePositionToY(level))));
    // A strip 8 pixels wide over the full height holds the bar but not the guide, line and text,
    // which stand further left around x 3000.
    const QRect bar = MarkedBox(image, QRect(desk.X(5000) - 6, 0, 8, 1100));
    ASSERT_FALSE(bar.isNull());
    EXPECT_NEAR(bar.bottom(), desk.dc.FinePositionToY(0x7FF900), 2);
    EXPECT_NEAR(bar.top(), desk.dc.FinePositionToY(0x7FF900 + 44 * 64), 2);
}

} // namespace
} // namespace qv
