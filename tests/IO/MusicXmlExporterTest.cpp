// The MusicXML export of small scores made in memory (through the import
// of a few measures written here): the bytes of the notes, backups and
// attributes each case is about, the file names of several score parts,
// and what a failed save leaves.
#include "MusicXmlImportSupport.h"

#include "IO/MusicXmlExporter.h"
#include "IO/XmlWriter.h"
#include "Score/Clef.h"
#include "Score/Note.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tremolo.h"
#include "Score/VerticalEvent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// Lines of a fragment, each starting with its line break and its
// indentation of TABs, as the writer puts them.
std::string ExportLines(const std::vector<std::string>& lines)
{
    // The break comes before each line and none follows the last. A piece is therefore tied to the
    // start of its first line, while its last line may be a mere prefix, such as an opening tag
    // whose text a case leaves open.
    std::string text;
    for (const std::string& line : lines)
        text += "\r\n" + line;
    return text;
}

// Builds the text of one pitched note at nDepth TABs, its children one TAB deeper. The elements
// stand in the order the writer puts them, because the result is searched for as one unbroken
// piece: an element the export adds, drops or moves makes the search fail. Lines in extra go
// between the duration and the voice.
std::string ExportNote(int nDepth, const char* pszStep, int nOctave, int nDuration, int nVoice, const char* pszType,
                       const char* pszStem, const std::vector<std::string>& extra = {})
{
    const std::string t(size_t(nDepth), '\t');
    std::vector<std::string> lines = {t + "<note>",
                                      t + "\t<pitch>",
                                      t + "\t\t<step>" + pszStep + "</step>",
                                      t + "\t\t<octave>" + std::to_string(nOctave) + "</octave>",
                                      t + "\t</pitch>",
                                      t + "\t<duration>" + std::to_string(nDuration) + "</duration>"};
    for (const std::string& line : extra)
        lines.push_back(t + "\t" + line);
    lines.push_back(t + "\t<voice>" + std::to_string(nVoice) + "</voice>");
    lines.push_back(t + "\t<type>" + pszType + "</type>");
    lines.push_back(t + "\t<stem>" + pszStem + "</stem>");
    lines.push_back(t + "</note>");
    return ExportLines(lines);
}

// One row of the table of exports: what is imported and what the exported text must and must not
// contain. The name becomes part of a test name, so it has to be unique and made of letters,
// digits and underscores only.
struct ExportCase {
    const char* pszName;
    std::string strXml;
    // Byte sequences the export holds, each in one piece.
    std::vector<std::string> expected;
    // Texts it must not hold.
    std::vector<std::string> absent = {};
};

