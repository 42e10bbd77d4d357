// The device context: what it draws into an image, pixel for pixel, and how
// it keeps its selection, origin and clip region.
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/FontAliases.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace qv {
namespace {

// A COLORREF keeps red in its lowest byte while a QRgb keeps blue there, so pixels are compared
// with qRgb values and not with these constants.
constexpr COLORREF kDCRed = RGB(255, 0, 0);
constexpr COLORREF kDCBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A white 96-DPI image of the given size.
QImage Blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // 96 dots per inch divided by 0.0254 metres per inch is about 3779.5, rounded up to 3780.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// Draws through a DC that owns a painter on a copy of the image; the DC is
// gone (and the painter ended) when the copy is returned.
QImage Draw(const QImage& blank, const std::function<void(CDC&)>& draw)
{
    QImage image = blank.copy();
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        draw(dc);
    }
    return image;
}

// The image as rows of characters: '.' white, '#' black, 'R' red, 'B' blue,
// '?' anything else.
std::string Art(const QImage& image)
{
    std::string art;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // qRgb values are fully opaque, so a blended or translucent pixel ends up as '?' and
            // spoils the comparison.
            const QRgb pixel = image.pixel(x, y);
            art += pixel == qRgb(255, 255, 255) ? '.'
                   : pixel == qRgb(0, 0, 0)     ? '#'
                   : pixel == qRgb(255, 0, 0)   ? 'R'
                   : pixel == qRgb(0, 0, 255)   ? 'B'
                                                : '?';
        }
        art += '\n';
    }
    return art;
}

// Ends each row with a newline as Art does, so the two strings can be compared directly.
std::string Rows(std::initializer_list<const char*> rows)
{
    std::string art;
    for (const char* row : rows)
        art += std::string(row) + '\n';
    return art;
}

// The bounding box of everything that is not white.
QRect Ink(const QImage& image)
{
    // Starts null, and uniting with a null rectangle gives the other one. A blank image thus
    // yields an empty box; otherwise right() and bottom() are the last inked column and row.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class DCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFontAliases();
        // The height of 16 is what the text tests count with when they work out baselines.
        m_text.CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    }

    // The advance width of a text in the test font, as the DC measures it.
    int Width(const char* text)
    {
        // Nothing is drawn here, so one pixel is enough; what matters is that the image has the
        // resolution of the images the tests draw on.
        QImage image = Blank(1, 1);
        CDC dc(nullptr, new QPainter(&image), nullptr);
        dc.SelectObject(&m_text);
        return dc.GetTextExtent(CString(text)).cx;
    }

    CFont m_text;
};

// ------------------------------------------------------------ life cycle

TEST_F(DCTest, NewContextsStartWithTheSharedGenevaFont)
{
    CDC first;
    CDC second;
    ASSERT_NE(first.GetCurrentFont(), nullptr);
    // Compares pointers: both contexts use the same font object, not equal copies.
    EXPECT_EQ(first.GetCurrentFont(), second.GetCurrentFont());
    EXPECT_STREQ(first.GetCurrentFont()->GetLogFontRef().lfFaceName, "Geneva");
    EXPECT_EQ(first.GetCurrentFont()->GetLogFontRef().lfHeight, 10);
    EXPECT_EQ(first.GetTextColor(), 0u);
    EXPECT_EQ(first.GetBkColor(), 0xFFFFFFu);
    EXPECT_EQ(first.GetCurrentPen(), nullptr);
    EXPECT_FALSE(first.IsPrinting());
}

TEST_F(DCTest, FromHandleFindsOnlyLiveContexts)
{
    QImage image = Blank(4, 4);
    auto* painter = new QPainter(&image);
    {
        CDC dc(nullptr, painter, nullptr);
        EXPECT_EQ(CDC::FromHandle(painter), &dc);
        EXPECT_EQ(dc.m_hAttribDC, painter);
    }
    // Only the address serves as a key here; the painter went with the context that owned it.
    EXPECT_EQ(CDC::FromHandle(painter), nullptr);
}

