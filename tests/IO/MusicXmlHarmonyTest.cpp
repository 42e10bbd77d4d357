// Chord symbols from MusicXML harmony elements: their names, how they show,
// their fretboard diagrams and how symbols on one place spread out.
#include "MissingPrerequisite.h"
#include "MusicXmlImportSupport.h"

#include "Score/GuitarChord.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The chord symbols of a measure in list order.
std::vector<const CGuitarChordChunk*> Symbols(const CMeasure* pMeasure)
{
    // The pointers still belong to the measure's score, so they stay good only while the
    // ImportedScore that holds it is alive. The list may be empty, and callers check its size or
    // use at(0) before they touch a symbol.
    std::vector<const CGuitarChordChunk*> symbols;
    for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        // The cast to the derived type yields null for notes and other chunks, which filters them
        // out without looking at tags.
        if (const auto* pSymbol = dynamic_cast<const CGuitarChordChunk*>(pChunk))
            symbols.push_back(pSymbol);
    }
    return symbols;
}

// One quarter in a 4/4 measure at 1 division, after the harmony.
std::string MeasureWith(const std::string& strHarmony)
{
    // The note lasts 4 divisions of a quarter each, so it fills the measure, and the harmony in
    // front of it is read at the measure's start.
    return Attributes(1) + strHarmony + Note("C", 4, 4, "whole");
}

// A null pszAlter leaves the root-alter element out altogether, which is not the same input as an
// alteration of 0.
std::string Root(const char* pszStep, const char* pszAlter = nullptr)
{
    return std::string("<root><root-step>") + pszStep + "</root-step>"
           + (pszAlter != nullptr ? std::string("<root-alter>") + pszAlter + "</root-alter>" : std::string()) + "</root>";
}

// pszAlterAttributes is pasted straight after the tag name, so it has to start with a space. The
// result has to start with the plain 8 characters of "<degree>": some cases cut them off with
// substr(8) and put a degree tag with print-object="no" in their place.
std::string Degree(int nValue, int nAlter, const char* pszType, const char* pszAlterAttributes = "")
{
    return "<degree><degree-value>" + std::to_string(nValue) + "</degree-value><degree-alter" + pszAlterAttributes
           + ">" + std::to_string(nAlter) + "</degree-alter><degree-type>" + pszType + "</degree-type></degree>";
}

} // namespace

