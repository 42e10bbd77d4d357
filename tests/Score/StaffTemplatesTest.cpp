// Drum-set templates: the file format read and written byte for byte, the
// fallback library of a missing or foreign file, and the names shown with
// blanks but stored with underscores.
#include "Score/StaffTemplates.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace qv {
namespace {

class DrumSetTemplatesTest : public ::testing::Test {
protected:
    CString PathOf(const char* pszName) const { return CString(m_dir.filePath(pszName)); }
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

    QTemporaryDir m_dir;
};

TEST_F(DrumSetTemplatesTest, AMissingOrForeignFileGivesTheDefaultTemplateAndAnEmptyFileNone)
{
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
        const CString strPath = item.content.isNull() ? PathOf(item.pszName) : WriteFile(item.pszName, item.content);
        DrumSetTemplates templates;
        templates.Read(strPath);
        ASSERT_EQ(templates.GetCount(), item.nCount) << item.pszName;
        if (item.nCount == 1) {
            ASSERT_EQ(DefaultName(), CString("<default>"));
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
    rock.SetCell(4, 12, 38);
    templates["Rock kit"] = DrumSetTemplate{DrumSetTemplates::FileNameOf("Rock kit"), rock};
    templates["Jazz"] = DrumSetTemplate{"Jazz", CDrumSetMap()};
    ASSERT_TRUE(templates.WriteTo(PathOf("out.dat")));

    QFile file(m_dir.filePath("out.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Header, then "Jazz" before "Rock_kit", each with 125 blank-and-byte pairs.
    const QByteArray jazzRow0 = QByteArray(" \0", 2).repeated(8) + " . , - E 1 3 5 J 6" + QByteArray(" \0", 2).repeated(8);
    EXPECT_TRUE(text.startsWith("0\n5\n25\nJazz" + jazzRow0));
    EXPECT_EQ(text.size(), qsizetype(6 + (1 + 4 + 250) + (1 + 8 + 250)));
    EXPECT_NE(text.indexOf("\nRock_kit "), -1);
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
    const QByteArray row(125, '#');
    QByteArray body;
    for (const char* pszName : {"beta", "Zulu", "alpha"}) {
        body += QByteArray("\n") + pszName;
        for (char ch : row)
            body += QByteArray(" ") + ch;
    }
    body += "\ncut # # #";
    DrumSetTemplates templates;
    templates.Read(WriteFile("three.dat", "0\n5\n25" + body));
    // Upper case sorts first; the template that ends early is not kept.
    ASSERT_EQ(templates.GetNames(), (std::vector<CString>{"Zulu", "alpha", "beta"}));
    CDrumSetMap hashes;
    for (int i = 0; i < CDrumSetMap::kSize; ++i)
        hashes.SetCell(i / CDrumSetMap::kCells, i % CDrumSetMap::kCells, '#');
    EXPECT_EQ(templates.FindNameByMap(hashes), CString("Zulu"));
    EXPECT_TRUE(templates.FindNameByMap(CDrumSetMap()).IsEmpty());
}

TEST_F(DrumSetTemplatesTest, AFileThatCannotBeWrittenIsLeftAlone)
{
    DrumSetTemplates templates;
    templates["Kit"] = DrumSetTemplate{"Kit", CDrumSetMap()};
    EXPECT_FALSE(templates.WriteTo(PathOf("no-such-folder/out.dat")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("no-such-folder")));
    EXPECT_EQ(templates.GetCount(), 1);
}

} // namespace
} // namespace qv
