// Drawing objects: pens, brushes, fonts, regions and bitmaps, and the Qt
// objects they turn into.
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/FontAliases.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"

#include "Base/Logging.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

// A paint device of a chosen resolution.
QImage DeviceAt(int dpi)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    // QImage stores its resolution in dots per metre, and an inch is 0.0254 m. 96 dpi becomes
    // 3779.5, rounded to 3780, which Qt turns back into 96; 72 dpi becomes 2835. The rounding
    // keeps both whole, so the font sizes below can be compared exactly.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The log handler is a plain function pointer and can't carry state, so the captured lines live in
// one list shared by all tests in this program. WarningCapture empties it on construction.
std::vector<std::string>& Warnings()
{
    static std::vector<std::string> lines;
    return lines;
}

// Returns true for every severity but stores only warnings, so a message of another severity
// logged during a capture doesn't make Warnings() non-empty.
bool CaptureWarning(int severity, const char*, int, const std::string& text)
{
    if (severity == logging::LOG_WARNING)
        Warnings().push_back(text);
    return true;
}

// Warnings logged while the object lives.
class WarningCapture {
public:
    WarningCapture()
    {
        // The list outlives each capture, so it is emptied before the handler is installed;
        // otherwise lines from an earlier test would count here.
        Warnings().clear();
        logging::SetLogMessageHandler(&CaptureWarning);
    }
    // Resets the handler to null instead of putting back a previous one, so captures must not be
    // nested: the inner one would end the outer one's logging.
    ~WarningCapture() { logging::SetLogMessageHandler(nullptr); }
    // Matches part of a line, so a test can leave out whatever else the logged text holds around
    // the message.
    bool Contains(const std::string& text) const
    {
        for (const std::string& line : Warnings()) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

// ------------------------------------------------------------ pens and brushes

TEST(GdiPenTest, ColourReferenceBecomesTheQtColourWithAlphaFromTheTopByte)
{
    // The top byte is transparency, not opacity: 0x40 gives alpha 255 - 64 = 191. A plain RGB
    // value has 0 there and is therefore opaque, as the brush below shows.
    const CPen pen(PS_SOLID, 2, RGB(255, 128, 0) | 0x40000000u);
    EXPECT_EQ(pen.GetQPen().color(), QColor(255, 128, 0, 255 - 0x40));
    EXPECT_FLOAT_EQ(pen.GetQPen().widthF(), 2.0f);
    // The handle of a created object is its own address. Code that tests m_hObject for null is
    // asking whether the object was created, not looking up a system handle.
    EXPECT_EQ(pen.m_hObject, &pen);

    const CBrush brush(RGB(0, 0, 255));
    EXPECT_EQ(brush.GetQBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(brush.GetQBrush().color(), QColor(0, 0, 255));
    EXPECT_EQ(CBrush().GetQBrush().style(), Qt::NoBrush);
}

// The recorded width and the drawn width are separate values. Width 0 is drawn as 0.9, while
// GetLogPen still gives back the 0 that was passed in.
TEST(GdiPenTest, ThinPensDrawAtLeastNineTenthsOfAPixelButReportWholePixels)
{
    CPen pen;
    EXPECT_EQ(pen.m_hObject, nullptr);
    ASSERT_TRUE(pen.CreatePen(PS_DOT, 0, RGB(255, 1, 2)));
    EXPECT_FLOAT_EQ(pen.GetQPen().widthF(), 0.9f);
    EXPECT_EQ(pen.GetQPen().style(), Qt::SolidLine) << "styles are recorded, not drawn";

    LOGPEN logPen{};
    ASSERT_TRUE(pen.GetLogPen(&logPen));
    EXPECT_EQ(logPen.lopnStyle, UINT(PS_DOT));
    EXPECT_EQ(logPen.lopnWidth.x, 0);
    EXPECT_EQ(logPen.lopnWidth.y, 0);
    EXPECT_EQ(logPen.lopnColor, RGB(255, 1, 2));
}

// Creating from a record fills in the pen but leaves m_hObject null, unlike the constructor with
// arguments. Only the x part of lopnWidth becomes the width: {3, 7} gives 3.
TEST(GdiPenTest, IndirectCreationKeepsTheHandleAsItWas)
{
    CPen pen;
    const LOGPEN logPen{UINT(PS_SOLID), POINT{3, 7}, RGB(9, 8, 7)};
    ASSERT_TRUE(pen.CreatePenIndirect(&logPen));
    EXPECT_EQ(pen.m_hObject, nullptr);
    EXPECT_FLOAT_EQ(pen.GetWidth(), 3.0f);
    EXPECT_FALSE(pen.CreatePenIndirect(nullptr));
}

TEST(GdiPenTest, OnlyTheNullPenIsAStockObject)
{
    // Starts from a solid pen so that the change of the recorded style to PS_NULL is visible. Code
    // that must draw nothing has to look at GetStyle(), since the Qt pen doesn't tell.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    ASSERT_TRUE(pen.CreateStockObject(NULL_PEN));
    EXPECT_EQ(pen.GetStyle(), PS_NULL);
    EXPECT_EQ(pen.GetQPen().style(), Qt::SolidLine) << "the Qt pen still draws lines";
    EXPECT_FALSE(CPen().CreateStockObject(BLACK_PEN));
    EXPECT_FALSE(CBrush().CreateStockObject(NULL_BRUSH));
}

// Follows the handle through its states: none at first, when Detach has nothing to release and
// fails, then the object's own address after creation, then null again after Detach.
TEST(GdiObjectTest, AttachDetachAndSafeHandle)
{
    CBrush brush;
    EXPECT_FALSE(brush.Attach(nullptr));
    EXPECT_FALSE(brush.Detach());
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
    EXPECT_EQ(brush.GetSafeHandle(), &brush);
    EXPECT_TRUE(brush.Detach());
    EXPECT_EQ(brush.GetSafeHandle(), nullptr);
    // The static form takes the object as a pointer and accepts null, so callers needn't test an
    // optional object first.
    EXPECT_EQ(CGdiObject::GetSafeHandle(nullptr), nullptr);
}

// ------------------------------------------------------------------- fonts

TEST(GdiFontTest, LogFontKeepsTheStoredLayout)
{
    EXPECT_EQ(sizeof(LOGFONT), 284u);
    EXPECT_EQ(offsetof(LOGFONT, lfWeight), 16u);
    EXPECT_EQ(offsetof(LOGFONT, lfItalic), 20u);
    EXPECT_EQ(offsetof(LOGFONT, lfPitchAndFamily), 27u);
    EXPECT_EQ(offsetof(LOGFONT, lfFaceName), 28u);
}

// Points are pixels * 72 / dpi, so a height of 20 is 15 points at 96 dpi and 20 points at 72 dpi.
TEST(GdiFontTest, HeightIsPixelsOnTheDeviceWhateverItsSign)
{
    const QImage device = DeviceAt(96);
    CFont font;
    for (int height : {20, -20}) {
        font.CreateFont(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        EXPECT_DOUBLE_EQ(font.GetQFont(&device).pointSizeF(), 15.0) << height;
    }
    const QImage coarse = DeviceAt(72);
    EXPECT_DOUBLE_EQ(font.GetQFont(&coarse).pointSizeF(), 20.0);
    // Going back to 96 dpi after 72 shows that the font realised for one device isn't handed out
    // for another.
    EXPECT_DOUBLE_EQ(font.GetQFont(&device).pointSizeF(), 15.0) << "each resolution gets its own font";
}

TEST(GdiFontTest, ChangingTheRecordChangesTheRealisedFont)
{
    const QImage device = DeviceAt(96);
    CFont font;
    font.CreateFont(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // Measuring and reading the font here realises it from the first record. The checks after the
    // next CreateFont would fail if that earlier result were kept.
    const int narrowWidth = font.GetTextWidth(nullptr, "MMMM", 4);
    EXPECT_FALSE(font.GetQFont(&device).italic());

    // Height 40 is 40 * 72 / 96 = 30 points. The flags after the weight are italic, underline and
    // strike-out, set together so that each is seen to reach the Qt font.
    font.CreateFont(40, 0, 0, 0, 700, 1, 1, 1, 0, 0, 0, 0, 0, "Times New Roman");
    const QFont changed = font.GetQFont(&device);
    EXPECT_DOUBLE_EQ(changed.pointSizeF(), 30.0);
    EXPECT_EQ(changed.family(), "Times New Roman");
    EXPECT_EQ(changed.weight(), QFont::Bold);
    EXPECT_TRUE(changed.italic());
    EXPECT_TRUE(changed.underline());
    EXPECT_TRUE(changed.strikeOut());
    EXPECT_GT(font.GetTextWidth(nullptr, "MMMM", 4), narrowWidth);

    LOGFONT record{};
    font.GetLogFont(&record);
    record.lfHeight = -20;
    // Weight 0 means no choice: the font then has the weight of a default QFont, not the lightest
    // step. This also shows that the bold of the previous record is gone.
    record.lfWeight = 0;
    font.CreateFontIndirect(&record);
    EXPECT_DOUBLE_EQ(font.GetQFont(&device).pointSizeF(), 15.0);
    EXPECT_EQ(font.GetQFont(&device).weight(), QFont().weight());
}

// A weight goes up to the next multiple of 100 and stops at 900: 101 gives 200, 450 gives 500 and
// 1000 gives 900. Exact steps stay as they are. Zero is left out because it stands for the default
// weight.
TEST(GdiFontTest, WeightsRoundUpToQtSteps)
{
    const struct {
        int lfWeight;
        int qtWeight;
    } cases[] = {{1, 100}, {100, 100}, {101, 200}, {400, 400}, {450, 500}, {700, 700}, {801, 900}, {1000, 900}};
    CFont font;
    for (const auto& c : cases) {
        font.CreateFont(10, 0, 0, 0, c.lfWeight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        EXPECT_EQ(font.GetQFont(nullptr).weight(), c.qtWeight) << c.lfWeight;
    }
}

// The way back from a Qt font: 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels, stored as a
// negative height.
TEST(GdiFontTest, RecordOfAQtFont)
{
    const QImage device = DeviceAt(96);
    QFont qtFont("Liberation Serif");
    qtFont.setPointSizeF(12);
    qtFont.setItalic(true);
    qtFont.setWeight(QFont::Weight(450));

    CFont font;
    // Without a device there is no resolution to turn points into pixels, so the call fails.
    EXPECT_FALSE(font.CreateFromQFont(qtFont, nullptr));
    ASSERT_TRUE(font.CreateFromQFont(qtFont, &device));
    LOGFONT record{};
    ASSERT_TRUE(font.GetLogFont(&record));
    EXPECT_EQ(record.lfHeight, -16);
    // 450 is recorded as 400 here, whereas an lfWeight of 450 is realised as 500. A weight between
    // two steps therefore doesn't survive a round trip; one on a step, such as 600 below, does.
    EXPECT_EQ(record.lfWeight, 400);
    EXPECT_EQ(record.lfItalic, 1);
    EXPECT_EQ(record.lfUnderline, 0);
    EXPECT_STREQ(record.lfFaceName, "Liberation Serif");

    qtFont.setWeight(QFont::DemiBold);
    font.CreateFromQFont(qtFont, &device);
    font.GetLogFont(&record);
    EXPECT_EQ(record.lfWeight, 600);
}

// Both indexes give the same record, with weight 0 for the default weight, and set the handle.
// SYSTEM_FONT isn't provided, so callers have to check the result.
TEST(GdiFontTest, StockFontsAreTenPixelArial)
{
    for (int index : {ANSI_VAR_FONT, DEFAULT_GUI_FONT}) {
        CFont font;
        ASSERT_TRUE(font.CreateStockObject(index));
        EXPECT_EQ(font.GetLogFontRef().lfHeight, -10);
        EXPECT_EQ(font.GetLogFontRef().lfWeight, 0);
        EXPECT_STREQ(font.GetLogFontRef().lfFaceName, "Arial");
        EXPECT_EQ(font.m_hObject, &font);
    }
    EXPECT_FALSE(CFont().CreateStockObject(SYSTEM_FONT));
}

// The face name field has 256 bytes, one of them for the closing zero. Cutting at a fixed byte
// could leave half a UTF-8 character at the end, so the cut moves back to a character boundary.
TEST(GdiFontTest, LongFaceNamesKeep255BytesAndWholeCharacters)
{
    CFont font;
    const std::string ascii(300, 'a');
    font.CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ascii.c_str());
    EXPECT_EQ(std::strlen(font.GetLogFontRef().lfFaceName), 255u);

    // "é" takes two bytes; the one that would straddle byte 255 is left out.
    const std::string accented = std::string(254, 'a') + "\xC3\xA9" + "b";
    font.CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, accented.c_str());
    EXPECT_EQ(std::string(font.GetLogFontRef().lfFaceName), std::string(254, 'a'));

    // A null name is stored as an empty string, and nothing of the previous long name remains
    // readable.
    font.CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_STREQ(font.GetLogFontRef().lfFaceName, "");
}

// A null buffer asks for the size. With a buffer the result is 1 for success or 0 for failure, not
// the number of bytes copied.
TEST(GdiFontTest, GetObjectCopiesTheWholeRecordOrNothing)
{
    CFont font;
    font.CreateFont(-13, 2, 3, 900, 700, 1, 0, 1, SYMBOL_CHARSET, 0, 0, 0, 0, "Velmar12");
    EXPECT_EQ(font.GetObject(0, nullptr), 284);
    LOGFONT copy{};
    // One byte short of 284 is refused outright: the height in the copy is still 0, so no partial
    // record was written.
    EXPECT_EQ(font.GetObject(283, &copy), 0);
    EXPECT_EQ(copy.lfHeight, 0);
    EXPECT_EQ(font.GetObject(int(sizeof(copy)), &copy), 1);
    EXPECT_EQ(std::memcmp(&copy, &font.GetLogFontRef(), sizeof(copy)), 0);
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));
}

TEST(GdiFontTest, StyledFaceNames)
{
    // The first flag is italic and the second bold, but the name puts Bold before Italic. Swapping
    // the arguments would give the wrong face without any error.
    EXPECT_EQ(CFont::StyledFaceName("Arial", TRUE, TRUE), "Arial Bold Italic");
    EXPECT_EQ(CFont::StyledFaceName("Arial", TRUE, FALSE), "Arial Italic");
    EXPECT_EQ(CFont::StyledFaceName("Arial", FALSE, TRUE), "Arial Bold");
    EXPECT_EQ(CFont::StyledFaceName("Arial", FALSE, FALSE), "Arial");
    EXPECT_EQ(CFont::StyledFaceName("", FALSE, FALSE), "");
    // The style is appended with its space even when the name is empty, so the result starts with
    // a blank.
    EXPECT_EQ(CFont::StyledFaceName("", FALSE, TRUE), " Bold");
}

// With SYMBOL_CHARSET each byte b becomes the character 0xF000 + b, so 0xE9 is 0xF0E9 and isn't
// read as the start of a UTF-8 sequence. With other text the bytes are UTF-8.
TEST(GdiFontTest, SymbolFontsReadEachByteAsAPrivateUseCharacter)
{
    CFont symbols;
    symbols.CreateFont(20, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Velmar12");
    // The length decides where the text ends, so the zero byte is a character like the others and
    // gives 0xF000.
    const QString text = symbols.DecodeText("\x41\xE9\x00", 3);
    ASSERT_EQ(text.size(), 3);
    EXPECT_EQ(text[0].unicode(), 0xF041);
    EXPECT_EQ(text[1].unicode(), 0xF0E9);
    EXPECT_EQ(text[2].unicode(), 0xF000);

    CFont plain;
    plain.CreateFont(20, 0, 0, 0, 0, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    // The length counts bytes, not characters: 5 covers "caf" and the two bytes of the accented
    // letter, and leaves out the exclamation mark.
    EXPECT_EQ(plain.DecodeText("caf\xC3\xA9!", 5), QString::fromUtf8("caf\xC3\xA9"));
    EXPECT_TRUE(plain.DecodeText(nullptr, 3).isEmpty());
}

TEST(GdiFontTest, FitCountIsTheLongestPrefixWithinTheLimit)
{
    CFont font;
    font.CreateFont(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const char* text = "Allegro moderato";
    const int n = int(std::strlen(text));
    // Taking the measured width of seven characters as the limit keeps the test independent of the
    // installed font. The limit is inclusive: exactly that width fits seven, one pixel less only
    // six.
    const int limit = font.GetTextWidth(nullptr, text, 7);
    EXPECT_EQ(font.GetFitCount(nullptr, text, n, limit), 7);
    EXPECT_EQ(font.GetFitCount(nullptr, text, n, limit - 1), 6);
    EXPECT_EQ(font.GetFitCount(nullptr, text, n, 100000), n);
    EXPECT_EQ(font.GetTextWidth(nullptr, text, 0), 0);
}

// QFontInfo reports the family Qt really picked, while QFont keeps the name it was asked for. The
// aliases must be installed before the lookups, and the free fonts must be present on the machine.
TEST(GdiFontTest, ProgramFacesAreMappedToInstalledFreeFonts)
{
    ASSERT_TRUE(InstallFontAliases());
    EXPECT_EQ(QFontInfo(QFont("Times New Roman")).family(), "Liberation Serif");
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(QFont("Geneva")).family(), "DejaVu Sans");
}

// ----------------------------------------------------------------- regions

TEST(GdiRegionTest, RectangleRegionsAreNormalised)
{
    CRgn region;
    // The right edge (0) is left of the left edge (10) and the bottom (5) above the top (20). Both
    // pairs are swapped on creation, so the box comes out as (0, 5, 10, 20).
    ASSERT_TRUE(region.CreateRectRgn(10, 20, 0, 5));
    CRect box;
    EXPECT_EQ(region.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 5, 10, 20));
    EXPECT_FALSE(region.CreateRectRgnIndirect(nullptr));
    EXPECT_EQ(region.GetRgnBox(nullptr), RGN_ERROR);
}

TEST(GdiRegionTest, CopyOfNoRegionStandsForNoClipping)
{
    CRgn region;
    region.CreateRectRgn(0, 0, 4, 4);
    // Copying from null only marks the region as not clipping and returns NULLREGION. Its
    // rectangle stays, so the box below is still the old one and mustn't be taken for a clip
    // without looking at the return value.
    EXPECT_EQ(region.CopyRgn(nullptr), NULLREGION);
    CRect box;
    EXPECT_EQ(region.GetRgnBox(&box), NULLREGION);
    EXPECT_EQ(box, CRect(0, 0, 4, 4));

    CRgn copy;
    // The source still reports NULLREGION because of its flag, but the copy takes just the
    // rectangle and so counts as a simple region.
    EXPECT_EQ(copy.CopyRgn(&region), SIMPLEREGION);
    EXPECT_FALSE(copy.IsNoClip()) << "the flag is not copied";
}

TEST(GdiRegionTest, UnionJoinsTheRectanglesOfBothRegions)
{
    CRgn first, second, joined;
    first.CreateRectRgn(0, 0, 2, 2);
    second.CreateRectRgn(5, 5, 8, 9);
    joined.CreateRectRgn(100, 100, 101, 101);
    // The result is 0 even though the union was made, so the outcome has to be read from the
    // region itself.
    EXPECT_EQ(joined.CombineRgn(&first, &second, RGN_OR), 0);
    ASSERT_EQ(joined.GetRects().size(), 2u);
    EXPECT_EQ(joined.GetBounds(), CRect(100, 100, 101, 101)) << "the bounds are not changed";
    CRect box;
    // The box is worked out from the two joined rectangles, (0, 0, 2, 2) and (5, 5, 8, 9), and so
    // differs from the stored bounds. QRegion below takes width and height, hence 3 and 4.
    EXPECT_EQ(joined.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 8, 9));
    EXPECT_EQ(joined.ToQRegion(), QRegion(0, 0, 2, 2) + QRegion(5, 5, 3, 4));

    CRgn both;
    EXPECT_EQ(both.CombineRgn(&joined, &first, RGN_OR), 0);
    // Rectangles are appended without merging: two from joined and one from first make three,
    // although that one is already among them.
    EXPECT_EQ(both.GetRects().size(), 3u);
    EXPECT_EQ(both.CombineRgn(&first, &second, RGN_AND), 0);
    EXPECT_EQ(both.GetRects().size(), 3u) << "other modes change nothing";

    CRgn copy;
    EXPECT_EQ(copy.CopyRgn(&joined), COMPLEXREGION);
}

// Each rectangle is cut separately and keeps its place in the list. (0, 0, 10, 10) cut by (5, 2,
// 25, 4) leaves (5, 2, 10, 4), and the second one leaves (20, 2, 25, 4).
TEST(GdiRegionTest, IntersectionCutsEveryRectangleAndClearsTheNoClipFlag)
{
    CRgn first, second, joined;
    first.CreateRectRgn(0, 0, 10, 10);
    second.CreateRectRgn(20, 0, 30, 10);
    joined.CombineRgn(&first, &second, RGN_OR);
    // Set by hand so that the cut has a flag to clear: a region that has been cut must clip again.
    joined.SetNoClip(TRUE);
    joined.IntersectWithRect(CRect(5, 2, 25, 4));
    EXPECT_FALSE(joined.IsNoClip());
    EXPECT_EQ(joined.GetRects()[0], CRect(5, 2, 10, 4));
    EXPECT_EQ(joined.GetRects()[1], CRect(20, 2, 25, 4));

    // No overlap at all gives an empty rectangle; the region isn't turned into one without
    // clipping.
    first.IntersectWithRect(CRect(50, 50, 60, 60));
    EXPECT_TRUE(first.GetBounds().IsRectEmpty());
}

// ----------------------------------------------------------------- bitmaps

// A 1-bit image with rows stored bottom-up and padded to 4 bytes, from rows
// written top-down ('#' is ink).
std::vector<BYTE> OneBitImage(const std::vector<std::string>& rows)
{
    const int width = int(rows[0].size());
    // Whole 32-bit units per row: 3 columns give (34 / 32) * 4 = 4 bytes, and 33 columns would
    // give 8. The width comes from the first row, so rows must not be empty and must all be
    // equally long.
    const int stride = ((width + 31) / 32) * 4;
    std::vector<BYTE> bits(std::size_t(stride) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // Row 0 of the picture goes to the last stored row.
        BYTE* row = bits.data() + (rows.size() - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            if (rows[y][x] == '#')
                row[x / 8] |= BYTE(0x80 >> (x % 8));
        }
    }
    return bits;
}

// The bitmap's own buffer is top-down with one 32-bit value per pixel and no padding. Nothing is
// checked here, so the bitmap needs a buffer and x and y must lie inside it.
std::uint32_t PixelAt(const CBitmap& bitmap, int x, int y)
{
    return bitmap.GetBits()[y * bitmap.GetBitsSize().cx + x];
}

TEST(GdiBitmapTest, SameSizePixelsAreCopiedUpright)
{
    // Ink in two opposite corners makes a flipped picture show: upside down, the ink would be at
    // (2, 0) and (0, 1), where paper is expected.
    const std::vector<std::string> rows = {"#..", "..#"};
    const std::vector<BYTE> bits = OneBitImage(rows);
    const struct {
        BOOL transparent;
        BOOL invert;
        std::uint32_t ink;
        std::uint32_t paper;
    } cases[] = {
        {FALSE, FALSE, 0xFF000000u, 0xFFFFFFFFu},
        {TRUE, FALSE, 0xFF000000u, 0u},
        {FALSE, TRUE, 0xFFFFFFFFu, 0xFF000000u},
        {TRUE, TRUE, 0u, 0xFF000000u},
    };
    // Inverting swaps which side is drawn, and with transparency the side that would be white
    // becomes fully clear. That is why ink is 0 when both flags are set and the paper is black.
    for (const auto& c : cases) {
        CBitmap bitmap;
        bitmap.SetPixels(3, 2, 3, 2, bits.data(), c.transparent, c.invert);
        ASSERT_NE(bitmap.GetBits(), nullptr);
        EXPECT_EQ(PixelAt(bitmap, 0, 0), c.ink) << c.transparent << c.invert;
        EXPECT_EQ(PixelAt(bitmap, 2, 1), c.ink);
        EXPECT_EQ(PixelAt(bitmap, 1, 0), c.paper);
        EXPECT_EQ(PixelAt(bitmap, 0, 1), c.paper);
        EXPECT_EQ(bitmap.IsTransparent(), c.transparent);
        EXPECT_EQ(bitmap.GetSize(), CSize(3, 2));
        EXPECT_EQ(bitmap.m_hObject, &bitmap);
    }
}

TEST(GdiBitmapTest, HalvingAveragesTheInkOfEachBox)
{
    const std::vector<BYTE> blank = OneBitImage(std::vector<std::string>(8, std::string(8, '.')));
    const std::vector<BYTE> full = OneBitImage(std::vector<std::string>(8, std::string(8, '#')));
    CBitmap bitmap;
    // The target size comes first, then the source size. Going from 8x8 to 4x4, each pixel covers
    // a 2x2 box of the source.
    bitmap.SetPixels(4, 4, 8, 8, blank.data(), FALSE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0xFFFFFFFFu);
    bitmap.SetPixels(4, 4, 8, 8, blank.data(), TRUE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0u);
    bitmap.SetPixels(4, 4, 8, 8, full.data(), FALSE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0xFF000000u);
    bitmap.SetPixels(4, 4, 8, 8, full.data(), TRUE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0xFF000000u);

    // Ink in the first three columns: the box over columns 2 and 3 is half
    // grey, the boxes beside it black and white, and the transparent form
    // carries the same coverage as alpha.
    const std::vector<BYTE> half = OneBitImage(std::vector<std::string>(8, "###....."));
    bitmap.SetPixels(4, 4, 8, 8, half.data(), FALSE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(bitmap, 3, 1), 0xFFFFFFFFu);
    const std::uint32_t edge = PixelAt(bitmap, 1, 1);
    const std::uint32_t grey = edge & 0xFF;
    // Two of the four source pixels are paper, so grey is 2 * 255 / 4 = 127, rounded down. The
    // alpha of the transparent form counts the ink instead, also two of four, and is rounded down
    // to 127 too.
    EXPECT_EQ(grey, 127u);
    EXPECT_EQ(edge, 0xFF000000u | grey * 0x010101u);
    bitmap.SetPixels(4, 4, 8, 8, half.data(), TRUE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), std::uint32_t(2 * 255 / 4) << 24);
    bitmap.SetPixels(4, 4, 8, 8, half.data(), FALSE, TRUE);
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFFFFFFFFu);