// Each case goes through import, a check of the chord's parts, export and a second import, so a
// name has to survive both directions.
TEST(MusicXmlHarmony, RootKindBassAndDegreesNameTheChord)
{
    struct Case {
        const char* pszWhat;
        std::string strHarmony;
        // False means that the harmony must leave no symbol in the measure at all. The fields
        // after it are then not looked at.
        bool bMade;
        // The low bits count the letters from C as 1 to B as 7. The bit 0x40 marks a sharp and
        // 0x80 a flat, so F sharp is 4 | 0x40 and B flat is 7 | 0x80.
        BYTE nRoot;
        // Same coding as the root, with 0 for a chord that names no bass.
        BYTE nBass;
        const char* pszQuality;
        const char* pszExtension;
        // Holds what root, quality and extension don't cover. A plain added degree is spelled with
        // "add", as in add13, while an altered one shows only its sign and number: the ninth added
        // with alteration 1 becomes #9.
        const char* pszSuffix;
    };
    // Suspensions come in two forms. The kind suspended-fourth gives sus4 by itself. For a seventh
    // chord the third carries the alteration, -1 for the second and 1 for the fourth, and the
    // kind's text settles the spelling: "7sus4" gives sus4 but "7sus" gives sus for the same
    // degree. Further degrees follow it, as in sus4b9.
    const Case cases[] = {
        {"minor seventh over B flat",
         Root("C") + "<kind>minor-seventh</kind><bass><bass-step>B</bass-step><bass-alter>-1</bass-alter></bass>", true,
         1, 7 | 0x80, "min", "7", ""},
        {"degrees in parentheses", Root("G") + "<kind parentheses-degrees=\"yes\">dominant</kind>" + Degree(9, 1, "alter")
                                       + Degree(13, 0, "add"),
         true, 5, 0, "", "7", "(#9add13)"},
        {"degrees without parentheses",
         Root("G") + "<kind>dominant</kind>" + Degree(9, 1, "alter") + Degree(13, 0, "add"), true, 5, 0, "", "7",
         "#9add13"},
        {"plus and minus signs", Root("D") + "<kind>major</kind>" + Degree(5, -1, "alter", " plus-minus=\"yes\""), true,
         2, 0, "", "", "-5"},
        {"a subtracted degree is named as left out", Root("E") + "<kind>major</kind>" + Degree(5, 0, "subtract"), true, 3,
         0, "", "", "no5"},
        {"two alterations and an added degree", Root("C") + "<kind>dominant</kind>" + Degree(5, -1, "alter")
                                                    + Degree(9, 1, "add") + Degree(11, 1, "add"),
         true, 1, 0, "", "7", "b5#9#11"},
        {"sharp root, kind with a suffix", Root("F", "1") + "<kind>major-minor</kind>", true, 4 | 0x40, 0, "min", "",
         "(maj7)"},
        {"an alteration other than 1 or -1 changes nothing", Root("A", "2") + "<kind>suspended-fourth</kind>", true, 6,
         0, "", "", "sus4"},
        // A suspension as other programs write it (and the export does): the
        // kind's third altered by an unprinted degree, named by the kind's text.
        {"minor seventh, second suspended", Root("C") + "<kind text=\"m7sus2\">minor-seventh</kind>"
                                                + "<degree print-object=\"no\">" + Degree(3, -1, "alter").substr(8),
         true, 1, 0, "min", "7", "sus2"},
        {"dominant, fourth suspended", Root("G") + "<kind text=\"7sus4\">dominant</kind>"
                                           + "<degree print-object=\"no\">" + Degree(3, 1, "alter").substr(8)
                                           + Degree(9, -1, "add"),
         true, 5, 0, "", "7", "sus4b9"},
        {"dominant, suspended without a number", Root("D") + "<kind text=\"7sus\">dominant</kind>"
                                                     + "<degree print-object=\"no\">" + Degree(3, 1, "alter").substr(8),
         true, 2, 0, "", "7", "sus"},
        {"another unprinted degree is not shown", Root("A") + "<kind>major</kind>"
                                                      + "<degree print-object=\"no\">" + Degree(5, 1, "alter").substr(8),
         true, 6, 0, "", "", ""},
        {"half-diminished: a minor seventh with a flat fifth", Root("B") + "<kind>half-diminished</kind>", true, 7, 0,
         "min", "7", "b5"},
        {"kind none", Root("C") + "<kind>none</kind>", false, 0, 0, "", "", ""},
        {"a root outside the letters", Root("H") + "<kind>major</kind>", false, 0, 0, "", "", ""},
        {"no root", "<kind>major</kind>", false, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        // Names the case in each failure message, since all cases fail on the same lines.
        SCOPED_TRACE(c.pszWhat);
        ImportedScore imported(OnePart({MeasureWith("<harmony>" + c.strHarmony + "</harmony>")}));
        ASSERT_TRUE(imported.Result());
        const auto symbols = Symbols(imported.Measure(0, 0));
        // This has to stop the test and not just record a failure, because symbols[0] is read
        // below.
        ASSERT_EQ(symbols.size(), c.bMade ? 1u : 0u);
        // A case without a symbol has no chord to compare or to write out.
        if (!c.bMade)
            continue;
        const CGuitarChunkData& chord = symbols[0]->GetChordData();
        EXPECT_EQ(chord.Root(), c.nRoot);
        EXPECT_EQ(chord.Bass(), c.nBass);
        EXPECT_EQ(chord.Tonality(), c.pszQuality);
        EXPECT_EQ(chord.Extension(), c.pszExtension);
        EXPECT_EQ(chord.Augmentation(), c.pszSuffix);
        // Written out and read again, the symbol names the same chord.
        ImportedScore again(ExportedText(&imported.Score()));
        ASSERT_TRUE(again.Result());
        const auto back = Symbols(again.Measure(0, 0));
        // The export must write the symbol once: none would lose the chord, and two would double
        // it on each save and load.
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0]->GetChordData().Root(), c.nRoot);
        EXPECT_EQ(back[0]->GetChordData().Bass(), c.nBass);
        EXPECT_EQ(back[0]->GetChordData().Augmentation(), c.pszSuffix);
    }
}