TEST_F(DCTest, DetachGivesThePainterBackWithoutTheContextsClip)
{
    QImage image = Blank(8, 8);
    auto* painter = new QPainter(&image);
    {
        CDC dc(nullptr, painter, nullptr);
        CRgn region;
        region.CreateRectRgn(0, 0, 2, 2);
        dc.SelectClipRgn(&region);
        EXPECT_TRUE(painter->hasClipping());
        // Detach hands ownership back, so the context's destructor leaves the painter alone and
        // the test deletes it below.
        EXPECT_EQ(dc.Detach(), painter);
        EXPECT_EQ(dc.m_hDC, nullptr);
        EXPECT_EQ(dc.m_hAttribDC, nullptr);
    }
    // The region was selected through the context, so Detach has to take it off the painter as
    // well.
    EXPECT_FALSE(painter->hasClipping());
    EXPECT_TRUE(painter->isActive());
    delete painter;

    CDC empty;
    EXPECT_FALSE(empty.DeleteDC());
    EXPECT_FALSE(empty.Attach(nullptr));
}

TEST_F(DCTest, ResolutionComesFromThePaintDevice)
{
    // Declared before the context, so the painter is destroyed before the image it paints on.
    QImage image = Blank(2, 2);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(dc.GetDeviceCaps(8), 0);
    // A context without a painter has no device to ask and answers 0.
    EXPECT_EQ(CDC().GetDeviceCaps(LOGPIXELSY), 0);
    EXPECT_EQ(dc.GetNearestColor(0x123456), 0x123456u);
}

// ------------------------------------------------------- lines and shapes

TEST_F(DCTest, LinesRunThroughPixelCentresFromTheViewportOrigin)
{
    CPoint previous;
    const QImage image = Draw(Blank(20, 24), [&](CDC& dc) {
        EXPECT_EQ(dc.SetViewportOrg(10, 20), CPoint(0, 0));
        dc.MoveTo(0, 0);
        dc.LineTo(5, 0);
        // MoveTo returns the previous position, which is read after the drawing.
        previous = dc.MoveTo(0, 0);
    });
    // The position is reported in device pixels: the line ended at (5, 0), and the origin (10, 20)
    // makes that (15, 20).
    EXPECT_EQ(previous, CPoint(15, 20));
    // Columns 10 to 15 are six pixels: the end point itself is drawn, unlike in Windows GDI, where
    // LineTo stops just before it.
    EXPECT_EQ(Ink(image), QRect(QPoint(10, 20), QPoint(15, 20)));
    EXPECT_EQ(image.pixel(12, 20), qRgb(0, 0, 0));
}

TEST_F(DCTest, RectangleFillsInsideAndOutlinesTheLastRowAndColumn)
{
    CPen bluePen(PS_SOLID, 1, kDCBlue);
    CBrush redBrush(kDCRed);
    const QImage image = Draw(Blank(7, 6), [&](CDC& dc) {
        dc.SelectObject(&bluePen);
        dc.SelectObject(&redBrush);
        dc.Rectangle(0, 0, 5, 4);
    });
    // The rectangle 0, 0, 5, 4 covers columns 0 to 4 and rows 0 to 3. The pen takes its rim, which
    // leaves columns 1 to 3 of rows 1 and 2 for the brush.
    EXPECT_EQ(Art(image), Rows({"BBBBB..", "BRRRB..", "BRRRB..", "BBBBB..", ".......", "......."}));
}

TEST_F(DCTest, RectangleWithTheNullPenOnlyFills)
{
    CPen nullPen;
    nullPen.CreateStockObject(NULL_PEN);
    CBrush redBrush(kDCRed);
    const QImage image = Draw(Blank(6, 5), [&](CDC& dc) {
        dc.SelectObject(&nullPen);
        dc.SelectObject(&redBrush);
        // The corners are given in reverse and must be put in order first.
        dc.Rectangle(4, 3, 0, 0);
    });
    // Without an outline the fill of a 4 by 3 rectangle covers only 3 by 2 pixels: the last column
    // and row belong to the pen and stay white.
    EXPECT_EQ(Art(image), Rows({"RRR...", "RRR...", "......", "......", "......"}));
}

TEST_F(DCTest, RectangleWithoutPenIsOutlinedInBlackAndTheContextsBrushIsClear)
{
    const QImage image = Draw(Blank(5, 4), [&](CDC& dc) {
        dc.SetViewportOrg(1, 0);
        dc.Rectangle(0, 0, 4, 3);
    });
    // The origin moves the outline to columns 1 to 4, and the white middle shows that no brush
    // fills it.
    EXPECT_EQ(Art(image), Rows({".####", ".#..#", ".####", "....."}));
}

