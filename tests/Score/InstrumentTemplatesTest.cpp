/*
 * Tests the set of instrument templates in its two stored forms: the text with a header line and
 * one row per template, and the binary form that CRozReader and CRozWriter handle. Most tests
 * start from the English defaults, change or parse something and then check the count, the two
 * bank numbers and single templates. The two forms don't hold the same fields: the text leaves out
 * the percussion flag, and the binary form leaves out the drum bank. The remaining tests cover
 * searching, merging and the limit of 256 templates.
 */
#include "Score/InstrumentTemplates.h"

#include "RozFixtures.h"
#include "Score/RozStream.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace qv;
using qv::test::FixtureBytes;
using qv::test::FixtureReader;
using qv::test::WrittenBytes;

namespace {

CInstrumentTemplateSet Defaults()
{
    CInstrumentTemplateSet set;
    LoadDefaultInstrumentTemplates(&set);
    return set;
}

// A row as the writer lays it out: fields filled with dots to 25 and 11 bytes.
std::string Row(int index, const std::string& name, const std::string& abbreviation)
{
    std::ostringstream row;
    // The "\\0" puts a backslash and a zero in the text, not a NUL byte. The dots fill up what the
    // name leaves over: "Extra" has 5 bytes, so 20 dots follow. A name above 25 bytes or an
    // abbreviation above 11 would make the unsigned subtraction wrap, and std::string would throw.
    row << "        " << index << ", \"" << name << "\\0" << std::string(25 - name.size(), '.') << "\", \""
        << abbreviation << "\\0" << std::string(11 - abbreviation.size(), '.')
        << "\",   5,  -2, 0,  99, \"\\000\", \"\\000\", 0,\n";
    return row.str();
}

} // namespace

TEST(InstrumentTemplatesTest, BuiltInTextsHaveTheirLengthsAndParseTo69Rows)
{
    const std::string& english = GetDefaultInstrumentTemplateText(false);
    const std::string& german = GetDefaultInstrumentTemplateText(true);
    EXPECT_EQ(english.size(), 6965u);
    EXPECT_EQ(german.size(), 6971u);
    // The header holds the row count, the melodic bank and the drum bank, in that order.
    EXPECT_EQ(english.substr(0, 10), "69, 0, 7,\n");
    EXPECT_NE(english.find("          2, \"Electric Piano\\0...........\", \"ElPiano\\0....\",   4,   0, 0, 4210752, "
                           "\"\\000\", \"\\000\", 0,\n"),
              std::string::npos);

    CInstrumentTemplateSet englishSet;
    CInstrumentTemplateSet germanSet;
    ASSERT_TRUE(englishSet.Parse(english));
    ASSERT_TRUE(germanSet.Parse(german));
    ASSERT_EQ(englishSet.GetCount(), 69);
    ASSERT_EQ(germanSet.GetCount(), 69);
    // The two languages may differ in names and abbreviations only; program, transposition and
    // colour must agree row by row.
    for (int i = 0; i < 69; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(englishSet.GetTemplate(i).program, germanSet.GetTemplate(i).program);
        EXPECT_EQ(englishSet.GetTemplate(i).transposition, germanSet.GetTemplate(i).transposition);
        EXPECT_EQ(englishSet.GetTemplate(i).colour, germanSet.GetTemplate(i).colour);
    }
    EXPECT_STREQ(germanSet.GetTemplate(3).name, "Cembalo");
    EXPECT_STREQ(germanSet.GetTemplate(3).abbreviation, "Cemb");
    // Names are UTF-8, so an umlaut takes two of the bytes a field can hold.
    EXPECT_STREQ(germanSet.GetTemplate(67).name, "M\xC3\xA4nnerstimmen");
    EXPECT_STREQ(germanSet.GetTemplate(44).abbreviation, "Fl\xC3\xBCg");
}

TEST(InstrumentTemplatesTest, DefaultsInEnglish)
{
    const CInstrumentTemplateSet set = Defaults();
    EXPECT_EQ(set.GetCount(), 69);
    EXPECT_EQ(set.GetMelodicBank(), 0);
    EXPECT_EQ(set.GetDrumBank(), 7);
    EXPECT_STREQ(set.GetTemplate(0).name, "PianoR");
    EXPECT_STREQ(set.GetTemplate(0).abbreviation, "PiaR");
    EXPECT_EQ(set.GetTemplate(26).transposition, 15);
    EXPECT_EQ(set.GetTemplate(26).colour, 54528);
    EXPECT_STREQ(set.GetTemplate(68).name, "Drum");
    EXPECT_EQ(set.GetTemplate(68).program, 118);
    // Writing the parsed defaults gives back the built-in text byte for byte, so the writer's
    // column widths and dot filling must match that text exactly.
    EXPECT_EQ(set.ToText(), GetDefaultInstrumentTemplateText(false));
}

