/*
 * Small text files written to a temporary folder are parsed into a SystemTemplateTable, and the
 * checks look at which templates survive and what their fields hold. One test loads the supplied
 * list instead, and another carries a parsed template on into a StaffSetup for different paper
 * settings. The last builds a binary record in memory and reads it back as an OldSpacingTable.
 * Templates are addressed by their index in the table, so the order of the entries matters as much
 * as their content.
 */
#include "Score/StaffSetup.h"
#include "Score/SystemTemplates.h"

#include "Score/RozStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Each call overwrites the same templates.dat, so a file must be parsed before the next one is
// written. The folder must outlive the parse, because QTemporaryDir removes its contents when
// destroyed.
CString WriteFile(const QTemporaryDir& folder, const std::string& content)
{
    const QString path = folder.path() + "/templates.dat";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The write may still be buffered here; the QFile destructor closes the file on return, so the
    // caller parses complete content.
    file.write(content.c_str());
    return path.toUtf8().constData();
}

// The header's staff count always matches the rows that follow, so damaged files are spelled out
// by hand in the tests.
std::string Template(const std::string& name, int staves, const std::string& flags = "0x0007")
{
    std::string text = name + " " + name + ".tpl 4 5 " + std::to_string(staves) + " 4 - -\n";
    for (int i = 0; i < staves; ++i)
        text += "40 41 " + std::to_string(i) + " 300 301 " + flags + " 1 0\n";
    return text;
}

} // namespace

TEST(SystemTemplatesTest, TheSuppliedFileKeepsElevenTemplates)
{
    SystemTemplateTable table;
    LoadSystemTemplates(&table);
    // An assertion rather than an expectation, since the lines below index entries up to 10.
    ASSERT_EQ(table.count, 11);
    const char* const names[] = {"IDR_ST_SYSTEM_SOLO_PART", "IDR_ST_SYSTEM_PIANO", "IDR_ST_SYSTEM_VOCAL_PIANO",
                                 "IDR_ST_SYSTEM_SOLO_PIANO", "IDR_TAB", "IDR_GUITAR_TAB", "IDR_ST_SYSTEM_SA_TB",
                                 "IDR_ST_SYSTEM_DUET", "IDR_ST_SYSTEM_ORGAN", "IDR_ST_SYSTEM_DRUM",
                                 "IDR_ST_SYSTEM_CUSTOM"};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(table.templates[size_t(i)].name, names[i]) << i;
    EXPECT_EQ(FindSystemTemplate(table, "IDR_ST_SYSTEM_DRUM"), 9);
    EXPECT_EQ(FindSystemTemplate(table, "IDR_ST_SYSTEM_QUARTET"), -1);
    const SystemTemplate& drum = table.templates[9];
    EXPECT_TRUE(drum.percussion);
    EXPECT_FALSE(drum.tablature);
    EXPECT_TRUE(table.templates[4].tablature);
    const SystemTemplate& piano = table.templates[1];
    EXPECT_EQ(piano.file, "Piano.tpl");
    EXPECT_EQ(piano.systemsPerPageLetter, 4);
    EXPECT_EQ(piano.systemsPerPageA4, 5);
    EXPECT_EQ(piano.staves[1].instrumentTemplate, 1);
    EXPECT_EQ(piano.staves[1].staffDistanceLetter, 392);
    EXPECT_EQ(piano.staves[1].groupFlags, 0x0505);
    EXPECT_EQ(piano.staves[1].clefCode, 2);
    EXPECT_EQ(table.templates[SYSTEM_TEMPLATE_CUSTOM].file, "custom");
    DestroySystemTemplates(&table);
    EXPECT_TRUE(table.templates[0].name.IsEmpty());
}