TEST_F(DCTest, SolidFramedAndBrushFilledRectangles)
{
    CBrush blueBrush(kDCBlue);
    CBrush redBrush(kDCRed);
    const QImage image = Draw(Blank(8, 6), [&](CDC& dc) {
        const CRect frame(0, 0, 4, 3);
        dc.FrameRect(&frame, &redBrush);
        dc.SetViewportOrg(1, 3);
        const CRect fill(0, 0, 3, 2);
        // Uses the brush passed in, shifted by the origin to columns 1 to 3 of rows 3 and 4.
        // FrameRect above ran before the origin was set and stays at the corner.
        dc.FillRect(&fill, &blueBrush);
        dc.SelectObject(&redBrush);
        // PatBlt takes no brush, so it paints with the selected red one: (5, 1) plus the origin
        // (1, 3) is column 6, rows 4 and 5.
        dc.PatBlt(5, 1, 1, 2, PATCOPY);
    });
    EXPECT_EQ(Art(image), Rows({"RRRR....", "R..R....", "RRRR....", ".BBB....", ".BBB..R.", "......R."}));
}

TEST_F(DCTest, SolidFillsAreFloatingRectanglesFromAPixelCentre)
{
    // The painter rounds a corner that lies on a pixel centre up to the next
    // pixel, so a solid fill starts one pixel right of and below its corner.
    const QImage image = Draw(Blank(5, 4), [&](CDC& dc) {
        dc.SetViewportOrg(-1, 0);
        dc.FillSolidRect(2, 0, 2, 2, kDCBlue);
    });
    // The corner x is 2 - 1 = 1 and y is 0; the shift by one pixel puts the 2 by 2 block at
    // columns 2 and 3 of rows 1 and 2.
    EXPECT_EQ(Art(image), Rows({".....", "..BB.", "..BB.", "....."}));
}