TEST(InstrumentTemplatesTest, SaveAndLoadRoundTripThroughAFile)
{
    QTemporaryDir folder;
    const CString path = (folder.path() + "/instemp.def").toUtf8().constData();
    CInstrumentTemplateSet set = Defaults();
    // A name holds at most 25 bytes. This one fits exactly, while the 26 bytes of the next lose
    // their last letter. The comma in the abbreviation "A,B" must not be taken for a field
    // separator when the row is read back.
    set.GetTemplate(4).SetName("Exactly25BytesLongName...");
    set.GetTemplate(5).SetName("A name of twenty-six bytes");
    set.GetTemplate(6).SetAbbreviation("A,B");
    ASSERT_TRUE(set.Save(path));

    CInstrumentTemplateSet loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetCount(), 69);
    EXPECT_STREQ(loaded.GetTemplate(4).name, "Exactly25BytesLongName...");
    EXPECT_STREQ(loaded.GetTemplate(5).name, "A name of twenty-six byte");
    EXPECT_STREQ(loaded.GetTemplate(6).abbreviation, "A,B");
    EXPECT_FALSE(loaded.Load(path + ".missing"));
}

TEST(InstrumentTemplatesTest, RejectedAndShortTexts)
{
    CInstrumentTemplateSet set = Defaults();
    // A count of zero or below is rejected before anything is stored: the melodic bank stays 0
    // although this header says 1.
    EXPECT_FALSE(set.Parse("0, 1, 8,\n"));
    EXPECT_EQ(set.GetCount(), 69);
    EXPECT_EQ(set.GetMelodicBank(), 0);
    EXPECT_FALSE(set.Parse("-3, 0, 7,\n"));
    EXPECT_EQ(set.GetCount(), 69);

    // Rows numbered 0, 2: the first row is taken, then the text is rejected.
    EXPECT_FALSE(set.Parse("2, 0, 7,\n" + Row(0, "Changed", "Chg") + Row(2, "Never", "Nvr")));
    // A rejected text is not rolled back. Rows read before the faulty one have already changed
    // their templates, but the count stays as it was.
    EXPECT_STREQ(set.GetTemplate(0).name, "Changed");
    EXPECT_EQ(set.GetCount(), 69);

    // CR LF line ends; fewer rows than templates shrink the set.
    EXPECT_TRUE(set.Parse("1, 2, 9,\r\n" + Row(0, "Only", "One")));
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetMelodicBank(), 2);
    EXPECT_EQ(set.GetDrumBank(), 9);
    EXPECT_EQ(set.GetTemplate(0).program, 5);
    EXPECT_EQ(set.GetTemplate(0).transposition, -2);
    EXPECT_EQ(set.GetTemplate(0).colour, 99);
}

TEST(InstrumentTemplatesTest, ResetKeepsPercussionFlagsAndARowBeyondTheCountIsAppended)
{
    CInstrumentTemplateSet set = Defaults();
    // The text rows carry no percussion flag, so parsing, which the reset relies on, leaves the
    // flag of an existing template alone.
    set.GetTemplate(68).percussion = 1;
    ASSERT_TRUE(set.ResetToDefaults());
    EXPECT_EQ(set.GetTemplate(68).percussion, 1);

    std::string text = GetDefaultInstrumentTemplateText(false);
    // Raises the count in the header from 69 to 70 so that the added row is read. The set holds
    // indexes 0 to 68, so row 69 has no template to overwrite and a new one is appended with its
    // percussion flag clear.
    text.replace(0, 2, "70");
    text += Row(69, "Extra", "Ext");
    ASSERT_TRUE(set.Parse(text));
    EXPECT_EQ(set.GetCount(), 70);
    EXPECT_STREQ(set.GetTemplate(69).name, "Extra");
    EXPECT_EQ(set.GetTemplate(69).percussion, 0);
    EXPECT_EQ(set.GetTemplate(69).index, 69);
}