// Builds the whole table anew on each call and returns it by value. Tests refer to a row by its
// index, so the order of the rows must be the same in every call; it is, since nothing here
// depends on outside state.
std::vector<ExportCase> ExportCases()
{
    // Four quarters of one division each fill a 4/4 bar. Exported at ten divisions to the quarter,
    // each lasts 10, and the closing measure tag in the expected piece shows that nothing is
    // written after the fourth note.
    const std::string quarters = Note("C", 5, 1, "quarter") + Note("D", 5, 1, "quarter") + Note("E", 5, 1, "quarter")
                                 + Note("F", 5, 1, "quarter");
    // Two quarters, so this voice covers the first 2 of the bar's 4 divisions. A backup of 2 in
    // the case takes the import back to the bar's start before the second voice.
    const std::string voiceOne = Note("C", 5, 1, "quarter", "<voice>1</voice>") + Note("D", 5, 1, "quarter", "<voice>1</voice>");
    // A half note that sounds against both quarters. The export goes by time, not voice after
    // voice: after the first quarter (10) it backs up 10 to the bar's start to write this note,
    // where writing the whole first voice first would need a backup of 20. The notes end at 20 of
    // 40, hence the expected forward of 20.
    const std::string voiceTwo = Note("G", 4, 2, "half", "<voice>2</voice>");
    // Attributes of a 4/4 part with a treble staff above a bass staff. In the plain two-staff case
    // the upper whole note lasts 40, so the backup is 40; the lower half note ends at 20 and a
    // forward of 20 completes the bar. That lower note is expected as voice 5. Where eighths occur
    // the quarter has 20 divisions instead: an eighth lasts 10 and a whole note 80.
    const std::string grand =
        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
        "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>"
        "</attributes>";
    // Three notes in the time of two. With 60 divisions to the quarter a plain eighth would last
    // 30, and 30 * 2 / 3 gives the expected 20, a whole number that ten divisions to the quarter
    // could not give. The dotted half of the same case lasts 3 * 60 = 180.
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    // Makes a lyric of the first verse. strExtra goes behind the text, the place the extend
    // element takes in the expected output too.
    auto lyric = [](const char* pszSyllabic, const char* pszText, const std::string& strExtra = "") {
        return std::string("<lyric number=\"1\"><syllabic>") + pszSyllabic + "</syllabic><text>" + pszText + "</text>"
               + strExtra + "</lyric>";
    };
    // Two instruments on MIDI channel 10 with midi-unpitched 37 and 43. That element counts keys
    // from 1, so they are keys 36 and 42: the export is expected to use the key in the id (P1-M36)
    // but the number counted from 1 in the name (MIDI37) and in midi-unpitched. The names Kick and
    // Hat are not expected back.
    const std::string percussion =
        "<score-instrument id=\"P1-X1\"><instrument-name>Kick</instrument-name></score-instrument>"
        "<score-instrument id=\"P1-X2\"><instrument-name>Hat</instrument-name></score-instrument>"
        "<midi-instrument id=\"P1-X1\"><midi-channel>10</midi-channel><midi-unpitched>37</midi-unpitched>"
        "</midi-instrument><midi-instrument id=\"P1-X2\"><midi-channel>10</midi-channel>"
        "<midi-unpitched>43</midi-unpitched></midi-instrument>";
    // A half note that has a display place instead of a pitch. Its instrument id has to be one
    // that the percussion list above declares, since that reference is what links the note to its
    // MIDI key.
    auto drum = [](const char* pszStep, const char* pszId) {
        return std::string("<note><unpitched><display-step>") + pszStep
               + "</display-step><display-octave>4</display-octave></unpitched><duration>2</duration>"
                 "<instrument id=\""
               + pszId + "\"/><type>half</type></note>";
    };
    const std::string tab = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                            "<clef><sign>TAB</sign><line>5</line></clef><staff-details><staff-lines>6</staff-lines>"
                            "</staff-details></attributes>";
    // strAttributes goes straight behind the element name and so needs its own leading space, as
    // in " number=\"2\"". No diatonic element is given: the export has to work it out, and for -2
    // semitones it is expected to write -1 step, with the octave kept apart in octave-change.
    const auto transpose = [](const std::string& strAttributes, int nChromatic, int nOctaves) {
        return "<transpose" + strAttributes + "><chromatic>" + std::to_string(nChromatic) + "</chromatic><octave-change>"
               + std::to_string(nOctaves) + "</octave-change></transpose>";
    };
    // Each row gives the name, the imported text, the pieces to find and, where it matters, the
    // texts that must be missing; a row without the last list leaves it empty. Pieces that span
    // several elements prove their order and nesting, while single elements prove only that they
    // occur somewhere.
    return {
        {"FourQuartersInDivisionsOfTen",
         OnePart({Attributes(1) + quarters}),
         {"<divisions>10</divisions>",
          ExportNote(3, "C", 5, 10, 1, "quarter", "down") + ExportNote(3, "D", 5, 10, 1, "quarter", "down")
              + ExportNote(3, "E", 5, 10, 1, "quarter", "down") + ExportNote(3, "F", 5, 10, 1, "quarter", "down")
              + "\r\n\t\t</measure>"},
         {"<backup>", "<forward>", "<chord/>"}},
        {"TwoVoicesBackUpToTheEarliestEnd",
         OnePart({Attributes(1) + voiceOne + "<backup><duration>2</duration></backup>" + voiceTwo
                  + "<forward><duration>2</duration></forward>"}),
         {ExportLines({"\t\t\t\t<type>quarter</type>", "\t\t\t\t<stem>up</stem>", "\t\t\t</note>", "\t\t\t<backup>",
                       "\t\t\t\t<duration>10</duration>", "\t\t\t</backup>", "\t\t\t<note>"}),
          "<duration>20</duration>\r\n\t\t\t\t<voice>2</voice>",
          ExportLines({"\t\t\t</note>", "\t\t\t<forward>", "\t\t\t\t<duration>20</duration>", "\t\t\t</forward>",
                       "\t\t</measure>"})},
         // Both voices play one instrument: the part names it once and no
         // note names it (readers take a named one for a change of instrument).
         {"<instrument ", "<score-instrument id=\"P1-I2\""}},
        {"VoicesOfTwoInstrumentsNameTheirsOnEveryNote",
         OnePart({Attributes(1) + Note("C", 5, 2, "half", "<instrument id=\"F\"/><voice>1</voice>")
                  + "<backup><duration>2</duration></backup>"
                  + Note("G", 4, 2, "half", "<instrument id=\"O\"/><voice>2</voice>")},
                 "<score-instrument id=\"F\"><instrument-name>Flute</instrument-name></score-instrument>"
                 "<score-instrument id=\"O\"><instrument-name>Oboe</instrument-name></score-instrument>"
                 "<midi-instrument id=\"F\"><midi-channel>1</midi-channel><midi-program>74</midi-program>"
                 "</midi-instrument><midi-instrument id=\"O\"><midi-channel>2</midi-channel>"
                 "<midi-program>69</midi-program></midi-instrument>"),
         {"<score-instrument id=\"P1-I1\">", "<score-instrument id=\"P1-I2\">",
          "<midi-instrument id=\"P1-I2\">\r\n\t\t\t\t<midi-channel>2</midi-channel>\r\n\t\t\t\t<midi-program>69</midi-program>",
          "<instrument id=\"P1-I1\"/>\r\n\t\t\t\t<voice>1</voice>", "<instrument id=\"P1-I2\"/>\r\n\t\t\t\t<voice>2</voice>"},
         {"<score-instrument id=\"P1-I3\""}},
        // Clefs on the lines the plain clefs leave: each keeps its sign
        // and line, and its notes their pitch.
        {"ClefsOnOtherLinesKeepSignAndLine",
         OnePart({"<attributes><divisions>1</divisions><staves>4</staves>"
                  "<clef number=\"1\"><sign>G</sign><line>1</line></clef>"
                  "<clef number=\"2\"><sign>C</sign><line>5</line></clef>"
                  "<clef number=\"3\"><sign>F</sign><line>3</line></clef>"
                  "<clef number=\"4\"><sign>F</sign><line>5</line></clef></attributes>"
                  + Note("G", 4, 4, "whole", "<staff>1</staff>")}),
         {ExportLines({"\t\t\t\t<clef number=\"1\">", "\t\t\t\t\t<sign>G</sign>", "\t\t\t\t\t<line>1</line>"}),
          ExportLines({"\t\t\t\t<clef number=\"2\">", "\t\t\t\t\t<sign>C</sign>", "\t\t\t\t\t<line>5</line>"}),
          ExportLines({"\t\t\t\t<clef number=\"3\">", "\t\t\t\t\t<sign>F</sign>", "\t\t\t\t\t<line>3</line>"}),
          ExportLines({"\t\t\t\t<clef number=\"4\">", "\t\t\t\t\t<sign>F</sign>", "\t\t\t\t\t<line>5</line>"}),
          "<step>G</step>\r\n\t\t\t\t\t<octave>4</octave>"}},
        {"GrandStaffIsOnePartOfTwoStaves",
         OnePart({grand + Note("C", 5, 4, "whole", "<staff>1</staff>") + "<backup><duration>4</duration></backup>"
                  + Note("C", 3, 2, "half", "<staff>2</staff>")}),
         {"<score-part id=\"P1\">", "<staves>2</staves>", "<clef number=\"2\">\r\n\t\t\t\t\t<sign>F</sign>",
          "<staff-details number=\"2\" print-object=\"yes\">",
          ExportLines({"\t\t\t<backup>", "\t\t\t\t<duration>40</duration>", "\t\t\t</backup>"}),
          "<voice>5</voice>\r\n\t\t\t\t<type>half</type>\r\n\t\t\t\t<stem>up</stem>\r\n\t\t\t\t<staff>2</staff>",
          ExportLines({"\t\t\t<forward>", "\t\t\t\t<duration>20</duration>", "\t\t\t</forward>", "\t\t</measure>"})},
         {"<score-part id=\"P2\">"}},
        // A chord of the upper staff with a note on the lower one, and
        // beamed notes that cross to the other staff each way: each note is
        // spelled by the clef of the staff it is written on.
        {"NotesMovedToTheOtherStaffKeepTheirPitch",
         OnePart({grand + Note("C", 5, 4, "whole", "<voice>1</voice><staff>1</staff>")
                  + Note("E", 3, 4, "whole", "<chord/><voice>1</voice><staff>2</staff>")
                  + "<backup><duration>4</duration></backup>"
                  + Note("A", 3, 1, "eighth", "<voice>2</voice><staff>2</staff><beam number=\"1\">begin</beam>")
                  + Note("E", 4, 1, "eighth", "<voice>2</voice><staff>1</staff><beam number=\"1\">end</beam>")
                  + Note("C", 5, 1, "eighth", "<voice>2</voice><staff>1</staff><beam number=\"1\">begin</beam>")
                  + Note("B", 4, 1, "eighth", "<voice>2</voice><staff>2</staff><beam number=\"1\">end</beam>")}),
         {ExportLines({"\t\t\t\t\t<step>E</step>", "\t\t\t\t\t<octave>3</octave>", "\t\t\t\t</pitch>",
                       "\t\t\t\t<duration>80</duration>",
                       "\t\t\t\t<voice>5</voice>", "\t\t\t\t<type>whole</type>", "\t\t\t\t<stem>none</stem>",
                       "\t\t\t\t<staff>2</staff>"}),
          ExportLines({"\t\t\t\t\t<step>B</step>", "\t\t\t\t\t<octave>4</octave>", "\t\t\t\t</pitch>",
                       "\t\t\t\t<duration>10</duration>",
                       "\t\t\t\t<voice>2</voice>", "\t\t\t\t<type>eighth</type>", "\t\t\t\t<stem>up</stem>",
                       "\t\t\t\t<staff>2</staff>"}),
          ExportLines({"\t\t\t\t\t<step>E</step>", "\t\t\t\t\t<octave>4</octave>", "\t\t\t\t</pitch>",
                       "\t\t\t\t<duration>10</duration>",
                       "\t\t\t\t<voice>6</voice>", "\t\t\t\t<type>eighth</type>", "\t\t\t\t<stem>down</stem>",
                       "\t\t\t\t<staff>1</staff>"})},
         {"<octave>-", "<instrument "}},
        // The written pitch sounds as the key and the accidentals before it
        // in the measure make it.
        {"AlterFollowsTheKeyAndTheAccidentals",
         OnePart({Attributes(1, 4, 4, "<key><fifths>1</fifths></key>") + AlteredNote("F", 1, 5, 1, "quarter")
                  + AlteredNote("B", -1, 4, 1, "quarter", "<accidental>flat</accidental>") + Note("C", 5, 1, "quarter")
                  + AlteredNote("B", -1, 4, 1, "quarter")}),
         {ExportLines({"\t\t\t\t\t<step>F</step>", "\t\t\t\t\t<alter>1</alter>", "\t\t\t\t\t<octave>5</octave>"}),
          ExportLines({"\t\t\t\t\t<step>C</step>", "\t\t\t\t\t<octave>5</octave>", "\t\t\t\t</pitch>",
                       "\t\t\t\t<duration>10</duration>", "\t\t\t\t<voice>1</voice>", "\t\t\t\t<type>quarter</type>",
                       "\t\t\t\t<stem>down</stem>", "\t\t\t</note>", "\t\t\t<note>", "\t\t\t\t<pitch>",
                       "\t\t\t\t\t<step>B</step>", "\t\t\t\t\t<alter>-1</alter>", "\t\t\t\t\t<octave>4</octave>"})},
         {"<alter>0</alter>"}},
        {"EighthTripletsGetSixtyDivisions",
         OnePart({Attributes(3) + Note("C", 5, 1, "eighth", triplet + "<notations><tuplet type=\"start\"/></notations>")
                  + Note("D", 5, 1, "eighth", triplet)
                  + Note("E", 5, 1, "eighth", triplet + "<notations><tuplet type=\"stop\"/></notations>")
                  + Note("F", 5, 9, "half", "<dot/>")}),
         {"<divisions>60</divisions>",
          "<duration>20</duration>",
          ExportLines({"\t\t\t\t<time-modification>", "\t\t\t\t\t<actual-notes>3</actual-notes>",
                       "\t\t\t\t\t<normal-notes>2</normal-notes>", "\t\t\t\t</time-modification>"}),
          ExportLines({"\t\t\t\t\t<tuplet type=\"start\" number=\"1\">", "\t\t\t\t\t\t<tuplet-actual>",
                       "\t\t\t\t\t\t\t<tuplet-number>3</tuplet-number>", "\t\t\t\t\t\t\t<tuplet-type>eighth</tuplet-type>",
                       "\t\t\t\t\t\t</tuplet-actual>", "\t\t\t\t\t\t<tuplet-normal>",
                       "\t\t\t\t\t\t\t<tuplet-number>2</tuplet-number>", "\t\t\t\t\t\t\t<tuplet-type>eighth</tuplet-type>",
                       "\t\t\t\t\t\t</tuplet-normal>", "\t\t\t\t\t</tuplet>"}),
          "<tuplet type=\"stop\" number=\"1\"/>", "<duration>180</duration>"}},
        {"LyricsBeginMiddleEndAndExtend",
         OnePart({Attributes(1) + Note("C", 5, 1, "quarter", lyric("begin", "Hal")) + Note("D", 5, 1, "quarter", lyric("middle", "le"))
                  + Note("E", 5, 1, "quarter", lyric("end", "lu", "<extend/>")) + Note("F", 5, 1, "quarter")}),
         {"<syllabic>begin</syllabic>\r\n\t\t\t\t\t<text>Hal</text>",
          "<syllabic>middle</syllabic>\r\n\t\t\t\t\t<text>le</text>",
          ExportLines({"\t\t\t\t<lyric number=\"1\">", "\t\t\t\t\t<syllabic>end</syllabic>", "\t\t\t\t\t<text>lu</text>",
                       "\t\t\t\t\t<extend/>", "\t\t\t\t</lyric>"})}},
        {"PercussionInstrumentsByMidiKey",
         OnePart({"<attributes><divisions>1</divisions><clef><sign>percussion</sign></clef></attributes>"
                  + drum("F", "P1-X1") + drum("G", "P1-X2")},
                 percussion),
         {ExportLines({"\t\t\t<score-instrument id=\"P1-M36\">", "\t\t\t\t<instrument-name>MIDI37</instrument-name>",
                       "\t\t\t</score-instrument>", "\t\t\t<score-instrument id=\"P1-M42\">",
                       "\t\t\t\t<instrument-name>MIDI43</instrument-name>", "\t\t\t</score-instrument>",
                       "\t\t\t<midi-instrument id=\"P1-M36\">", "\t\t\t\t<midi-channel>10</midi-channel>",
                       "\t\t\t\t<midi-program>1</midi-program>", "\t\t\t\t<midi-unpitched>37</midi-unpitched>",
                       "\t\t\t</midi-instrument>"}),
          ExportLines({"\t\t\t\t<unpitched>", "\t\t\t\t\t<display-step>F</display-step>",
                       "\t\t\t\t\t<display-octave>4</display-octave>", "\t\t\t\t</unpitched>",
                       "\t\t\t\t<duration>20</duration>", "\t\t\t\t<instrument id=\"P1-M36\"/>"}),
          "<sign>percussion</sign>\r\n\t\t\t\t</clef>"}},
        // Readers look for an instrument in every part, one without notes too.
        {"PercussionPartWithoutNotesNamesItsInstrument",
         OnePart({"<attributes><divisions>1</divisions><clef><sign>percussion</sign></clef></attributes>"
                  "<note><rest/><duration>4</duration></note>"}),
         {ExportLines({"\t\t\t<score-instrument id=\"P1-I1\">", "\t\t\t\t<instrument-name>"}),
          "<midi-instrument id=\"P1-I1\">"},
         {"<score-instrument id=\"P1-I2\"", "-M"}},
        {"TransposeOfOneStaffAppliesToItsPart",
         OnePart({Attributes(1, 4, 4, transpose("", -2, -1)) + Note("C", 5, 4, "whole")}),
         {ExportLines({"\t\t\t\t<transpose>", "\t\t\t\t\t<diatonic>-1</diatonic>", "\t\t\t\t\t<chromatic>-2</chromatic>",
                       "\t\t\t\t\t<octave-change>-1</octave-change>", "\t\t\t\t</transpose>"})}},
        // A guitar's notation staff sounds as written; its tablature an
        // octave below: the transposition names the staff it belongs to.
        {"TransposeNamesItsStaffInAPartOfTwo",
         OnePart({"<attributes><divisions>1</divisions><staves>2</staves>" + transpose(" number=\"2\"", 0, -1)
                  + "</attributes>" + Note("C", 5, 4, "whole")}),
         {ExportLines({"\t\t\t\t<transpose number=\"2\">", "\t\t\t\t\t<diatonic>0</diatonic>",
                       "\t\t\t\t\t<chromatic>0</chromatic>", "\t\t\t\t\t<octave-change>-1</octave-change>"})},
         {"<transpose>", "<transpose number=\"1\">"}},
        {"TablatureTuningAndFrets",
         OnePart({tab + Note("E", 2, 4, "whole", "<notations><technical><string>6</string><fret>0</fret></technical></notations>")}),
         {ExportLines({"\t\t\t\t<staff-details number=\"1\" print-object=\"yes\">", "\t\t\t\t\t<staff-lines>6</staff-lines>",
                       "\t\t\t\t\t<staff-tuning line=\"1\">", "\t\t\t\t\t\t<tuning-step>E</tuning-step>",
                       "\t\t\t\t\t\t<tuning-octave>3</tuning-octave>", "\t\t\t\t\t</staff-tuning>"}),
          ExportLines({"\t\t\t\t\t<staff-tuning line=\"6\">", "\t\t\t\t\t\t<tuning-step>E</tuning-step>",
                       "\t\t\t\t\t\t<tuning-octave>5</tuning-octave>", "\t\t\t\t\t</staff-tuning>"}),
          "<sign>TAB</sign>\r\n\t\t\t\t\t<line>5</line>",
          ExportLines({"\t\t\t\t\t<technical>", "\t\t\t\t\t\t<fret>0</fret>", "\t\t\t\t\t\t<string>6</string>",
                       "\t\t\t\t\t</technical>"})}},
    };
}

