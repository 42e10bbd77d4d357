// Page templates: built-in rows, paper changes, the template a page gets in
// each mode (the Letter fit of an A4 page among them), margin adjustments,
// display names, and the page-layout record and template-set block checked
// against the fixture builder's bytes.

#include "Score/Pagging/PageTemplates.h"
#include "Score/RozFixtures.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::FixtureBytes;
using test::FixtureReader;
using test::WrittenBytes;

// Checks how a page gets its size, margins and name, and how a set of page templates picks one for
// each page. Single templates are filled from built-in rows, paper kinds, pixel sizes or stored
// records and compared field by field; sets combine four slots with a page list, and the mode
// decides which of them a page number reaches. Stored forms are read from fixtures and, where the
// layout is the one the writer makes, written again and compared byte for byte. Lengths are in
// units of 360 to the millimetre, 9144 to the inch, so A4 is 75600 by 106920.
CPageTemplate Page(int nWidth, int nHeight, int nMargin, const char* pszName = "")
{
    CPageTemplate page;
    page.width = nWidth;
    page.height = nHeight;
    page.topMargin = page.bottomMargin = page.leftMargin = page.rightMargin = nMargin;
    page.name = pszName;
    return page;
}

// One expected built-in row. The margins come in the order top, bottom, left, right, which the
// comparisons below rely on.
struct MarginRow {
    int row;
    int paper, orientation, width, height, top, bottom, left, right;
    const char* name;
};

TEST(PageTemplate, BuiltInRowsHaveTheirPaperMarginsAndNames)
{
    // A sample of the rows, not the whole table. Left and right differ in which side has the wide
    // margin of 13716, which is 1.5 inches against the usual 6858, and that side is not the same
    // for each paper, so it can't be derived from the name.
    const MarginRow rows[] = {
        {0, PAPER_A4, 0, 75600, 106920, 22860, 6858, 6858, 6858, "Default Header Page"},
        {5, PAPER_LETTER, 0, 77724, 100584, 6858, 6858, 6858, 6858, "Default Centered"},
        {6, PAPER_LETTER, 0, 77724, 100584, 6858, 6858, 6858, 13716, "Default Left"},
        {7, PAPER_LETTER, 0, 77724, 100584, 6858, 6858, 13716, 6858, "Default Right"},
        {10, PAPER_LEGAL, 0, 77724, 128016, 6858, 6858, 13716, 6858, "Default Left"},
        {11, PAPER_LEGAL, 0, 77724, 128016, 6858, 6858, 6858, 13716, "Default Right"},
        {14, PAPER_A4, 1, 106920, 75600, 6858, 6858, 6858, 13716, "Default Left"},
        {16, PAPER_LETTER, 1, 100584, 77724, 22860, 6858, 6858, 6858, "Default Header Page"},
        {22, PAPER_LEGAL, 1, 128016, 77724, 6858, 6858, 13716, 6858, "Default Left"},
        {23, PAPER_LEGAL, 1, 128016, 77724, 6858, 6858, 6858, 13716, "Default Right"},
    };
    for (const MarginRow& r : rows) {
        SCOPED_TRACE(r.row);
        CPageTemplate page;
        // These two are set beforehand because SetBuiltIn must leave them alone: it replaces
        // paper, size, margins and name, but the adjustments and the variant belong to the page's
        // place in a set.
        page.topAdjust = 11;
        page.variant = 2;
        page.SetBuiltIn(r.row);
        EXPECT_EQ(page.paperKind, r.paper);
        EXPECT_EQ(page.orientation, r.orientation);
        EXPECT_EQ(page.width, r.width);
        EXPECT_EQ(page.height, r.height);
        EXPECT_EQ(page.topMargin, r.top);
        EXPECT_EQ(page.bottomMargin, r.bottom);
        EXPECT_EQ(page.leftMargin, r.left);
        EXPECT_EQ(page.rightMargin, r.right);
        EXPECT_STREQ(page.name.GetString(), r.name);
        EXPECT_EQ(page.topAdjust, 11);
        EXPECT_EQ(page.variant, 2);
    }
}