// Mode 3 is the name alone. A diagram asked for gives 2 when print-object is absent and 1 when it
// is "yes", so leaving print-object out is not the same as writing its usual value.
TEST(MusicXmlHarmony, PrintObjectAndPrintFrameChooseHowTheSymbolShows)
{
    struct Case {
        // Goes directly behind "<harmony", hence the leading space in each entry.
        const char* pszAttributes;
        int nMode;
        // Follows print-object="no" alone. A hidden symbol keeps mode 3 even when print-frame asks
        // for the diagram.
        bool bHidden;
    };
    // The harmony gives no frame: unless a diagram is asked for, its name
    // shows alone (an empty grid tells the player nothing).
    const Case cases[] = {
        {"", 3, false},
        {" print-frame=\"no\"", 3, false},
        {" print-frame=\"yes\"", 2, false},
        {" print-object=\"yes\"", 3, false},
        {" print-object=\"yes\" print-frame=\"yes\"", 1, false},
        {" print-object=\"yes\" print-frame=\"no\"", 3, false},
        {" print-object=\"no\"", 3, true},
        {" print-object=\"no\" print-frame=\"no\"", 3, true},
        {" print-object=\"no\" print-frame=\"yes\"", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszAttributes);
        ImportedScore imported(
            OnePart({MeasureWith(std::string("<harmony") + c.pszAttributes + ">" + Root("C") + "<kind>major</kind></harmony>")}));
        const auto symbols = Symbols(imported.Measure(0, 0));
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0]->GetAppearanceOverride(), c.nMode);
        EXPECT_EQ(symbols[0]->IsHidden(), c.bHidden);
    }
}

TEST(MusicXmlHarmony, FramesBecomeDiagramsWithTheirStringsFretsAndBarres)
{
    // pszFirstFret is a whole element or an empty string; without it the rows count from fret 1.
    const auto frame = [](const char* pszFirstFret, const std::string& strNotes) {
        return "<harmony>" + Root("C") + "<kind>major</kind><frame><frame-strings>6</frame-strings>"
               "<frame-frets>4</frame-frets>" + pszFirstFret + strNotes + "</frame></harmony>";
    };
    // strMore lands after the fret inside the same frame-note, which is where fingering and barre
    // elements go.
    const auto note = [](int nString, int nFret, const std::string& strMore = "") {
        return "<frame-note><string>" + std::to_string(nString) + "</string><fret>" + std::to_string(nFret) + "</fret>"
               + strMore + "</frame-note>";
    };
    {
        // First fret 3: fret 3 is the diagram's first row.
        ImportedScore imported(OnePart({MeasureWith(frame("<first-fret>3</first-fret>", note(1, 3)))}));
        // The vector is a temporary, but the reference outlives it because the chord data sits in
        // the symbol, which the score keeps.
        const CGuitarChunkData& chord = Symbols(imported.Measure(0, 0)).at(0)->GetChordData();
        EXPECT_EQ(chord.Grid(), 0x65);
        EXPECT_EQ(chord.FirstFret(), 3);
        // MusicXML counts strings from the highest, the words from the lowest, so string s is word
        // 6 - s and string 1 is word 5. The low bits hold the row in the diagram, not the fret: 3
        // - 3 + 1 = 1.
        EXPECT_EQ(chord.StringWord(5), 1 | CGuitarChunkData::kDot);
        // The five strings without a frame-note come out as muted.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(chord.StringWord(i), CGuitarChunkData::kMuted) << i;
    }
    {
        // A barre from string 6 to string 1 at fret 1, fingering skipped.
        ImportedScore imported(OnePart({MeasureWith(
            frame("", note(6, 1, "<fingering>1</fingering><barre type=\"start\"/>") + note(3, 2)
                          + note(1, 1, "<barre type=\"stop\"/>")))}));
        const CGuitarChunkData& chord = Symbols(imported.Measure(0, 0)).at(0)->GetChordData();
        // The whole barre is kept in the word of the string where it starts. The string where it
        // stops gets an ordinary dot, as the check of word 5 shows.
        EXPECT_EQ(chord.StringWord(0), 1 | CGuitarChunkData::kDot | CGuitarChunkData::kBarre | (1 << 8) | (5 << 12));
        EXPECT_EQ(chord.StringWord(3), 2 | CGuitarChunkData::kDot);
        EXPECT_EQ(chord.StringWord(5), 1 | CGuitarChunkData::kDot);
        // String 5 lies between the ends of the barre but has no note of its own, so it still
        // counts as muted.
        EXPECT_EQ(chord.StringWord(1), CGuitarChunkData::kMuted);
    }
    {
        // A note beyond the frets stops the frame there; the chord stays.
        ImportedScore imported(OnePart({MeasureWith(frame("", note(2, 1) + note(1, 9) + note(3, 1)))}));
        const auto symbols = Symbols(imported.Measure(0, 0));
        ASSERT_EQ(symbols.size(), 1u);
        const CGuitarChunkData& chord = symbols[0]->GetChordData();
        // String 2 came before the bad note and keeps its dot, so what was read up to there is not
        // thrown away.
        EXPECT_EQ(chord.StringWord(4), 1 | CGuitarChunkData::kDot);
        EXPECT_EQ(chord.StringWord(3), 0); // never read, and not marked muted
    }
}