// The parameter is a row number of ExportCases rather than the row itself, so the suite needs only
// the table's size when it is set up, and each test fetches its own row.
class MusicXmlExportCase : public ::testing::TestWithParam<size_t> {};

// Imports the row's text into a score, exports that score's last part and searches the result. The
// pieces are looked up independently, so their order among each other is not checked, but each
// must match to the byte, line breaks and TABs included.
TEST_P(MusicXmlExportCase, WritesTheBytesOfTheCase)
{
    const ExportCase c = ExportCases()[GetParam()];
    ImportedScore imported(c.strXml);
    // A failed import ends the test here, since the searches below would otherwise report missing
    // pieces and hide the real cause.
    ASSERT_TRUE(imported.Result()) << c.pszName;
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // The message carries the full export, because a piece is often missed by a single TAB or
    // element and the cause shows only in context.
    for (const std::string& piece : c.expected)
        EXPECT_NE(text.find(piece), std::string::npos) << c.pszName << ": missing\n" << piece << "\nin\n" << text;
    for (const std::string& piece : c.absent)
        EXPECT_EQ(text.find(piece), std::string::npos) << c.pszName << ": holds " << piece;
}

// Range leaves out its upper bound, so the indices run from 0 to the last row and a new row is
// picked up without a change here.
INSTANTIATE_TEST_SUITE_P(MusicXmlExport, MusicXmlExportCase, ::testing::Range<size_t>(0, ExportCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // Names each test after its row instead of its number, so that a
                             // failure, or a filter on the command line, stays with the same case
                             // when rows are added before it.
                             return std::string(ExportCases()[info.param].pszName);
                         });