TEST(PageTemplate, PaperScaleAndEquality)
{
    CPageTemplate page = Page(1000, 2000, 100);
    // Without an orientation the paper kind is only recorded and the size stays 1000 wide.
    page.SetPaper(PAPER_A4, ORIENTATION_NONE);
    EXPECT_EQ(page.paperKind, PAPER_A4);
    EXPECT_EQ(page.orientation, ORIENTATION_NONE);
    EXPECT_EQ(page.width, 1000);
    // With an orientation the size is set as well; custom paper takes Letter's measures, here
    // turned to landscape.
    page.SetPaper(PAPER_CUSTOM, ORIENTATION_LANDSCAPE);
    EXPECT_EQ(page.width, 100584);
    EXPECT_EQ(page.height, 77724);

    // Scale takes a percentage and drops the fraction: 2001 * 50 / 100 is 1000.5 and becomes 1000.
    // Adjustments scale with their sign, and the result counts as custom paper.
    CPageTemplate scaled = Page(1000, 2001, 100);
    scaled.leftAdjust = -60;
    scaled.Scale(50);
    EXPECT_EQ(scaled.width, 500);
    EXPECT_EQ(scaled.height, 1000);
    EXPECT_EQ(scaled.topMargin, 50);
    EXPECT_EQ(scaled.leftAdjust, -30);
    EXPECT_EQ(scaled.paperKind, PAPER_CUSTOM);

    CPageTemplate a = Page(1000, 2000, 100, "x");
    CPageTemplate b = a;
    // The variant is not part of equality, while a difference of one unit in an adjustment is.
    b.variant = 3;
    EXPECT_TRUE(a.Equals(b));
    b.rightAdjust = 1;
    EXPECT_FALSE(a.Equals(b));

    CPageTemplate scanned;
    // Pixels become units through the resolution: 2550 / 300 is 8.5 inches, times 9144 gives
    // 77724, and 3300 / 300 is 11 inches or 100584.
    scanned.SetSizeFromPixels(2550, 3300, 300);
    EXPECT_EQ(scanned.width, 77724);
    EXPECT_EQ(scanned.height, 100584);
    // A resolution of zero can't be divided by, so the call leaves the size from before.
    scanned.SetSizeFromPixels(10, 10, 0);
    EXPECT_EQ(scanned.width, 77724);
}

TEST(PageTemplates, ModesChooseTheTemplateOfAPage)
{
    CPageTemplates set;
    set.SetDefaults(PAPER_LETTER, ORIENTATION_PORTRAIT);
    // Each slot gets a name of its own, so the name found later tells which slot a mode chose.
    for (int slot = 0; slot < 4; ++slot)
        set.GetTemplate(slot).name.Format("v%d", slot);
    // The list pages are nameless and told apart by their widths, 1000 to 1002.
    for (int i = 0; i < 3; ++i)
        set.AddPageTemplate(Page(1000 + i, 2000, 100));

    struct Case {
        int mode, page;
        const char* name;
        // Zero means that the width is not compared, because the name already identifies the slot.
        int width;
    };
    // Mode 0 walks the list and stays on its last entry, so page 7 gets width 1002. Mode 1 gives
    // slot 0 to each page; mode 2 gives slot 1 to the first page and slot 0 to the rest. Mode 3
    // alternates slots 2 and 3 from page 0; mode 4 gives slot 1 to the first page and then
    // alternates 2 and 3. An unknown mode yields a default template, which is Letter wide.
    const Case cases[] = {
        {0, 0, "", 1000}, {0, 2, "", 1002}, {0, 7, "", 1002},
        {1, 0, "v0", 0}, {1, 5, "v0", 0},
        {2, 0, "v1", 0}, {2, 1, "v0", 0}, {2, 4, "v0", 0},
        {3, 0, "v2", 0}, {3, 1, "v3", 0}, {3, 2, "v2", 0},
        {4, 0, "v1", 0}, {4, 1, "v2", 0}, {4, 2, "v3", 0}, {4, 3, "v2", 0},
        {9, 0, "", 77724},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " page " << c.page);
        set.SetMode(c.mode);
        const CPageTemplate page = set.GetPageTemplate(c.page);
        EXPECT_STREQ(page.name.GetString(), c.name);
        if (c.width != 0) {
            EXPECT_EQ(page.width, c.width);
        }
    }

    // The layout pass walks the pages through the counter.
    set.SetMode(CPageTemplates::MODE_FACING);
    // Resetting puts the counter at page 0. NextTemplate returns the template of the current page
    // and then moves on, so after two calls the counter stands at 2.
    set.ResetPageCounter();
    EXPECT_STREQ(set.NextTemplate().name.GetString(), "v2");
    EXPECT_STREQ(set.NextTemplate().name.GetString(), "v3");
    EXPECT_EQ(set.GetPageCounter(), 2);
}