TEST_F(DCTest, PolygonEllipseAndBezier)
{
    CBrush redBrush(kDCRed);
    CPen redPen(PS_SOLID, 1, kDCRed);
    const QImage image = Draw(Blank(24, 12), [&](CDC& dc) {
        dc.SelectObject(&redBrush);
        dc.SelectObject(&redPen);
        const POINT triangle[] = {{0, 0}, {10, 0}, {0, 10}};
        EXPECT_TRUE(dc.Polygon(triangle, 3));
        dc.Ellipse(12, 0, 23, 11);
        // A curve needs a start point and three more points, so three in all are refused.
        EXPECT_FALSE(dc.PolyBezier(triangle, 3));
    });
    // (2, 2) lies inside the triangle, where x + y stays below 10; (8, 8) lies well outside it.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(8, 8), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(17, 5), qRgb(255, 0, 0)) << "the ellipse is filled";
    EXPECT_EQ(image.pixel(12, 0), qRgb(255, 255, 255)) << "its corners are not";

    const QImage curve = Draw(Blank(12, 12), [&](CDC& dc) {
        const POINT points[] = {{1, 1}, {1, 10}, {10, 10}, {10, 1}, {99, 99}};
        // The first four points make one curve. The fifth cannot start another on its own and is
        // ignored, yet the call still succeeds.
        EXPECT_TRUE(dc.PolyBezier(points, 5));
    });
    EXPECT_EQ(curve.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(curve.pixel(10, 1), qRgb(0, 0, 0));
    // The curve dips to y = (1 + 3 * 10 + 3 * 10 + 1) / 8 = 7.75 in the middle, so (5, 5) is
    // between it and the line joining its ends, where a fill would show.
    EXPECT_EQ(curve.pixel(5, 5), qRgb(255, 255, 255)) << "drawn without a brush";
}

TEST_F(DCTest, SelectionRectangleIsTranslucentBlueWithAStrongerOutline)
{
    const QImage image = Draw(Blank(12, 12), [&](CDC& dc) {
        const CRect rect(1, 1, 11, 11);
        dc.DrawSelectionRect(&rect);
    });
    const QColor inside = image.pixelColor(6, 6);
    const QColor edge = image.pixelColor(1, 6);
    EXPECT_EQ(inside.blue(), 255);
    // The fill covers white with an opacity of 51/255, a fifth: 128 * 51 / 255 is 25 in whole
    // numbers, so red is expected near 230, with 2 either way for rounding.
    EXPECT_NEAR(inside.red(), 255 - (128 * 51) / 255, 2);
    EXPECT_LT(edge.red(), inside.red());
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(DCTest, MappingModesAndExtentsChangeNothing)
{
    // The same drawing is used for both images, so a difference can only come from the mapping
    // calls.
    const auto draw = [](CDC& dc) { dc.Rectangle(1, 1, 6, 5); };
    const QImage plain = Draw(Blank(10, 10), draw);
    const QImage mapped = Draw(Blank(10, 10), [&](CDC& dc) {
        EXPECT_EQ(dc.SetMapMode(MM_ANISOTROPIC), 0);
        dc.SetWindowExt(1000, 1000);
        dc.SetViewportExt(CSize(10, 10));
        dc.ScaleViewportExt(2, 1, 2, 1);
        dc.ScaleWindowExt(1, 3, 1, 3);
        draw(dc);
    });
    EXPECT_EQ(plain, mapped);
}

TEST_F(DCTest, NotRasterOperationInvertsWhatTheSourceDraws)
{
    CPen whitePen(PS_SOLID, 1, kWhite);
    std::string report;
    const char* previous = std::getenv("QV_NOT_IMPLEMENTED");
    // Copies the text, because the pointer from getenv may no longer be valid once the variable is
    // removed.
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    unsetenv("QV_NOT_IMPLEMENTED");
    // Makes the expected report independent of what earlier tests have already reported.
    ResetNotImplementedReportsForTesting();
    const QImage image = Draw(Blank(6, 3), [&](CDC& dc) {
        // A white pen on white paper would leave no trace, so a black line proves that the pixels
        // were inverted.
        dc.SelectObject(&whitePen);
        EXPECT_EQ(dc.SetROP2(R2_NOT), 0);
        dc.MoveTo(0, 0);
        dc.LineTo(5, 0);
        ::testing::internal::CaptureStderr();
        // Another mode is reported but does not take effect: the second line is still inverted,
        // which is why row 2 is black too.
        dc.SetROP2(R2_COPYPEN);
        report = ::testing::internal::GetCapturedStderr();
        dc.MoveTo(0, 2);
        dc.LineTo(5, 2);
    });
    // Put back only if it was set before; otherwise it stays unset, as it was found.
    if (saved)
        setenv("QV_NOT_IMPLEMENTED", saved->c_str(), 1);
    EXPECT_EQ(Art(image), Rows({"######", "......", "######"}));
    EXPECT_NE(report.find("SetROP2::Mode"), std::string::npos) << report;
}

// ---------------------------------------------------------------- clipping

TEST_F(DCTest, ClipRegionsAreDevicePixelsWithoutTheOrigin)
{
    CRgn first, second, both;
    first.CreateRectRgn(0, 0, 2, 2);
    second.CreateRectRgn(4, 1, 6, 3);
    both.CombineRgn(&first, &second, RGN_OR);
    int type = 0;
    CRect box;
    const QImage image = Draw(Blank(7, 4), [&](CDC& dc) {
        dc.SetViewportOrg(1, 0);
        EXPECT_EQ(dc.SelectClipRgn(&both), 1);
        type = dc.GetClipBox(&box);
        // Larger than the image on every side, so the red area shows the clip region itself.
        dc.FillSolidRect(-5, -4, 20, 20, kDCRed);
    });
    EXPECT_EQ(type, COMPLEXREGION);
    // The bounding box of both rectangles, in device pixels: the origin of 1 does not move it.
    EXPECT_EQ(box, CRect(0, 0, 6, 3));
    // The red starts at column 0; had the region followed the origin, it would start at column 1.
    EXPECT_EQ(Art(image), Rows({"RR.....", "RR..RR.", "....RR.", "......."}));
}

TEST_F(DCTest, IntersectingAndClearingTheClip)
{
    CRgn region;
    region.CreateRectRgn(0, 0, 4, 3);
    int afterClear = 0;
    const QImage image = Draw(Blank(6, 4), [&](CDC& dc) {
        dc.SelectClipRgn(&region);
        // The region 0, 0, 4, 3 cut with 2, 1, 10, 10 leaves 2, 1, 4, 3: columns 2 and 3 of rows 1
        // and 2.
        dc.IntersectClipRect(2, 1, 10, 10);
        dc.FillSolidRect(-4, -4, 20, 20, kDCRed);
        dc.SelectClipRgn(nullptr);
        CRect box;
        afterClear = dc.GetClipBox(&box);
        CPen bluePen(PS_SOLID, 1, kDCBlue);
        dc.SelectObject(&bluePen);
        dc.MoveTo(5, 0);
        // Column 5 lies outside the former region, so the blue line appears only if the clip is
        // really gone.
        dc.LineTo(5, 3);
    });
    // NULLREGION here means that no clip is set, not that the clip excludes everything.
    EXPECT_EQ(afterClear, NULLREGION);
    EXPECT_EQ(Art(image), Rows({".....B", "..RR.B", "..RR.B", ".....B"}));
}

// -------------------------------------------------------------------- text

TEST_F(DCTest, AlignmentMovesTheStartByTheMeasuredText)
{
    const int w = Width("Tempo");
    ASSERT_GT(w, 0);
    // Draws the same word with a given alignment and point. The images can be equal only if the
    // alignment brings the text to the same start and baseline.
    const auto textAt = [&](UINT align, int x, int y) {
        return Draw(Blank(80, 40), [&](CDC& dc) {
            dc.SelectObject(&m_text);
            dc.SetTextAlign(align);
            dc.TextOut(x, y, CString("Tempo"));
        });
    };
    const QImage baseline = textAt(TA_LEFT | TA_BASELINE, 2, 20);
    EXPECT_FALSE(Ink(baseline).isEmpty());
    EXPECT_EQ(textAt(TA_RIGHT | TA_BASELINE, 2 + w, 20), baseline);
    // Half the width is rounded up: with a width of 41 the word centred on 2 + 21 = 23 must start
    // at 2.
    EXPECT_EQ(textAt(TA_CENTER | TA_BASELINE, 2 + (w + 1) / 2, 20), baseline);
    // Top alignment puts the baseline the height below the point, 4 + 16 = 20. Bottom alignment
    // puts it a quarter of the height above, 24 - 4 = 20.
    EXPECT_EQ(textAt(TA_LEFT | TA_TOP, 2, 4), baseline) << "top: the height below the point";
    EXPECT_EQ(textAt(TA_LEFT | TA_BOTTOM, 2, 24), baseline) << "bottom: a quarter of the height above";
    // The counter-check: a shift of one pixel must make the images differ, or the equalities above
    // would prove nothing.
    EXPECT_NE(textAt(TA_LEFT | TA_BASELINE, 3, 20), baseline);
}

TEST_F(DCTest, TextOutDrawsOnlyTheCountedBytesWithTheOrigin)
{
    const QImage full = Draw(Blank(80, 30), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        dc.TextOut(2, 4, "Tempo", 5);
    });
    const QImage counted = Draw(Blank(80, 30), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        dc.SetViewportOrg(1, 2);
        // The origin (1, 2) plus (1, 2) gives the (2, 4) of the first image, and the count of 5
        // stops after "Tempo".
        dc.TextOut(1, 2, "Tempo rubato", 5);
    });
    EXPECT_EQ(counted, full);
}