TEST(InstrumentTemplatesTest, AddFindAndMerge)
{
    CInstrumentTemplateSet set = Defaults();
    // Both the name, compared with case, and the program must match; otherwise the result is -1.
    EXPECT_EQ(set.FindByNameAndProgram("Flute", 73), 21);
    EXPECT_EQ(set.FindByNameAndProgram("Flute", 72), -1);
    EXPECT_EQ(set.FindByNameAndProgram("flute", 73), -1);

    // The map needs one slot per source template and receives the index each one has in the target
    // set. Merging a set into itself finds every template already present, so nothing is added and
    // each index maps to itself.
    std::vector<int> map(size_t(set.GetCount()));
    set.MergeTemplates(set, map.data());
    EXPECT_EQ(set.GetCount(), 69);
    for (int i = 0; i < 69; ++i)
        EXPECT_EQ(map[size_t(i)], i);

    CInstrumentTemplateSet other;
    ASSERT_EQ(other.AddTemplate(), 0);
    other.GetTemplate(0).SetName("Theremin");
    EXPECT_EQ(set.FindOrAddTemplate(other, 0), 69);
    // The second call finds the template that the first one added and returns the same index
    // instead of adding a duplicate.
    EXPECT_EQ(set.FindOrAddTemplate(other, 0), 69);

    while (set.GetCount() < 255)
        set.AddTemplate();
    // Index 255 is the last one available, which makes 256 templates. From then on adding returns
    // -1, and so does FindOrAddTemplate for a template the set doesn't hold yet.
    EXPECT_EQ(set.AddTemplate(), 255);
    EXPECT_EQ(set.AddTemplate(), -1);
    other.GetTemplate(0).SetName("Ondes");
    EXPECT_EQ(set.FindOrAddTemplate(other, 0), -1);
}

TEST(InstrumentTemplatesTest, RozFormMatchesTheFixtureBothWays)
{
    auto pReader = FixtureReader("instrument-templates");
    ASSERT_NE(pReader, nullptr);
    CInstrumentTemplateSet set = Defaults();
    // A value other than the default 7, so that the check below can tell a kept drum bank from a
    // reset one.
    set.SetDrumBank(10);
    set.ReadRoz(pReader.get());
    ASSERT_EQ(set.GetCount(), 3);
    EXPECT_EQ(set.GetMelodicBank(), 3);
    EXPECT_EQ(set.GetDrumBank(), 10); // not stored: kept
    EXPECT_STREQ(set.GetTemplate(1).name, "Fl\xC3\xB6te");
    EXPECT_EQ(set.GetTemplate(1).transposition, -5);
    EXPECT_EQ(set.GetTemplate(2).index, 2);
    EXPECT_EQ(set.GetTemplate(2).percussion, 1);

    CRozWriter writer;
    set.WriteRoz(&writer);
    EXPECT_EQ(WrittenBytes(writer), FixtureBytes("instrument-templates"));
}

TEST(InstrumentTemplatesTest, PercussionIndexWord)
{
    CInstrumentTemplateSet set;
    for (int i = 0; i < 6; ++i)
        set.AddTemplate();
    // The flag travels in the top bit of the index word, which is stored high byte first: index 5
    // with percussion set becomes 0x8005. The sixth template starts at byte 4 + 5 * 54 = 274.
    set.GetTemplate(5).percussion = 1;
    CRozWriter writer;
    set.WriteRoz(&writer);
    const BYTE* bytes = writer.GetBuffer();
    // count, bank, then five templates of 2 + 29 + 15 + 8 bytes before the sixth index word.
    const int sixth = 4 + 5 * (2 + 29 + 15 + 8);
    EXPECT_EQ(bytes[sixth], 0x80);
    EXPECT_EQ(bytes[sixth + 1], 0x05);
}

TEST(InstrumentTemplatesTest, DamagedCountsStayWithinTheSet)
{
    CRozWriter writer;
    // Claims 65535 templates while only 300 follow. Both bytes are equal, so the byte order
    // doesn't matter here.
    const WORD count = 0xFFFF;
    const WORD bank = 0;
    writer.WriteRaw(&count, 2);
    writer.WriteRaw(&bank, 2);
    char name[26] = "Name";
    char abbreviation[12] = "Abbr";
    for (WORD i = 0; i < 300; ++i) {
        const WORD program = 1;
        const WORD transposition = 0;
        const DWORD colour = 0;
        writer.WriteRaw(&i, 2);
        writer.WriteStringBytes(name, sizeof(name), STREAM_ENCODING_UTF8);
        writer.WriteStringBytes(abbreviation, sizeof(abbreviation), STREAM_ENCODING_UTF8);
        writer.WriteRaw(&program, 2);
        writer.WriteRaw(&transposition, 2);
        writer.WriteRaw(&colour, 4);
    }
    CRozReader reader(writer, nullptr);
    CInstrumentTemplateSet set;
    set.ReadRoz(&reader);
    // The set stops at its limit of 256, yet the other 44 records are still read, which leaves the
    // reader exactly at the end of its data.
    EXPECT_EQ(set.GetCount(), 256);
    EXPECT_EQ(reader.GetPosition(), reader.GetSize());
}