    // The boxes tile the image: ink only in the last column and row shows in
    // the last pixel and nowhere else (a box reaching one further also
    // greyed the pixel before it).
    std::vector<std::string> rows(8, std::string(7, '.') + "#");
    rows[7] = std::string(8, '#');
    const std::vector<BYTE> edge8 = OneBitImage(rows);
    bitmap.SetPixels(4, 4, 8, 8, edge8.data(), FALSE, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(bitmap, 1, 2), 0xFFFFFFFFu);
    // This box covers columns 6 and 7 of rows 2 and 3. Only column 7 has ink, so two of four
    // pixels give 0x7F. The pixel at (1, 3) gets the same from row 7 alone.
    EXPECT_EQ(PixelAt(bitmap, 3, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(PixelAt(bitmap, 1, 3), 0xFF7F7F7Fu);
}

TEST(GdiBitmapTest, GreyImagesAverageAndTransparentOnesBecomeBlackWithCoverage)
{
    // 4x2 grey, rows bottom-up: the top row is 0, the bottom row 200. At
    // the same size every pixel keeps its own grey (a box reaching one row
    // further made the top row 100).
    const BYTE grey[] = {200, 200, 200, 200, 0, 0, 0, 0};
    CBitmap bitmap;
    bitmap.SetGreyPixels(4, 2, 4, 2, grey, FALSE);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFFC8C8C8u);
    // Halved, the pixel averages its own 2x2 block only; enlarged, each pixel
    // repeats the one under it.
    bitmap.SetGreyPixels(2, 1, 4, 2, grey, FALSE);
    // Two pixels of 0 and two of 200 average to 100, which is 0x64.
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF646464u);
    bitmap.SetGreyPixels(8, 4, 4, 2, grey, FALSE);
    // At double size, target rows 0 and 1 come from the top source row and rows 2 and 3 from the
    // bottom one. Rows 1 and 2 are the pair on either side of the border.
    EXPECT_EQ(PixelAt(bitmap, 7, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 7, 2), 0xFFC8C8C8u);
    bitmap.SetGreyPixels(4, 2, 4, 2, grey, TRUE);
    // The grey turns into coverage: alpha is 255 - 200 = 55 over black, so light pixels become
    // nearly clear.
    EXPECT_EQ(PixelAt(bitmap, 0, 1), std::uint32_t(55) << 24);
    EXPECT_TRUE(bitmap.IsTransparent());