TEST_F(DCTest, TextColourDrawsTheGlyphs)
{
    const QImage image = Draw(Blank(80, 30), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        EXPECT_EQ(dc.SetTextColor(kDCRed), 0u);
        dc.TextOut(2, 4, CString("ll"));
    });
    bool red = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed edges are only partly red, so one pixel with green and blue below half is
            // enough to show the colour was used.
            red = red || (pixel.green() < 128 && pixel.blue() < 128);
            // Blending red with white changes only green and blue, so any drop in the red channel
            // would betray another colour.
            EXPECT_EQ(pixel.red(), 255) << "only shades between red and white";
        }
    }
    EXPECT_TRUE(red);
}

TEST_F(DCTest, UprightTextRunsUpwardAndCentresAlongItsLength)
{
    CFont upright;
    // The orientation is in tenths of a degree, so 900 is a quarter turn and the text runs up the
    // image.
    upright.CreateFont(-16, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const int w = Width("Allegro");
    const auto textAt = [&](UINT align, int y) {
        return Draw(Blank(40, 120), [&](CDC& dc) {
            dc.SelectObject(&upright);
            dc.SetTextAlign(align);
            dc.TextOut(20, y, CString("Allegro"));
        });
    };
    const QImage left = textAt(TA_LEFT | TA_BASELINE, 100);
    const QRect ink = Ink(left);
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_LE(ink.bottom(), 101) << "it starts at the point and runs up";
    // Up means smaller y: text starting at 100 ends about its length w higher, with two pixels to
    // spare for glyphs that reach past their advance.
    EXPECT_GE(ink.top(), 100 - w - 2);
    EXPECT_EQ(textAt(TA_CENTER | TA_BASELINE, 100 - w / 2), left) << "centred: started half the length lower";
}

TEST_F(DCTest, RequestedCharacterWidthStretchesTheText)
{
    const int w = Width("MMMM");
    CFont wide;
    // The width asked for is that of two letters, while the average of the four is w / 4, so the
    // text should come out about twice as wide.
    wide.CreateFont(-16, w / 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const auto drawWith = [&](CFont* font) {
        return Ink(Draw(Blank(200, 30), [&](CDC& dc) {
            dc.SelectObject(font);
            dc.SetTextAlign(TA_BASELINE);
            dc.TextOut(4, 20, CString("MMMM"));
        }));
    };
    const QRect normal = drawWith(&m_text);
    const QRect stretched = drawWith(&wide);
    // The factor is the requested average width over the measured one; glyphs
    // drawn scaled are hinted a little differently, hence the tolerance.
    const double factor = double(w / 2) / (double(w) / 4);
    EXPECT_NEAR(stretched.width(), factor * normal.width(), 0.05 * factor * normal.width());
    EXPECT_NEAR(stretched.left(), normal.left(), 2) << "the start stays where it was asked";
    // The stretch acts along the line only; the glyph height must not change.
    EXPECT_EQ(stretched.height(), normal.height());
}

TEST_F(DCTest, SymbolFontsDrawEachByteAsAPrivateUseCharacter)
{
    CFont symbols;
    symbols.CreateFont(-16, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Arial");
    QImage blank = Blank(60, 30);
    const QImage drawn = Draw(blank, [&](CDC& dc) {
        dc.SelectObject(&symbols);
        dc.SetTextAlign(TA_BASELINE);
        dc.TextOut(2, 20, "AB", 2);
    });
    // Draws the reference with a plain painter and the same font, bypassing the context, so only
    // the choice of characters is compared.
    const auto direct = [&](const QString& text) {
        QImage image = blank.copy();
        QPainter painter(&image);
        painter.setFont(symbols.GetQFont(&image));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(2, 20), text);
        painter.end();
        return image;
    };
    // Each byte is moved up by 0xF000: 'A' is 0x41 and becomes U+F041.
    EXPECT_EQ(drawn, direct(QString(QChar(0xF041)) + QChar(0xF042)));
    EXPECT_NE(drawn, direct("AB"));
}

TEST_F(DCTest, WithoutAFontTextIsLatin1InThePaintersFont)
{
    QImage blank = Blank(60, 30);
    const QImage drawn = Draw(blank, [&](CDC& dc) {
        // Takes away the font each context starts with. The cast gives the null pointer the type
        // that selects the font overload.
        dc.SelectObject(static_cast<CFont*>(nullptr));
        // The point is used as the baseline here, since without a font there is no height to add.
        // The byte 0xE9 is an accented e in Latin-1.
        dc.TextOut(2, 20, "caf\xE9", 4);
        EXPECT_EQ(dc.GetTextExtent(CString("caf")), CSize(0, 0));
        EXPECT_FALSE(dc.GetTextMetrics(nullptr));
        const CRect rect(0, 0, 60, 30);
        CRect copy(rect);
        EXPECT_EQ(dc.DrawText(CString("x"), &copy, 0), 0);
    });
    QImage direct = blank.copy();
    QPainter painter(&direct);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2, 20), QString::fromLatin1("caf\xE9"));
    painter.end();
    EXPECT_EQ(drawn, direct);
}