TEST(PageTemplates, DefaultsTakeTheBuiltInRowsOfThePaper)
{
    CPageTemplates set;
    set.SetDefaults(PAPER_A4, ORIENTATION_LANDSCAPE);
    EXPECT_EQ(set.GetMode(), CPageTemplates::MODE_ONE_VARIANT);
    CPageTemplate row;
    // Rows by slot, and not in rising order: the header page, row 12, goes to slot 1, the slot
    // that modes 2 and 4 give to the first page.
    const int rows[4] = {13, 12, 14, 15};
    for (int slot = 0; slot < 4; ++slot) {
        row.SetBuiltIn(rows[slot]);
        EXPECT_TRUE(set.GetTemplate(slot).Equals(row)) << slot;
    }

    CPageTemplates unknown;
    // Custom paper has no built-in rows, so the slots keep their default templates, yet the set
    // still remembers the paper kind it was given.
    unknown.SetDefaults(PAPER_CUSTOM, ORIENTATION_PORTRAIT);
    EXPECT_TRUE(unknown.GetTemplate(0).Equals(CPageTemplate()));
    EXPECT_EQ(unknown.GetPaperKind(), PAPER_CUSTOM);
}

TEST(PageTemplates, FittedModeCentresThePrintableAreaOnTheSetsPaper)
{
    CPageTemplates set;
    set.SetDefaults(PAPER_LETTER, ORIENTATION_PORTRAIT);
    set.SetMode(CPageTemplates::MODE_FITTED_LIST);
    CPageTemplate a4 = Page(75600, 106920, 6858);
    a4.SetPaper(PAPER_A4, ORIENTATION_PORTRAIT);
    set.AddPageTemplate(a4);

    // The entry's printable area is its size less its margins, 75600 - 2 * 6858 = 61884 by 106920
    // - 2 * 6858 = 93204. What Letter leaves over is halved: (77724 - 61884) / 2 = 7920 at the
    // sides and (100584 - 93204) / 2 = 3690 above and below. Paper kind and orientation come from
    // the set, not from the entry.
    CPageTemplate page = set.GetPageTemplate(0);
    EXPECT_EQ(page.width, 77724);
    EXPECT_EQ(page.height, 100584);
    EXPECT_EQ(page.leftMargin, 7920);
    EXPECT_EQ(page.rightMargin, 7920);
    EXPECT_EQ(page.topMargin, 3690);
    EXPECT_EQ(page.bottomMargin, 3690);
    EXPECT_EQ(page.paperKind, PAPER_LETTER);
    EXPECT_EQ(page.orientation, ORIENTATION_PORTRAIT);

    // The adjustments come on top, only in this mode; a page past the end
    // takes the last entry.
    set.AdjustLeftMargin(0, 80);
    // The 80 units are added after centring, so the left margin grows to 8000 while the right one
    // does not shrink to make up for it.
    page = set.GetPageTemplate(4);
    EXPECT_EQ(page.leftMargin, 8000);
    EXPECT_EQ(page.rightMargin, 7920);
    set.SetMode(CPageTemplates::MODE_PAGE_LIST);
    EXPECT_EQ(set.GetPageTemplate(0).leftMargin, 6858);

    // A printable area larger than the paper gives negative margins; a
    // landscape Legal set turns the entry on its side.
    CPageTemplates legal;
    legal.SetDefaults(PAPER_LEGAL, ORIENTATION_LANDSCAPE);
    legal.SetMode(CPageTemplates::MODE_FITTED_LIST);
    legal.AddPageTemplate(Page(130000, 80000, 0));
    // With no margins the printable area is the full 130000 by 80000, so the halves are (128016 -
    // 130000) / 2 = -992 and (77724 - 80000) / 2 = -1138. They are not cut off at zero.
    page = legal.GetPageTemplate(0);
    EXPECT_EQ(page.width, 128016);
    EXPECT_EQ(page.height, 77724);
    EXPECT_EQ(page.leftMargin, -992);
    EXPECT_EQ(page.topMargin, -1138);
    EXPECT_EQ(page.paperKind, PAPER_LEGAL);
}

