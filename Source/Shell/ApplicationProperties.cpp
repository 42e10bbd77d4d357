/*
 * Declares the program's preferences with their controls, and the stored settings that have none,
 * to a properties owner. DeclareApplicationProperties creates the local set and runs one function
 * per page, passing the same PropertyDeclarations through them. RegisterApplicationDefaults
 * creates the owner set and gives the remaining settings a type, a lifetime and a default. It must
 * run second on the same owner, because its tablature option reads a preference that the user
 * interface page declares. Properties are known by number, so an id must keep its meaning once
 * values have been stored under it.
 */
#include "Shell/ApplicationProperties.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/IO/Paths.h"
#include "Score/DocumentProperties.h"
#include "Score/PropertyDeclarations.h"
#include "Shell/Utilities.h"
#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/Vst/VstHost.h"
#include "Score/InstrumentTemplates.h"
#include "UI/Palettes/PaletteManager.h"

#include "Mac/MacMFC/Strings/StringTable.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>

#include <initializer_list>

namespace qv {

namespace {

constexpr StringId kProgramPreferencesTitle = 54017;
constexpr StringId kSampleFilesFolder = 63539;

// One colour preference: the property, the string id of its caption and the colour it starts with.
struct ColourRow {
    PropertyId nId;
    StringId nCaption;
    DWORD nDefault;
};

// Score colours, in declaration order.
constexpr ColourRow kScoreColours[] = {
    {1552, 52005, 0x000000}, {1553, 52006, 0xCCFFFF}, {1554, 52007, 0x000000}, {1555, 52008, 0x0000CC},
    {1556, 52009, 0x00CC00}, {1557, 52010, 0xCC0000}, {1558, 52011, 0x999999}, {1569, 52033, 0x86C888},
    {1570, 64224, 0xA44142}, {1559, 52012, 0x999999}, {1560, 52013, 0x9999FF}, {1562, 52014, 0x99FF99},
    {1563, 52015, 0xFF9999}, {1564, 52016, 0x0BADBF}, {1568, 52031, 0xF9EDD7}, {1565, 52017, 0x6DA4F4},
    {1567, 52027, 0x0AD500}, {1566, 52018, 0xFFFFFF}, {1561, 52028, 0xC0FFFF},
};

// Indexed by the channel counted from 0; DeclareMidiPage reads exactly 16 entries.
constexpr DWORD kChannelColours[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
                                       0x00FFFF, 0x0080FF, 0x808080, 0x000080, 0x008000, 0x800000,
                                       0x808000, 0x800080, 0x008080, 0xC0C0C0};

// The instrument-template grid: property, default template index.
struct InstrumentCell {
    PropertyId nId;
    // A position in the list of built-in templates, counted from 0. A template inserted ahead of
    // it there would shift what this default selects.
    int nDefault;
};
constexpr InstrumentCell kInstrumentCells[] = {{1872, 9}, {1873, 0},  {1874, 1},  {1875, 24}, {1876, 0},
                                               {1877, 1}, {1878, 66}, {1879, 67}, {1880, 0},  {1881, 1}};

// The Page and Group calls come ahead of the controls that belong under them, so moving a line can
// move a control to another group. A caption is given either as text (CString) or as the id of a
// string (StringId), and the explicit type selects the overload.
void DeclareUserInterfacePage(PropertyDeclarations& d)
{
    d.Page(50002);
    d.Group(53017);
    d.Check(PROP_KEEP_PLAYBACK_CONSOLE_OPEN, TRUE, FALSE, CString("Keep Playback Console open"));
    d.Check(8366, TRUE, FALSE, CString());
    d.Group(52029);
    // The default is a position counted from 0, so 1 selects "Vertical". Since the position is
    // what gets stored, new entries belong at the end, or existing settings change their meaning.
    d.List(PROP_SCORE_VIEW_MODE, TRUE, 1, std::vector<CString>{"Horizontal", "Vertical", "Facing", "Long View"});
    d.List(8373, TRUE, 0, std::vector<CString>{"View TIFF and ROZ", "View TIFF only", "View ROZ only"});
    d.Check(PROP_SHOW_ACTIVE_STAFF, TRUE, FALSE, StringId(52030));
    d.Check(PROP_SHOW_PAGE_MARGINS, TRUE, FALSE, StringId(52032));
    d.Check(PROP_ROZ_TIFF_OVERLAY, TRUE, TRUE, StringId(22503));
    d.Check(PROP_NO_SELECTOR_ON_TOOL_CLICK, TRUE, FALSE, CString());
    d.Group(52035);
    d.Check(PROP_SHOW_TASK_WINDOW, TRUE, TRUE, StringId(52036));
    d.Check(PROP_NOTATION_PROGRAM_INTEGRATION, TRUE, TRUE, StringId(52045));
    d.Group(54050);
    d.Check(PROP_SHOW_RECOGNITION_SUMMARY, TRUE, TRUE, StringId(54052));
    d.Check(PROP_SAVE_AS_AFTER_RECOGNITION, TRUE, TRUE, StringId(54051));
    d.Check(PROP_UNIFY_SIGNATURES_AFTER_RECOGNITION, TRUE, TRUE, StringId(54067));
    d.Check(PROP_NONSTANDARD_STAFF_DEFAULT, TRUE, FALSE, CString());
    d.Check(PROP_CHORD_NAMES_ONLY, TRUE, FALSE, StringId(54069));
}

void DeclarePageTypePage(PropertyDeclarations& d)
{
    d.Page(50028);
    d.Group(50029);
    // The same rule holds for lists of string ids: the value is the place in the list and not the
    // id. The number after the list is the caption of the whole control.
    d.List(PROP_DEFAULT_PAPER, TRUE, 0, std::vector<StringId>{46008, 46007, 46009}, 52040);
    d.List(PROP_DEFAULT_ORIENTATION, TRUE, 0, std::vector<StringId>{46005, 46006}, 52041);
    d.Group(50066);
    d.Check(PROP_CENTER_MUSIC_ON_PAGE, TRUE, TRUE, StringId(50067));
}

void DeclareUnitsPage(PropertyDeclarations& d)
{
    d.Page(50000);
    d.Group(51000);
    // A German user was shown inches.
    const int nUnit = DefaultDisplayUnit(QLocale::system());
    // DefaultDisplayUnit returns a position in this list, so its two entries must stay in step
    // with that function.
    d.List(PROP_DISPLAY_UNIT, TRUE, nUnit, std::vector<StringId>{52000, 52001}, 52002);
    d.Group(51001);
    // The zoom's calibration line, in the unit above: 4.3 inches (10.922 cm)
    // make 100 % the page's own size whichever unit starts.
    constexpr double kCalibrationInches = 4.3;
    constexpr double kCentimetresPerInch = 2.54;
    // Registered by hand because its controls are not among the ready-made pairs of
    // PropertyDeclarations. The test uses the same nUnit as the list above; if the two defaults
    // differed in unit, the length would be read on the wrong scale.
    d.Owner().RegisterDouble(49, TRUE, nUnit == 1 ? kCalibrationInches * kCentimetresPerInch : kCalibrationInches);
    // The line the user measures, then the field for its length.
    d.Registry().DeclareStatic(CString(), d.NextRow(), CPropertyRegistry::ROLE_DEPENDENT, 0, 0);
    d.Label(52003);
    // The edit field is given no property id, so its tie to property 49 rests on the order of
    // these calls.
    d.Registry().DeclareEdit(d.NextRow(), CPropertyRegistry::ROLE_EDIT, PropertyDeclarations::kSpinBuddy, 0, 100);
}

void DeclareTablaturePage(PropertyDeclarations& d)
{
    d.Page(52046);
    d.Group(52046);
    d.Check(PROP_PRINT_NOTE_VALUES, TRUE, TRUE, StringId(52047));
    // After the default of 4 come the lowest and highest value, 0 and 60, and then the caption.
    d.Number(PROP_TAB_NUMBER_TIMER, TRUE, 4, 0, 60, 52048);
}

void DeclareColourPage(PropertyDeclarations& d)
{
    d.Page(50001);
    d.Group(51002);
    // The order of the table is the order of the controls, and it does not follow the ids: 1569
    // and 1570 stand between 1558 and 1559. Sorting the table by id would rearrange the page.
    for (const ColourRow& row : kScoreColours)
        d.Colour(row.nId, TRUE, row.nDefault, row.nCaption);
    d.Group(52042);
    d.Check(PROP_PRINT_COLOURS, TRUE, FALSE, StringId(52043));
}

void DeclareMidiPage(PropertyDeclarations& d)
{
    d.Page(50005);
    d.Group(12001);
    // Each cell lists the built-in instrument templates of the interface
    // language; the value is a template's position.
    CInstrumentTemplateSet templates;
    // A set of its own, reset on the spot, so the positions offered here do not depend on
    // templates changed elsewhere.
    templates.ResetToDefaults();
    std::vector<CString> instruments;
    for (int i = 0; i < templates.GetCount(); ++i)
        instruments.emplace_back(templates.GetTemplate(i).name);
    bool bFirst = true;
    for (const InstrumentCell& cell : kInstrumentCells) {
        d.List(cell.nId, TRUE, cell.nDefault, instruments);
        // The nine labels are declared once, between the first list and the nine that follow it.
        // This order is part of the grid, so the labels cannot simply move ahead of the loop.
        if (bFirst) {
            for (StringId nLabel : {12002, 12003, 12004, 12005, 12006, 12007, 12008, 12009, 12010})
                d.Label(nLabel);
            bFirst = false;
        }
    }
    d.Group(51005);
    CString strFormat;
    // Loaded once before the loop, as the text serves as the pattern for all 16 captions.
    strFormat.LoadString(51006);
    for (int nChannel = 0; nChannel < 16; ++nChannel) {
        CString strCaption;
        // Captions count from 1 while ids and colours count from 0: nChannel 9 is captioned with
        // 10, uses PROP_FIRST_CHANNEL_COLOUR + 9 and takes entry 9 of the table. The 16 ids must
        // therefore be consecutive.
        strCaption.Format(strFormat, unsigned(nChannel + 1));
        d.Colour(PropertyId(PROP_FIRST_CHANNEL_COLOUR + nChannel), TRUE, kChannelColours[nChannel], strCaption);
    }
}

void DeclareKaraokePage(PropertyDeclarations& d)
{
    d.Page(51007);
    d.Group(51008);
    d.Colour(PROP_KARAOKE_BACKGROUND, TRUE, 0xFFFFFF, StringId(51009));
    d.Colour(PROP_KARAOKE_CURRENT_LYRIC, TRUE, 0x8000FF, StringId(51010));
    d.Colour(PROP_KARAOKE_LYRIC_TEXT, TRUE, 0x800040, StringId(51011));
    d.Swatch(8385, TRUE, 0x000000);
    d.Swatch(8386, TRUE, 0x00FFFF);
    d.Swatch(8387, TRUE, 0xFFFFFF);
    d.Group(51012);
    d.Check(PROP_KARAOKE_SHOW_DASHES, TRUE, FALSE, StringId(51013));
    // The property is registered first and its two radio buttons follow. They carry a value, 0 or
    // 1, but no property id, so nothing else should be registered in between. The captions run
    // 51015, then 51014; swapping them to ascending order would exchange the meaning of the
    // choices.
    d.Owner().RegisterInt(PROP_KARAOKE_SCROLLING, TRUE, 0);
    d.Registry().DeclareRadio(51015, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    d.Registry().DeclareRadio(51014, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 1);
    d.List(PROP_KARAOKE_BALL_FREQUENCY, TRUE, 0, std::vector<StringId>{54056, 54057, 54058}, 54064);
    d.List(PROP_KARAOKE_TEXT_SIZE, TRUE, 2, std::vector<StringId>{54059, 54060, 54061, 54062, 54063}, 54065);
}

void DeclareAutosavePage(PropertyDeclarations& d)
{
    d.Page(50020);
    d.Group(50021);
    // One integer behind four radio buttons, whose last argument is the value each stands for, 0
    // to 3. The first is the default.
    d.Owner().RegisterInt(PROP_AUTOSAVE_RULE, TRUE, 0);
    d.Registry().DeclareRadio(50022, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    d.Registry().DeclareRadio(50022, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 1);
    d.Registry().DeclareRadio(50025, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 2);
    d.Registry().DeclareRadio(50026, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 3);
    // The minutes and the actions are kept whichever rule is chosen, each between 1 and 100, with
    // 5 and 30 to begin with.
    d.Number(PROP_AUTOSAVE_MINUTES, TRUE, 5, 1, 100, 50023);
    d.Number(PROP_AUTOSAVE_ACTIONS, TRUE, 30, 1, 100, 50024);
}

void DeclareNotificationsPage(PropertyDeclarations& d)
{
    d.Page(50004);
    d.Group(51004);
    d.List(PROP_NAVIGATION_CHANGES, TRUE, 0, std::vector<StringId>{52020, 52021, 52022}, 52023);
    d.Check(PROP_WARN_DATA_LOSS, TRUE, TRUE, StringId(52024));
    // Gets a default and is stored like its neighbours, but no control is declared for it on this
    // page.
    d.Owner().RegisterBool(539, TRUE, TRUE);
    d.Group(50003);
    d.Check(PROP_SHOW_PASTE_DIALOG, TRUE, TRUE, StringId(52025));
    d.Check(PROP_NOTIFY_HIDDEN_SYMBOLS, TRUE, TRUE, StringId(52026));
    d.Check(PROP_NOTIFY_STAFF_DATA_LOSS, TRUE, TRUE, StringId(50006));
    d.Group(50007);
    d.List(PROP_MIDI_KEEP_ARTICULATIONS, TRUE, 1, std::vector<StringId>{50010, 50011}, 50008);
    d.Check(PROP_ASK_ABOUT_MIDI_ARTICULATIONS, TRUE, TRUE, StringId(50009));
    d.Group(50027);
    d.Check(PROP_WARN_VOICE_TO_OTHER_PART, TRUE, TRUE, StringId(52034));
}

void DeclareScanningPage(PropertyDeclarations& d)
{
    d.Page(50037);
    d.Group(50037);
    // A command in place of a value: the button declared next has no id of its own to name it, so
    // the two lines belong together.
    d.Owner().RegisterCommand(217, ID_SELECT_SCANNER);
    d.Registry().DeclareButton(50068, d.NextRow(), CPropertyRegistry::ROLE_EDIT);
}

void DeclareMp3Page(PropertyDeclarations& d)
{
    d.Page(64778);
    d.Group(64778);
    // The entries are translated as the string table's texts are.
    const auto entries = [](std::initializer_list<const char*> texts) {
        // The texts are translated at the moment of declaration, so the translator has to be
        // installed by then. A text without a translation comes back as it is, in English.
        std::vector<CString> translated;
        for (const char* pszText : texts)
            translated.emplace_back(QCoreApplication::translate("QObject", pszText));
        return translated;
    };
    // Position 2, "Joint Stereo", is the default.
    d.List(PROP_MP3_CHANNEL_MODE, TRUE, 2, entries({"Mono", "Stereo", "Joint Stereo"}));
    // What is stored is the position and not the bit rate: 1 stands for 224 kbit/s. Code that
    // needs the rate has to map it back in this same order.
    d.List(PROP_MP3_BITRATE, TRUE, 1,
           entries({"192 kbit/s (Common, high quality)", "224 kbit/s (High quality)", "256 kbit/s (Highest)"}));
    d.List(PROP_MP3_QUALITY, TRUE, 1,
           entries({"OK quality, really fast", "Good quality, fast", "Near-best quality, not too slow"}));
    // A real number, 0.4 at first; the spin control declared next limits it to 0.0 to 10.0.
    d.Owner().RegisterDouble(8371, TRUE, 0.4);
    d.Registry().DeclareRealSpin(d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0.0, 10.0);
}

void DeclareDynamicsPage(PropertyDeclarations& d)
{
    d.Page(54008);
    d.Group(54008);
    // The 16 kinds take consecutive ids from PROP_DYNAMICS_VELOCITY_FIRST, so kind 5 is stored
    // under that id + 5. Their defaults come from GetDefaultDynamicsVelocity, and the limits are
    // 10 and 200 throughout.
    for (int nKind = 0; nKind < 16; ++nKind)
        d.Integer(PropertyId(PROP_DYNAMICS_VELOCITY_FIRST + nKind), TRUE, GetDefaultDynamicsVelocity(nKind), 10, 200);
    // By default a crescendo runs from 70 to 130 percent and a decrescendo from 130 to 70. The
    // decrescendo's end is declared before its beginning, so the two lower lines are not in the
    // order of the upper ones.
    d.Integer(PROP_CRESCENDO_BEGIN_PERCENT, TRUE, 70, 10, 200);
    d.Integer(PROP_CRESCENDO_END_PERCENT, TRUE, 130, 10, 200);
    d.Integer(PROP_DECRESCENDO_END_PERCENT, TRUE, 70, 10, 200);
    d.Integer(PROP_DECRESCENDO_BEGIN_PERCENT, TRUE, 130, 10, 200);
}

// Items without controls: (id, persistent, default) by type.
struct IntDefault {
    PropertyId nId;
    BOOL bPersistent;
    int nDefault;
};
struct BoolDefault {
    PropertyId nId;
    BOOL bPersistent;
    BOOL bDefault;
};
struct DwordDefault {
    PropertyId nId;
    DWORD nDefault;
};

} // namespace

// The result has two uses on the units page: as the default position in the unit list and as the
// choice between the two calibration lengths. Both the US and the UK imperial systems of QLocale
// give 0.
int DefaultDisplayUnit(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::MetricSystem ? 1 : 0;
}

void DeclareApplicationProperties(IPropertiesOwner& owner)
{
    // The set is created and named before the first page is declared, since the declarations that
    // follow go into it.
    owner.CreateLocalSet(TRUE);
    CString strTitle;
    strTitle.LoadString(kProgramPreferencesTitle);
    owner.SetLocalSetName(strTitle);

    // One object serves all the pages because it hands out the rows through NextRow. The order of
    // the calls below is the order in which the pages are declared.
    PropertyDeclarations d(owner);
    DeclareUserInterfacePage(d);
    DeclarePageTypePage(d);
    DeclareUnitsPage(d);
    DeclareTablaturePage(d);
    DeclareColourPage(d);
    DeclareMidiPage(d);
    DeclareKaraokePage(d);
    DeclareAutosavePage(d);
    DeclareNotificationsPage(d);
    DeclareScanningPage(d);
    DeclareMp3Page(d);
    DeclareDynamicsPage(d);
    DeclareSharedDocumentProperties(owner);
}

// Settings are grouped roughly by the feature that uses them. The type chosen here has to match
// the getter used elsewhere: an id registered as a DWORD is not interchangeable with an int.
void RegisterApplicationDefaults(IPropertiesOwner& owner)
{
    // Comes first, as the registrations below, and those made by the helpers at the end, all go to
    // this owner.
    owner.CreateOwnerSet(TRUE);
    constexpr BOOL P = TRUE;  // persistent
    constexpr BOOL N = FALSE; // starts from its default at every start

    owner.RegisterInt(PROP_START_COUNT, P, 0);
    owner.RegisterString(PROP_INSTRUMENT_NAMES_FILE, P, CString(), FALSE);
    owner.RegisterDword(PROP_COLOUR_MODE, P, 1);
    owner.RegisterInt(PROP_OPEN_FILTER, P, 0);
    owner.RegisterDword(178, P, 0);
    owner.RegisterBool(PROP_ASSOCIATE_PREVIEW, P, TRUE);
    // Each row spells out IntDefault because the compiler cannot deduce a type from bare nested
    // braces in a range-based for.
    for (const IntDefault& item : {IntDefault{224, P, 0}, IntDefault{225, P, 2}, IntDefault{226, P, 3},
                                   IntDefault{230, P, 4}, IntDefault{227, P, 317}, IntDefault{228, P, 400},
                                   IntDefault{229, P, 50}, IntDefault{PROP_IMAGE_INFO_UNIT, P, 0},
                                   IntDefault{PROP_IMAGE_TOOL, P, 1},
                                   IntDefault{PROP_IMAGE_PEN_WIDTH, P, 1}})
        owner.RegisterInt(item.nId, item.bPersistent, item.nDefault);
    owner.RegisterDword(PROP_IMAGE_PEN_COLOR, P, 0);
    owner.RegisterDword(PROP_IMAGE_ROP, P, 0xCC0020);
    owner.RegisterDword(PROP_SCAN_OPTIONS, P, 406);
    for (PropertyId nId : {PROP_SCANNER_ID, PROP_SCANNER_NAME, PROP_SCANNER_DESCRIPTION})
        owner.RegisterString(nId, P, CString(), FALSE);
    owner.RegisterInt(PROP_SCAN_RESOLUTION, P, 300);
    owner.RegisterInt(PROP_SCAN_BRIGHTNESS, P, -25);
    owner.RegisterInt(213, P, 0);
    owner.RegisterBool(214, P, TRUE);
    owner.RegisterBool(PROP_NO_SCAN_YET, P, TRUE);
    owner.RegisterInt(PROP_SCAN_DEPTH, P, 8);
    // Marked N, so a change lasts until the program ends and the next start has 6 again. The other
    // recognition choices that follow are mostly of this kind.
    owner.RegisterInt(PROP_FRETBOARD_STRINGS, N, 6);
    owner.RegisterInt(PROP_JOIN_OFFSET_VOICES, N, 1);
    owner.RegisterInt(PROP_RECOGNITION_DICTIONARY, N, 0);
    owner.RegisterInt(PROP_TEXT_OCR_ENGINE, N, 0);
    // Both lifetimes occur in this table. A row such as PROP_SHOW_WELCOME is P and remembers the
    // user's answer, while PROP_RECOGNIZE_TUPLETS is N and is on again at the next start.
    for (const BoolDefault& item :
         {BoolDefault {PROP_RECOGNIZE_TEXT, N, TRUE}, BoolDefault {PROP_LYRICS_OUTSIDE_SYSTEMS, N, FALSE},
          BoolDefault {PROP_SUPPRESS_LYRICS, N, FALSE}, BoolDefault {8391, N, FALSE},
          BoolDefault {PROP_SUPPRESS_CHORD_SYMBOLS, N, FALSE}, BoolDefault {PROP_OPEN_CONVERTED_IN_EDITOR, P, FALSE},
          BoolDefault {PROP_ASK_OPEN_CONVERTED_IN_EDITOR, P, TRUE}, BoolDefault {PROP_SHOW_WELCOME, P, TRUE},
          BoolDefault {PROP_RECOGNIZE_TUPLETS, N, TRUE}, BoolDefault {533, N, TRUE},
          BoolDefault {PROP_FOUR_LINES_TO_PERCUSSION, N, FALSE}, BoolDefault {522, N, FALSE},
          BoolDefault {519, P, FALSE}, BoolDefault {520, N, FALSE}, BoolDefault {PROP_BOWINGS, N, FALSE}})
        owner.RegisterBool(item.nId, item.bPersistent, item.bDefault);
    owner.RegisterInt(PROP_PART_LINKING, N, 0);
    owner.RegisterBool(PROP_RECOGNIZE_OSSIAS, N, FALSE);
    // The tablature option starts from the stored preference of this start.
    owner.RegisterBool(PROP_RECOGNIZE_TABLATURE, N, owner.GetLocalBool(PROP_NONSTANDARD_STAFF_DEFAULT));
    owner.RegisterInt(PROP_LEGATO_EXTENSION, P, 25);
    // Entry i belongs to the id PROP_ACCELERANDO_BEGIN + i, so the 35 at index 3 goes to that id +
    // 3. The six ids must be consecutive, and the loop bound must match the length of the array.
    const int tempoSpanners[] = {100, 150, 100, 35, 100, 50};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(PROP_ACCELERANDO_BEGIN + i), P, tempoSpanners[i]);
    owner.RegisterInt(PROP_TRILL_SPEED, P, 8);
    // Laid out by id from PROP_TEMPO_LENTO on and not by speed: 120 at index 4 comes before 110 at
    // index 5. Sorting the numbers would give two tempo words each other's default.
    const int tempoWords[] = {60, 70, 80, 90, 120, 110, 180, 210};
    for (int i = 0; i < 8; ++i)
        owner.RegisterInt(PropertyId(PROP_TEMPO_LENTO + i), P, tempoWords[i]);
    for (const IntDefault& item :
         {IntDefault {PROP_TEMPO_A_TEMPO, P, 0}, IntDefault {PROP_ARPEGGIO_SPREAD, P, 32},
          IntDefault {PROP_ARTICULATION_AMOUNT_10, P, 50}, IntDefault {PROP_ARTICULATION_AMOUNT_11, P, 30},
          IntDefault {PROP_ARTICULATION_AMOUNT_12, P, 15}, IntDefault {PROP_FERMATA_VALUE, P, 50},
          IntDefault {PROP_PLAYBACK_CONSOLE_X, P, 100}, IntDefault {PROP_PLAYBACK_CONSOLE_Y, P, 100},
          IntDefault {PROP_MIDI_TIME_DISPLAY, P, 0}, IntDefault {PROP_MIDI_VELOCITY_DISPLAY, P, 1}})
        owner.RegisterInt(item.nId, item.bPersistent, item.nDefault);
    for (const BoolDefault& item : {BoolDefault{1429, P, TRUE}, BoolDefault{1430, P, FALSE},
                                    BoolDefault{PROP_METRONOME_ON, P, TRUE},
                                    BoolDefault{PROP_METRONOME_PRIMARY_ON, P, TRUE},
                                    BoolDefault{PROP_METRONOME_SECONDARY_ON, P, TRUE}})
        owner.RegisterBool(item.nId, item.bPersistent, item.bDefault);
    // Six unlike settings share this array just because their ids follow one another from
    // PROP_METRONOME_PRIMARY_PITCH. A new id placed among them would shift the defaults after it.
    const int metronome[] = {42, 42, 120, 90, 0, 9};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(PROP_METRONOME_PRIMARY_PITCH + i), P, metronome[i]);
    owner.RegisterBool(PROP_METRONOME_SYNCHRO_START, P, FALSE);
    owner.RegisterInt(PROP_METRONOME_LEAD_IN, P, 2);
    owner.RegisterBool(PROP_SYNCHRONIZED_VIEWS, P, FALSE);
    // Fills the ids 784 to 789 in this order.
    const int transposition[] = {6, 1, 2, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(784 + i), P, transposition[i]);
    owner.RegisterInt(1536, P, 0);
    owner.RegisterInt(PROP_AUTOSAVE_FILE_NUMBER, P, 0);
    owner.RegisterString(PROP_LAST_SCORE_FILE, P, CString(), FALSE);
    // Looked up once; scores, MIDI files and images start from the same folder and can then be
    // changed separately.
    const CString strDocuments = GetStandardLocation(kLocationDocuments);
    for (PropertyId nId : {PROP_SCORE_FOLDER, PROP_MIDI_FOLDER, PROP_IMAGE_FOLDER})
        owner.RegisterString(nId, P, strDocuments, FALSE);
    CString strSamples;
    strSamples.LoadString(kSampleFilesFolder);
    // When no documents folder is known the default stays empty. Without the test it would become
    // "/" plus the folder name, a path at the root of the file system.
    owner.RegisterString(PROP_RECOGNITION_FOLDER, P,
                         strDocuments.IsEmpty() ? CString() : strDocuments + "/" + strSamples, FALSE);
    owner.RegisterBool(1809, P, TRUE);
    owner.RegisterBool(PROP_MIDI_FILE_NOTICE, P, TRUE);
    // The default is an empty block, so whoever restores the window must be ready for a first
    // start with no stored geometry. The same goes for the mini console and the selector below.
    owner.RegisterBinary(PROP_MAIN_WINDOW_GEOMETRY, P, {});
    owner.RegisterBool(PROP_SHOW_LAST_USED_BAR, P, TRUE);
    owner.RegisterBool(8348, P, TRUE);
    owner.RegisterBool(PROP_MDI_TABBED_VIEW, P, FALSE);
    owner.RegisterInt(PROP_MDI_ARRANGEMENT, P, 0);
    owner.RegisterBool(8360, P, TRUE);
    owner.RegisterBinary(PROP_MINI_CONSOLE_GEOMETRY, P, {});
    owner.RegisterBool(PROP_MINI_CONSOLE_SHOWN, P, FALSE);
    owner.RegisterBool(8365, P, TRUE);
    owner.RegisterBinary(PROP_SELECTOR_GEOMETRY, P, {});
    owner.RegisterBool(PROP_VELOCITY_AS_MODULATION, P, FALSE);
    owner.RegisterBool(1827, P, TRUE);
    // The palettes declare their property themselves, which keeps its id and default in one place
    // with the code that uses it.
    CPaletteManager::DeclareLastUsedProperty(owner);
    // The sound devices' soundfont lists and library, and their settings.
    RegisterSoundfontDefaults(owner);
    // One registration for each id in kPropFluidSynthSettings, so a setting added to that list is
    // registered here without a change to this function.
    for (PropertyId nId : kPropFluidSynthSettings)
        RegisterFluidSynthSettingsDefault(owner, nId);
    // The instrument plug-ins known and in use.
    RegisterVstPluginDefaults(owner);
}

} // namespace qv