TEST_F(DCTest, DrawTextPlacesOneLineInItsRectangle)
{
    const int w = Width("Fine");
    const CRect rect(4, 2, 76, 42);
    const QImage centred = Draw(Blank(80, 44), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        CRect target(rect);
        // DT_CALCRECT does not turn the call into a measurement: the text is drawn, the rectangle
        // keeps its values and the result is 0.
        EXPECT_EQ(dc.DrawText(CString("Fine"), &target, DT_CENTER | DT_VCENTER | DT_CALCRECT), 0);
        EXPECT_EQ(target, rect) << "the rectangle is not measured into";
    });
    const QImage placed = Draw(Blank(80, 44), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        dc.SetTextAlign(TA_BASELINE);
        // The baseline is half the text height below the middle of the rectangle: (16 + 2 + 42) /
        // 2 = 30, where the middle is 22.
        dc.TextOut((rect.left + rect.right - w) / 2, (16 + rect.top + rect.bottom) / 2, CString("Fine"));
    });
    EXPECT_EQ(centred, placed);

    const QImage right = Draw(Blank(80, 44), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        CRect target(rect);
        dc.DrawText(CString("Fine"), &target, DT_RIGHT | DT_BOTTOM);
    });
    const QImage rightPlaced = Draw(Blank(80, 44), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        dc.SetTextAlign(TA_BASELINE);
        // Bottom alignment puts the baseline half the height above the lower edge, 42 - 8 = 34.
        dc.TextOut(rect.right - w, rect.bottom - 8, CString("Fine"));
    });
    EXPECT_EQ(right, rightPlaced);
}