TEST(PageTemplates, EmptyListsAndMarginAdjustments)
{
    CPageTemplates set;
    set.SetDefaults(PAPER_LETTER, ORIENTATION_PORTRAIT);
    // Both list modes must cope with a list that has no last entry to fall back on, and return a
    // default template.
    for (int mode : {CPageTemplates::MODE_PAGE_LIST, CPageTemplates::MODE_FITTED_LIST}) {
        set.SetMode(mode);
        EXPECT_TRUE(set.GetPageTemplate(3).Equals(CPageTemplate())) << mode;
    }
    // An adjustment past the end extends the list by copying its last entry. An empty list has
    // nothing to copy, so both calls do nothing.
    set.AdjustLeftMargin(5, 100);
    set.AdjustTopMargin(0, 100);
    EXPECT_TRUE(set.GetPageList().empty());

    set.AddPageTemplate(Page(1000, 2000, 100, "first"));
    set.AddPageTemplate(Page(1000, 2000, 100, "second"));
    // Index 5 with two entries makes the list six long: indexes 2 to 5 become copies of "second",
    // and only the entry asked for receives the 100.
    set.AdjustLeftMargin(5, 100);
    ASSERT_EQ(set.GetPageList().size(), 6u);
    for (size_t i = 1; i < 6; ++i)
        EXPECT_STREQ(set.GetPageList()[i].name.GetString(), "second");
    EXPECT_EQ(set.GetPageList()[5].leftAdjust, 100);
    EXPECT_EQ(set.GetPageList()[4].leftAdjust, 0);
    set.AdjustBottomMargin(1, -5);
    set.AdjustRightMargin(1, 7);
    EXPECT_EQ(set.GetPageList()[1].bottomAdjust, -5);
    EXPECT_EQ(set.GetPageList()[1].rightAdjust, 7);

    CPageTemplates recognised;
    // The name given to a recognised page is numbered from its place in the list, counting from
    // one.
    recognised.AddRecognizedPage(CPageTemplate());
    recognised.AddRecognizedPage(CPageTemplate());
    recognised.AddRecognizedPage(CPageTemplate());
    EXPECT_STREQ(recognised.GetPageList()[2].name.GetString(), "Recognized page 3");

    CPageTemplate slotted = Page(1, 2, 3);
    // The slot number is written into the stored template's variant, whatever the caller's copy
    // held.
    set.SetVariant(2, slotted);
    EXPECT_EQ(set.GetTemplate(2).variant, 2);
    EXPECT_EQ(set.GetTemplate(2).width, 1);

    // Slots and list entries are scaled together, adjustments included, so that one percentage
    // keeps the set consistent: 1 becomes 2 and 100 becomes 200.
    set.ScaleAll(200);
    EXPECT_EQ(set.GetTemplate(2).width, 2);
    EXPECT_EQ(set.GetPageList()[5].leftAdjust, 200);
}

TEST(PageTemplate, DisplayNamesAndPaperSizeTexts)
{
    // A paper with a name of its own is shown by that name, so no measurements appear. The
    // argument chooses millimetres when true and inches when false.
    CPageTemplate centred;
    centred.SetBuiltIn(5);
    EXPECT_STREQ(centred.GetDisplayName(false).GetString(), "Default Centered (Letter, Portrait)");

    // 360 units make a millimetre, so this page is 200 by 300 mm; 200 / 25.4 is 7.87 and shows as
    // 7.9 in. The display name gives whole millimetres, the paper size text one decimal.
    CPageTemplate custom = Page(200 * 360, 300 * 360, 0, "Mine");
    custom.paperKind = PAPER_CUSTOM;
    custom.orientation = ORIENTATION_PORTRAIT;
    EXPECT_STREQ(custom.GetDisplayName(true).GetString(), "Mine (200 x 300 mm, Portrait)");
    EXPECT_STREQ(custom.GetDisplayName(false).GetString(), "Mine (7.9 x 11.8 in., Portrait)");
    EXPECT_STREQ(GetPaperSizeText(custom, true).GetString(), "200.0 x 300.0 mm (Portrait)");
    // With neither a paper name nor an orientation the parentheses are dropped altogether instead
    // of being left empty.
    custom.orientation = ORIENTATION_NONE;
    EXPECT_STREQ(GetPaperSizeText(custom, true).GetString(), "200.0 x 300.0 mm");

    CPageTemplate a4;
    a4.SetBuiltIn(12);
    EXPECT_STREQ(GetPaperSizeText(a4, true).GetString(), "297.0 x 210.0 mm (A4, Landscape)");
    EXPECT_STREQ(GetPaperSizeText(a4, false).GetString(), "11.7 x 8.3 in. (A4, Landscape)");
    a4.orientation = ORIENTATION_NONE;
    EXPECT_STREQ(GetPaperSizeText(a4, true).GetString(), "297.0 x 210.0 mm (A4)");
    EXPECT_STREQ(a4.GetDisplayName(true).GetString(), "Default Header Page (A4)");

    // No paper kind is set here and no size is shown; an orientation then stands in the
    // parentheses by itself.
    CPageTemplate plain = Page(1, 1, 0, "Plain");
    EXPECT_STREQ(plain.GetDisplayName(true).GetString(), "Plain");
    plain.orientation = ORIENTATION_LANDSCAPE;
    EXPECT_STREQ(plain.GetDisplayName(true).GetString(), "Plain (Landscape)");
}