TEST(MusicXmlHarmony, AFramesMutedStringsAreWrittenBackUnplayedNotOpen)
{
    // D major: the sixth string muted, the fifth open, the rest fretted.
    const std::string notes = "<frame-note><string>5</string><fret>0</fret></frame-note>"
                              "<frame-note><string>4</string><fret>0</fret></frame-note>"
                              "<frame-note><string>3</string><fret>2</fret></frame-note>"
                              "<frame-note><string>2</string><fret>3</fret></frame-note>"
                              "<frame-note><string>1</string><fret>2</fret></frame-note>";
    ImportedScore imported(OnePart({MeasureWith("<harmony>" + Root("D") + "<kind>major</kind><frame><frame-strings>6"
                                                "</frame-strings><frame-frets>4</frame-frets>" + notes
                                                + "</frame></harmony>")}));
    ASSERT_TRUE(imported.Result());
    // Symbols() hands out const pointers, and this test has to change the chord. The tag makes the
    // static_cast valid, and a null result stays null for the check below.
    auto* pSymbol = static_cast<CGuitarChordChunk*>(imported.Measure(0, 0)->FindFirstChunk(TAG_GUITAR_CHORD));
    ASSERT_NE(pSymbol, nullptr);
    // A reference and not a copy, so that the change below reaches the score that is exported.
    CGuitarChunkData& chord = pSymbol->GetChordData();
    ASSERT_EQ(chord.StringWord(0), CGuitarChunkData::kMuted);
    // A string with no mark at all is not played either.
    chord.SetStringWord(1, 0);

    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // Five strings had notes and one was just cleared, which leaves strings 4 to 1.
    EXPECT_EQ(CountOf(text, "<frame-note>"), 4) << text;
    EXPECT_EQ(CountOf(text, "<string>6</string>"), 0) << "the muted string was written as played";
    EXPECT_EQ(CountOf(text, "<string>5</string>"), 0) << "the unmarked string was written as played";
    ImportedScore again(text);
    ASSERT_TRUE(again.Result());
    const CGuitarChunkData& read = Symbols(again.Measure(0, 0)).at(0)->GetChordData();
    EXPECT_EQ(read.StringWord(0), CGuitarChunkData::kMuted);
    // The cleared word was 0 but comes back as muted: both states are written as a missing
    // frame-note, so the file can't tell them apart.
    EXPECT_EQ(read.StringWord(1), CGuitarChunkData::kMuted);
    // The open string 4 is among these, so fret 0 has to come back as open and not as muted.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(read.StringWord(i), chord.StringWord(i)) << i;
}

