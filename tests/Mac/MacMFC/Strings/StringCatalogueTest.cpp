/*
 * Checks the string catalogue from two sides: as the entries compiled in from StringCatalogue.inc,
 * and as the texts CString::LoadString returns at run time. Both are compared with one
 * hand-written set of ids, so adding or removing an entry means changing the ranges and the total
 * count here too. The German tests put a catalogue file into Qt's application-wide translator
 * list, and a guard object takes it out again at the end of its scope. The other tests expect
 * English texts, so no translator may stay installed after a test.
 */
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Strings/StringTable.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <set>
#include <utility>
#include <vector>

namespace qv {
namespace {

// The ids of the string table, as ranges of the catalogue's id list.
constexpr std::pair<StringId, StringId> kCatalogueRanges[] = {
    {0, 0}, {11, 11}, {13, 15}, {19, 26}, {28, 56}, {60, 60}, {64, 68}, {72, 74}, {77, 95},
    {102, 127}, {129, 132}, {134, 137}, {142, 146}, {148, 148}, {160, 162}, {164, 164}, {166, 168},
    {170, 170}, {184, 184}, {245, 247}, {249, 249}, {256, 256}, {258, 262}, {266, 266}, {268, 268},
    {269, 269}, {271, 271}, {272, 272}, {285, 288}, {291, 293}, {296, 301}, {303, 306}, {310, 316},
    {333, 333}, {365, 365}, {367, 367}, {370, 376}, {381, 395}, {865, 865}, {1002, 1002},
    {1010, 1019}, {1152, 1164}, {1170, 1179}, {1188, 1188}, {1192, 1192}, {1202, 1202},
    {1300, 1303}, {1312, 1312}, {12000, 12010}, {16364, 16390}, {16400, 16567}, {16574, 16578},
    {20481, 20481}, {20482, 20482}, {20484, 20521}, {20523, 20542}, {20580, 20718}, {20752, 20752},
    {20753, 20753}, {20756, 20767}, {22001, 22256}, {22301, 22347}, {22400, 22419}, {22425, 22425},
    {22433, 22433}, {22439, 22443}, {22450, 22460}, {22464, 22464}, {22500, 22500}, {22501, 22501},
    {22503, 22507}, {24576, 24581}, {24594, 24615}, {24617, 24662}, {24665, 24665}, {24668, 24727},
    {24729, 24749}, {24755, 24765}, {25005, 25026}, {25100, 25131}, {32771, 32771}, {32776, 32776},
    {32781, 32788}, {32790, 32792}, {32794, 32802}, {32805, 32805}, {32807, 32810}, {32814, 32816},
    {32818, 32820}, {32824, 32824}, {32826, 32834}, {32836, 32839}, {32851, 32853}, {32855, 32855},
    {32857, 32860}, {32863, 32863}, {32867, 32867}, {32872, 32872}, {32873, 32873}, {32877, 32877},
    {32881, 32881}, {32883, 32883}, {32888, 32890}, {32892, 32892}, {32893, 32893}, {32897, 32897},
    {32898, 32898}, {32900, 32900}, {32901, 32901}, {32903, 32907}, {32912, 32915}, {32917, 32917},
    {32918, 32918}, {32920, 32920}, {32921, 32921}, {32923, 32929}, {32931, 32931}, {32932, 32932},
    {32934, 32936}, {32939, 32939}, {32944, 32944}, {32945, 32945}, {32947, 32947}, {32949, 32949},
    {32950, 32950}, {32955, 32957}, {32960, 32960}, {32968, 32968}, {32969, 32969}, {32980, 32983},
    {32988, 32992}, {32995, 32995}, {33001, 33129}, {33131, 33134}, {33140, 33147}, {33159, 33159},
    {33170, 33170}, {33172, 33174}, {33176, 33176}, {33177, 33177}, {33186, 33186}, {33187, 33187},
    {33189, 33189}, {33194, 33194}, {33198, 33198}, {33199, 33199}, {33207, 33211}, {33217, 33217},
    {33219, 33219}, {33220, 33220}, {34000, 34002}, {34100, 34105}, {34107, 34107}, {34109, 34111},
    {41745, 41745}, {44000, 44201}, {45000, 45000}, {46000, 46036}, {50000, 50011}, {50020, 50038},
    {50040, 50073}, {51000, 51018}, {52000, 52044}, {52046, 52050}, {53000, 53028}, {54000, 54039},
    {54049, 54070}, {55000, 55025}, {57349, 57349}, {57352, 57366}, {57368, 57391}, {57393, 57393},
    {57600, 57607}, {57609, 57609}, {57611, 57611}, {57613, 57613}, {57616, 57619}, {57632, 57637},
    {57639, 57644}, {57648, 57652}, {57664, 57664}, {57665, 57665}, {59392, 59392}, {59393, 59393},
    {61443, 61443}, {61446, 61456}, {61458, 61469}, {61471, 61471}, {61478, 61482}, {61484, 61484},
    {61489, 61493}, {61495, 61498}, {61600, 61615}, {61697, 61697}, {61699, 61699}, {61712, 61716},
    {61856, 61870}, {63003, 63006}, {63008, 63025}, {63029, 63037}, {63041, 63041}, {63043, 63043},
    {63044, 63044}, {63046, 63049}, {63051, 63051}, {63052, 63052}, {63056, 63059}, {63061, 63072},
    {63503, 63525}, {63527, 63527}, {63531, 63542}, {63545, 63545}, {63546, 63546}, {63578, 63578},
    {64129, 64203}, {64214, 64214}, {64215, 64215}, {64217, 64219}, {64224, 64224}, {64349, 64349},
    {64719, 64719}, {64752, 64752}, {64753, 64753}, {64778, 64778},
};

// Ids outside the catalogue that failure boxes load; they carry texts so the
// boxes are not empty.
constexpr StringId kFailureBoxIds[] = {24728, 61700, 61705, 61719, 61728, 61729, 61730, 61731, 61732};

// Flattens the ranges and the extra ids into one sorted set. A set drops repeats silently, so
// overlapping ranges show up only in the size check of the first test.
std::set<StringId> ExpectedIds()
{
    std::set<StringId> ids;
    for (auto [first, last] : kCatalogueRanges) {
        // Both ends belong to the range: {13, 15} adds 13, 14 and 15, and {0, 0} adds just 0.
        for (StringId id = first; id <= last; ++id)
            ids.insert(id);
    }
    // These ids fall into gaps between the ranges, as 24728 does between {24668, 24727} and
    // {24729, 24749}, so each one adds to the size of the set.
    ids.insert(std::begin(kFailureBoxIds), std::end(kFailureBoxIds));
    return ids;
}

// The entries exactly as the build reads them.
struct DumpedEntry
{
    StringId id;
    const char* text;
};
// The included file is a list of macro calls. Both macros expand to the same {id, text}, so
// translatable and untranslated entries land in one array, in the order of the file.
constexpr DumpedEntry kDump[] = {
#define QV_STRING(id, text) {id, text},
#define QV_STRING_UNTRANSLATED(id, text) {id, text},
#include "Mac/MacMFC/Strings/StringCatalogue.inc"
#undef QV_STRING
#undef QV_STRING_UNTRANSLATED
};

CString Load(StringId id)
{
    CString text;
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is
    // recorded here and the caller still gets a string to compare.
    EXPECT_TRUE(text.LoadString(id)) << id;
    return text;
}

// Installs a catalogue from bin/translations for the lifetime of the object.
class InstalledCatalogue
{
public:
    explicit InstalledCatalogue(const char* fileName)
    {
        // The directory is taken from the running test program, not from the working directory, so
        // a QCoreApplication must exist before this object is made.
        m_loaded = m_translator.load(QString::fromLatin1(fileName),
                                     QCoreApplication::applicationDirPath() + "/translations/");
        // A failed load installs nothing. Lookups would then quietly give English texts, so a test
        // has to check IsLoaded before it compares translations.
        if (m_loaded)
            QCoreApplication::installTranslator(&m_translator);
    }
    ~InstalledCatalogue()
    {
        // Qt holds only a pointer to the translator. This body runs before m_translator is
        // destroyed, so the pointer is gone from Qt's list in time, and later tests get English
        // texts again.
        if (m_loaded)
            QCoreApplication::removeTranslator(&m_translator);
    }
    bool IsLoaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};

TEST(StringCatalogueTest, DumpListsExactlyTheCatalogueIdsInAscendingOrder)
{
    std::vector<StringId> dumped;
    for (const DumpedEntry& entry : kDump)
        dumped.push_back(entry.id);
    const std::set<StringId> expected = ExpectedIds();
    // 2341 ids plus the nine failure ids make 2350. Overlapping ranges, or an extra id that a
    // range already covers, would leave the set smaller than that.
    EXPECT_EQ(expected.size(), 2341u + std::size(kFailureBoxIds));
    // Comparing vectors instead of sets makes order and repeats count: an entry listed twice or
    // out of ascending order in the .inc file fails here.
    EXPECT_EQ(dumped, std::vector<StringId>(expected.begin(), expected.end()));
}

TEST(StringCatalogueTest, EveryEntryLoadsAndNoOtherIdDoes)
{
    const std::set<StringId> expected = ExpectedIds();
    std::vector<StringId> loadedWithText;
    // StringId must be wider than 16 bits, or id <= 0xFFFF would hold for every value and the loop
    // would not end.
    for (StringId id = 0; id <= 0xFFFF; ++id) {
        // 128 gives a text although it is not in the expected set, and LoadString returns FALSE
        // for the others, which would stop the test at the ASSERT below. 501 is not skipped, as it
        // behaves like any id without an entry.
        if (id == 128 || id == 500 || (id >= 502 && id <= 507))
            continue;  // handled by LoadString itself
        // The old content must be replaced even when the id has no entry. If it stayed, the id
        // would count as loaded with text and the final comparison would fail.
        CString text("previous");
        ASSERT_TRUE(text.LoadString(id)) << id;
        // LoadString also succeeds for an id without an entry, so only the text tells the two
        // apart.
        if (!text.IsEmpty())
            loadedWithText.push_back(id);
    }
    std::vector<StringId> withText;
    for (StringId id : expected) {
        // 16545 lies in {16400, 16567} and must be in the dump, but it loads as an empty string,
        // so the loop above does not collect it.
        if (id != 16545)  // the palette tool without a text
            withText.push_back(id);
    }
    EXPECT_EQ(loadedWithText, withText);
}

TEST(StringCatalogueTest, QuotedTextsComeBackVerbatim)
{
    // Leading and trailing spaces, a leading newline and \r\n must survive loading, and places
    // such as %1, %u and %i must come back unfilled.
    const std::pair<StringId, const char*> rows[] = {
        {0, "NULL"},
        {11, "Software\\Cadorix"},
        {129, "\nROZ\nROZ\nROZ Files (*.roz)\n.roz\nrozfile\nQuavermill Score File"},
        {865, "\nClose Overlay"},
        {1158, "Item is derived from '%s'.\r\n"},
        {16400, "Note 2/1\nNote 2/1 (9)"},
        {16423, "Rest 1/1\nRest 1/1 (Shift+1)"},
        {20530, "C "},
        {20644, "@ Damper pedal"},
        {20681, "@ Registered MSB"},
        {22001, "Grand Piano"},
        {22256, "Jungle Tune"},
        {22347, "Open Triangle"},
        {22506, "Split screen "},
        {24629, " Loading page %u of %u ..."},
        {33003, " 3"},
        {33064, " 64 - Damper pedal"},
        {33100, "100"},
        {57601, "Open an existing document\nOpen"},
        {61600, "Undo %i actions"},
        {61715, "Please enter a real value between %1 and %2"},
        {61870, "The end of file occurred"},
        {63020, "Reduce tempo for the duration of this note\u2019s value."},
        {63032, "Number of Systems Found = %i system(s) found on %i page(s)\r\n"},
        {64193, "AIFF|*.aif||"},
        {64752, "GeneralUser GS"},
    };
    for (const auto& [id, text] : rows)
        EXPECT_EQ(Load(id), CString(text)) << id;
}

TEST(StringCatalogueTest, FailureBoxesHaveTexts)
{
    for (StringId id : kFailureBoxIds)
        EXPECT_FALSE(Load(id).IsEmpty()) << id;
    // Load does not format, so the %d is still in the text.
    EXPECT_EQ(Load(24728), CString("This version recognize up to %d staves on page."));
}

TEST(StringCatalogueTest, GermanCatalogueTranslatesButLeavesTheFixedTextsEnglish)
{
    // Has to stay in scope for the whole test, since its destructor takes the translations away
    // again.
    InstalledCatalogue german("Quavermill_de.qm");
    ASSERT_TRUE(german.IsLoaded()) << "bin/translations/Quavermill_de.qm is missing";

    EXPECT_EQ(Load(57601), CString("Ein vorhandenes Dokument \u00F6ffnen\n\u00D6ffnen"));
    // The %1 has to survive translation, because the file name is filled in afterwards.
    EXPECT_EQ(Load(61699), CString("\u00C4nderungen in %1 speichern?"));
    EXPECT_EQ(Load(64752), CString("GeneralUser GS"));
    EXPECT_EQ(Load(128), CString("Quavermill 64 ZR Ballader Edition"));

    // One source text, one translation, whichever id carries it.
    EXPECT_EQ(Load(57616), CString("Dieses Dokument \u00F6ffnen"));
    // The four ids share one English source text, so a lookup by text cannot tell them apart.
    for (StringId id : {57617u, 57618u, 57619u})
        EXPECT_EQ(Load(id), Load(57616)) << id;
    // 44141 and 24691 both have the source text "major", so both must give "Dur".
    EXPECT_EQ(Load(44141), CString("Dur"));
    EXPECT_EQ(Load(24691), Load(44141));
}

TEST(StringCatalogueTest, QtsOwnGermanCatalogueIsBesideTheProgramCatalogue)
{
    InstalledCatalogue qt("qt_de.qm");
    ASSERT_TRUE(qt.IsLoaded()) << "bin/translations/qt_de.qm is missing";
    // A lookup without a match returns the source text, here "Cancel", so this proves that the
    // file really holds Qt's translations and did not merely load.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
}

} // namespace
} // namespace qv
