// Tablature and drum-set templates: the file formats read and written byte
// for byte, the built-in tablature templates and the user's over them, the
// fallback drum-set library of a missing or foreign file, damaged files, and
// the names shown with blanks but stored with underscores.
#include "Score/StaffTemplates.h"

#include "Ids/StringIds.h"
#include "Mac/MacMFC/IO/Paths.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace qv {
namespace {

// Runs the drum-set and tablature template stores against real files and compares both the bytes
// on disk and what a second store reads back. Drum-set files live in a temporary folder of each
// test, while tablature files go to the one path the store itself names, so that fixture removes
// the file before and after every test. Lookups go two ways, from name to template and from
// content to name, and the expected results depend on names being kept in byte order.
class DrumSetTemplatesTest : public ::testing::Test {
protected:
    CString PathOf(const char* pszName) const { return CString(m_dir.filePath(pszName)); }
    // Uses EXPECT because ASSERT needs a function returning void. The file is closed when the
    // local QFile is destroyed, so the content is on disk before the caller reads the returned
    // path.
    CString WriteFile(const char* pszName, const QByteArray& content) const
    {
        QFile file(m_dir.filePath(pszName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return PathOf(pszName);
    }
    static CString DefaultName()
    {
        CString strName;
        strName.LoadString(IDS_DEFAULT_DRUM_SET_TEMPLATE);
        return strName;
    }

    // GoogleTest builds a new fixture for each test, so the folder starts empty and is deleted
    // with it.
    QTemporaryDir m_dir;
};

TEST_F(DrumSetTemplatesTest, AMissingOrForeignFileGivesTheDefaultTemplateAndAnEmptyFileNone)
{
    // A count of 1 means the fallback library, 0 a header that was accepted with no templates
    // after it. Four rows or 26 cells are enough to make a file foreign; a correct header alone
    // must not bring the default template back.
    const struct {
        const char* pszName;
        QByteArray content;
        int nCount;
    } cases[] = {
        {"missing.dat", QByteArray(), 1},
        {"four-rows.dat", "0\n4\n25", 1},
        {"wide-rows.dat", "0 5 26", 1},
        {"words.dat", "drums", 1},
        {"header-only.dat", "0\n5\n25", 0},
    };
    for (const auto& item : cases) {
        // A default-constructed QByteArray is null, which marks the case whose file is never
        // created. An empty but non-null array would create an empty file instead.
        const CString strPath = item.content.isNull() ? PathOf(item.pszName) : WriteFile(item.pszName, item.content);
        DrumSetTemplates templates;
        templates.Read(strPath);
        ASSERT_EQ(templates.GetCount(), item.nCount) << item.pszName;
        if (item.nCount == 1) {
            ASSERT_EQ(DefaultName(), CString("<default>"));
            // The fallback has to be found both by its name and by its map, which equals a
            // default-constructed one.
            const DrumSetTemplate* pDefault = templates.Find(DefaultName());
            ASSERT_NE(pDefault, nullptr) << item.pszName;
            EXPECT_EQ(pDefault->map, CDrumSetMap()) << item.pszName;
            EXPECT_EQ(templates.FindNameByMap(CDrumSetMap()), DefaultName()) << item.pszName;
        }
    }
}

TEST_F(DrumSetTemplatesTest, MapsAreWrittenAsRawCharactersAndReadBack)
{
    DrumSetTemplates templates;
    CDrumSetMap rock;
    // One changed cell in the last row is enough to tell this map from the Jazz one. Were they
    // equal, the lookup by map below would give Jazz, which sorts first.
    rock.SetCell(4, 12, 38);
    templates["Rock kit"] = DrumSetTemplate{DrumSetTemplates::FileNameOf("Rock kit"), rock};
    templates["Jazz"] = DrumSetTemplate{"Jazz", CDrumSetMap()};
    ASSERT_TRUE(templates.WriteTo(PathOf("out.dat")));

    QFile file(m_dir.filePath("out.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Header, then "Jazz" before "Rock_kit", each with 125 blank-and-byte pairs.
    const QByteArray jazzRow0 = QByteArray(" \0", 2).repeated(8) + " . , - E 1 3 5 J 6" + QByteArray(" \0", 2).repeated(8);
    // A row is 25 pairs: 8 with a zero byte, 9 with a character, 8 with a zero byte. The explicit
    // length 2 keeps the zero, which would otherwise end the literal.
    EXPECT_TRUE(text.startsWith("0\n5\n25\nJazz" + jazzRow0));
    // The header is 6 bytes without a line end. Each template adds a newline, its name and 250
    // bytes of map, so 6 + 255 + 259 = 520.
    EXPECT_EQ(text.size(), qsizetype(6 + (1 + 4 + 250) + (1 + 8 + 250)));
    EXPECT_NE(text.indexOf("\nRock_kit "), -1);
    // The newline stands before each template, not after it, so the last map ends the file.
    EXPECT_FALSE(text.endsWith('\n'));

    DrumSetTemplates again;
    again.Read(PathOf("out.dat"));
    ASSERT_EQ(again.GetNames(), (std::vector<CString>{"Jazz", "Rock kit"}));
    EXPECT_EQ(again.Find("Rock kit")->strFileName, CString("Rock_kit"));
    EXPECT_EQ(again.Find("Rock kit")->map, rock);
    EXPECT_EQ(again.FindNameByMap(rock), CString("Rock kit"));
}

TEST_F(DrumSetTemplatesTest, TheFirstNameInByteOrderWinsAndATruncatedTemplateIsDropped)
{
    // All 125 cells of a map, not a single row of 25.
    const QByteArray row(125, '#');
    QByteArray body;
    for (const char* pszName : {"beta", "Zulu", "alpha"}) {
        body += QByteArray("\n") + pszName;
        for (char ch : row)
            body += QByteArray(" ") + ch;
    }
    // Only 3 of the 125 cells follow this name, so the file ends inside the map.
    body += "\ncut # # #";
    DrumSetTemplates templates;
    templates.Read(WriteFile("three.dat", "0\n5\n25" + body));
    // Upper case sorts first; the template that ends early is not kept.
    ASSERT_EQ(templates.GetNames(), (std::vector<CString>{"Zulu", "alpha", "beta"}));
    // The same map as the three complete templates hold, so the lookup has to choose among equal
    // maps.
    CDrumSetMap hashes;
    for (int i = 0; i < CDrumSetMap::kSize; ++i)
        hashes.SetCell(i / CDrumSetMap::kCells, i % CDrumSetMap::kCells, '#');
    EXPECT_EQ(templates.FindNameByMap(hashes), CString("Zulu"));
    // No match gives an empty name. The default template is absent too, since the header was valid
    // and no fallback took place.
    EXPECT_TRUE(templates.FindNameByMap(CDrumSetMap()).IsEmpty());
}

TEST_F(DrumSetTemplatesTest, AFileThatCannotBeWrittenIsLeftAlone)
{
    DrumSetTemplates templates;
    templates["Kit"] = DrumSetTemplate{"Kit", CDrumSetMap()};
    EXPECT_FALSE(templates.WriteTo(PathOf("no-such-folder/out.dat")));
    // The failed write must not create the missing folder as a side effect.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("no-such-folder")));
    EXPECT_EQ(templates.GetCount(), 1);
}

// Gives empty bytes both for an empty file and for one that can't be opened, so a test that
// expects an empty file has to check that it exists as well.
QByteArray ReadTabTemplateFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test starts without a tablature file of the user's.
class TabTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opening a QFile for writing creates no folders, so the folder is made first.
        QDir().mkpath(GetAppDataPath().ToQString());
        QFile::remove(UserFile());
    }
    void TearDown() override { QFile::remove(UserFile()); }
    static QString UserFile() { return TabTemplates::GetUserFilePath().ToQString(); }
    static void WriteUserFile(const QByteArray& text)
    {
        QFile file(UserFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A missing template gives the single pitch -1, so a comparison fails with a readable
    // difference instead of dereferencing null.
    static std::vector<int> PitchesOf(const TabTemplates& templates, const char* pszName)
    {
        const TabTemplate* pTemplate = templates.Find(pszName);
        return pTemplate != nullptr ? pTemplate->pitches : std::vector<int>{-1};
    }
};

TEST_F(TabTemplatesTest, TheBuiltInTemplatesAreSixteenInNameOrder)
{
    TabTemplates templates;
    templates.Reload();
    const std::vector<CString> names = templates.GetNames();
    ASSERT_EQ(names.size(), 16U);
    EXPECT_EQ(names.front(), CString("C6 6-string lap"));
    EXPECT_EQ(names[1], CString("C6 8-string lap"));
    // A blank (0x20) sorts before a slash (0x2F), so both plain C6 names come before this one.
    EXPECT_EQ(names[2], CString("C6/Am7 6-string lap"));
    EXPECT_EQ(names.back(), CString("Wahine \"F\" 6-string"));
    for (const CString& strName : names)
        EXPECT_TRUE(templates.Find(strName)->bBuiltIn) << strName.GetString();
    // Only the blanks become underscores; the double quotes are stored as they are.
    EXPECT_EQ(templates.Find("Dobro \"G\" 6-string")->strFileName, CString("Dobro_\"G\"_6-string"));
    // Pitches stay in string order and are not sorted: 80 comes third, after 78 and 75.
    EXPECT_EQ(PitchesOf(templates, "Pedal Steel E9"), (std::vector<int>{78, 75, 80, 76, 71, 68, 66, 64, 62, 59}));
    const int standard[] = {76, 71, 67, 62, 57, 52};
    EXPECT_EQ(templates.FindNameByTuning(6, standard), CString("Standard 6-string"));
    // The number of strings must match too; the first five strings of a six-string tuning are not
    // enough.
    EXPECT_TRUE(templates.FindNameByTuning(5, standard).IsEmpty());

    // Only built-in templates: the user's file is left empty.
    ASSERT_TRUE(templates.Write());
    EXPECT_TRUE(QFile::exists(UserFile()));
    EXPECT_TRUE(ReadTabTemplateFile(UserFile()).isEmpty());
}

TEST_F(TabTemplatesTest, UserTemplatesAreWrittenWithUnderscoresAndReplaceBuiltInOnes)
{
    TabTemplates templates;
    templates.Reload();
    // The last member, false, marks a template as the user's, and only those are written to the
    // file.
    templates["Open D tuning"] = TabTemplate{StaffTemplateFileName("Open D tuning"), 6, {74, 69, 66, 62, 57, 50}, false};
    templates["Standard 6-string"] = TabTemplate{"Standard_6-string", 4, {67, 62, 57, 52}, false};
    ASSERT_TRUE(templates.Write());
    EXPECT_EQ(ReadTabTemplateFile(UserFile()), QByteArray("Open_D_tuning 6 74 69 66 62 57 50\nStandard_6-string 4 67 62 57 52\n"));

    TabTemplates again;
    again.Reload();
    // 16 built-in templates and one new name; the user's Standard 6-string takes the place of the
    // built-in one and adds nothing to the count.
    EXPECT_EQ(again.GetCount(), 17);
    EXPECT_FALSE(again.Find("Open D tuning")->bBuiltIn);
    EXPECT_FALSE(again.Find("Standard 6-string")->bBuiltIn);
    EXPECT_EQ(PitchesOf(again, "Standard 6-string"), (std::vector<int>{67, 62, 57, 52}));
    // Open "D" 6-string has the same strings: the name first in byte order
    // is given, and a double quote comes before a letter.
    const int openD[] = {74, 69, 66, 62, 57, 50};
    EXPECT_EQ(again.FindNameByTuning(6, openD), CString("Open \"D\" 6-string"));
    // Lowering one string by a step ends the tie with the built-in template, so the user's
    // template can now be found by its own tuning. Reading again into the used store also shows
    // that the old pitches are replaced.
    templates["Open D tuning"].pitches[0] = 73;
    ASSERT_TRUE(templates.Write());
    again.Reload();
    EXPECT_TRUE(again.FindNameByTuning(6, openD) == CString("Open \"D\" 6-string"));
    const int openDLower[] = {73, 69, 66, 62, 57, 50};
    EXPECT_EQ(again.FindNameByTuning(6, openDLower), CString("Open D tuning"));
}

TEST_F(TabTemplatesTest, ADamagedUserFileKeepsWhatWasReadBeforeTheDamage)
{
    // The text is read as words parted by white space, in the order name, count, pitches. After a
    // bad number the reader can't tell where the next template starts, so it stops: in "A 1 40 B
    // six ... C 1 40" even the sound C is lost. A count of 0 or -3 takes no pitches, so the next
    // word is a name again.
    const struct {
        const char* pszCase;
        QByteArray text;
        std::vector<CString> userNames;
    } cases[] = {
        {"CR and tabs", "A 2 40\t45\r\rB 1 50\r", {"A", "B"}},
        {"a word for a count ends the reading", "A 1 40 B six 1 2 3 4 5 6 C 1 40", {"A"}},
        {"a word for a pitch ends the reading", "A 1 40 B 2 40 x C 1 40", {"A"}},
        {"a count past the end", "A 1 40 B 3 40 45", {"A"}},
        {"an overflowing count", "A 1 40 B 99999999999 1 C 1 40", {"A"}},
        {"a name without count", "A 1 40 B", {"A"}},
        // What a number can say is kept, for the dialog to clamp.
        {"21 strings", "A 21 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 B 1 40", {"A", "B"}},
        {"no strings", "A 0 B -3 C 1 40", {"A", "B", "C"}},
        {"pitches outside 0..127", "A 2 40 128 B 1 -1", {"A", "B"}},
    };
    for (const auto& item : cases) {
        WriteUserFile(item.text);
        TabTemplates templates;
        templates.Reload();
        std::vector<CString> userNames;
        for (const CString& strName : templates.GetNames()) {
            if (!templates.Find(strName)->bBuiltIn)
                userNames.push_back(strName);
        }
        EXPECT_EQ(userNames, item.userNames) << item.pszCase;
        // Damage in the user's file never costs a built-in template, so all 16 remain in each
        // case.
        EXPECT_EQ(templates.GetCount(), 16 + int(item.userNames.size())) << item.pszCase;
    }

    // Saving another template writes the odd ones back as they were.
    WriteUserFile("Wide 21 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\nNone 0\nHigh 1 200\n");
    TabTemplates templates;
    templates.Reload();
    EXPECT_EQ(templates.Find("Wide")->nStrings, 21);
    EXPECT_EQ(templates.Find("Wide")->pitches.size(), 21U);
    templates["Added"] = TabTemplate{"Added", 1, {40}, false};
    ASSERT_TRUE(templates.Write());
    // The file held Wide, None, High; it is written back in name order, with a count of 0 followed
    // directly by the line end.
    EXPECT_EQ(ReadTabTemplateFile(UserFile()),
              QByteArray("Added 1 40\nHigh 1 200\nNone 0\nWide 21 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21\n"));
}

} // namespace
} // namespace qv