    const BYTE bytes[] = {0, 128, 255, 7};
    // These bytes are read top-down, unlike the rows of SetGreyPixels: 128 is the right pixel of
    // the top row and 7 the one below it.
    bitmap.SetGreyBytes(2, 2, bytes);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0xFF808080u);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), 0xFF070707u);
    EXPECT_FALSE(bitmap.IsTransparent());
    // The pixmap has to agree with the buffer, as drawing code may use either one.
    EXPECT_EQ(bitmap.GetPixmap()->toImage().pixel(0, 1), qRgb(255, 255, 255));
}

// Grey g becomes black with alpha 255 - g, and back again: 100 gives 155 and then 100. For grey
// pixels nothing is lost on the way. White becomes 0, fully clear.
TEST(GdiBitmapTest, OpaqueAndTransparentFormsConvert)
{
    const BYTE bytes[] = {0, 255, 100, 30};
    CBitmap bitmap;
    bitmap.SetGreyBytes(2, 2, bytes);
    bitmap.MakeOpaque();
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFF646464u) << "already opaque: unchanged";
    bitmap.MakeTransparent();
    EXPECT_TRUE(bitmap.IsTransparent());
    EXPECT_EQ(PixelAt(bitmap, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), 0u);
    EXPECT_EQ(PixelAt(bitmap, 0, 1), std::uint32_t(155) << 24);
    bitmap.MakeOpaque();
    EXPECT_EQ(PixelAt(bitmap, 0, 1), 0xFF646464u);
    // The conversion has to reach the pixmap as well as the buffer.
    EXPECT_EQ(qGray(bitmap.GetPixmap()->toImage().pixel(0, 1)), 100);
}

