#include "Shell/ApplicationProperties.h"

#include "Ids/CommandIds.h"
#include "Shell/DocumentProperties.h"
#include "Shell/Paths.h"
#include "Shell/PropertyDeclarations.h"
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

constexpr DWORD kChannelColours[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF,
                                       0x00FFFF, 0x0080FF, 0x808080, 0x000080, 0x008000, 0x800000,
                                       0x808000, 0x800080, 0x008080, 0xC0C0C0};

// The instrument-template grid: property, default template index.
struct InstrumentCell {
    PropertyId nId;
    int nDefault;
};
constexpr InstrumentCell kInstrumentCells[] = {{1872, 9}, {1873, 0},  {1874, 1},  {1875, 24}, {1876, 0},
                                               {1877, 1}, {1878, 66}, {1879, 67}, {1880, 0},  {1881, 1}};

void DeclareUserInterfacePage(PropertyDeclarations& d)
{
    d.Page(50002);
    d.Group(53017);
    d.Check(83, TRUE, FALSE, CString("Keep Playback Console open"));
    d.Check(8366, TRUE, FALSE, CString());
    d.Group(52029);
    d.List(8372, TRUE, 1, std::vector<CString>{"Horizontal", "Vertical", "Facing", "Long View"});
    d.List(8373, TRUE, 0, std::vector<CString>{"View TIFF and ROZ", "View TIFF only", "View ROZ only"});
    d.Check(65, TRUE, FALSE, StringId(52030));
    d.Check(66, TRUE, FALSE, StringId(52032));
    d.Check(73, TRUE, TRUE, StringId(22503));
    d.Check(8377, TRUE, FALSE, CString());
    d.Group(52035);
    d.Check(67, TRUE, TRUE, StringId(52036));
    d.Check(69, TRUE, TRUE, StringId(52045));
    d.Group(54050);
    d.Check(8249, TRUE, TRUE, StringId(54052));
    d.Check(8250, TRUE, TRUE, StringId(54051));
    d.Check(530, TRUE, TRUE, StringId(54067));
    d.Check(8393, TRUE, FALSE, CString());
    d.Check(532, TRUE, FALSE, StringId(54069));
}

void DeclarePageTypePage(PropertyDeclarations& d)
{
    d.Page(50028);
    d.Group(50029);
    d.List(50, TRUE, 0, std::vector<StringId>{46008, 46007, 46009}, 52040);
    d.List(51, TRUE, 0, std::vector<StringId>{46005, 46006}, 52041);
    d.Group(50066);
    d.Check(52, TRUE, TRUE, StringId(50067));
}

void DeclareUnitsPage(PropertyDeclarations& d)
{
    d.Page(50000);
    d.Group(51000);
    // A German user was shown inches.
    const int nUnit = DefaultDisplayUnit(QLocale::system());
    d.List(48, TRUE, nUnit, std::vector<StringId>{52000, 52001}, 52002);
    d.Group(51001);
    // The zoom's calibration line, in the unit above: 4.3 inches (10.922 cm)
    // make 100 % the page's own size whichever unit starts.
    constexpr double kCalibrationInches = 4.3;
    constexpr double kCentimetresPerInch = 2.54;
    d.Owner().RegisterDouble(49, TRUE, nUnit == 1 ? kCalibrationInches * kCentimetresPerInch : kCalibrationInches);
    // The line the user measures, then the field for its length.
    d.Registry().DeclareStatic(CString(), d.NextRow(), CPropertyRegistry::ROLE_DEPENDENT, 0, 0);
    d.Label(52003);
    d.Registry().DeclareEdit(d.NextRow(), CPropertyRegistry::ROLE_EDIT, PropertyDeclarations::kSpinBuddy, 0, 100);
}

void DeclareTablaturePage(PropertyDeclarations& d)
{
    d.Page(52046);
    d.Group(52046);
    d.Check(72, TRUE, TRUE, StringId(52047));
    d.Number(70, TRUE, 4, 0, 60, 52048);
}

void DeclareColourPage(PropertyDeclarations& d)
{
    d.Page(50001);
    d.Group(51002);
    for (const ColourRow& row : kScoreColours)
        d.Colour(row.nId, TRUE, row.nDefault, row.nCaption);
    d.Group(52042);
    d.Check(1539, TRUE, FALSE, StringId(52043));
}

