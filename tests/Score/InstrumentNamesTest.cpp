/*
 * Tests the instrument and drum name lookups, the parser of names files, and the custom tables
 * that parser fills. The custom tables are shared state behind free functions, so a test that
 * reads BANK_CUSTOM or BANK_CUSTOM_DRUMS first fills them, either with InitInstrumentNameTables or
 * by loading a file from a temporary folder. Lookups in the fixed banks need no such setup.
 */
#include "Score/InstrumentNames.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Writes the text up to its first NUL and returns the file's path. Leaving the function destroys
// the QFile, which flushes and closes it, so the caller can read the whole content at once. The
// folder must outlive every use of the path, because its destructor deletes the file.
CString WriteNamesFile(const QTemporaryDir& folder, const char* pszContent)
{
    const QString path = folder.path() + "/names.txt";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pszContent);
    return path.toUtf8().constData();
}

} // namespace

TEST(InstrumentNamesTest, NamesOfTheFixedBanks)
{
    struct Case {
        int number;
        int kind;
        const char* name;
    };
    // Numbers count from 0, but the fallback for a number without a name shows it counted from 1:
    // drum 34 gives " - 35 - ".
    const Case cases[] = {
        {0, BANK_GENERAL_MIDI, "Grand Piano"},       {0, BANK_NUMERIC, " - 1 - "},
        {127, BANK_MT32, "Jungle Tune"},             {5, BANK_GENERALUSER_GS, "FM Electric  Piano"},
        {35, BANK_GENERAL_MIDI_DRUMS, "Acou Bass Drum"}, {81, BANK_ROLAND_GS_DRUMS, "Open Triangle"},
        {34, BANK_GENERAL_MIDI_DRUMS, " - 35 - "},   {82, BANK_YAMAHA_XG_DRUMS, " - 83 - "},
        {36, BANK_NO_DRUMS, " - 37 - "},             {40, BANK_YAMAHA_XG, "Violin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetInstrumentName(c.number, c.kind), c.name);
    }
    EXPECT_EQ(GetDrumName(38, BANK_GENERAL_MIDI_DRUMS), "Acou Snare");
    EXPECT_EQ(GetBankName(BANK_GENERALUSER_GS), "GeneralUser GS");
    EXPECT_EQ(GetBankName(BANK_GENERAL_MIDI_DRUMS), "General Midi Drums");
    EXPECT_EQ(GetBuiltInPresetNames().size(), 128u);
}

TEST(InstrumentNamesTest, CustomTablesFromGeneralMidiWithoutANamesFile)
{
    InitInstrumentNameTables();
    EXPECT_EQ(GetInstrumentName(15, BANK_CUSTOM), "Dulcimer");
    EXPECT_EQ(GetDrumName(0, BANK_CUSTOM_DRUMS), " - 1 - ");
    EXPECT_EQ(GetDrumName(42, BANK_CUSTOM_DRUMS), "Closed Hi Hat");
}

TEST(InstrumentNamesTest, NamesFileSectionsAndBadLines)
{
    QTemporaryDir folder;
    const CString path = WriteNamesFile(folder,
                                        "[DrumNames]\n"
                                        "38=Snare\n"
                                        "  007 =  Seven  \n"
                                        "00=Double zero\n"
                                        "-1=Minus one\n"
                                        "128=Too high\n"
                                        "abc=Letters\n"
                                        "no equals sign\n"
                                        "[drumnames]\n"
                                        "0=Zero\n"
                                        "[InstrumentNames]\r\n"
                                        "1=Bright\r\n"
                                        "1=Brighter\n");
    ASSERT_TRUE(LoadInstrumentNamesFile(path));
    EXPECT_EQ(GetDrumName(38, BANK_CUSTOM_DRUMS), "Snare");
    EXPECT_EQ(GetDrumName(7, BANK_CUSTOM_DRUMS), "Seven");
    // A wrongly written section line is no header: the drum section goes on.
    EXPECT_EQ(GetDrumName(0, BANK_CUSTOM_DRUMS), "Zero");
    // Loading a file replaces the whole table: a number it doesn't list reads as an empty name,
    // not as the numeric fallback.
    EXPECT_EQ(GetDrumName(36, BANK_CUSTOM_DRUMS), "");
    EXPECT_EQ(GetDrumName(127, BANK_CUSTOM_DRUMS), "");
    EXPECT_EQ(GetInstrumentName(0, BANK_CUSTOM), "");
    EXPECT_EQ(GetInstrumentName(1, BANK_CUSTOM), "Brighter");

    // A failed load leaves the names of the last good one in place.
    EXPECT_FALSE(LoadInstrumentNamesFile(path + ".missing"));
    EXPECT_EQ(GetDrumName(38, BANK_CUSTOM_DRUMS), "Snare");
}

TEST(InstrumentNamesTest, OverlongLinesAreCutAndReadingGoesOn)
{
    QTemporaryDir folder;
    std::string content = "[InstrumentNames]\n2=" + std::string(3000, 'x') + "\n3=After\n";
    const CString path = WriteNamesFile(folder, content.c_str());
    ASSERT_TRUE(LoadInstrumentNamesFile(path));
    // A line is cut at 1023 characters. "2=" takes two of them, so 1021 of the 3000 letters
    // remain, and the rest of the line is skipped rather than read as a new one.
    EXPECT_EQ(GetInstrumentName(2, BANK_CUSTOM).GetLength(), 1023 - 2);
    EXPECT_EQ(GetInstrumentName(3, BANK_CUSTOM), "After");
}