TEST_F(DCTest, DrawTextEndsATooLongLineWithAnEllipsis)
{
    const char* text = "Andante con moto";
    // Exactly as wide as the first nine characters, so the whole text cannot fit and some of those
    // nine must give way to the dots.
    const CRect rect(0, 0, Width("Andante c"), 24);
    // The longest prefix that leaves room for the ellipsis.
    const int room = rect.Width() - Width("...");
    int k = 0;
    // Tries one more character each time and stops at the first prefix that is too wide. The full
    // text is wider than the room, so the loop ends before the string does.
    while (Width(std::string(text, k + 1).c_str()) <= room)
        ++k;
    const std::string shortened = std::string(text, k) + "...";
    ASSERT_LT(k, 9);

    const QImage ellipsis = Draw(Blank(120, 24), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        CRect target(rect);
        dc.DrawText(CString(text), &target, DT_END_ELLIPSIS);
    });
    const QImage expected = Draw(Blank(120, 24), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        CRect target(rect);
        // The shortened text fits, so drawing it without the ellipsis flag gives the reference
        // image.
        dc.DrawText(CString(shortened.c_str()), &target, 0);
    });
    EXPECT_EQ(ellipsis, expected);
    EXPECT_FALSE(Ink(ellipsis).isEmpty());
}

TEST_F(DCTest, DrawTextClipsToItsRectangleUnlessAskedNotTo)
{
    const CRect rect(0, 0, 10, 24);
    const auto drawWith = [&](UINT format) {
        return Ink(Draw(Blank(120, 24), [&](CDC& dc) {
            dc.SelectObject(&m_text);
            CRect target(rect);
            dc.DrawText(CString("Crescendo"), &target, format);
            dc.MoveTo(100, 0); // the DC's own clip is back
            dc.LineTo(100, 2);
        }));
    };
    const QRect clipped = drawWith(0);
    EXPECT_LE(clipped.left(), 1);
    // The text is cut off at the rectangle's edge, so the rightmost ink is the line at column 100.
    // If the text clip were still set, that line would be missing.
    EXPECT_EQ(clipped.right(), 100);
    EXPECT_GT(drawWith(DT_NOCLIP).width(), 0);
    // Drawn again without the line, whose column 100 would otherwise hide how far the text
    // reaches.
    const QRect unclipped = Ink(Draw(Blank(120, 24), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        CRect target(rect);
        dc.DrawText(CString("Crescendo"), &target, DT_NOCLIP);
    }));
    EXPECT_GT(unclipped.right(), 20);
}

TEST_F(DCTest, ExtTextOutSitsOnTheRectanglesTopPlusTheHeightAndClipsToIt)
{
    const QImage ext = Draw(Blank(80, 40), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        const CRect rect(0, 4, 80, 40);
        // The y argument of 999 has no influence: the baseline is the top of the rectangle plus
        // the text height, 4 + 16 = 20.
        EXPECT_EQ(dc.ExtTextOut(2, 999, 0, &rect, CString("Coda"), nullptr), 0);
    });
    const QImage text = Draw(Blank(80, 40), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        dc.SetTextAlign(TA_BASELINE);
        dc.TextOut(2, 20, CString("Coda"));
    });
    EXPECT_EQ(ext, text);

    const QImage clipped = Draw(Blank(80, 40), [&](CDC& dc) {
        dc.SelectObject(&m_text);
        const CRect rect(0, 4, 8, 40);
        dc.ExtTextOut(2, 0, ETO_CLIPPED, &rect, CString("Coda"), nullptr);
    });
    // The rectangle ends before column 8, so 7 is the last column that may hold ink.
    EXPECT_LE(Ink(clipped).right(), 7);
    EXPECT_FALSE(Ink(clipped).isEmpty());
    EXPECT_FALSE(CDC().ExtTextOut(0, 0, 0, nullptr, "x", 1, nullptr)) << "the array form is not offered";
}