// The sample page of the fixtures: A4 portrait with all margins 6858.
void ExpectSamplePage(const CPageTemplate& page)
{
    EXPECT_EQ(page.width, 75600);
    EXPECT_EQ(page.height, 106920);
    EXPECT_EQ(page.topMargin, 6858);
    EXPECT_EQ(page.rightMargin, 6858);
    EXPECT_EQ(page.paperKind, PAPER_A4);
    EXPECT_EQ(page.orientation, ORIENTATION_PORTRAIT);
    // C3 A9 is é in UTF-8, the encoding in which names leave the reader.
    EXPECT_STREQ(page.name.GetString(), "Seite \xC3\xA9");
    EXPECT_EQ(page.variant, 2);
}

TEST(PageTemplate, PageLayoutRecordOfEachVersion)
{
    struct Case {
        const char* fixture;
        WORD version;
        int adjust[4];  // read over a template whose adjustments are 1, 2, 3, 4
    };
    // Version 517 stores no adjustments, 577 those of top and bottom, and 586 all four. What a
    // record lacks must keep the value the template had, hence the 3 and 4 left in the second row.
    const Case cases[] = {
        {"page-layout-517", 517, {1, 2, 3, 4}},
        {"page-layout-577", 577, {-10, 20, 3, 4}},
        {"page-layout-586", 586, {-10, 20, 30, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        auto pReader = FixtureReader(c.fixture, c.version);
        ASSERT_NE(pReader, nullptr);
        CPageTemplate page;
        page.topAdjust = 1;
        page.bottomAdjust = 2;
        page.leftAdjust = 3;
        page.rightAdjust = 4;
        page.Read(pReader.get(), true);
        // The whole record must be used up. A field read in the wrong width would leave bytes over
        // or shift all that follows it.
        EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());
        ExpectSamplePage(page);
        EXPECT_EQ(page.topAdjust, c.adjust[0]);
        EXPECT_EQ(page.bottomAdjust, c.adjust[1]);
        EXPECT_EQ(page.leftAdjust, c.adjust[2]);
        EXPECT_EQ(page.rightAdjust, c.adjust[3]);

        // Saved again, every field is there.
        if (c.version == 586) {
            // Write puts out all four adjustments, so only the fixture of version 586 can match it
            // byte for byte.
            CRozWriter writer;
            page.Write(&writer);
            EXPECT_EQ(WrittenBytes(writer), FixtureBytes(c.fixture));
        }
    }

    // Outside part records the old margins and adjustments do not apply: a
    // library file read as version 517 has 32-bit margins.
    auto pReader = FixtureReader("page-layout-577", 517);
    ASSERT_NE(pReader, nullptr);
    CPageTemplate library;
    // The false argument marks data outside a part record, where the reader's version no longer
    // decides the layout, so the adjustment of 20 is read even though the reader says 517.
    library.Read(pReader.get(), false);
    EXPECT_EQ(library.topMargin, 6858);
    EXPECT_EQ(library.bottomAdjust, 20);
    EXPECT_EQ(pReader->GetPosition(), pReader->GetSize());
}

TEST(PageTemplates, TemplateSetBlockRoundTrips)
{
    auto pReader = FixtureReader("page-template-set");
    ASSERT_NE(pReader, nullptr);
    CPageTemplates set;
    // Three pages are in the list before a block with two is read, which shows that Read replaces
    // the list and does not append to it.
    set.AddPageTemplate(CPageTemplate());
    set.AddPageTemplate(CPageTemplate());
    set.AddPageTemplate(CPageTemplate());
    set.Read(pReader.get());
    EXPECT_EQ(set.GetMode(), CPageTemplates::MODE_FACING);
    EXPECT_EQ(set.GetPaperKind(), PAPER_A4);
    EXPECT_EQ(set.GetOrientation(), ORIENTATION_PORTRAIT);
    EXPECT_STREQ(set.GetTemplate(3).name.GetString(), "v3");
    EXPECT_EQ(set.GetTemplate(3).variant, 3);
    ASSERT_EQ(set.GetPageList().size(), 2u);
    EXPECT_STREQ(set.GetPageList()[1].name.GetString(), "p2");
    EXPECT_EQ(set.GetPageList()[1].orientation, ORIENTATION_LANDSCAPE);

    CRozWriter writer;
    set.Write(&writer);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("page-template-set"));

    // Reading back what was just written must give an equal set, starting from one that is not
    // equal.
    CRozReader again(writer, nullptr);
    CPageTemplates copy;
    EXPECT_FALSE(copy.Equals(set));
    copy.Read(&again);
    EXPECT_TRUE(copy.Equals(set));
    // Slots run from 0 to 3, so setting slot 4 is ignored and the sets stay equal; slot 0 exists,
    // and replacing it makes them differ.
    copy.SetVariant(4, CPageTemplate());
    EXPECT_TRUE(copy.Equals(set));
    copy.SetVariant(0, CPageTemplate());
    EXPECT_FALSE(copy.Equals(set));
}