TEST(MusicXmlHarmony, SymbolsOnOnePlaceSpreadBackTowardTheTimePointBefore)
{
    // Divisions 4 in 4/4: the step is 2048. An eighth at 2047, then two
    // symbols read before the note at 6143.
    const auto harmony = [](const char* pszStep, const char* pszAttributes = "") {
        return std::string("<harmony") + pszAttributes + ">" + Root(pszStep) + "<kind>major</kind></harmony>";
    };
    // The durations 2 + 2 + 12 fill the 16 divisions of the measure. The first harmony is the same
    // in both imports, and only the second one varies.
    const auto measure = [&](const std::string& strSecond) {
        return Attributes(4) + Note("C", 4, 2, "eighth") + harmony("F") + strSecond + Note("D", 4, 2, "eighth")
               + Note("E", 4, 12, "half", "<dot/>");
    };
    ImportedScore spread(OnePart({measure(harmony("G"))}), ImportedScore::kUnspaced);
    std::vector<int> places;
    for (const CGuitarChordChunk* pSymbol : Symbols(spread.Measure(0, 0)))
        places.push_back(pSymbol->GetPosition());
    // One symbol keeps the place of the note, 6143. The other moves back by 1024, half a step, and
    // so still stands after the eighth at 2047.
    EXPECT_EQ(places, (std::vector<int>{5119, 6143}));
    // A symbol with relative-x stands where its position puts it.
    ImportedScore kept(OnePart({measure(harmony("G", " relative-x=\"10\""))}), ImportedScore::kUnspaced);
    places.clear();
    for (const CGuitarChordChunk* pSymbol : Symbols(kept.Measure(0, 0)))
        places.push_back(pSymbol->GetPosition());
    // The mark on the second symbol is enough to leave the first in place too, so both share 6143.
    EXPECT_EQ(places, (std::vector<int>{6143, 6143}));
}

// The offset the export writes (and other programs do) moves a symbol from
// where it is read, never before the measure; default-x places it instead.
TEST(MusicXmlHarmony, AnOffsetMovesTheSymbolFromWhereItIsRead)
{
    // Divisions 4 in 4/4: position p stands at (p + 1) * 2048 - 1; the
    // symbol is read at position 2, after an eighth.
    const struct {
        const char* pszOffset;
        const char* pszAttributes;
        // An offset of 3 leads from position 2 to 5, and 6 * 2048 - 1 = 12287. With -1 it is
        // position 1, thus 4095. With -9 the sum is below zero and is held at position 0, thus
        // 2047. With default-x the offset of 3 has no effect, and the symbol stays at 3 * 2048 - 1
        // = 6143.
        int nPlace;
    } kCases[] = {{"3", "", 12287}, {"-1", "", 4095}, {"-9", "", 2047}, {"3", " default-x=\"20\"", 6143}};
    for (const auto& c : kCases) {
        const std::string harmony = std::string("<harmony") + c.pszAttributes + ">" + Root("F")
                                    + "<kind>major</kind><offset>" + c.pszOffset + "</offset></harmony>";
        ImportedScore imported(OnePart({Attributes(4) + Note("C", 4, 2, "eighth") + harmony
                                        + Note("D", 4, 14, "half", "<dot/><dot/>")}),
                               ImportedScore::kUnspaced);
        ASSERT_TRUE(imported.Result());
        const auto symbols = Symbols(imported.Measure(0, 0));
        ASSERT_EQ(symbols.size(), 1u) << c.pszOffset;
        EXPECT_EQ(symbols[0]->GetPosition(), c.nPlace) << c.pszOffset << c.pszAttributes;
    }
}

TEST(MusicXmlHarmony, SuiteFilesBringTheirChordSymbols)
{
    // The closing slash is needed, as the file names are appended directly.
    const std::string folder = std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/";
    // Tested up front so that absent data is reported as such and not as a failed import.
    if (!QFileInfo::exists(QString::fromStdString(folder)))
        QV_MISSING_PREREQUISITE("the MusicXML suite of the shared data folder is missing");
    // Harmony elements of each file, less those of a kind outside the table
    // ("other" in the file of all kinds).
    const struct {
        const char* pszName;
        int nSymbols;
    } files[] = {{"71a-Chordnames.xml", 8}, {"71c-ChordsFrets.xml", 8}, {"71f-AllChordTypes.xml", 37}};
    for (const auto& file : files) {
        // A fresh score for each file keeps the counts from adding up.
        CScore score;
        ASSERT_TRUE(ImportMusicXmlFile(&score, (folder + file.pszName).c_str())) << file.pszName;
        int count = 0;
        // Only the first part is counted.
        const CSystemManager* pManager = score.GetPart(0)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            // A system holds one measure for each staff, so both loops together visit each measure
            // of the part once.
            for (int i = 0; i < pManager->GetStaffCount(); ++i)
                count += int(Symbols(pManager->GetSystem(j)->GetMeasure(i)).size());
        }
        EXPECT_EQ(count, file.nSymbols) << file.pszName;
    }
}