// Checks what surrounds the notes: the declaration and root element, the software line, the
// scaling and page layout in the defaults, the part list and the closing tags.
TEST(MusicXmlExport, DocumentFrameAndPartList)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 5, 4, "whole")}));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // rfind from position 0 can match only at the very start, so this asks whether the text begins
    // with the given header and not merely whether it contains it.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<!DOCTYPE score-partwise PUBLIC "
                         "\"-//Recordare//DTD MusicXML 1.1 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">"
                         "\r\n\r\n<score-partwise version=\"2.0\">",
                         0),
              0u);
    // The piece stops at the opening tag of the encoding date, whose content changes from day to
    // day.
    EXPECT_NE(text.find("\t\t\t<software>Quavermill 64 ZR Ballader Edition</software>\r\n\t\t\t<encoding-date>"),
              std::string::npos);
    // 40 tenths are four spaces of the default staff, 609 units (1.69 mm).
    const std::string scaling = ExportLines({"\t<defaults>", "\t\t<scaling>", "\t\t\t<millimeters>6.77</millimeters>",
                                             "\t\t\t<tenths>40</tenths>", "\t\t</scaling>"});
    // One page template for every page: its size and one set of margins.
    EXPECT_NE(text.find(scaling + "\r\n\t\t<page-layout>\r\n\t\t\t<page-height>"), std::string::npos);
    EXPECT_EQ(CountOf(text, "<page-margins type=\"both\">"), 1);
    // Pages listed one by one: no page layout in the defaults.
    imported.Manager()->GetOwner()->GetPageTemplates().SetMode(CPageTemplates::MODE_PAGE_LIST);
    // This exports a second time, after the change of mode. The scaling followed at once by the
    // end of the defaults proves that no page layout stands between them.
    EXPECT_NE(ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1).find(scaling + "\r\n\t</defaults>"),
              std::string::npos);
    // From here on text is again the first export, made before the mode was changed.
    EXPECT_NE(text.find("<part-name>Music</part-name>"), std::string::npos);
    EXPECT_EQ(CountOf(text, "<score-part "), 1);
    // One staff: no staves element; the measure ends at its length.
    EXPECT_EQ(text.find("<staves>"), std::string::npos);
    const std::string end = "</measure>\r\n\t</part>\r\n</score-partwise>";
    // Were the text shorter than the expected ending, the unsigned difference below would wrap
    // round and substr would throw instead of the test failing plainly.
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// Sets the first of two measure columns to a rest of five bars and expects five numbered measures
// from it, each with a rest of its own, followed by the ordinary second bar.
TEST(MusicXmlExport, MultiMeasureRestGivesOneMeasureForEachBar)
{
    ImportedScore imported(OnePart({Attributes(1) + "<note><rest/><duration>4</duration><type>whole</type></note>",
                                    "<note><rest/><duration>4</duration><type>whole</type></note>"}));
    ASSERT_TRUE(imported.Result());
    CSystem* pFirst = imported.Manager()->GetSystem(0);
    pFirst->SetMultiRest(5);
    // The number is read from the score rather than taken to be 1; the five bars are expected to
    // count on from it, nFirst to nFirst + 4.
    const int nFirst = pFirst->GetMeasureNumber();
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CountOf(text, "<measure number=\"" + std::to_string(nFirst + i) + "\""), 1) << i;
    // Of the five measures the first carries a width and the second ends its tag right behind the
    // number. The quotation mark after the number keeps 1 from matching 10 or 11 as well.
    EXPECT_EQ(CountOf(text, "<measure number=\"" + std::to_string(nFirst) + "\" width="), 1);
    EXPECT_EQ(CountOf(text, "<measure number=\"" + std::to_string(nFirst + 1) + "\">"), 1);
    // Both attributes elements of the first measure, the opening and the
    // change one, carry the measure style.
    EXPECT_EQ(CountOf(text, "<multiple-rest>5</multiple-rest>"), 2);
    // Every measure holds the measure's rest, of the measure's length, so
    // that readers keep a rest in each bar.
    EXPECT_EQ(CountOf(text, ExportLines({"\t\t\t<note>", "\t\t\t\t<rest measure=\"yes\"/>",
                                         "\t\t\t\t<duration>40</duration>", "\t\t\t\t<voice>1</voice>",
                                         "\t\t\t\t<type>whole</type>"})),
              6);
    // The count of six above is the five bars of the multiple rest and the second bar. Each rest
    // lasts 4 * 10 = 40 divisions and fills its bar, so no forward is needed anywhere.
    EXPECT_EQ(CountOf(text, "<forward>"), 0);
}

TEST(MusicXmlExport, MultiMeasureRestOfEmptyBarsStillGivesEachBarItsRest)
{
    // Recognition makes a multi-measure rest of a column whose measures
    // hold no event: its bars are rests all the same, not forwards.
    ImportedScore imported(OnePart({Attributes(1), "<note><rest/><duration>4</duration><type>whole</type></note>"}));
    ASSERT_TRUE(imported.Result());
    CSystem* pFirst = imported.Manager()->GetSystem(0);
    // Proves the starting point: the first measure holds no event, so the export passes over it
    // with one forward. Without this check the test could succeed on a measure that had a rest all
    // along.
    ASSERT_EQ(CountOf(ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1), "<forward>"), 1);
    pFirst->SetMultiRest(3);
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // Three bars of the multiple rest and the ordinary second bar give four rests. The piece stops
    // before the type element, so this test says nothing about the type written for a bar without
    // events.
    EXPECT_EQ(CountOf(text, ExportLines({"\t\t\t<note>", "\t\t\t\t<rest measure=\"yes\"/>",
                                         "\t\t\t\t<duration>40</duration>", "\t\t\t\t<voice>1</voice>"})),
              4);
    // The single forward seen before SetMultiRest has to be gone, replaced by the rests of the
    // bars.
    EXPECT_EQ(CountOf(text, "<forward>"), 0);
}

// Follows a rest that fills a bar shorter than a whole note through the export and a second
// import, so that both the written length and the value read back are covered.
TEST(MusicXmlExport, MeasureRestLastsItsMeasureAndReadsBackAsOne)
{
    // A whole rest alone in a 3/4 bar stands for the bar: 30 divisions, not
    // a whole note's 40.
    ImportedScore imported(OnePart({Attributes(1, 3, 4) + "<note><rest/><duration>3</duration></note>"}));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    EXPECT_NE(text.find("<rest measure=\"yes\"/>\r\n\t\t\t\t<duration>30</duration>"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "<forward>"), 0);
    // The exported text itself is the input of the second import, which makes the check depend on
    // writer and reader agreeing and not only on the bytes above.
    ImportedScore again(text);
    ASSERT_TRUE(again.Result());
    const auto events = again.Events(0, 0);
    // A single event shows that the bar was not split into several rests, for instance to make up
    // three quarters.
    ASSERT_EQ(events.size(), 1u);
    const CDurationChunk* pRest = events.front()->GetVoiceChunk(0);
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetTag(), TAG_REST);
    EXPECT_EQ(pRest->GetDurationCode(), 2);
}

// A longa (type "long") is a value of its own: a note and a dotted rest of
// the type keep it through the import, the export (with its stem) and the
// import of what the export wrote, and through a ROZ file.
TEST(MusicXmlExport, LongasReadBackAsLongas)
{
    // The bar is 40/4 so that both values fit exactly: a longa of 16 quarters and a dotted one of
    // 16 + 8 = 24. The second bar adds a plain quarter to compare the stem with.
    ImportedScore imported(OnePart({Attributes(1, 40, 4) + Note("C", 5, 16, "long")
                                        + "<note><rest/><duration>24</duration><type>long</type><dot/></note>",
                                    Note("D", 5, 1, "quarter")}));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // Two for the note and the rest; neither may come out as a breve, the next shorter value.
    EXPECT_EQ(CountOf(text, "<type>long</type>"), 2) << text;
    EXPECT_EQ(CountOf(text, "<type>breve</type>"), 0) << text;
    // The longa and the quarter above the middle line have their stems down.
    EXPECT_EQ(CountOf(text, "<stem>down</stem>"), 2) << text;
    // A longa counts as a stemmed value here. A rest has no stem element, so the two stems found
    // above belong to the longa and the quarter.
    EXPECT_EQ(CountOf(text, "<stem>none</stem>"), 0) << text;
    ImportedScore again(text);
    ASSERT_TRUE(again.Result());
    CScore reopened;
    // The score written to the ROZ file is the one read back from the export, so the reopened
    // measure has been through every stage one after another.
    ASSERT_TRUE(SavedAndOpenedAgain(&again.Score(), &reopened));
    const CMeasure* pReopened = reopened.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    // The same measure at three stages: after the first import, after the export and second
    // import, and after the ROZ file. All three must agree on values, dots, times and length.
    for (const CMeasure* pMeasure : std::vector<const CMeasure*>{imported.Measure(0, 0), again.Measure(0, 0), pReopened}) {
        std::vector<std::pair<int, int>> values;
        std::vector<int> times;
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            // A measure also holds chunks that are no events, a clef for one; those, and events
            // without a first voice, are passed over so that only the note and the rest are
            // collected.
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
            if (pEvent == nullptr || pEvent->GetVoiceChunk(0) == nullptr)
                continue;
            values.emplace_back(pEvent->GetVoiceChunk(0)->GetDurationCode(), pEvent->GetVoiceChunk(0)->GetDots());
            times.push_back(pEvent->GetEventTime());
        }
        EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{kLongaCode, 0}, {kLongaCode, 1}}));
        // One quarter is 43008 time units. The rest begins where the longa ends, at 16 * 43008 =
        // 688128, and the bar lasts 40 * 43008 = 1720320, which is 16 + 24 quarters.
        EXPECT_EQ(times, (std::vector<int>{0, 16 * 43008}));
        EXPECT_EQ(pMeasure->GetMeasureLength(), 40 * 43008);
    }
}