TEST(GdiBitmapTest, DeviceIndependentRowsAreBottomUpAndPadded)
{
    const BYTE bytes[] = {0, 255, 200, 10, 130, 20};
    CBitmap bitmap;
    bitmap.SetGreyBytes(3, 2, bytes);

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = 3;
    header.biHeight = 2;
    header.biBitCount = 24;
    // A 24-bit row of 3 pixels takes 9 bytes, padded to 12. The fill value 0xEE makes any byte
    // that wasn't written stand out, the padding included.
    std::vector<BYTE> rgb(2 * 12, 0xEE);
    ASSERT_TRUE(bitmap.GetDIBits(&header, rgb.data()));
    EXPECT_EQ(rgb[0], 10) << "the first stored row is the bottom row";
    EXPECT_EQ(rgb[3], 130);
    EXPECT_EQ(rgb[9], 0) << "padding";
    EXPECT_EQ(rgb[12 + 3], 255);

    header.biBitCount = 1;
    std::vector<BYTE> mono(2 * 4, 0xEE);
    ASSERT_TRUE(bitmap.GetDIBits(&header, mono.data()));
    // Each pixel becomes one bit, set when it is light. The bottom row 10, 130, 20 gives 010, or
    // 0x40; the top row 0, 255, 200 gives 011, or 0x60.
    EXPECT_EQ(mono[0], 0x40) << "only the 130 pixel is light";
    EXPECT_EQ(mono[4], 0x60);

    // Beyond the buffer nothing is read: those pixels come out as 0.
    header.biWidth = 5;
    header.biHeight = 3;
    std::vector<BYTE> wide(3 * 4, 0xEE);
    ASSERT_TRUE(bitmap.GetDIBits(&header, wide.data()));
    EXPECT_EQ(wide[0], 0x00) << "bottom row lies below the buffer";
    // The stored rows run from the bottom, so row 0 is y = 2, outside the bitmap, and the second
    // is y = 1 with its usual 0x40. Columns 3 and 4 are outside too and stay 0.
    EXPECT_EQ(wide[4], 0x40);

    header.biBitCount = 8;
    EXPECT_FALSE(bitmap.GetDIBits(&header, wide.data()));
    EXPECT_FALSE(CBitmap().GetDIBits(&header, wide.data()));
}