TEST(SystemTemplatesTest, CountsTokensAndBigTemplates)
{
    QTemporaryDir folder;
    std::string many = "25\n";
    for (int i = 0; i < 25; ++i)
        many += Template("T" + std::to_string(i), 1);
    SystemTemplateTable table;
    ParseSystemTemplates(&table, WriteFile(folder, many));
    // The file declares and holds 25 templates, but the table stops at 20.
    EXPECT_EQ(table.count, 20);

    table = SystemTemplateTable();
    // Big, with four staves, is dropped, yet its rows must still be consumed or B would be read
    // from the wrong place.
    ParseSystemTemplates(&table, WriteFile(folder, "3\n" + Template("A", 1, "0x00a5") + Template("Big", 4)
                                                       + Template("B", 2, "0x7")));
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.templates[0].name, "A");
    EXPECT_EQ(table.templates[0].staves[0].groupFlags, 0xA5);
    EXPECT_EQ(table.templates[1].name, "B");
    // The three-character token 0x7 gives 0, not 7, while the six-character 0x00a5 above is read
    // as hexadecimal.
    EXPECT_EQ(table.templates[1].staves[0].groupFlags, 0);

    // A template claiming more staves than a record holds, and a file that
    // ends early, keep what was completed before them.
    table = SystemTemplateTable();
    ParseSystemTemplates(&table, WriteFile(folder, "3\n" + Template("A", 1) + "Huge Huge.tpl 1 1 40 4 - -\n"));
    EXPECT_EQ(table.count, 1);
    table = SystemTemplateTable();
    // B promises two staves but the text stops inside its first row, so only A counts.
    ParseSystemTemplates(&table, WriteFile(folder, "2\n" + Template("A", 2) + "B B.tpl 1 1 2 4 - -\n40 41"));
    EXPECT_EQ(table.count, 1);

    table = SystemTemplateTable();
    ParseSystemTemplates(&table, "/nonexistent/templates.dat");
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(FindSystemTemplate(table, "A"), -1);
}

TEST(SystemTemplatesTest, StaffSetupFromATemplate)
{
    QTemporaryDir folder;
    SystemTemplateTable table;
    ParseSystemTemplates(&table, WriteFile(folder, "1\nDuo Duo.tpl 4 5 2 6 - -\n"
                                                   "40 300 7 1000 1100 0x0303 2 -3\n"
                                                   "41 42 8 200 210 0x0505 1 0\n"));
    StaffSetup setup;
    // A stray value in a row the template does not fill; the loop below expects it to be back at
    // 100.
    setup.rows[5].lineSpacing = 1;
    InitStaffSetup(&setup);
    EXPECT_EQ(setup.staffCount, 1);
    EXPECT_EQ(setup.measuresPerSystem, 3);

    // A4 takes the second number of each pair: 5 from "4 5", 300 from "40 300" and 1100 from "1000
    // 1100".
    ASSERT_EQ(FillStaffSetupFromTemplate(&setup, table, 0, PAPER_SETTING_A4), 1);
    EXPECT_EQ(setup.systemsPerPage, 5);
    EXPECT_EQ(setup.staffCount, 2);
    EXPECT_EQ(setup.measuresPerSystem, 6);
    // 300 is 256 + 44, so the row holds 44.
    EXPECT_EQ(setup.rows[0].lineSpacing, 300 & 0xFF); // only the low byte is kept
    EXPECT_EQ(setup.rows[0].instrumentTemplate, 7);
    EXPECT_EQ(setup.rows[0].staffDistance, 1100);
    EXPECT_EQ(setup.rows[0].groupFlags, 0x0303);
    EXPECT_EQ(setup.rows[0].clefCode, 2);
    EXPECT_EQ(setup.rows[0].keySignature, -3);
    for (int i = 2; i < STAFF_SETUP_ROWS; ++i) {
        EXPECT_EQ(setup.rows[size_t(i)].lineSpacing, 100);
        EXPECT_EQ(setup.rows[size_t(i)].staffDistance, 200);
        EXPECT_EQ(setup.rows[size_t(i)].clefCode, 1);
    }
    // Both other settings take the first number of each pair. The setup is reused without a new
    // InitStaffSetup, so filling must replace the A4 values.
    for (int paper : {0, 2}) {
        FillStaffSetupFromTemplate(&setup, table, 0, paper);
        EXPECT_EQ(setup.systemsPerPage, 4);
        EXPECT_EQ(setup.rows[1].lineSpacing, 41);
        EXPECT_EQ(setup.rows[1].staffDistance, 200);
    }
}

TEST(SystemTemplatesTest, OldSpacingTableStaysWithinItsEntries)
{
    CRozWriter writer;
    const WORD count = 20;
    writer.WriteRaw(&count, 2);
    for (WORD i = 0; i < count; ++i) {
        writer.WriteRaw(&i, 2);
        const WORD distance = WORD(100 + i);
        writer.WriteRaw(&distance, 2);
    }
    CRozReader reader(writer, nullptr);
    OldSpacingTable table;
    // The stream carries two words per entry, so this third value must survive the read.
    table.entries[1].third = 77;
    ReadOldSpacingTable(&table, &reader);
    EXPECT_EQ(table.count, 20);
    EXPECT_EQ(table.entries[1].second, 101);
    EXPECT_EQ(table.entries[1].third, 77);
    EXPECT_EQ(table.entries[16].second, 116);
    // All 2 + 20 * 4 = 82 bytes must be consumed, or whatever follows such a table would be read
    // from the wrong offset.
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
}