TEST_F(DCTest, TextExtentAndMetricsOfTheSelectedFont)
{
    QImage image = Blank(2, 2);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    dc.SelectObject(&font);
    const CSize extent = dc.GetTextExtent("Trio", 4);
    // The extent gives the height as a positive number, whereas tmHeight below keeps the sign it
    // was requested with.
    EXPECT_EQ(extent.cy, 12);
    EXPECT_GT(extent.cx, 0);
    EXPECT_EQ(dc.GetTextExtent(CString("Trio")), extent);

    TEXTMETRIC metrics{};
    ASSERT_TRUE(dc.GetTextMetrics(&metrics));
    EXPECT_EQ(metrics.tmHeight, -12);
    EXPECT_GT(metrics.tmAscent, 0);
    EXPECT_GT(metrics.tmDescent, 0);
    // The leading is ascent plus descent minus tmHeight; as tmHeight is -12 here, this adds 12.
    EXPECT_EQ(metrics.tmInternalLeading, metrics.tmAscent + metrics.tmDescent + 12);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);

    CFont nameless;
    nameless.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    dc.SelectObject(&nameless);
    EXPECT_FALSE(dc.GetTextMetrics(&metrics));
    // Created anew while still selected; the context reports the new weight without another
    // SelectObject.
    nameless.CreateFont(12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "");
    EXPECT_TRUE(dc.GetTextMetrics(&metrics)) << "a bold face has a styled name";
    EXPECT_EQ(metrics.tmWeight, 700);
}

// ----------------------------------------------------------------- bitmaps

TEST_F(DCTest, BitmapsAreDrawnInDevicePixels)
{
    const BYTE grey[] = {0, 100, 200, 255};
    CBitmap bitmap;
    bitmap.SetGreyBytes(2, 2, grey);
    const QImage image = Draw(Blank(6, 3), [&](CDC& dc) {
        // Bitmaps ignore the origin: if it applied, the bitmap would start at (3, 3), below this
        // image of three rows.
        dc.SetViewportOrg(3, 3);
        const CRect whole(0, 0, 2, 2);
        dc.DrawBitmap(&whole, &bitmap, nullptr);
        // Picks the single pixel at (1, 0), grey 100, and the two-pixel target stretches it over
        // columns 4 and 5.
        const CRect part(1, 0, 2, 1);
        const CRect target(4, 0, 6, 1);
        dc.DrawBitmap(&target, &bitmap, &part);
    });
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(1, 0), qRgb(100, 100, 100));
    EXPECT_EQ(image.pixel(0, 1), qRgb(200, 200, 200));
    EXPECT_EQ(image.pixel(4, 0), qRgb(100, 100, 100));
    EXPECT_EQ(image.pixel(5, 0), qRgb(100, 100, 100));
    EXPECT_EQ(image.pixel(4, 1), qRgb(255, 255, 255));
}

TEST_F(DCTest, DrawingIntoABitmapsPixelBuffer)
{
    CBitmap bitmap;
    // One grey byte per pixel, 4 wide and 3 high.
    std::vector<BYTE> white(4 * 3, 255);
    bitmap.SetGreyBytes(4, 3, white.data());
    CBitmap empty;
    {
        CDC dc;
        // A bitmap without pixels has no buffer to draw into and is refused.
        EXPECT_FALSE(dc.AttachBitmapBits(&empty));
        ASSERT_TRUE(dc.AttachBitmapBits(&bitmap));
        CBrush black(RGB(0, 0, 0));
        const CRect rect(1, 1, 3, 2);
        dc.FillRect(&rect, &black);
        EXPECT_EQ(dc.CreateCompatibleDC(nullptr), 0);
    }
    const std::uint32_t* bits = bitmap.GetBits();
    EXPECT_EQ(bits[0], 0xFFFFFFFFu);
    // Rows are 4 pixels long, so 4 + 1 is the pixel (1, 1). The rectangle 1, 1, 3, 2 covers that
    // one and the next, now opaque black.
    EXPECT_EQ(bits[4 + 1], 0xFF000000u);
    EXPECT_EQ(bits[4 + 2], 0xFF000000u);
    EXPECT_EQ(bits[4 + 3], 0xFFFFFFFFu);
    // Drawing went into the pixel buffer only, so the pixmap is rebuilt from it before it is read.
    bitmap.RebuildPixmap();
    EXPECT_EQ(bitmap.GetPixmap()->toImage().pixel(1, 1), qRgb(0, 0, 0));
}

} // namespace
} // namespace qv