// Imports three files into one score, which gives it three parts, and exports them in one call.
// The octave differs from part to part (4, 5 and 6), so a file that received the wrong part is
// noticed.
TEST(MusicXmlExport, EveryScorePartGetsItsOwnFile)
{
    QTemporaryDir dir;
    CScore score;
    for (int i = 0; i < 3; ++i) {
        const QString source = dir.filePath(QString("in%1.xml").arg(i));
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OnePart({Attributes(1) + Note("C", 4 + i, 4, "whole")}).c_str());
        // Closing flushes what was written; the import opens the file by its path and has to find
        // all of it there.
        file.close();
        ASSERT_TRUE(ImportMusicXmlFile(&score, source.toUtf8().constData()));
    }
    ASSERT_EQ(score.GetPartCount(), 3);
    const QString target = dir.filePath("song.xml");
    // The given name serves only as a pattern: song.xml becomes song_part1.xml to song_part3.xml,
    // and the check after the loop makes sure that no file of the plain name appears.
    EXPECT_TRUE(ExportMusicXmlTask(nullptr, &score, CString(target.toUtf8().constData())));
    for (int i = 1; i <= 3; ++i) {
        QFile file(dir.filePath(QString("song_part%1.xml").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
        // Files count from 1 and the sources from 0, so file i holds the note of octave 4 + (i -
        // 1) = 3 + i.
        EXPECT_TRUE(file.readAll().contains(QByteArray("<octave>") + QByteArray::number(3 + i) + "</octave>")) << i;
    }
    EXPECT_FALSE(QFileInfo::exists(target));

    // Before the extension whatever its length; a name without one takes
    // the number at its end.
    const struct {
        // nPart counts from 0 and the name from 1, so part 11 gives _part12. In /tmp/v1.0/song the
        // only dot belongs to a folder; taking it for the start of an extension would put the
        // number in the middle of the path.
        const char* pszName;
        int nPart;
        const char* pszPartName;
    } names[] = {{"ab", 0, "ab_part1"},
                 {"ab", 11, "ab_part12"},
                 {"/tmp/song.musicxml", 1, "/tmp/song_part2.musicxml"},
                 {"/tmp/song.mxl", 0, "/tmp/song_part1.mxl"},
                 {"/tmp/v1.0/song", 2, "/tmp/v1.0/song_part3"}};
    for (const auto& name : names) {
        CMusicXmlExporter exporter(&score, name.pszName);
        EXPECT_EQ(std::string(exporter.FileNameOfPart(name.nPart).GetString()), name.pszPartName);
    }
}

// Exports into a folder that does not exist. The call has to report failure and must create
// neither the folder nor a file beside it.
TEST(MusicXmlExport, UnwritablePathFailsAndLeavesNoFile)
{
    QTemporaryDir dir;
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 5, 4, "whole")}));
    ASSERT_TRUE(imported.Result());
    const QString target = dir.filePath("missing/song.xml");
    EXPECT_FALSE(ExportMusicXmlTask(nullptr, &imported.Score(), CString(target.toUtf8().constData())));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would be
    // found. The entries for the folder itself and its parent are left out, as the list could
    // otherwise not be empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// Slurs, wedges and the like are told apart by a number from 1 to 6, handed out to an object's id
// and given back when it ends. The test walks one pool through being full, released and used
// again.
TEST(MusicXmlExport, SpannerNumbersComeFromPoolsOfSix)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 5, 4, "whole")}));
    CMusicXmlExporter exporter(&imported.Score(), "a.xml");
    for (DWORD id = 1; id <= 6; ++id)
        EXPECT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_SLUR, id), int(id));
    // With all six numbers taken the seventh id gets 0, the value for no number. It therefore
    // holds nothing, and its release in the next line returns 0 and leaves the other six alone.
    EXPECT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_SLUR, 7), 0);
    EXPECT_EQ(exporter.ReleaseNumber(CMusicXmlExporter::POOL_SLUR, 7), 0);
    // Each family has a pool of its own: id 7 found the slurs full but gets the first wedge
    // number.
    EXPECT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_WEDGE, 7), 1);
    // Release returns the number that was freed. After it the id is unknown to the pool, and the
    // next newcomer, id 9, takes the gap at 3.
    EXPECT_EQ(exporter.ReleaseNumber(CMusicXmlExporter::POOL_SLUR, 3), 3);
    EXPECT_EQ(exporter.FindNumber(CMusicXmlExporter::POOL_SLUR, 3), 0);
    EXPECT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_SLUR, 9), 3);
    // The argument is a set of bits in which bit 0 stands for ending 1. The value 3 has bits 0 and
    // 1, hence "1, 2"; 0x80000001 has bits 0 and 31, hence "1, 32", which also covers the topmost
    // bit of the 32.
    EXPECT_EQ(std::string(CMusicXmlExporter::FormatEndingNumbers(3).GetString()), "1, 2");
    EXPECT_EQ(std::string(CMusicXmlExporter::FormatEndingNumbers(0x80000001u).GetString()), "1, 32");
}

// A direction at a note's place comes before that note, at its time, and
// reads back there; written after the note it came back under the next.
TEST(MusicXmlExport, DirectionAtANotesPlaceIsWrittenBeforeTheNote)
{
    // Makes a direction without a staff or an offset, so its place among the notes is all that
    // says when it happens.
    auto pedal = [](const char* pszType) {
        return std::string("<direction><direction-type><pedal type=\"") + pszType + "\"/></direction-type></direction>";
    };
    ImportedScore imported(OnePart({Attributes(1) + pedal("start") + Note("C", 5, 2, "half") + pedal("stop")
                                    + Note("D", 5, 2, "half")}));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // The offsets of the four elements in the text stand for their order. Each occurs first where
    // it is wanted, because every step and pedal type is used once.
    const size_t start = text.find("<pedal type=\"start\"/>");
    const size_t stop = text.find("<pedal type=\"stop\"/>");
    const size_t c = text.find("<step>C</step>");
    const size_t d = text.find("<step>D</step>");
    // A missing element would have the offset npos, the largest size_t, and could pass as coming
    // after the others; this rules that out before the offsets are compared.
    ASSERT_TRUE(start != std::string::npos && stop != std::string::npos && c != std::string::npos
                && d != std::string::npos)
        << text;
    EXPECT_LT(start, c);
    EXPECT_LT(c, stop);
    EXPECT_LT(stop, d);
}

