/*
 * Registers a score document's options and declares the settings pages that edit them. Each page
 * function opens a page, then its groups, then the rows, and all of them write through one
 * PropertyDeclarations object bound to the owner. Systems, score symbols and page numbers form a
 * shared block used by both declaring entry points, while text symbols, chord symbols and playback
 * belong to the document alone. Rows on the shared pages pass TRUE as their second argument and
 * rows on the other pages pass FALSE, so a row moved between the two kinds needs that flag
 * changed.
 */
#include "Score/DocumentProperties.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Score/PropertyDeclarations.h"
#include "Mac/MacMFC/GDI/FontFamilies.h"

#include <tuple>

namespace qv {

namespace {

constexpr StringId kDocumentPreferencesTitle = 54016;

// A row of the text-symbol grid: the caption and the first of its five ids
// (font, bold, italic, underline, size in per cent).
struct TextSymbolRow {
    StringId nCaption;
    PropertyId nFirstId;
    const char* pszFont;
    BOOL bBold;
    BOOL bItalic;
};

// A row uses its first id and the next four: the first row takes 8256 to 8260. The last row starts
// at 8293 rather than 8292 because 8292 is registered as a command further down; a new row must
// keep clear of the ids already used.
constexpr TextSymbolRow kTextSymbolRows[] = {
    {54006, 8256, "Times New Roman", TRUE, TRUE},  {54007, 8262, "Times New Roman", TRUE, TRUE},
    {54008, 8268, "Times New Roman", TRUE, TRUE},  {54009, 8274, "Times New Roman", TRUE, TRUE},
    {54010, 8280, "Times New Roman", TRUE, TRUE},  {54018, 8286, "Times New Roman", FALSE, TRUE},
    {53010, 8293, "Arial", FALSE, FALSE},
};

void DeclareTextSymbolsPage(PropertyDeclarations& d, const std::vector<CString>& families)
{
    d.Page(54005);
    d.Group(54005);
    bool bFirst = true;
    for (const TextSymbolRow& row : kTextSymbolRows) {
        d.FontList(row.nFirstId, FALSE, row.pszFont, families);
        // The column captions are declared once, between the first row's font list and its own
        // caption.
        if (bFirst) {
            for (StringId nColumn : {54011, 54012, 54013, 54014, 54015})
                d.Label(nColumn);
            bFirst = false;
        }
        d.Label(row.nCaption);
        d.Check(row.nFirstId + 1, FALSE, row.bBold, CString());
        d.Check(row.nFirstId + 2, FALSE, row.bItalic, CString());
        // Underline starts off in every row, which is why the table has no field for it.
        d.Check(row.nFirstId + 3, FALSE, FALSE, CString());
        // The size starts at 100 per cent and may range from 10 to 300.
        d.Number(row.nFirstId + 4, FALSE, 100, 10, 300);
    }
    // These two calls bypass the helper's row methods, so the button has to fetch its own
    // rectangle with NextRow. The command is registered before its control is declared, the same
    // order the playback sliders use.
    d.Owner().RegisterCommand(8292, ID_TEXT_STYLES);
    d.Registry().DeclareButton(46033, d.NextRow(), CPropertyRegistry::ROLE_EDIT);
}

void DeclareSystemsPage(PropertyDeclarations& d)
{
    d.Page(53002);
    d.Group(53003);
    // Six captions go with a default of 5, which counted from 0 is the last of them. Shortening or
    // reordering such a list therefore means checking its default as well.
    d.List(PROP_SHOW_PART_NAMES, TRUE, 5, std::vector<StringId>{53005, 53006, 53009, 53026, 53007, 53008}, 53004);
    d.Group(53010);
    d.Check(PROP_NUMBER_FIRST_MEASURE, TRUE, TRUE, StringId(53011));
    d.Number(PROP_FIRST_MEASURE_NUMBER, TRUE, 1, 0, 100, 53012);
    d.List(PROP_MEASURE_NUMBERS, TRUE, 2, std::vector<StringId>{53013, 53014, 53015}, 53016);
    d.Group(53022);
    d.List(PROP_SHOW_OWN_CLEFS_ONLY, TRUE, 0, std::vector<StringId>{53024, 53025}, 53023);
    d.Group(54033);
    d.List(PROP_LYRIC_APPEARANCE, TRUE, 0, std::vector<StringId>{54035, 54036}, 54034);
    d.Group(54037);
    d.List(PROP_LYRIC_LINE_STYLE, TRUE, 0, std::vector<StringId>{54039, 54049}, 54038);
    // Captions come either as string ids or as plain text; the explicit CString here and the
    // StringId casts in the neighbouring calls select the form.
    d.Group(CString("Auto-spacing"));
    d.Check(PROP_CONSTRAIN_MEASURE_WIDTHS, TRUE, TRUE, CString("Constrain measure widths"));
    d.Group(54053);
    d.Check(PROP_MINIMIZE_REFORMATTING, TRUE, TRUE, StringId(54054));
    d.Check(PROP_MARK_RHYTHM_ERRORS, TRUE, TRUE, StringId(54066));
    d.Check(PROP_SUGGEST_AUTO_TUPLETS, TRUE, TRUE, StringId(54068));
}

void DeclareScoreSymbolsPage(PropertyDeclarations& d, const std::vector<CString>& families)
{
    d.Page(53001);
    d.Group(54001);
    d.List(PROP_TRIPLET_ANGLE, TRUE, 0, std::vector<StringId>{55008, 55009, 55010, 55011}, 55012);
    d.Check(PROP_INSIDE_BRACKET, TRUE, FALSE, StringId(55024));
    d.Group(54070);
    d.FontList(8213, TRUE, "Times New Roman", families);
    d.Label(54011);
    d.Number(PROP_TEXT_SYMBOL_SIZE, TRUE, 100, 10, 300, 54015);
    d.Group(54003);
    d.Check(PROP_OVERLAP_NOTES, TRUE, TRUE, StringId(54004));
}

void DeclarePageNumbersPage(PropertyDeclarations& d)
{
    d.Page(54019);
    d.Group(54019);
    d.List(PROP_PAGE_NUMBERS, TRUE, 2, std::vector<StringId>{54020, 54021, 54022}, 54032);
    // The captions are not in numerical order, and their order in the list is what counts: counted
    // from 0, the default 2 is 54023. Sorting the ids would change what that default means.
    d.List(PROP_PAGE_NUMBER_ALIGN, TRUE, 2, std::vector<StringId>{54024, 54025, 54023, 54026, 54027}, 54029);
    d.List(PROP_PAGE_NUMBER_BOTTOM, TRUE, 1, std::vector<StringId>{54030, 54031}, 54028);
    d.Number(PROP_FIRST_PAGE_NUMBER, TRUE, 1, 1, 10000, 55025);
}

void DeclareChordSymbolsPage(PropertyDeclarations& d, const std::vector<CString>& families)
{
    d.Page(53000);
    d.Group(53027);
    d.List(PROP_CHORD_APPEARANCE, FALSE, 0, std::vector<StringId>{55002, 55003, 55004, 63507}, 55005);
    d.Check(PROP_CHORD_LONG_TONALITY, FALSE, TRUE, StringId(55007));
    d.Number(PROP_CHORD_DIAGRAM_SCALE, FALSE, 100, 10, 500, 55006);
    d.Group(53028);
    d.FontList(PROP_CHORD_FONT_FACE, FALSE, "Times New Roman", families);
    // Has one caption fewer than the text-symbol grid: 54014 is left out, and this page declares
    // no underline check.
    for (StringId nColumn : {54011, 54012, 54013, 54015})
        d.Label(nColumn);
    d.Colour(PROP_CHORD_COLOR, FALSE, 0, StringId(55001));
    d.Check(PROP_CHORD_BOLD, FALSE, FALSE, CString());
    d.Check(PROP_CHORD_ITALIC, FALSE, FALSE, CString());
    d.Number(PROP_CHORD_NAME_SIZE, FALSE, 100, 10, 300);
}

void DeclarePlaybackPage(PropertyDeclarations& d)
{
    d.Page(53017);
    d.Group(61607);
    d.List(PROP_PLAY_AS_WRITTEN, FALSE, 0, std::vector<StringId>{61605, 61606}, 61604);
    d.Group(61610);
    d.Check(PROP_SWING_STYLE, FALSE, FALSE, StringId(61611));
    d.Group(61612);
    d.Check(PROP_RANDOM_STYLE, FALSE, FALSE, StringId(61613));
    // Every tuple must have exactly the same types, or the braced list cannot be deduced; that is
    // why the ids and captions carry the u suffix and the defaults do not.
    for (const auto& [nId, nDefault, nCaption] : {std::tuple{8324u, 5, 61614u}, std::tuple{8326u, 15, 61615u}}) {
        d.Owner().RegisterInt(nId, FALSE, nDefault);
        // Each slider takes two rows, the bar first and its value second. The rectangles are
        // fetched in separate statements because C++ does not fix the order in which arguments of
        // one call are evaluated, so the two rows could be swapped.
        const CRect rectSlider = d.NextRow();
        const CRect rectValue = d.NextRow();
        // Both defaults, 5 and 15, lie within the slider's range of 1 to 50. The doubled percent
        // sign prints a single one, so 5 is shown as "5%".
        d.Registry().DeclareSlider(rectSlider, 1, 50, CPropertyRegistry::ROLE_EDIT, 0, rectValue, CString("%d%%"));
        d.Label(StringId(nCaption));
    }
    d.Check(8388, FALSE, FALSE, CString());
}

// The pages that the program's preferences also list: their stored values
// start new documents.
void DeclareSharedPages(PropertyDeclarations& d, const std::vector<CString>& families)
{
    DeclareSystemsPage(d);
    DeclareScoreSymbolsPage(d, families);
    DeclarePageNumbersPage(d);
}

} // namespace

// Fetches the font families once and hands the same list to each page with a font choice. It
// creates no property set itself, so the owner must already have a current one.
void DeclareDocumentProperties(IPropertiesOwner& owner)
{
    std::vector<CString> families;
    GetFontFamilies(families);
    PropertyDeclarations d(owner);
    DeclareTextSymbolsPage(d, families);
    DeclareSharedPages(d, families);
    DeclareChordSymbolsPage(d, families);
    DeclarePlaybackPage(d);
}

void DeclareSharedDocumentProperties(IPropertiesOwner& owner)
{
    std::vector<CString> families;
    GetFontFamilies(families);
    PropertyDeclarations d(owner);
    DeclareSharedPages(d, families);
}

// The order matters because declarations go into the owner's current set. The local set is created
// and titled before the pages are declared into it, and the owner set is created only afterwards;
// registering the measure-number memory any earlier would put it among the document preferences.
void CreateDocumentPropertySets(IPropertiesOwner& owner)
{
    owner.CreateLocalSet(FALSE);
    CString strTitle;
    strTitle.LoadString(kDocumentPreferencesTitle);
    owner.SetLocalSetName(strTitle);
    DeclareDocumentProperties(owner);
    owner.CreateOwnerSet(FALSE);
    owner.RegisterInt(PROP_MEASURE_NUMBER_MEMORY, FALSE, 2);
}

} // namespace qv