TEST(GdiBitmapTest, CopyToDibPacksHeaderColoursAndGreyRows)
{
    const BYTE bytes[] = {0, 255, 200, 10, 130, 20};
    CBitmap bitmap;
    bitmap.SetGreyBytes(3, 2, bytes);

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    // The caller gives the format and the colour table; the width, height and image size are
    // filled in from the bitmap, as the checks on the copied header show.
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biBitCount = 8;
    info.colours[255] = RGBQUAD{1, 2, 3, 4};
    // The block is the header, the colours and the rows in one piece: 40 + 256 * 4 + 8 bytes.
    // biClrUsed is 0 here, which at 8 bits means the full 256 colours. The caller owns the
    // returned handle and frees it.
    HGLOBAL hDib = bitmap.CopyToDIB(reinterpret_cast<const BITMAPINFO*>(&info));
    ASSERT_NE(hDib, nullptr);
    EXPECT_EQ(bitmap.GetBits(), nullptr) << "the pixel buffer is given up";
    const auto* block = static_cast<const BYTE*>(GlobalLock(hDib));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(block);
    EXPECT_EQ(header->biWidth, 3);
    EXPECT_EQ(header->biHeight, 2);
    // Three grey bytes padded to 4, times two rows.
    EXPECT_EQ(header->biSizeImage, 8u);
    EXPECT_EQ(GlobalSize(hDib), sizeof(info) + 8);
    // An RGBQUAD is stored as blue, green, red, reserved, so byte 2 of the last entry is its red
    // value, 3. This shows that the table was copied to its very end.
    EXPECT_EQ(block[40 + 255 * 4 + 2], 3);
    const BYTE* rows = block + sizeof(info);
    EXPECT_EQ(rows[0], 10);
    EXPECT_EQ(rows[1], 130);
    EXPECT_EQ(rows[4 + 1], 255);
    GlobalFree(hDib);

    info.header.biBitCount = 1;
    // Two colours take 8 bytes, so the rows start at 40 + 8 = 48, and two padded rows add 8 more.
    // The copy still works although the first one gave up the pixel buffer.
    info.header.biClrUsed = 2;
    hDib = bitmap.CopyToDIB(reinterpret_cast<const BITMAPINFO*>(&info));
    ASSERT_NE(hDib, nullptr);
    EXPECT_EQ(GlobalSize(hDib), 40u + 8 + 8);
    rows = static_cast<const BYTE*>(GlobalLock(hDib)) + 48;
    EXPECT_EQ(rows[0], 0x40);
    EXPECT_EQ(rows[4], 0x60);
    GlobalFree(hDib);

    info.header.biBitCount = 24;
    // Null is the sign of failure, both for a depth that isn't supported and for a bitmap that
    // holds no picture.
    EXPECT_EQ(bitmap.CopyToDIB(reinterpret_cast<const BITMAPINFO*>(&info)), nullptr);
    EXPECT_EQ(CBitmap().CopyToDIB(reinterpret_cast<const BITMAPINFO*>(&info)), nullptr);
}