TEST(PageTemplates, ADamagedCountIsCutToTheBytesThatRemain)
{
    auto pReader = FixtureReader("page-template-set-huge-count");
    ASSERT_NE(pReader, nullptr);
    CPageTemplates set;
    set.Read(pReader.get());
    // The one stored page fits; nothing near four billion entries is made.
    EXPECT_EQ(set.GetPageList().size(), 1u);
    EXPECT_TRUE(set.GetPageList()[0].Equals(CPageTemplate()));
}

TEST(PageTemplate, OldPageRecordAndItsResolution)
{
    // Eleven u16 values: -, orientation, -, resolution, -, size, margins.
    const WORD values[11] = {9, 1, 9, 300, 9, 3300, 2550, 150, 150, 75, 225};
    CRozWriter writer;
    for (WORD value : values)
        writer.WriteRaw(&value, 2);
    CRozReader reader(writer, nullptr);
    CPageTemplate page;
    // The old record has no adjustments, so this one must survive the reading.
    page.topAdjust = 5;
    ASSERT_TRUE(page.ReadOldRecord(&reader));
    EXPECT_EQ(page.orientation, ORIENTATION_LANDSCAPE);
    // At 300 pixels to the inch a pixel is 30.48 units: 3300 gives 100584, 2550 gives 77724, and
    // the margins of 150, 75 and 225 give 4572, 2286 and 6858.
    EXPECT_EQ(page.width, 100584);
    EXPECT_EQ(page.height, 77724);
    EXPECT_EQ(page.topMargin, 4572);
    EXPECT_EQ(page.leftMargin, 2286);
    EXPECT_EQ(page.rightMargin, 6858);
    EXPECT_EQ(page.topAdjust, 5);

    CRozWriter zero;
    for (WORD value : {1, 1, 1, 0, 1, 500, 500, 1, 1, 1, 1}) {
        // The list holds ints; the copy into a WORD makes each value take exactly two bytes in the
        // record.
        const WORD word = value;
        zero.WriteRaw(&word, 2);
    }
    CRozReader zeroReader(zero, nullptr);
    CPageTemplate untouched;
    // With a resolution of 0 the sizes can't be converted. The read fails before anything is
    // stored, and even the orientation present in the record is not taken over.
    EXPECT_FALSE(untouched.ReadOldRecord(&zeroReader));
    EXPECT_TRUE(untouched.Equals(CPageTemplate()));
    EXPECT_EQ(untouched.orientation, ORIENTATION_NONE);
}

} // namespace
} // namespace qv