// The print element of each printed line: the page's layout where a page
// begins, the line's margins and its distance from what is above it, and
// the distance of each lower staff of the part from the staff above it.
TEST(MusicXmlExport, PrintGivesPageSystemAndStaffLayout)
{
    // Two staves are needed because the distance from one staff of a part to the next is written
    // only for the lower ones.
    const std::string grand =
        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
        "<clef number=\"1\"><sign>G</sign><line>2</line></clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>"
        "</attributes>";
    // Each bar fills both staves: a whole note above, a backup over the full bar, and a whole note
    // below.
    const std::string bar = Note("C", 5, 4, "whole", "<staff>1</staff>") + "<backup><duration>4</duration></backup>"
                            + Note("C", 3, 4, "whole", "<staff>2</staff>");
    // Enough bars for a second line on the first page; the last one begins
    // a page.
    std::vector<std::string> bars(40, bar);
    // The attributes go into the first bar only. The last bar is replaced by one with a page break
    // in front, which makes column 39 the start of a new page.
    bars.front() = grand + bar;
    bars.back() = "<print new-page=\"yes\"/>" + bar;
    ImportedScore imported(OnePart(bars));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);

    CPart* pPart = imported.Manager()->GetOwner();
    CSystemLayout* pFirstLine = pPart->FindLayoutOfSystem(imported.Manager()->GetSystem(0));
    ASSERT_NE(pFirstLine, nullptr);
    // Columns count from 0, so the number of columns on the first line is also the index of the
    // first column on the second.
    const int nSecond = pFirstLine->GetColumnCount();
    // The three kinds of line the test compares: the first of the part, one further down the same
    // page, and the one that opens the next page. The expected distances below are worked out from
    // these layouts and not written as fixed numbers.
    std::vector<CSystemLayout*> layouts = {pFirstLine,
                                           pPart->FindLayoutOfSystem(imported.Manager()->GetSystem(nSecond)),
                                           pPart->FindLayoutOfSystem(imported.Manager()->GetSystem(39))};
    ASSERT_TRUE(layouts[1] != nullptr && layouts[2] != nullptr);
    // These checks confirm that the layout came out as planned: two lines share a page, the third
    // is on another, and it begins with the last column. If the bars ran differently, the
    // expectations below would be about the wrong lines.
    ASSERT_EQ(layouts[0]->GetPage(), layouts[1]->GetPage());
    ASSERT_NE(layouts[1]->GetPage(), layouts[2]->GetPage());
    ASSERT_EQ(layouts[2]->GetSystem(), imported.Manager()->GetSystem(39));
    // Tenths of the staff space (a default staff of 609 units).
    const double perTenth = imported.Measure(0, 0)->GetStaffSpace() / 10.0;
    // Turns score units into whole tenths, rounding down. With a staff space of 609 units a tenth
    // is 60.9, so 1000 units give 16.42 and are written as 16.
    auto tenths = [perTenth](long long n) { return std::to_string(int(std::floor(double(n) / perTenth))); };
    // The gap between the two staves is the room below the upper one plus the room above the lower
    // one. The sum is made in long long so that it cannot overflow int.
    auto lowerStaff = [&](const CSystemLayout* pLayout) {
        return "<staff-layout number=\"2\">\r\n\t\t\t\t\t<staff-distance>"
               + tenths((long long)pLayout->GetLine(1)->m_nDistAbove + pLayout->GetLine(0)->m_nDistBelow)
               + "</staff-distance>";
    };
    // Adds up what lies between the page's top margin and the line: the room above its first
    // staff, half its vertical margin, the bands for title and composer, and its extra space. The
    // parts are added before the conversion, since rounding each one down would lose up to a tenth
    // every time.
    auto topDistance = [&](const CSystemLayout* pLayout) {
        const CScorePage* pPage = pLayout->GetPage();
        return "<top-system-distance>"
               + tenths((long long)pLayout->GetFirstLine()->m_nDistAbove + pLayout->GetVerticalMargin() / 2
                        + pPage->m_nTitleBand + pPage->m_nComposerBand + pLayout->GetExtraSpace())
               + "</top-system-distance>";
    };
    // The margins are those of the page that the third line opens.
    const CPageTemplate& page = layouts[2]->GetPage()->GetTemplate();
    char margins[300];
    // Unlike the distances, margins are written with two decimals and not rounded down to whole
    // tenths. The bottom margin is halved before the conversion, as the export is expected to do.
    std::snprintf(margins, sizeof margins,
                  "<page-margins>\r\n\t\t\t\t\t\t<left-margin>%.2f</left-margin>\r\n\t\t\t\t\t\t<right-margin>%.2f"
                  "</right-margin>\r\n\t\t\t\t\t\t<top-margin>%.2f</top-margin>\r\n\t\t\t\t\t\t<bottom-margin>%.2f"
                  "</bottom-margin>",
                  page.leftMargin / perTenth, page.rightMargin / perTenth, page.topMargin / perTenth,
                  page.bottomMargin / 2 / perTenth);

    // The print of a column: from its measure's start to the end of the print.
    auto printOf = [&](int nColumn) {
        const int nNumber = imported.Manager()->GetSystem(nColumn)->GetMeasureNumber();
        // The space behind the number accepts only a measure tag with a further attribute and
        // keeps one number from matching the start of a longer one.
        const size_t at = text.find("<measure number=\"" + std::to_string(nNumber) + "\" ");
        // A print element that closes itself has no end tag of its own, so for such a column the
        // slice runs on into a later measure. That does no harm when something is to be found in
        // it, but a check that something is missing needs a column whose print has an end tag.
        const size_t end = text.find("</print>", at);
        // Either search may fail; the empty text returned then makes every following check for a
        // piece fail visibly.
        return at == std::string::npos || end == std::string::npos ? std::string() : text.substr(at, end - at);
    };
    const std::string one = printOf(0);
    const std::string two = printOf(nSecond);
    const std::string three = printOf(39);
    // The part's first line: no attributes, its page, the distance from
    // the page's top.
    EXPECT_NE(one.find("<print>\r\n\t\t\t\t<page-layout>\r\n\t\t\t\t\t<page-height>"), std::string::npos) << one;
    // Only lines after the first name the reason for their print: a new system on the same page,
    // or a new system and a new page together.
    EXPECT_NE(two.find("<print new-system=\"yes\">"), std::string::npos) << two;
    EXPECT_NE(three.find("<print new-system=\"yes\" new-page=\"yes\">"), std::string::npos) << three;
    // A column in the middle of a line gets a print as well, one that says there is no new system
    // and holds no layout.
    EXPECT_NE(printOf(1).find("<print new-system=\"no\"/>"), std::string::npos);
    EXPECT_NE(one.find(topDistance(layouts[0])), std::string::npos) << one;
    EXPECT_NE(one.find(lowerStaff(layouts[0])), std::string::npos) << one;
    // A system distance is measured from the line above, and the first line has none; its place is
    // given by the distance from the page's top instead.
    EXPECT_EQ(one.find("<system-distance>"), std::string::npos);

    // A line below another on its page: no page, the distance between the
    // two lines' staves.
    const long long between = (long long)layouts[0]->GetLastLine()->m_nDistBelow + layouts[1]->GetFirstLine()->m_nDistAbove
                              + layouts[0]->GetVerticalMargin() / 2 + layouts[1]->GetVerticalMargin() / 2
                              + layouts[1]->GetExtraSpace();
    // The distance runs from the last staff of the upper line to the first staff of the lower: the
    // room below the one, the room above the other, half of each line's vertical margin, and the
    // extra space of the lower line alone.
    EXPECT_NE(two.find("<system-distance>" + tenths(between) + "</system-distance>"), std::string::npos) << two;
    EXPECT_EQ(two.find("<page-layout>"), std::string::npos);
    EXPECT_NE(two.find(lowerStaff(layouts[1])), std::string::npos) << two;

    // The first line of the next page: that page's layout, half its bottom
    // margin, the distance from its top.
    EXPECT_NE(three.find(margins), std::string::npos) << three;
    // The title and composer bands come from the third line's own page, so the value is worked out
    // for that page and not taken over from the first.
    EXPECT_NE(three.find(topDistance(layouts[2])), std::string::npos) << three;
}

// What the Parts write for objects that cannot be written in full: the
// seventh open spanner of a family is left out at both ends, a chord symbol
// of a measure without notes or rests is dropped, an unknown accidental
// gives an empty accidental.
TEST(MusicXmlExport, WhatCannotBeWrittenIsLeftOutOrEmpty)
{
    // The slur starts and stops inside one bar, as does the wedge put around these notes, so both
    // ends of each spanner belong to the same export.
    const std::string slurred = Note("C", 5, 2, "half", "<notations><slur type=\"start\"/></notations>")
                                + Note("D", 5, 2, "half", "<notations><slur type=\"stop\"/></notations>");
    const std::string wedge = "<direction><direction-type><wedge type=\"crescendo\"/></direction-type></direction>";
    const std::string wedgeEnd = "<direction><direction-type><wedge type=\"stop\"/></direction-type></direction>";
    // In the second bar of the import this chord symbol is followed by nothing but a forward,
    // which leaves the measure without a note or rest to hang it on.
    const std::string harmony = "<harmony><root><root-step>C</root-step></root><kind>major</kind></harmony>";
    ImportedScore imported(OnePart({Attributes(1) + wedge + slurred + wedgeEnd,
                                    harmony + "<forward><duration>4</duration></forward>"}));
    ASSERT_TRUE(imported.Result());
    {
        // Six slurs and six wedges still open from before.
        CMusicXmlExporter exporter(&imported.Score(), "a.xml");
        // Fills both pools with ids made up for the purpose. The score's own slur and wedge then
        // come as the seventh of their family and are refused a number.
        for (DWORD id = 1; id <= 6; ++id) {
            ASSERT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_SLUR, 0xF0000000u + id), int(id));
            ASSERT_EQ(exporter.AllocateNumber(CMusicXmlExporter::POOL_WEDGE, 0xF0000000u + id), int(id));
        }
        // The document is written through this exporter and not through ExportedText, because the
        // numbers taken above are held by the exporter object.
        CXmlWriter writer;
        exporter.WriteDocument(&writer, imported.Score().GetPartCount() - 1);
        const std::string text(writer.GetData(), size_t(writer.GetLength()));
        // Counting the element without its type covers both ends: a stop left behind without its
        // start would be as wrong as the start itself.
        EXPECT_EQ(CountOf(text, "<slur "), 0);
        EXPECT_EQ(CountOf(text, "<wedge "), 0);
        // Nor did the seventh release a number of the six.
        for (DWORD id = 1; id <= 6; ++id)
            EXPECT_EQ(exporter.FindNumber(CMusicXmlExporter::POOL_WEDGE, 0xF0000000u + id), int(id));
    }
    // With free numbers both are written.
    std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // With nothing else open, slur and wedge both get 1, each from its own pool, and the stop
    // repeats the number of its start.
    EXPECT_EQ(CountOf(text, "<slur type=\"start\" number=\"1\""), 1);
    EXPECT_EQ(CountOf(text, "<slur type=\"stop\" number=\"1\""), 1);
    EXPECT_EQ(CountOf(text, "<wedge type=\"crescendo\" number=\"1\"/>"), 1);
    EXPECT_EQ(CountOf(text, "<wedge type=\"stop\" number=\"1\"/>"), 1);
    // The chord symbol's measure has no vertical event to carry it.
    EXPECT_EQ(CountOf(text, "<harmony"), 0);

    // The first chord of the first bar, changed directly in the score, since the import is not the
    // way to get an unknown accidental into it.
    CStemChunk* pChord = imported.Chord(0, 0, 0, 0);
    ASSERT_NE(pChord, nullptr);
    pChord->GetNotes().front()->SetAccidentalDirect(BYTE(0x10));
    // The text is exported again because the change was made after the last export. The accidental
    // element is still written, with its attribute but without content.
    text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    EXPECT_NE(text.find("<accidental parentheses=\"no\"></accidental>"), std::string::npos) << text;
}