TEST(GdiBitmapTest, ResourceBitmapsLoadThroughTheIconAndCursorMaps)
{
    // Has to exist before the first load, so that the check for no warnings covers the icon and
    // the cursor alike.
    WarningCapture warnings;
    CBitmap icon(334, BITMAP_KIND_ICON);
    ASSERT_NE(icon.GetPixmap(), nullptr);
    EXPECT_EQ(icon.GetSize(), CSize(3, 2));
    // A loaded picture has only a pixmap; code that needs the pixel buffer can't count on it after
    // a load.
    EXPECT_EQ(icon.GetBits(), nullptr);
    BITMAP info{};
    ASSERT_TRUE(icon.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmWidthBytes, info.bmBitsPixel * 3);
    EXPECT_FALSE(icon.GetBitmap(nullptr));

    CBitmap cursor;
    EXPECT_TRUE(cursor.LoadBitmap(20601, BITMAP_KIND_CURSOR));
    EXPECT_EQ(cursor.GetSize(), CSize(32, 32));
    EXPECT_TRUE(Warnings().empty());

    EXPECT_FALSE(icon.LoadBitmap(1, BITMAP_KIND_ICON));
    EXPECT_TRUE(warnings.Contains("Bitmap resource 1 doesn't exist"));
    EXPECT_EQ(icon.GetSize(), CSize(3, 2)) << "the old pixmap stays";
    // The kind chooses the map to search, and 2 is neither icon nor cursor, so even an id that
    // loaded above fails.
    EXPECT_FALSE(icon.LoadBitmap(334, 2));

    // A second way to fail: this id is in the map and leads to a path, but the picture can't be
    // loaded from it. The warning names the path instead of the id.
    EXPECT_FALSE(icon.LoadBitmap(175, BITMAP_KIND_ICON));
    EXPECT_TRUE(warnings.Contains("Bitmap :/icons/other/BRIGHTNS.PNG was not loaded."));
}

TEST(GdiBitmapTest, SetPixmapDropsThePixelBuffer)
{
    const BYTE bytes[] = {1, 2, 3, 4};
    CBitmap bitmap;
    bitmap.SetGreyBytes(2, 2, bytes);
    // Makes the bitmap transparent first, so that SetPixmap has both a buffer and a flag to reset.
    // If either stayed, it would describe the old 2x2 picture beside the new 5x6 one.
    bitmap.MakeTransparent();
    QPixmap replacement(5, 6);
    bitmap.SetPixmap(replacement);
    EXPECT_EQ(bitmap.GetBits(), nullptr);
    EXPECT_FALSE(bitmap.IsTransparent());
    EXPECT_EQ(bitmap.GetSize(), CSize(5, 6));
}

} // namespace
} // namespace qv