void DeclareMidiPage(PropertyDeclarations& d)
{
    d.Page(50005);
    d.Group(12001);
    // Each cell lists the built-in instrument templates of the interface
    // language; the value is a template's position.
    CInstrumentTemplateSet templates;
    templates.ResetToDefaults();
    std::vector<CString> instruments;
    for (int i = 0; i < templates.GetCount(); ++i)
        instruments.emplace_back(templates.GetTemplate(i).name);
    bool bFirst = true;
    for (const InstrumentCell& cell : kInstrumentCells) {
        d.List(cell.nId, TRUE, cell.nDefault, instruments);
        if (bFirst) {
            for (StringId nLabel : {12002, 12003, 12004, 12005, 12006, 12007, 12008, 12009, 12010})
                d.Label(nLabel);
            bFirst = false;
        }
    }
    d.Group(51005);
    CString strFormat;
    strFormat.LoadString(51006);
    for (int nChannel = 0; nChannel < 16; ++nChannel) {
        CString strCaption;
        strCaption.Format(strFormat, unsigned(nChannel + 1));
        d.Colour(PropertyId(1284 + nChannel), TRUE, kChannelColours[nChannel], strCaption);
    }
}

void DeclareKaraokePage(PropertyDeclarations& d)
{
    d.Page(51007);
    d.Group(51008);
    d.Colour(1445, TRUE, 0xFFFFFF, StringId(51009));
    d.Colour(1446, TRUE, 0x8000FF, StringId(51010));
    d.Colour(1447, TRUE, 0x800040, StringId(51011));
    d.Swatch(8385, TRUE, 0x000000);
    d.Swatch(8386, TRUE, 0x00FFFF);
    d.Swatch(8387, TRUE, 0xFFFFFF);
    d.Group(51012);
    d.Check(1448, TRUE, FALSE, StringId(51013));
    d.Owner().RegisterInt(1449, TRUE, 0);
    d.Registry().DeclareRadio(51015, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    d.Registry().DeclareRadio(51014, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 1);
    d.List(1451, TRUE, 0, std::vector<StringId>{54056, 54057, 54058}, 54064);
    d.List(1452, TRUE, 2, std::vector<StringId>{54059, 54060, 54061, 54062, 54063}, 54065);
}

void DeclareAutosavePage(PropertyDeclarations& d)
{
    d.Page(50020);
    d.Group(50021);
    d.Owner().RegisterInt(112, TRUE, 0);
    d.Registry().DeclareRadio(50022, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0);
    d.Registry().DeclareRadio(50022, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 1);
    d.Registry().DeclareRadio(50025, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 2);
    d.Registry().DeclareRadio(50026, d.NextRow(), CPropertyRegistry::ROLE_EDIT, 3);
    d.Number(116, TRUE, 5, 1, 100, 50023);
    d.Number(118, TRUE, 30, 1, 100, 50024);
}

void DeclareNotificationsPage(PropertyDeclarations& d)
{
    d.Page(50004);
    d.Group(51004);
    d.List(769, TRUE, 0, std::vector<StringId>{52020, 52021, 52022}, 52023);
    d.Check(770, TRUE, TRUE, StringId(52024));
    d.Owner().RegisterBool(539, TRUE, TRUE);
    d.Group(50003);
    d.Check(80, TRUE, TRUE, StringId(52025));
    d.Check(1061, TRUE, TRUE, StringId(52026));
    d.Check(1063, TRUE, TRUE, StringId(50006));
    d.Group(50007);
    d.List(1442, TRUE, 1, std::vector<StringId>{50010, 50011}, 50008);
    d.Check(1443, TRUE, TRUE, StringId(50009));
    d.Group(50027);
    d.Check(81, TRUE, TRUE, StringId(52034));
}

void DeclareScanningPage(PropertyDeclarations& d)
{
    d.Page(50037);
    d.Group(50037);
    d.Owner().RegisterCommand(217, ID_SELECT_SCANNER);
    d.Registry().DeclareButton(50068, d.NextRow(), CPropertyRegistry::ROLE_EDIT);
}

void DeclareMp3Page(PropertyDeclarations& d)
{
    d.Page(64778);
    d.Group(64778);
    // The entries are translated as the string table's texts are.
    const auto entries = [](std::initializer_list<const char*> texts) {
        std::vector<CString> translated;
        for (const char* pszText : texts)
            translated.emplace_back(QCoreApplication::translate("QObject", pszText));
        return translated;
    };
    d.List(8368, TRUE, 2, entries({"Mono", "Stereo", "Joint Stereo"}));
    d.List(8369, TRUE, 1,
           entries({"192 kbit/s (Common, high quality)", "224 kbit/s (High quality)", "256 kbit/s (Highest)"}));
    d.List(8370, TRUE, 1,
           entries({"OK quality, really fast", "Good quality, fast", "Near-best quality, not too slow"}));
    d.Owner().RegisterDouble(8371, TRUE, 0.4);
    d.Registry().DeclareRealSpin(d.NextRow(), CPropertyRegistry::ROLE_EDIT, 0.0, 10.0);
}

void DeclareDynamicsPage(PropertyDeclarations& d)
{
    d.Page(54008);
    d.Group(54008);
    for (int nKind = 0; nKind < 16; ++nKind)
        d.Integer(PropertyId(1031 + nKind), TRUE, GetDefaultDynamicsVelocity(nKind), 10, 200);
    d.Integer(1028, TRUE, 70, 10, 200);
    d.Integer(1029, TRUE, 130, 10, 200);
    d.Integer(1023, TRUE, 70, 10, 200);
    d.Integer(1024, TRUE, 130, 10, 200);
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

int DefaultDisplayUnit(const QLocale& locale)
{
    return locale.measurementSystem() == QLocale::MetricSystem ? 1 : 0;
}

void DeclareApplicationProperties(IPropertiesOwner& owner)
{
    owner.CreateLocalSet(TRUE);
    CString strTitle;
    strTitle.LoadString(kProgramPreferencesTitle);
    owner.SetLocalSetName(strTitle);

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

void RegisterApplicationDefaults(IPropertiesOwner& owner)
{
    owner.CreateOwnerSet(TRUE);
    constexpr BOOL P = TRUE;  // persistent
    constexpr BOOL N = FALSE; // starts from its default at every start

    owner.RegisterInt(146, P, 0);
    owner.RegisterString(147, P, CString(), FALSE);
    owner.RegisterDword(160, P, 1);
    owner.RegisterInt(177, P, 0);
    owner.RegisterDword(178, P, 0);
    owner.RegisterBool(96, P, TRUE);
    for (const IntDefault& item : {IntDefault{224, P, 0}, IntDefault{225, P, 2}, IntDefault{226, P, 3},
                                   IntDefault{230, P, 4}, IntDefault{227, P, 317}, IntDefault{228, P, 400},
                                   IntDefault{229, P, 50}, IntDefault{193, P, 0}, IntDefault{194, P, 1},
                                   IntDefault{195, P, 1}})
        owner.RegisterInt(item.nId, item.bPersistent, item.nDefault);
    owner.RegisterDword(197, P, 0);
    owner.RegisterDword(196, P, 0xCC0020);
    owner.RegisterDword(208, P, 406);
    for (PropertyId nId : {8344u, 8389u, 8390u})
        owner.RegisterString(nId, P, CString(), FALSE);
    owner.RegisterInt(209, P, 300);
    owner.RegisterInt(210, P, -25);
    owner.RegisterInt(213, P, 0);
    owner.RegisterBool(214, P, TRUE);
    owner.RegisterBool(215, P, TRUE);
    owner.RegisterInt(216, P, 8);
    owner.RegisterInt(513, N, 6);
    owner.RegisterInt(525, N, 1);
    owner.RegisterInt(526, N, 0);
    owner.RegisterInt(8359, N, 0);
    for (const BoolDefault& item : {BoolDefault{515, N, TRUE}, BoolDefault{516, N, FALSE}, BoolDefault{534, N, FALSE},
                                    BoolDefault{8391, N, FALSE}, BoolDefault{535, N, FALSE},
                                    BoolDefault{544, P, FALSE}, BoolDefault{545, P, TRUE}, BoolDefault{82, P, TRUE},
                                    BoolDefault{517, N, TRUE}, BoolDefault{533, N, TRUE}, BoolDefault{547, N, FALSE},
                                    BoolDefault{522, N, FALSE}, BoolDefault{519, P, FALSE},
                                    BoolDefault{520, N, FALSE}, BoolDefault{523, N, FALSE}})
        owner.RegisterBool(item.nId, item.bPersistent, item.bDefault);
    owner.RegisterInt(524, N, 0);
    owner.RegisterBool(529, N, FALSE);
    // The tablature option starts from the stored preference of this start.
    owner.RegisterBool(531, N, owner.GetLocalBool(8393));
    owner.RegisterInt(1027, P, 25);
    const int tempoSpanners[] = {100, 150, 100, 35, 100, 50};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(1047 + i), P, tempoSpanners[i]);
    owner.RegisterInt(1030, P, 8);
    const int tempoWords[] = {60, 70, 80, 90, 120, 110, 180, 210};
    for (int i = 0; i < 8; ++i)
        owner.RegisterInt(PropertyId(1053 + i), P, tempoWords[i]);
    for (const IntDefault& item : {IntDefault{1067, P, 0}, IntDefault{1062, P, 32}, IntDefault{1068, P, 50},
                                   IntDefault{1064, P, 30}, IntDefault{1065, P, 15}, IntDefault{1066, P, 50},
                                   IntDefault{1280, P, 100}, IntDefault{1281, P, 100}, IntDefault{1282, P, 0},
                                   IntDefault{1283, P, 1}})
        owner.RegisterInt(item.nId, item.bPersistent, item.nDefault);
    for (const BoolDefault& item : {BoolDefault{1429, P, TRUE}, BoolDefault{1430, P, FALSE},
                                    BoolDefault{1431, P, TRUE}, BoolDefault{1432, P, TRUE},
                                    BoolDefault{1433, P, TRUE}})
        owner.RegisterBool(item.nId, item.bPersistent, item.bDefault);
    const int metronome[] = {42, 42, 120, 90, 0, 9};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(1434 + i), P, metronome[i]);
    owner.RegisterBool(1440, P, FALSE);
    owner.RegisterInt(1441, P, 2);
    owner.RegisterBool(1444, P, FALSE);
    const int transposition[] = {6, 1, 2, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        owner.RegisterInt(PropertyId(784 + i), P, transposition[i]);
    owner.RegisterInt(1536, P, 0);
    owner.RegisterInt(1537, P, 0);
    owner.RegisterString(265, P, CString(), FALSE);
    const CString strDocuments = GetStandardLocation(kLocationDocuments);
    for (PropertyId nId : {266u, 267u, 268u})
        owner.RegisterString(nId, P, strDocuments, FALSE);
    CString strSamples;
    strSamples.LoadString(kSampleFilesFolder);
    owner.RegisterString(269, P, strDocuments.IsEmpty() ? CString() : strDocuments + "/" + strSamples, FALSE);
    owner.RegisterBool(1809, P, TRUE);
    owner.RegisterBool(8345, P, TRUE);
    owner.RegisterBinary(8346, P, {});
    owner.RegisterBool(8347, P, TRUE);
    owner.RegisterBool(8348, P, TRUE);
    owner.RegisterBool(8350, P, FALSE);
    owner.RegisterInt(8376, P, 0);
    owner.RegisterBool(8360, P, TRUE);
    owner.RegisterBinary(8361, P, {});
    owner.RegisterBool(8362, P, FALSE);
    owner.RegisterBool(8365, P, TRUE);
    owner.RegisterBinary(8378, P, {});
    owner.RegisterBool(1825, P, FALSE);
    owner.RegisterBool(1827, P, TRUE);
    CPaletteManager::DeclareLastUsedProperty(owner);
    // The sound devices' soundfont lists and library, and their settings.
    RegisterSoundfontDefaults(owner);
    for (PropertyId nId : kPropFluidSynthSettings)
        RegisterFluidSynthSettingsDefault(owner, nId);
    // The instrument plug-ins known and in use.
    RegisterVstPluginDefaults(owner);
}

} // namespace qv