TEST(MusicXmlExport, StaffWithoutClefIsWrittenWithoutOne)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole")}));
    ASSERT_TRUE(imported.Result());
    // The import gives every staff a clef; this staff loses it.
    CMeasure* pMeasure = imported.Measure(0, 0);
    // The lookup is by tag, which is what justifies the static cast; the null check then covers a
    // measure without such a chunk.
    auto* pClef = static_cast<CClefChunk*>(pMeasure->FindFirstChunk(TAG_CLEF));
    ASSERT_NE(pClef, nullptr);
    // The measure keeps references to its clef at the start and at the end besides the chunk in
    // its list. They are cleared before the chunk is removed, so that the export does not find a
    // clef through them.
    pMeasure->SetStartClef(nullptr);
    pMeasure->SetEndClef(nullptr);
    pMeasure->RemoveChunk(pClef, true, nullptr);
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    // The open prefix matches a clef element with or without a number. Key and time are checked
    // next, as the attributes have to survive the loss of the clef.
    EXPECT_EQ(CountOf(text, "<clef"), 0) << text;
    EXPECT_NE(text.find("<key>\r\n\t\t\t\t\t<fifths>0</fifths>\r\n\t\t\t\t</key>"), std::string::npos);
    EXPECT_NE(text.find("<beats>4</beats>\r\n\t\t\t\t\t<beat-type>4</beat-type>"), std::string::npos);
}

// A tablature clef on a staff of notes has no middle C: its notes stand
// where a treble staff shows their written step and octave (as percussion
// notes do), and are written back with that step and octave.
TEST(MusicXmlExport, NotesUnderATablatureClefOnAStaffOfNotesKeepTheirWrittenPitch)
{
    // Four quarters chosen for their places: below the staff, on its bottom line, in the middle
    // and above the top. An error in the assumed clef shifts all of them.
    const std::string notes =
        Note("C", 4, 1, "quarter") + Note("E", 4, 1, "quarter") + Note("B", 4, 1, "quarter") + Note("G", 5, 1, "quarter");
    // The same notes stand in both bars, first under the treble clef and then under the tablature
    // clef, so the first bar gives the reference for the second.
    ImportedScore imported(OnePart(
        {Attributes(1) + notes, "<attributes><clef><sign>TAB</sign><line>5</line></clef></attributes>" + notes}));
    ASSERT_TRUE(imported.Result());
    const std::vector<std::string> steps = {"C4", "E4", "B4", "G5"};
    // One ledger line below, the bottom line, the middle line, above the top.
    const std::vector<DWORD> positions = {32766, 32768, 32772, 32777};
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    ImportedScore again(text);
    ASSERT_TRUE(again.Result());
    // Both the first import and the score read back from its export are examined. The trace names
    // the one at fault, as the checks are the same for both.
    for (ImportedScore* pScore : {&imported, &again}) {
        SCOPED_TRACE(pScore == &imported ? "imported" : "read back");
        for (int nMeasure = 0; nMeasure < 2; ++nMeasure) {
            for (int i = 0; i < 4; ++i) {
                const CStemChunk* pChord = pScore->Chord(0, nMeasure, i, 0);
                ASSERT_NE(pChord, nullptr) << nMeasure << " " << i;
                // Positions count steps of the scale, with E4 on the bottom line at 32768. C4 is
                // two steps lower (32766), B4 four higher (32772) and G5 nine higher (32777). The
                // flag for the note's own staff is set in the same word.
                EXPECT_EQ(pChord->GetNotes().front()->GetPitchWord(), PITCH_WORD_OWN_STAFF | positions[size_t(i)])
                    << "measure " << nMeasure + 1 << " " << steps[size_t(i)];
            }
        }
    }
    // The same four pitches in both measures, in the order of the notes.
    std::vector<std::string> written;
    // Collects step and octave of each pitch in document order. Going on from at + 1 is enough to
    // leave the present match behind.
    for (size_t at = text.find("<step>"); at != std::string::npos; at = text.find("<step>", at + 1)) {
        const size_t octave = text.find("<octave>", at);
        // 6 and 8 are the lengths of the opening step and octave tags. The step is one letter,
        // while the octave is read up to the next tag, so C in octave 4 becomes "C4".
        written.push_back(text.substr(at + 6, 1) + text.substr(octave + 8, text.find('<', octave + 8) - octave - 8));
    }
    // The four names twice over, once for each bar, since the change of clef must not alter what
    // is written.
    std::vector<std::string> expected = steps;
    expected.insert(expected.end(), steps.begin(), steps.end());
    EXPECT_EQ(written, expected) << text;
    EXPECT_NE(text.find("<sign>TAB</sign>"), std::string::npos);
}

// The MIDI keys of the notes of the first staff, measure by measure, chord by
// chord (tablature chords too).
std::vector<int> PlayedKeys(const ImportedScore& score)
{
    // Only the first voice of the first staff is read. Keys of a chord follow in the order of its
    // notes, and nothing marks where one chord ends, so the result is one flat list to compare
    // with what is written.
    std::vector<int> keys;
    for (int nSystem = 0; nSystem < score.Manager()->GetSystemCount(); ++nSystem) {
        for (const CVerticalEventChunk* pEvent : score.Events(0, nSystem)) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(0);
            // Chords on note staves and on tablature staves are different types with their own
            // lists of notes, so each is tried in turn. A rest or an empty voice is neither and
            // adds nothing; a dynamic cast of a null pointer gives null again.
            if (const auto* pChord = dynamic_cast<const CStemChunk*>(pVoice)) {
                for (const CNoteChunk* pNote : pChord->GetNotes())
                    keys.push_back(pNote->GetSoundingPitch(false));
            } else if (const auto* pTabChord = dynamic_cast<const CTabulatureStemChunk*>(pVoice)) {
                for (const CTabulatureNoteChunk* pNote : pTabChord->GetNotes())
                    keys.push_back(pNote->GetSoundingPitch(false));
            }
        }
    }
    return keys;
}

// The MIDI keys of the pitches an export writes, in order.
std::vector<int> WrittenKeys(const std::string& text)
{
    // The index of a letter in this string picks its semitones above C from the table below, so
    // the two must stay in the same order.
    static const std::string kLetters = "CDEFGAB";
    static const int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
    std::vector<int> keys;
    for (size_t at = text.find("<pitch>"); at != std::string::npos; at = text.find("<pitch>", at + 1)) {
        const size_t end = text.find("</pitch>", at);
        // Each search for a child element is kept within its own pitch. Without this, a note that
        // has no alter would pick up the one of a later note.
        const std::string pitch = text.substr(at, end - at);
        // Returns the text between an element's opening tag and the next angle bracket, or an
        // empty text if the element is missing. The 2 added to the name's length covers the
        // brackets of the tag.
        const auto value = [&pitch](const std::string& strElement) {
            const size_t from = pitch.find("<" + strElement + ">");
            return from == std::string::npos ? std::string()
                                             : pitch.substr(from + strElement.size() + 2,
                                                            pitch.find('<', from + 1) - from - strElement.size() - 2);
        };
        const std::string alter = value("alter");
        // MIDI counts C4 as 60: octave 4 gives 12 * (4 + 1), to which the letter and the alter are
        // added. B4 is 60 + 11 = 71, and with an alter of -1 it is 70. Text without any pitch
        // gives an empty list.
        keys.push_back(kSemitones[kLetters.find(value("step"))] + 12 * (std::stoi(value("octave")) + 1)
                       + (alter.empty() ? 0 : std::stoi(alter)));
    }
    return keys;
}

// Reads a file of the shared test data. One that cannot be opened gives an empty text, which the
// test using it checks for before the import.
std::string SuiteText(const char* pszName)
{
    QFile file(QString(QV_SHARED_DATA_DIR "/musicxml-suite/") + pszName);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Notes under a tablature clef on a staff of notes play the step and octave
// they stand for (and that the export writes); the notes of a tablature
// staff and of a percussion staff play as before.
TEST(MusicXmlExport, NotesPlayTheKeysTheExportWrites)
{
    // As MIDI keys these are 60, 64, 71 and 79; the cases with two bars expect the four twice,
    // before and after the change of clef.
    const std::string notes =
        Note("C", 4, 1, "quarter") + Note("E", 4, 1, "quarter") + Note("B", 4, 1, "quarter") + Note("G", 5, 1, "quarter");
    const std::string tabClef = "<attributes><clef><sign>TAB</sign><line>5</line></clef></attributes>";
    // The unpitched number 37 counts from 1, so the note is expected to play key 36.
    const std::string percussion =
        "<score-instrument id=\"P1-X1\"><instrument-name>Kick</instrument-name></score-instrument>"
        "<midi-instrument id=\"P1-X1\"><midi-channel>10</midi-channel><midi-unpitched>37</midi-unpitched>"
        "</midi-instrument>";
    // Each case compares two independent ways to a key: the pitch the score would play and the
    // pitch in the exported text. For pitched notes one list has to serve for both.
    const struct {
        const char* pszName;
        std::string strXml;
        // On the tablature staff the string and fret decide, not the pitch in the file: string 6
        // open is E3 = 52, although the file says E2, and fret 3 on string 5 is 57 + 3 = 60.
        std::vector<int> keys;
        // Whether the export writes each note's pitch (a percussion note's
        // place is no pitch).
        bool bPitched;
    } cases[] = {
        // No clef, then a TAB clef, then a treble clef: C4 each time.
        {"12ac", SuiteText("12ac-Clefs-TAB-Switch.xml"), {60, 60, 60}, true},
        {"TabClefAfterTreble", OnePart({Attributes(1) + notes, tabClef + notes}),
         {60, 64, 71, 79, 60, 64, 71, 79}, true},
        {"TabClefOnFourLines",
         OnePart({Attributes(1, 4, 4, "<staff-details><staff-lines>4</staff-lines></staff-details>") + notes,
                  tabClef + notes}),
         {60, 64, 71, 79, 60, 64, 71, 79}, true},
        // Without a tuning the six strings sound from E3.
        {"TablatureStaff",
         OnePart({"<attributes><divisions>1</divisions><clef><sign>TAB</sign><line>5</line></clef><staff-details>"
                  "<staff-lines>6</staff-lines></staff-details></attributes>"
                  + Note("E", 2, 4, "whole", "<notations><technical><string>6</string><fret>0</fret></technical></notations>")
                  + Note("C", 3, 4, "whole", "<notations><technical><string>5</string><fret>3</fret></technical></notations>")}),
         {52, 60}, true},
        {"PercussionStaff",
         OnePart({"<attributes><divisions>1</divisions><clef><sign>percussion</sign></clef></attributes>"
                  "<note><unpitched><display-step>F</display-step><display-octave>4</display-octave></unpitched>"
                  "<duration>4</duration><instrument id=\"P1-X1\"/><type>whole</type></note>"},
                 percussion),
         {36}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Catches a missing data file here, where the message is clear, instead of in the import.
        ASSERT_FALSE(c.strXml.empty());
        ImportedScore imported(c.strXml);
        ASSERT_TRUE(imported.Result());
        EXPECT_EQ(PlayedKeys(imported), c.keys);
        const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
        // The percussion case expects no written keys at all: its note is exported with a display
        // place and without a pitch element, while it still plays 36.
        EXPECT_EQ(WrittenKeys(text), c.bPitched ? c.keys : std::vector<int>()) << text;
    }
}

} // namespace

TEST(MusicXmlExport, TremolosReadBackAsTheyWereWritten)
{
    // Makes the ornament with the number of strokes as its content. The attributes carry their own
    // leading space; none at all has to be read the same way as the type "single".
    const auto tremolo = [](const std::string& strAttributes, const char* pszCount) {
        return "<notations><ornaments><tremolo" + strAttributes + ">" + pszCount + "</tremolo></ornaments></notations>";
    };
    // Two notes in the time of one: each is written as a half but lasts a quarter, which is 2 of
    // the bar's 8 divisions. The two quarters before and this pair add up to 2 + 2 + 2 + 2 = 8.
    const std::string doubled = "<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes>"
                                "</time-modification>";
    // Two stemmed quarters with two and three strokes, then a half note's
    // tremolo of two halves with four bars.
    ImportedScore imported(OnePart({Attributes(2) + Note("C", 5, 2, "quarter", tremolo("", "2"))
                                    + Note("C", 5, 2, "quarter", tremolo(" type=\"single\"", "3"))
                                    + Note("C", 4, 2, "half", doubled + tremolo(" type=\"start\"", "4"))
                                    + Note("G", 4, 2, "half", doubled + tremolo(" type=\"stop\"", "4"))}));
    ASSERT_TRUE(imported.Result());
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    EXPECT_EQ(CountOf(text, "<tremolo type=\"start\">4</tremolo>"), 1) << text;
    EXPECT_EQ(CountOf(text, "<tremolo type=\"stop\">4</tremolo>"), 1) << text;
    // A forward would mean that the pair's shortened durations do not fill the bar.
    EXPECT_EQ(CountOf(text, "<forward>"), 0);
    ImportedScore again(text);
    ASSERT_TRUE(again.Result());
    for (ImportedScore* pScore : {&imported, &again}) {
        SCOPED_TRACE(pScore == &imported ? "imported" : "read back");
        const auto events = pScore->Events(0, 0);
        // Four events show that both halves of the pair are read as chords of their own and not
        // merged into one.
        ASSERT_EQ(events.size(), 4u);
        std::vector<int> strokes;
        for (const CVerticalEventChunk* pEvent : events) {
            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0));
            ASSERT_NE(pChord, nullptr);
            strokes.push_back(pChord->GetArticulations()[ArticulationSet::TREMOLO_STROKES]);
        }
        // Strokes on a single stem are kept with the chord's articulations. The pair has 0 there,
        // because its four strokes belong to the tremolo object that joins the two stems.
        EXPECT_EQ(strokes, (std::vector<int>{2, 3, 0, 0}));
        // The loop above has already established that the third event's voice is a chord, which is
        // what the static cast relies on. The tremolo is reached from the first stem of the pair.
        const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(
            static_cast<const CStemChunk*>(events[2]->GetVoiceChunk(0))->GetTremolo());
        ASSERT_NE(pTremolo, nullptr);
        // The second stem must be the very chord of the fourth event and not an equal one, so the
        // pointers are compared.
        EXPECT_EQ(pTremolo->GetSecondStem(), events[3]->GetVoiceChunk(0));
        EXPECT_EQ(pTremolo->GetStrokes(), 4);
        // The pair fills the second half of the bar.
        EXPECT_EQ(events[3]->GetEventTime(), 3 * pScore->Measure(0, 0)->GetMeasureLength() / 4);
    }
}

// A dashed and a dotted slur (editorial slurs) are read with their line and
// written with it again; a solid slur writes no line type.
TEST(MusicXmlExport, ASlursLineTypeIsReadAndWrittenAgain)
{
    // A null pszLine leaves the attribute out, which is how a solid slur and every stop are given.
    const auto slur = [](const char* pszType, int nNumber, const char* pszLine) {
        return std::string("<slur type=\"") + pszType + "\" number=\"" + std::to_string(nNumber) + "\""
               + (pszLine != nullptr ? std::string(" line-type=\"") + pszLine + "\"" : std::string()) + "/>";
    };
    const auto notes = [](const std::string& strMarks) { return "<notations>" + strMarks + "</notations>"; };
    // All three slurs use number 1, one after the other, so each stop has to be matched with the
    // latest start and the number has to be free again for the next slur.
    ImportedScore imported(OnePart({Attributes(1)
                                    + Note("C", 5, 1, "quarter", notes(slur("start", 1, "dashed")))
                                    + Note("D", 5, 1, "quarter", notes(slur("stop", 1, nullptr)))
                                    + Note("E", 5, 1, "quarter", notes(slur("start", 1, "dotted")))
                                    + Note("F", 5, 1, "quarter", notes(slur("stop", 1, nullptr))),
                                    Note("C", 5, 2, "half", notes(slur("start", 1, nullptr)))
                                        + Note("D", 5, 2, "half", notes(slur("stop", 1, nullptr)))}));
    ASSERT_TRUE(imported.Result());
    std::vector<CSlurChunkData::LineType> lines;
    // The staff's long chunks can be of several types; the cast picks out the slurs.
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pSlur = dynamic_cast<const CSlurChunkData*>(pData))
            lines.push_back(pSlur->GetLineType());
    }
    // Sorting makes the check independent of the order in which the staff keeps its slurs. The
    // expected list is therefore in the order of the enumerators' values.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<CSlurChunkData::LineType>{CSlurChunkData::LINE_SOLID, CSlurChunkData::LINE_DASHED,
                                                            CSlurChunkData::LINE_DOTTED}));
    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    EXPECT_EQ(CountOf(text, "<slur type=\"start\" number=\"1\" line-type=\"dashed\"/>"), 1) << text;
    EXPECT_EQ(CountOf(text, "<slur type=\"start\" number=\"1\" line-type=\"dotted\"/>"), 1);
    // The tag closes right after the number, so this counts only a start without a line type, the
    // solid slur.
    EXPECT_EQ(CountOf(text, "<slur type=\"start\" number=\"1\"/>"), 1);
    // Two in the whole text, the dashed and the dotted start: neither the solid slur nor any stop
    // writes the attribute.
    EXPECT_EQ(CountOf(text, "line-type"), 2);
}
