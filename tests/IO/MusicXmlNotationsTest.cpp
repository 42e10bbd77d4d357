// Directions and notations as other programs write them: what the score has
// a kind for comes in, goes out and comes in again (and survives a ROZ save),
// what it has none for is named to the user with its count; compressed files
// (.mxl) are read and written; a damaged file says where it is damaged; the
// export writes only well-formed text.
#include "MusicXmlImportSupport.h"

#include "IO/MusicXmlContainer.h"
#include "Score/Arpeggio.h"
#include "Score/ArticulationSet.h"
#include "Score/Barline.h"
#include "Score/Breath.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Jump.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/Ottava.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/Trill.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Wraps marks in a single notations element. Callers that need ornaments and technical marks on
// the same note pass both in one string, so the note carries one notations block.
std::string Notations(const std::string& strInner)
{
    return "<notations>" + strInner + "</notations>";
}

// strTypes takes finished direction-type elements and strAfter what must follow them inside the
// same direction, such as the sound element with the da capo. The placement is written even when
// the caller leaves it out, and is then "above".
std::string Direction(const std::string& strTypes, const char* pszPlacement = "above", const std::string& strAfter = "")
{
    return std::string("<direction placement=\"") + pszPlacement + "\">" + strTypes + strAfter + "</direction>";
}

// Every kind the score holds, over four measures of quarters; beside them a
// few it does not.
std::string Fixture()
{
    // With one division to the quarter, the durations passed to Note below read as plain quarters:
    // 1 for a quarter, 2 for a half.
    const std::string a = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                          "<clef><sign>G</sign><line>2</line></clef></attributes>";
    // Each string is one measure, and the totals in kFixtureKinds are counted from them, so a mark
    // added or taken away here changes that table too. The long trill starts on the A of the
    // second measure and stops on the C, which makes it three chords. The circle-dot head and the
    // bracket are there to be refused.
    return OnePart({
        a + Direction("<direction-type><words>poco rit.&#10;dolce</words></direction-type>")
            + Direction("<direction-type><rehearsal>A</rehearsal></direction-type>")
            + Note("C", 5, 1, "quarter", Notations("<ornaments><turn/><accidental-mark>sharp</accidental-mark>"
                                                   "<accidental-mark placement=\"below\">flat</accidental-mark>"
                                                   "</ornaments>"))
            + Note("D", 5, 1, "quarter", Notations("<ornaments><mordent placement=\"below\"/></ornaments>"))
            + Note("E", 5, 1, "quarter", Notations("<ornaments><inverted-mordent/></ornaments>"))
            + Note("F", 5, 1, "quarter", Notations("<technical><up-bow/><fingering>3</fingering></technical>")),
        Direction("<direction-type><dynamics><sfz/></dynamics></direction-type>", "below")
            + Note("G", 4, 1, "quarter", Notations("<ornaments><trill-mark/></ornaments>"))
            + Note("A", 4, 1, "quarter",
                   Notations("<ornaments><trill-mark/><accidental-mark>sharp</accidental-mark>"
                             "<wavy-line type=\"start\" number=\"1\"/></ornaments>"))
            + Note("B", 4, 1, "quarter", Notations("<articulations><breath-mark/></articulations>"))
            + Note("C", 5, 1, "quarter", Notations("<ornaments><wavy-line type=\"stop\" number=\"1\"/></ornaments>"
                                                   "<technical><down-bow/><fingering>1</fingering></technical>")),
        Direction("<direction-type><words>Solo over form</words></direction-type>", "below")
            + Note("C", 4, 1, "quarter", "<notehead>triangle</notehead>" + Notations("<glissando type=\"start\"/>"))
            + Note("G", 4, 1, "quarter", "<notehead filled=\"no\">diamond</notehead>"
                                             + Notations("<glissando type=\"stop\"/><slide type=\"start\"/>"))
            + Note("C", 5, 1, "quarter", "<notehead>x</notehead>" + Notations("<slide type=\"stop\"/>"))
            + Direction("<direction-type><dynamics><sfp/></dynamics></direction-type>", "below")
            + Note("E", 4, 1, "quarter", "<notehead>circle dot</notehead>"
                                             + Notations("<arpeggiate direction=\"down\"/>"
                                                         "<technical><fingering>2</fingering></technical>"))
            + Note("G", 4, 1, "quarter", "<chord/>" + Notations("<arpeggiate direction=\"down\"/><technical>"
                                                               "<fingering>4</fingering></technical>")),
        Direction("<direction-type><bracket type=\"start\" line-end=\"down\"/></direction-type>")
            + Direction("<direction-type><pedal type=\"start\" line=\"yes\"/></direction-type>", "below")
            + Direction("<direction-type><dynamics><other-dynamics>sempre pp</other-dynamics></dynamics>"
                        "</direction-type>",
                        "below")
            + "<figured-bass><figure><prefix>sharp</prefix><figure-number>6</figure-number></figure><figure>"
              "<figure-number>4</figure-number><suffix>slash</suffix></figure></figured-bass>"
            + Note("C", 5, 2, "half")
            + Direction("<direction-type><pedal type=\"change\" line=\"yes\"/></direction-type>", "below")
            + Note("C", 5, 2, "half")
            + Direction("<direction-type><pedal type=\"stop\" line=\"yes\"/></direction-type>", "below")
            + Direction("<direction-type><words>After solos, D.C. al Coda</words></direction-type>", "above",
                        "<sound dacapo=\"yes\"/>"),
    });
}

// What the score holds of the fixture's kinds, counted as a reader of the
// page would count them.
std::map<std::string, int> CountKinds(const CScore& score)
{
    // Many counts below are written as "+= condition ? 1 : 0", which creates the entry even when
    // nothing is found. The result therefore holds keys with a zero, and callers pass it through
    // Present before comparing.
    std::map<std::string, int> kinds;
    const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
    for (int j = 0; j < pManager->GetSystemCount(); ++j) {
        const CSystem* pSystem = pManager->GetSystem(j);
        for (const CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
            // The left barline of each system is counted, the right one just where no system
            // follows. Counting the right one of an inner system as well would find a jump at the
            // boundary between two systems twice.
            if (pBarline != nullptr && (pBarline == pSystem->GetLeftBarline() || pSystem->GetNext() == nullptr))
                kinds["jumps"] += int(pBarline->GetJumps().size());
        }
        // Measure 0 of each system is the one examined. Kinds standing in another measure of the
        // system would not show up in the counts.
        const CMeasure* pMeasure = pSystem->GetMeasure(0);
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            // The style record is asked for on text chunks alone, because the cast is valid for no
            // other tag. Fingerings and figured bass are text chunks too, and the style name is
            // what tells them from ordinary words.
            const tagETextStyle* pStyle =
                pChunk->GetTag() == TAG_TEXT ? static_cast<const CTextChunk*>(pChunk)->GetStyleRecord() : nullptr;
            if (pStyle != nullptr && (std::string(pStyle->name) == kFingeringStyleName
                                      || std::string(pStyle->name) == kFiguredBassStyleName)) {
                // Fingerings and figures by their lines, top first.
                const CTextLines& text = static_cast<const CTextChunk*>(pChunk)->GetText();
                // The lines are joined with " | " so that their order is part of the key. The
                // fixture's chord of E with finger 2 and G with finger 4 gives "fingering 4 | 2",
                // the upper note's finger first; the reverse order would be another key and fail
                // the comparison.
                std::string lines;
                for (int i = 0; i < text.GetLineCount(); ++i)
                    lines += (i > 0 ? " | " : "") + QString::fromStdU32String(text.GetLine(i)).toStdString();
                ++kinds[(std::string(pStyle->name) == kFingeringStyleName ? "fingering " : "figures ") + lines];
                // Leaves the loop step here, so a fingering or a figure is not counted again among
                // the texts and text lines.
                continue;
            }
            // Whatever text has neither of the two styles arrives here, including text with no
            // style record at all.
            if (pChunk->GetTag() == TAG_TEXT) {
                const CTextLines& text = static_cast<const CTextChunk*>(pChunk)->GetText();
                ++kinds["texts"];
                kinds["text lines"] += text.GetLineCount();
                // A smaller pitch position lies lower, and anything under this bound is taken as
                // standing below the staff. The same bound is used for the pedal words in a later
                // test.
                kinds["texts below"] += pChunk->GetPitchPos() < 0x08800000 ? 1 : 0;
            }
            kinds["rehearsal marks"] += pChunk->GetTag() == TAG_REHEARSAL_MARK ? 1 : 0;
            kinds["breath marks"] += pChunk->GetTag() == TAG_BREATH ? 1 : 0;
            kinds["pedal line steps"] += pChunk->GetTag() == TAG_PEDAL_STEP ? 1 : 0;
            if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL) {
                const auto* pDynamics = static_cast<const CDynaSymbolChunk*>(pChunk);
                // Level 12 is how the plain sfz is recognised. A mark with a name of its own gets
                // its own key from that name and its level, such as "dynamics sempre pp at level
                // 4", so a wrong level shows up as well as a wrong name.
                if (pDynamics->GetLevel() == 12)
                    ++kinds["sfz"];
                if (!pDynamics->GetUncommonName().IsEmpty())
                    ++kinds[std::string("dynamics ") + pDynamics->GetUncommonName().GetString() + " at level "
                            + std::to_string(pDynamics->GetLevel())];
            }
            // Directions, breaths and dynamics are done at this point. What follows looks at the
            // columns of notes, and the cast gives null for any other chunk.
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
            if (pEvent == nullptr)
                continue;
            // Both notes of the fixture's last chord carry an arpeggiate element, yet the count
            // must be 1, since the arpeggio belongs to the whole column and not to the single
            // note.
            if (pEvent->GetArpeggio() != nullptr && pEvent->GetArpeggio()->GetKind() == 1)
                ++kinds["arpeggios with arrows"];
            // Voice 0 is the one read. A voice entry that is not a chord fails the cast and is
            // skipped, and so is an empty one, because dynamic_cast on null gives null.
            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0));
            if (pChord == nullptr)
                continue;
            // In these slots zero means no mark, a negative value a mark above and a positive one
            // a mark below. The tests for turns and mordents rely on the sign, while inverted
            // mordents are counted on either side.
            const ArticulationSet& marks = pChord->GetArticulations();
            kinds["turns above"] += marks[ArticulationSet::TURN] < 0 ? 1 : 0;
            // The cast to BYTE matters for the upper accidental: held in a signed 8-bit slot, 128
            // reads as -128 and would never equal 128. Both slots must match, so a turn with the
            // sharp and the flat exchanged is not counted.
            kinds["turn accidentals sharp above flat below"] +=
                BYTE(marks[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE]) == 128
                        && BYTE(marks[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW]) == 32
                    ? 1
                    : 0;
            kinds["mordents below"] += marks[ArticulationSet::MORDENT] > 0 ? 1 : 0;
            kinds["inverted mordents"] += marks[ArticulationSet::INVERTED_MORDENT] != 0 ? 1 : 0;
            // For bowing the size of the value picks the bow and the sign the side: -2 is an
            // up-bow above, -1 a down-bow above. A bow below the staff would match neither line.
            kinds["up-bows"] += marks[ArticulationSet::BOWING] == -2 ? 1 : 0;
            kinds["down-bows"] += marks[ArticulationSet::BOWING] == -1 ? 1 : 0;
            for (const CTrillChunkData* pTrill : pChord->GetTrills()) {
                // A trill can span several chords, and it is counted at the first of its stems so
                // that it appears once. The number of stems goes into the key: the fixture's wavy
                // line from A over B to C gives "trills over 3 with a sharp".
                if (pTrill->GetStems().front() == pChord)
                    ++kinds["trills over " + std::to_string(pTrill->GetStems().size())
                            + (pTrill->GetAccidental() == TRILL_SHARP ? " with a sharp" : "")];
            }
            for (const CNoteChunk* pNote : pChord->GetNotes()) {
                // Kind 0 is the ordinary head and is left out, so the table lists the special
                // heads alone.
                if (pNote->GetHeadKind() != 0)
                    ++kinds["head kind " + std::to_string(pNote->GetHeadKind())];
                // The line is asked for on one side of the note, so it is found from one of its
                // two ends. In the fixture the G ends a glissando and begins a slide, and the
                // total is 2, not 4.
                kinds["glissandi"] += pNote->GetGlissando(1) != nullptr ? 1 : 0;
            }
        }
    }
    return kinds;
}

// Comparing maps compares their keys as well, so an unexpected kind fails the test just as a
// missing one does. The three texts with four lines are "poco rit." over "dolce", the words below
// the staff, and the line left from the da capo direction, which also gives the one jump. The
// sharp sign is a string of its own because a hex escape would otherwise swallow the digit 6 after
// it.
const std::map<std::string, int> kFixtureKinds = {
    {"arpeggios with arrows", 1}, {"breath marks", 1}, {"down-bows", 1}, {"glissandi", 2}, {"head kind 1", 1}, {"head kind 4", 1},
    {"fingering 3", 1}, {"fingering 1", 1}, {"fingering 4 | 2", 1}, {"figures \xE2\x99\xAF" "6 | 4/", 1},
    {"dynamics sfp at level 15", 1}, {"dynamics sempre pp at level 4", 1},
    {"head kind 5", 1}, {"inverted mordents", 1}, {"jumps", 1}, {"mordents below", 1}, {"pedal line steps", 3}, {"rehearsal marks", 1},
    {"sfz", 1}, {"text lines", 4}, {"texts", 3}, {"texts below", 1}, {"trills over 1", 1}, {"trills over 3 with a sharp", 1},
    {"turn accidentals sharp above flat below", 1}, {"turns above", 1}, {"up-bows", 1}};

// Takes the map by value and removes the zero entries that CountKinds leaves behind. Without this
// a count of 0 for an absent kind would differ from the expected table, which has no such key.
std::map<std::string, int> Present(std::map<std::string, int> kinds)
{
    std::erase_if(kinds, [](const auto& kind) { return kind.second == 0; });
    return kinds;
}

// Returns nothing because ASSERT_TRUE leaves the function with a bare return. A failed open
// therefore ends this helper but not the test that called it. The file is flushed and closed when
// QFile goes out of scope, before the caller reads it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Runs the same fixture along two paths, through an export and a new import and through a save and
// a new opening, and compares each result with the one fixed table. A kind lost on the first
// import cannot hide behind two results that merely agree with each other.
TEST(MusicXmlNotations, EveryKindTheScoreHoldsComesInGoesOutAndComesInAgain)
{
    ImportedScore first(Fixture());
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(Present(CountKinds(first.Score())), kFixtureKinds);

    const std::string exported = ExportedText(&first.Score());
    // A wavy line by its start and stop alone (MuseScore 3 refuses
    // "continue").
    EXPECT_EQ(CountOf(exported, "<wavy-line "), 2);
    EXPECT_EQ(CountOf(exported, "\"continue\""), 0);
    // Reads the exported text and not the fixture, so what is counted next has been through the
    // writer once and the reader twice.
    ImportedScore second(exported);
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(Present(CountKinds(second.Score())), kFixtureKinds);
    // Nothing the export wrote was refused: all of it had a home.
    EXPECT_EQ(std::string(second.Importer().NotImportedSummary().GetString()), "");

    CScore reopened;
    // The save starts from the first score, not from the one read out of the export, so a failure
    // here points at the ROZ file and not at the MusicXML writer.
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    EXPECT_EQ(Present(CountKinds(reopened)), kFixtureKinds);
}

// Checks the sentence the user gets, word for word: its count, its singular, how two kinds are
// joined, and its translation.
TEST(MusicXmlNotations, WhatTheScoreCannotHoldIsNamedWithItsCount)
{
    ImportedScore imported(Fixture());
    ASSERT_TRUE(imported.Result());
    // The two refused things are the circle-dot head on the E of the third measure and the bracket
    // that starts the fourth. Both lie in a file that otherwise comes in, so the import still
    // succeeds.
    EXPECT_EQ(std::string(imported.Importer().NotImportedSummary().GetString()),
              "1 note head of another shape and 1 bracket line were not imported.");

    ImportedScore one(OnePart({"<attributes><divisions>1</divisions></attributes>"
                               + Direction("<direction-type><dynamics><other-dynamics>espr.</other-dynamics>"
                                           "</dynamics></direction-type>")
                               + Note("C", 5, 4, "whole")}));
    // An other-dynamics element is not refused as such: the fixture's "sempre pp" comes in at
    // level 4. "espr." is refused and counted as a dynamics mark.
    EXPECT_EQ(std::string(one.Importer().NotImportedSummary().GetString()),
              "1 dynamics mark of another kind was not imported.");

    // Keys the score cannot show: the notes keep their pitches, the user
    // is told.
    const struct {
        const char* pszKey;
        int nPosition; // the quarter before which the key stands
        const char* pszSummary;
    } kKeys[] = {
        {"<key><key-step>F</key-step><key-alter>1</key-alter><key-step>B</key-step><key-alter>-1</key-alter></key>", 0,
         "1 non-traditional key signature (its notes keep their pitches) was not imported."},
        {"<key><fifths>9</fifths></key>", 0,
         "1 key signature beyond seven sharps or flats (its notes keep their pitches) was not imported."},
        {"<key><fifths>2</fifths></key>", 1,
         "1 key change inside a measure (it holds from the next measure) was not imported."},
    };
    // The key goes in before the first or the second of two quarters. Two sharps are a key the
    // score can show, so in the third case it is the place inside the measure that is reported,
    // not the key.
    for (const auto& key : kKeys) {
        const std::string attributes = std::string("<attributes>") + key.pszKey + "</attributes>";
        ImportedScore keyed(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                     + (key.nPosition == 0 ? attributes : "") + Note("F", 4, 1, "quarter")
                                     + (key.nPosition == 1 ? attributes : "") + Note("F", 4, 1, "quarter")}));
        // A key that cannot be shown must not make the import fail. The summary is the one place
        // where the loss appears.
        ASSERT_TRUE(keyed.Result()) << key.pszKey;
        EXPECT_EQ(std::string(keyed.Importer().NotImportedSummary().GetString()), key.pszSummary) << key.pszKey;
    }

    // In German, kinds and sentence alike.
    QTranslator translator;
    // The translation file is looked for beside the test program, in its translations folder. If
    // it is not there, the test ends before a translator is installed.
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    // The importer is the one that gave the English sentence above, so the summary is put together
    // in the current language at the time of the call. The text is copied before the translator is
    // removed again.
    const std::string german = imported.Importer().NotImportedSummary().GetString();
    // The translator is installed for the whole application, so it has to go before any other test
    // compares English text.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(german, "1 Notenkopf anderer Form und 1 Klammerlinie wurden nicht importiert.");
}

// Gives fourteen chords one mark each and compares the complete set of further marks on every
// chord, so a mark that lands in the wrong slot is caught as well as one that is lost.
TEST(MusicXmlNotations, FurtherArticulationsStringMarksAndJazzLinesComeInGoOutAndSurviveASave)
{
    // Each mark on a chord of its own: the side it comes in on (the stems
    // point up, so the unplaced articulations stand below, at the heads;
    // string marks stand above).
    const struct {
        const char* pszNotations;
        // nFurther is the slot in the further marks, nValue what must stand in it. The sign gives
        // the side, negative above and positive below. The size is 1 except for the artificial
        // harmonic, where it is 2, so 2 means an artificial harmonic below the notes.
        int nFurther;
        int nValue;
    } kMarks[] = {
        {"<articulations><staccatissimo/></articulations>", ArticulationSet::STACCATISSIMO, 1},
        {"<articulations><spiccato placement=\"above\"/></articulations>", ArticulationSet::SPICCATO, -1},
        {"<articulations><stress placement=\"below\"/></articulations>", ArticulationSet::STRESS, 1},
        {"<articulations><unstress placement=\"above\"/></articulations>", ArticulationSet::UNSTRESS, -1},
        {"<articulations><soft-accent placement=\"above\"/></articulations>", ArticulationSet::SWELL_ACCENT, -1},
        {"<technical><harmonic/></technical>", ArticulationSet::HARMONIC, -1},
        {"<technical><harmonic placement=\"below\"><artificial/><sounding-pitch/></harmonic></technical>",
         ArticulationSet::HARMONIC, 2},
        {"<technical><open-string/></technical>", ArticulationSet::OPEN_STRING, -1},
        {"<technical><stopped placement=\"below\"/></technical>", ArticulationSet::STOPPED, 1},
        {"<technical><snap-pizzicato/></technical>", ArticulationSet::SNAP_PIZZICATO, -1},
        {"<articulations><scoop/></articulations>", ArticulationSet::SCOOP, 1},
        {"<articulations><plop line-shape=\"curved\"/></articulations>", ArticulationSet::PLOP, 1},
        {"<articulations><doit/></articulations>", ArticulationSet::DOIT, 1},
        {"<articulations><falloff/></articulations>", ArticulationSet::FALLOFF, 1},
    };
    // Quarters, four to the measure; the last measure filled with plain ones.
    std::vector<std::string> measures;
    // Sixteen quarters fill four measures. The fourteen marks take the first fourteen, and the
    // last two stay plain, so they also show that a chord without marks comes in as a chord.
    // Divisions and time are stated in the first measure and hold for the others.
    for (size_t i = 0; i < 16; ++i) {
        if (i % 4 == 0)
            measures.push_back(i == 0 ? "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4"
                                        "</beat-type></time></attributes>"
                                      : "");
        // The stem direction is fixed because the side of an articulation without a placement
        // depends on it. With the stem left open the expected signs would rest on the beam and
        // stem rules instead.
        measures.back() += Note("E", 4, 1, "quarter",
                                "<stem>up</stem>" + (i < std::size(kMarks) ? Notations(kMarks[i].pszNotations) : ""));
    }
    // The marks of each chord, by measure.
    const auto marksOf = [](const CScore& score) {
        // One array per chord in the order of measures and columns. Returning whole arrays lets
        // the three scores be compared with a single equality.
        std::vector<std::array<signed char, ArticulationSet::kFurtherSize>> found;
        const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            for (const CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(0)->GetChunks()) {
                const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                if (const auto* pChord = pEvent != nullptr ? dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0))
                                                           : nullptr)
                    found.push_back(pChord->GetArticulations().further);
            }
        }
        return found;
    };
    ImportedScore first(OnePart(measures));
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(std::string(first.Importer().NotImportedSummary().GetString()), "");
    const auto marks = marksOf(first.Score());
    // The count has to be right before the loop below indexes into the list; a missing chord would
    // otherwise shift all later marks or read past the end.
    ASSERT_EQ(marks.size(), 16u);
    for (size_t i = 0; i < std::size(kMarks); ++i) {
        // Starts with all slots at zero and sets the one that is expected. Comparing the full
        // array then also proves that the mark did not set a second slot.
        std::array<signed char, ArticulationSet::kFurtherSize> expected{};
        expected[size_t(kMarks[i].nFurther)] = static_cast<signed char>(kMarks[i].nValue);
        EXPECT_EQ(marks[i], expected) << kMarks[i].pszNotations;
    }

    const std::string exported = ExportedText(&first.Score());
    // Two harmonics came in, one with the artificial child and one with no child at all. The
    // export spells out both kinds, so the bare one goes out as natural.
    EXPECT_EQ(CountOf(exported, "<artificial/>"), 1);
    EXPECT_EQ(CountOf(exported, "<natural/>"), 1);
    ImportedScore second(exported);
    ASSERT_TRUE(second.Result());
    // The side must survive as well, although most marks in the source had no placement: the
    // values read from the export are compared with the ones found after the first import.
    EXPECT_EQ(marksOf(second.Score()), marks);

    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    EXPECT_EQ(marksOf(reopened), marks);
}

TEST(MusicXmlNotations, WordsWithDashesAreTheScoresWordLineBothWays)
{
    // "cresc." and "dim." with dashes in one direction, the dashes' stop in
    // a later one; plain "crescendo" is the line's own word; dashes without
    // words have no home.
    const auto line = [](const char* pszWords, const char* pszNumber, const char* pszPlacement) {
        // Words and dashes are two direction-type elements of the same direction. That is what
        // ties the word to its line.
        return Direction(std::string("<direction-type><words>") + pszWords + "</words></direction-type>"
                             + "<direction-type><dashes type=\"start\" number=\"" + pszNumber + "\"/></direction-type>",
                         pszPlacement);
    };
    // A stop carries the number alone. It finds its line by that number, since it has neither
    // words nor a placement of its own to go by.
    const auto stop = [](const char* pszNumber) {
        return Direction(std::string("<direction-type><dashes type=\"stop\" number=\"") + pszNumber
                         + "\"/></direction-type>");
    };
    ImportedScore first(OnePart({
        "<attributes><divisions>1</divisions></attributes>" + line("cresc.", "1", "below") + Note("C", 5, 2, "half")
            + line("dim.", "2", "above") + Note("C", 5, 2, "half"),
        stop("1") + Note("D", 5, 2, "half") + stop("2") + line("crescendo", "1", "below") + Note("D", 5, 2, "half"),
        stop("1") + Direction("<direction-type><dashes type=\"start\"/></direction-type>") + Note("E", 5, 4, "whole")
            + Direction("<direction-type><dashes type=\"stop\"/></direction-type>"),
    }));
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(std::string(first.Importer().NotImportedSummary().GetString()), "1 dashed line was not imported.");
    // Kind, words, side and the columns each line spans.
    const auto lines = [](const CScore& score) {
        // A multiset, because the order in which the staff keeps its lines is not part of the
        // test, while two equal lines would still count as two.
        std::multiset<std::string> found;
        const CStaff* pStaff = score.GetPart(score.GetPartCount() - 1)->GetSystemManager()->GetStaff(0);
        for (const CLongChunkData* pData : pStaff->GetLongChunks()) {
            // The staff's long chunks can be of other kinds as well; those that are not crescendo
            // lines fail the cast and are passed over.
            const auto* pLine = dynamic_cast<const CCrescendoChunkData*>(pData);
            if (pLine == nullptr)
                continue;
            std::vector<CVerticalEventChunk*> events;
            // The length is taken as the number of columns the line covers, which does not change
            // when the spacing does.
            pLine->ForEachCoveredEvent(
                [&events](CVerticalEventChunk* pEvent) { events.push_back(pEvent); });
            found.insert(std::to_string(pLine->GetSubtype()) + " \"" + pLine->GetUncommonName().GetString() + "\" "
                         + (DWORD(pLine->GetValue()) > 0x08800600 ? "above" : "below") + " over "
                         + std::to_string(events.size()));
        }
        return found;
    };
    // A line reaches the column at which its stop stands. "cresc." begins at the first C and stops
    // before the first D, so it covers C, C and D, which is 3. "dim." covers C, D and D.
    // "crescendo" covers the last D and the E, and its name is empty because the line supplies
    // that word itself.
    const std::multiset<std::string> expected = {"1 \"cresc.\" below over 3", "2 \"dim.\" above over 3",
                                                  "1 \"\" below over 2"};
    EXPECT_EQ(lines(first.Score()), expected);

    const std::string exported = ExportedText(&first.Score());
    // Three lines, three starts: the dashes without words were refused on the way in and must not
    // come back. The empty name of the third line is written out as the full word, as the check
    // for "crescendo" shows.
    EXPECT_EQ(CountOf(exported, "<dashes type=\"start\""), 3);
    EXPECT_EQ(CountOf(exported, "<wedge "), 0) << "the word line is no wedge";
    EXPECT_EQ(CountOf(exported, ">crescendo</words>"), 1);
    ImportedScore second(exported);
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(lines(second.Score()), expected);
    EXPECT_EQ(std::string(second.Importer().NotImportedSummary().GetString()), "");
}

// Covers the default of each element too: a breath mark without text is a comma, and a caesura
// without text is the plain one.
TEST(MusicXmlNotations, BreathMarksKeepTheirShapesAndACaesuraIsOne)
{
    const struct {
        const char* pszMark;
        // Several spellings share one shape. A thick caesura comes in as the plain caesura, so
        // that difference is not carried into the score.
        int nShape;
    } kMarks[] = {{"<breath-mark/>", BREATH_COMMA},         {"<breath-mark>comma</breath-mark>", BREATH_COMMA},
                  {"<breath-mark>tick</breath-mark>", BREATH_TICK}, {"<breath-mark>upbow</breath-mark>", BREATH_UP_BOW},
                  {"<breath-mark>salzedo</breath-mark>", BREATH_SALZEDO}, {"<caesura/>", BREATH_CAESURA},
                  {"<caesura>curved</caesura>", BREATH_CAESURA_CURVED}, {"<caesura>thick</caesura>", BREATH_CAESURA}};
    std::vector<std::string> measures;
    std::vector<int> expected;
    for (const auto& mark : kMarks) {
        // Every mark has a measure to itself on a whole note, so the list of shapes follows the
        // order of the table. The attributes go into the first measure alone.
        measures.push_back(std::string(measures.empty() ? "<attributes><divisions>1</divisions></attributes>" : "")
                           + Note("C", 5, 4, "whole", Notations(std::string("<articulations>") + mark.pszMark
                                                                + "</articulations>")));
        expected.push_back(mark.nShape);
    }
    // The shapes, and whether a caesura crosses the top line.
    const auto shapes = [](const CScore& score) {
        std::vector<int> found;
        const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            for (const CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(0)->GetChunks()) {
                if (pChunk->GetTag() != TAG_BREATH)
                    continue;
                const int nShape = static_cast<const CBreathChunk*>(pChunk)->GetSubtype();
                const bool bCaesura = nShape == BREATH_CAESURA || nShape == BREATH_CAESURA_CURVED;
                // This check sits inside the lambda, so the height is tested for the imported
                // score, the one read from the export and the reopened one alike. The two caesuras
                // share one height and the other breath marks another.
                EXPECT_EQ(DWORD(pChunk->GetPitchPos()),
                          bCaesura ? CBreathChunk::kCaesuraPitchPos : CBreathChunk::kDefaultPitchPos);
                found.push_back(nShape);
            }
        }
        return found;
    };
    ImportedScore first(OnePart(measures));
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(shapes(first.Score()), expected);
    EXPECT_EQ(std::string(first.Importer().NotImportedSummary().GetString()), "");
    ImportedScore second(ExportedText(&first.Score()));
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(shapes(second.Score()), expected);
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    EXPECT_EQ(shapes(reopened), expected);
}

// An octave line changes how a note is written and not how it sounds. Both sides are checked, the
// place on the staff and the pitch played, along with the kind of the line.
TEST(MusicXmlNotations, ThreeOctaveLinesWriteTheirNotesThreeOctavesFromWhatTheyPlay)
{
    // C5 plain, then C8 under a 22ma and C1 under a 22mb: written C5 and C4.
    const auto shift = [](const char* pszType) {
        // The type tells which way the written notes are moved: "down" writes them lower than they
        // sound, which is the 22ma, and "up" is the 22mb. Size 22 stands for three octaves.
        return Direction(std::string("<direction-type><octave-shift type=\"") + pszType + "\" size=\"22\"/></direction-type>");
    };
    // Each shift stands directly before its note and the stop directly after it, so one line
    // covers one note. The first C has no line and serves as the reference for the other two.
    ImportedScore first(OnePart({"<attributes><divisions>1</divisions><time><beats>3</beats><beat-type>4</beat-type>"
                                 "</time><clef><sign>G</sign><line>2</line></clef></attributes>"
                                 + Note("C", 5, 1, "quarter") + shift("down") + Note("C", 8, 1, "quarter") + shift("stop")
                                 + shift("up") + Note("C", 1, 1, "quarter") + shift("stop")}));
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(std::string(first.Importer().NotImportedSummary().GetString()), "");
    // Steps from the first note, the pitches played, the lines' kinds.
    const auto read = [](ImportedScore& imported) {
        std::vector<int> found;
        int first = -1;
        for (const CVerticalEventChunk* pEvent : imported.Events(0, 0)) {
            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0));
            if (pChord == nullptr || pChord->GetNotes().empty())
                continue;
            const CNoteChunk* pNote = pChord->GetNotes()[0];
            // The pitch word holds more than the place on the staff, so the rest is masked off
            // before the difference is taken.
            const int position = int(pNote->GetPitchWord() & PITCH_WORD_POSITION_MASK);
            // The -1 marks that no note has been seen yet. Later notes keep the first one's
            // position as their zero.
            first = first < 0 ? position : first;
            found.push_back(position - first);
            found.push_back(pNote->GetSoundingPitch(false));
        }
        for (const CLongChunkData* pData : imported.Manager()->GetStaff(0)->GetLongChunks()) {
            if (const auto* pLine = dynamic_cast<const CAll8ChunkData*>(pData))
                found.push_back(pLine->GetCreationParameter());
        }
        return found;
    };
    // Read in pairs: the plain C5 is 0 steps and pitch 72. The C8 is written C5, again 0 steps,
    // and plays 72 + 36 = 108. The C1 is written C4, seven steps lower, and plays 60 - 36 = 24.
    // The two line kinds follow.
    const std::vector<int> expected = {0, 72, 0, 108, -7, 24, OTTAVA_ALTA | OTTAVA_THREE_OCTAVES,
                                       OTTAVA_BASSA | OTTAVA_THREE_OCTAVES};
    EXPECT_EQ(read(first), expected);
    const std::string exported = ExportedText(&first.Score());
    // Two lines, each with a start and a stop, and the size stands on all four.
    EXPECT_EQ(CountOf(exported, "size=\"22\""), 4);
    ImportedScore second(exported);
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(read(second), expected);
    // A ROZ file keeps the lines' three octaves.
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    std::vector<int> kinds;
    for (const CLongChunkData* pData : reopened.GetPart(0)->GetSystemManager()->GetStaff(0)->GetLongChunks()) {
        if (const auto* pLine = dynamic_cast<const CAll8ChunkData*>(pData))
            kinds.push_back(pLine->GetCreationParameter());
    }
    // Takes the last two expected values, the line kinds, and leaves out the notes' positions and
    // pitches.
    EXPECT_EQ(kinds, std::vector<int>(expected.end() - 2, expected.end()));
}

// Five texts take part: title, composer, subtitle, lyricist and rights. They are compared in that
// order after the import, after the export and after the save.
TEST(MusicXmlNotations, TheFirstPagesTextsBeyondTitleAndComposerComeInGoOutAndSurviveASave)
{
    // The texts come from three places: the work element, the identification and a credit. The
    // subtitle has just the credit as its source.
    const std::string header = "<work><work-title>Songs</work-title></work>"
                               "<identification><creator type=\"composer\">W. Byrd</creator>"
                               "<creator type=\"lyricist\">Anon.</creator><rights>(c) Y. Z.</rights>"
                               "<rights>Public domain.</rights></identification>"
                               "<credit page=\"1\"><credit-type>subtitle</credit-type>"
                               "<credit-words>for four voices</credit-words></credit>";
    std::string text = OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole")});
    // The header elements have to stand before the part list, so they are inserted at that tag in
    // a finished file.
    text.insert(text.find("<part-list>"), header);
    const auto texts = [](const CScore& score) {
        return std::vector<std::string>{score.GetTitle().GetString(), score.GetComposer().GetString(),
                                        score.GetSubtitle().GetString(), score.GetLyricist().GetString(),
                                        score.GetRights().GetString()};
    };
    // The two rights elements become one text with a line break between them, and this break must
    // come through the export and the save as well.
    const std::vector<std::string> expected = {"Songs", "W. Byrd", "for four voices", "Anon.",
                                               "(c) Y. Z.\nPublic domain."};
    ImportedScore first(text);
    ASSERT_TRUE(first.Result());
    EXPECT_EQ(texts(first.Score()), expected);
    ImportedScore second(ExportedText(&first.Score()));
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(texts(second.Score()), expected);
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    EXPECT_EQ(texts(reopened), expected);

    // Credits alone name them too.
    std::string credited = OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole")});
    // This file has neither a work nor an identification, so the credit-type alone decides which
    // text the words belong to.
    credited.insert(credited.find("<part-list>"),
                    "<credit page=\"1\"><credit-type>lyricist</credit-type><credit-words>Anon.</credit-words></credit>"
                    "<credit page=\"1\"><credit-type>rights</credit-type><credit-words>(c) Y. Z.</credit-words>"
                    "</credit>");
    ImportedScore fromCredits(credited);
    ASSERT_TRUE(fromCredits.Result());
    // Title, composer and subtitle must stay empty: credits of other types are not to be taken for
    // them.
    EXPECT_EQ(texts(fromCredits.Score()), (std::vector<std::string>{"", "", "", "Anon.", "(c) Y. Z."}));
}

// Checks the save alone, with no export. Each chord has a value longer than a whole note and one
// of the further marks, so both pieces of data have to be read back from the same chord.
TEST(MusicXmlNotations, ABreveAndALongaKeepTheirValuesAndFurtherMarksThroughASave)
{
    // The longa's mark and the further marks both end a chord's record.
    ImportedScore imported(OnePart({
        "<attributes><divisions>1</divisions><time><beats>8</beats><beat-type>4</beat-type></time></attributes>"
            + Note("C", 5, 8, "breve", Notations("<articulations><staccatissimo placement=\"above\"/></articulations>")),
        "<attributes><time><beats>16</beats><beat-type>4</beat-type></time></attributes>"
            + Note("D", 5, 16, "long", Notations("<technical><stopped placement=\"above\"/></technical>")),
    }));
    ASSERT_TRUE(imported.Result());
    const auto chords = [](const CScore& score) {
        std::vector<std::string> found;
        const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j) {
            for (const CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(0)->GetChunks()) {
                const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
                const auto* pChord = pEvent != nullptr ? dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0)) : nullptr;
                if (pChord == nullptr)
                    continue;
                const auto& further = pChord->GetArticulations().further;
                // The key is the duration code, then the staccatissimo slot, then the stopped
                // slot. Both slots are shown for both chords, so a mark that moved from one chord
                // to the other would be seen.
                found.push_back(std::to_string(pChord->GetDurationCode()) + " "
                                + std::to_string(further[ArticulationSet::STACCATISSIMO]) + " "
                                + std::to_string(further[ArticulationSet::STOPPED]));
            }
        }
        return found;
    };
    // The breve has duration code 1 and the longa -1. Both marks are placed above and so read -1,
    // which makes "1 -1 0" for the breve with its staccatissimo and "-1 0 -1" for the longa with
    // its stopped mark.
    const std::vector<std::string> expected = {"1 -1 0", "-1 0 -1"};
    EXPECT_EQ(chords(imported.Score()), expected);
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
    EXPECT_EQ(chords(reopened), expected);
}

// Every head shape the score draws comes in, with its fill, goes out under
// one name and survives a save; the shape notes are the shapes they name.
TEST(MusicXmlNotations, HeadShapesComeInWithTheirFillGoOutAndSurviveASave)
{
    const struct {
        // The text begins inside the opening tag, which is why a head without attributes starts
        // with ">".
        const char* pszHead; // the notehead element's attributes and value
        const char* pszType;
        // Without a filled attribute the note's type decides: a slash is solid on a quarter and
        // open on a half. With the attribute the type no longer matters, so the arrow down on a
        // half stays solid. A circle-x has one kind whatever the attribute says.
        int nKind;
        // Different names for one shape go out under a single name: "la" as square, "do" as
        // triangle, "cross" as x, and the open "so" as normal. The open normal head on a half is
        // just what a half looks like, so no notehead element is written for it.
        const char* pszWritten; // what the export writes back; "" nothing
    } kCases[] = {
        {">slash", "quarter", CNoteChunk::HEAD_SLASH, " filled=\"yes\">slash"},
        {" filled=\"no\">slash", "quarter", CNoteChunk::HEAD_SLASH_OPEN, " filled=\"no\">slash"},
        {">slash", "half", CNoteChunk::HEAD_SLASH_OPEN, " filled=\"no\">slash"},
        {">square", "quarter", CNoteChunk::HEAD_SQUARE, " filled=\"yes\">square"},
        {" filled=\"no\">la", "quarter", CNoteChunk::HEAD_SQUARE_OPEN, " filled=\"no\">square"},
        {" filled=\"no\">circle-x", "quarter", CNoteChunk::HEAD_CIRCLE_X, ">circle-x"},
        {">inverted triangle", "half", CNoteChunk::HEAD_TRIANGLE_INVERTED_OPEN, " filled=\"no\">inverted triangle"},
        {">arrow up", "quarter", CNoteChunk::HEAD_ARROW_UP, " filled=\"yes\">arrow up"},
        {" filled=\"yes\">arrow down", "half", CNoteChunk::HEAD_ARROW_DOWN, " filled=\"yes\">arrow down"},
        {">back slashed", "quarter", CNoteChunk::HEAD_BACK_SLASHED, " filled=\"yes\">back slashed"},
        {" filled=\"no\">slashed", "quarter", CNoteChunk::HEAD_SLASHED_OPEN, " filled=\"no\">slashed"},
        {">cluster", "quarter", CNoteChunk::HEAD_CLUSTER, " filled=\"yes\">cluster"},
        {">re", "half", CNoteChunk::HEAD_RE_OPEN, " filled=\"no\">re"},
        {">fa", "quarter", CNoteChunk::HEAD_FA, " filled=\"yes\">fa"},
        {" filled=\"no\">ti", "quarter", CNoteChunk::HEAD_TI_OPEN, " filled=\"no\">ti"},
        {">do", "quarter", CNoteChunk::HEAD_TRIANGLE, " filled=\"yes\">triangle"},
        {">cross", "quarter", CNoteChunk::HEAD_CROSS, ">x"},
        {" filled=\"no\">so", "quarter", CNoteChunk::HEAD_NORMAL_OPEN, " filled=\"no\">normal"},
        {" filled=\"no\">normal", "half", CNoteChunk::HEAD_NORMAL, ""},
        {">none", "quarter", CNoteChunk::HEAD_NONE, ">none"},
        {">none", "whole", CNoteChunk::HEAD_NONE, ">none"},
    };
    for (const auto& c : kCases) {
        // The duration must agree with the type. With one division to the quarter that is 4, 2 or
        // 1, and any type other than whole or half is treated as a quarter.
        const int nDuration = std::string(c.pszType) == "whole" ? 4 : std::string(c.pszType) == "half" ? 2 : 1;
        ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                        + Note("E", 5, nDuration, c.pszType,
                                               std::string("<notehead") + c.pszHead + "</notehead>")}));
        ASSERT_TRUE(imported.Result()) << c.pszHead;
        // Returns the kind of the first note in the first chord of the score's first system. If
        // there is no chord, it falls through to -1 after the loop.
        const auto kind = [](const CScore& score) {
            const CMeasure* pMeasure = score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
            for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
                if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                    if (const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0)))
                        return pChord->GetNotes().front()->GetHeadKind();
            return -1;
        };
        EXPECT_EQ(kind(imported.Score()), c.nKind) << c.pszHead << " on a " << c.pszType;
        EXPECT_EQ(std::string(imported.Importer().NotImportedSummary().GetString()), "") << c.pszHead;

        const std::string exported = ExportedText(&imported.Score());
        const size_t at = exported.find("<notehead");
        // Nine is the length of "<notehead", so the cut keeps the attributes, the ">" and the
        // value, in the same form as the table. An element filled="yes" with the value slash
        // yields the text from the blank before "filled" up to "slash". Without the element the
        // result is empty, which is the expected answer for the normal head.
        const std::string written =
            at == std::string::npos ? "" : exported.substr(at + 9, exported.find("</notehead>", at) - at - 9);
        EXPECT_EQ(written, c.pszWritten) << c.pszHead << " on a " << c.pszType;
        ImportedScore again(exported);
        ASSERT_TRUE(again.Result());
        EXPECT_EQ(kind(again.Score()), c.nKind) << c.pszHead << " exported and read again";
        // A fresh score for each case, so no head can be left over from the case before.
        CScore reopened;
        ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
        EXPECT_EQ(kind(reopened), c.nKind) << c.pszHead << " saved and opened again";
    }
}

// A fermata keeps its shape and side through the export and a save; the
// normal one is written without text, as before.
TEST(MusicXmlNotations, FermataShapesComeInGoOutAndSurviveASave)
{
    // The empty string is the normal fermata. The order must match the expected list further down,
    // where the shapes are compared by position.
    const char* kShapes[] = {"", "angled", "square", "double-angled", "double-square", "double-dot", "half-curve"};
    std::string measure = "<attributes><divisions>1</divisions><time><beats>7</beats><beat-type>4</beat-type></time>"
                          "</attributes>";
    for (int i = 0; i < 7; ++i) {
        // The sides alternate, so a shape and a side mixed up between neighbours would show: even
        // places are upright, odd ones inverted. Seven quarters fill the 7/4 measure exactly.
        const std::string type = i % 2 == 0 ? "upright" : "inverted";
        measure += Note("C", 5, 1, "quarter",
                        Notations("<fermata type=\"" + type + "\">" + kShapes[i] + "</fermata>"));
    }
    ImportedScore imported(OnePart({measure}));
    ASSERT_TRUE(imported.Result());
    // Asks the voice entry itself without casting it to a chord, since the fermata is held there.
    const auto fermatas = [](const CScore& score) {
        std::vector<int> found;
        const CMeasure* pMeasure = score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks())
            if (const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk))
                if (const auto* pChord = pEvent->GetVoiceChunk(0))
                    found.push_back(pChord->GetFermata());
        return found;
    };
    // The constant gives the shape and the sign the side, negative for upright and positive for
    // inverted. Place 1 is angled and inverted and so reads +FERMATA_ANGLED; place 2 is square and
    // upright and reads -FERMATA_SQUARE.
    const std::vector<int> expected = {-FERMATA_NORMAL, FERMATA_ANGLED, -FERMATA_SQUARE, FERMATA_DOUBLE_ANGLED,
                                       -FERMATA_DOUBLE_SQUARE, FERMATA_DOUBLE_DOT, -FERMATA_HALF_CURVE};
    EXPECT_EQ(fermatas(imported.Score()), expected);
    const std::string exported = ExportedText(&imported.Score());
    // One match also shows that the other upright fermatas carry their shape as text, because an
    // empty element would have been counted here too.
    EXPECT_EQ(CountOf(exported, "<fermata type=\"upright\"/>"), 1);
    EXPECT_EQ(CountOf(exported, "<fermata type=\"inverted\">double-dot</fermata>"), 1);
    ImportedScore again(exported);
    ASSERT_TRUE(again.Result());
    EXPECT_EQ(fermatas(again.Score()), expected);
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
    EXPECT_EQ(fermatas(reopened), expected);
}

// Three fingering elements of one note are kept as a single line of text, and the export has to
// take that line apart again into the same three elements.
TEST(MusicXmlNotations, AFingerChangedOnTheNoteAndAnotherChoiceOfFingerGoBackAsTheyCame)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                    + Note("C", 5, 4, "whole",
                                           Notations("<technical><fingering>5</fingering><fingering substitution="
                                                     "\"yes\">3</fingering><fingering alternate=\"yes\">2</fingering>"
                                                     "</technical>"))}));
    ASSERT_TRUE(imported.Result());
    // Stays null if the measure has no text chunk, which the check after the loop catches before
    // the pointer is used.
    const CTextChunk* pText = nullptr;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            pText = static_cast<const CTextChunk*>(pChunk);
    }
    ASSERT_NE(pText, nullptr);
    ASSERT_EQ(pText->GetText().GetLineCount(), 1);
    // The dash joins the finger that replaces the first one on the held note, and the brackets
    // enclose the alternative. All three share one line because they belong to one note; the
    // fingers of a chord stand on lines of their own instead.
    EXPECT_EQ(QString::fromStdU32String(pText->GetText().GetLine(0)).toStdString(), "5-3(2)");
    EXPECT_EQ(std::string(pText->GetStyleRecord()->name), kFingeringStyleName);
    const std::string exported = ExportedText(&imported.Score());
    // The first finger goes out with no attribute, the other two with the attribute that the dash
    // or the brackets stand for.
    EXPECT_NE(exported.find("<fingering>5</fingering>"), std::string::npos);
    EXPECT_NE(exported.find("<fingering substitution=\"yes\">3</fingering>"), std::string::npos);
    EXPECT_NE(exported.find("<fingering alternate=\"yes\">2</fingering>"), std::string::npos);
    // Written with the note, never as words as well.
    EXPECT_EQ(exported.find("<words"), std::string::npos);
}

TEST(MusicXmlNotations, WordsAndFingeringsStayWithTheirNotesWhenTheColumnsAreSpaced)
{
    // Words before the third quarter and a fingering on the fourth: the
    // spacing moves the notes far from the places their times first gave
    // them (a file of one division a quarter places them a few units
    // apart), and the texts go along.
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                    "</time></attributes>"
                                    + Note("C", 5, 1, "quarter") + Note("D", 5, 1, "quarter")
                                    + Direction("<direction-type><words>dolce</words></direction-type>")
                                    + Note("E", 5, 1, "quarter")
                                    + Note("F", 5, 1, "quarter", Notations("<technical><fingering>4</fingering>"
                                                                           "</technical>"))}));
    ASSERT_TRUE(imported.Result());
    // Both lists follow the order of the chunks in the measure. The checks below rely on it: the
    // first text is taken for the words and the second for the fingering.
    std::vector<int> events;
    std::vector<int> texts;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_VERTICAL_EVENT)
            events.push_back(pChunk->GetPosition());
        else if (pChunk->GetTag() == TAG_TEXT)
            texts.push_back(pChunk->GetPosition());
    }
    ASSERT_EQ(events.size(), 4u);
    ASSERT_EQ(texts.size(), 2u);
    // The words belong to the third quarter, so they must lie beyond the second column and no
    // further right than the third. The fingering must share the exact position of its note, the
    // fourth.
    EXPECT_GT(texts[0], events[1]);
    EXPECT_LE(texts[0], events[2]);
    EXPECT_EQ(texts[1], events[3]);
}

// Two signs with no counterpart of their own are brought in as something the score does have. The
// summary therefore stays empty, although neither comes in under its own name.
TEST(MusicXmlNotations, ADetachedLegatoIsTenutoAndStaccatoAndTheMiddlePedalItsWords)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                    + Direction("<direction-type><pedal type=\"sostenuto\"/></direction-type>", "below")
                                    + Note("C", 5, 4, "whole",
                                           Notations("<articulations><detached-legato placement=\"below\"/>"
                                                     "</articulations>"))}));
    ASSERT_TRUE(imported.Result());
    EXPECT_TRUE(imported.Importer().NotImportedSummary().IsEmpty());
    const ArticulationSet& marks = imported.Chord(0, 0, 0, 0)->GetArticulations();
    // One element sets two marks, and the placement "below" applies to both, hence the positive
    // sign for each.
    EXPECT_GT(marks[ArticulationSet::STACCATO], 0);
    EXPECT_GT(marks[ArticulationSet::TENUTO], 0);
    std::vector<std::string> texts;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        // The bound keeps texts above the staff out of the list, so the pedal's words must have
        // come in below, as the direction asked.
        if (pChunk->GetTag() == TAG_TEXT && pChunk->GetPitchPos() < 0x08800000)
            texts.push_back(QString::fromStdU32String(static_cast<const CTextChunk*>(pChunk)->GetText().GetLine(0))
                                .toStdString());
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Sost. Ped."});
}

// The number of a lyric is a name and need not be a figure. Lines are told apart by it, and two
// voices that use the same number must not overwrite each other.
TEST(MusicXmlNotations, LyricLinesNamedInsteadOfNumberedAreVersesOfTheirOwn)
{
    const auto lyric = [](const char* pszNumber, const char* pszText) {
        return std::string("<lyric number=\"") + pszNumber + "\"><syllabic>single</syllabic><text>" + pszText
               + "</text></lyric>";
    };
    // The second note sings just the second verse. Its syllable has to land in the second line,
    // not move up into the first because that one is empty there.
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                    + Note("C", 5, 2, "half", lyric("part1verse1", "one") + lyric("part1verse2", "two"))
                                    + Note("D", 5, 2, "half", lyric("part1verse2", "four"))}));
    ASSERT_TRUE(imported.Result());
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 2u);
    std::vector<std::string> first;
    for (const LyricSyllable& syllable : events[0]->GetLyrics())
        first.emplace_back(syllable.Text.GetString());
    EXPECT_EQ(first, (std::vector<std::string>{"one", "two"}));
    // The list must reach at least the second entry before it is indexed. A longer list would be
    // accepted, since the test is about where "four" stands.
    ASSERT_GE(events[1]->GetLyrics().size(), 2u);
    EXPECT_STREQ(events[1]->GetLyrics()[1].Text, "four");

    // Two voices of a staff singing their verse 1 at the same notes (as
    // 42a of the public suite): each keeps its words, in a line of its own.
    const auto voiced = [&](const char* pszStep, int nVoice, const char* pszText) {
        // The voice element goes in front of the lyric, the order the format has for a note's
        // children.
        return Note(pszStep, 5, 2, "half", "<voice>" + std::to_string(nVoice) + "</voice>" + lyric("1", pszText));
    };
    // Voice 1 sings two halves, then the backup of 4 divisions returns to the start of the
    // measure, so voice 2 falls on the same two columns.
    ImportedScore two(OnePart({"<attributes><divisions>1</divisions></attributes>" + voiced("E", 1, "high")
                               + voiced("F", 1, "er") + "<backup><duration>4</duration></backup>"
                               + voiced("C", 2, "low") + voiced("D", 2, "est")}));
    ASSERT_TRUE(two.Result());
    std::vector<std::string> words;
    for (const CVerticalEventChunk* pEvent : two.Events(0, 0)) {
        for (const LyricSyllable& syllable : pEvent->GetLyrics())
            words.emplace_back(syllable.Text.GetString());
    }
    // The words are read column by column, and within a column line by line. Voice 1 has the upper
    // line both times, so "high" and "low" come first, then "er" and "est".
    EXPECT_EQ(words, (std::vector<std::string>{"high", "low", "er", "est"}));
}

// Follows one archive through writing, reading from disk and reading from memory, then tries
// broken copies of it, and last a well-formed archive with a broken score inside.
TEST(MusicXmlNotations, CompressedFilesAreReadAndWritten)
{
    QTemporaryDir dir;
    ImportedScore imported(Fixture());
    ASSERT_TRUE(imported.Result());
    const QString archive = dir.filePath("song.mxl");
    ASSERT_TRUE(ExportMusicXmlTask(nullptr, &imported.Score(), CString(archive.toUtf8().constData())));

    // The uncompressed media type first, where readers look for it: the
    // first local header's name and then its bytes.
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    // A zip local header has 30 fixed bytes before the name. "mimetype" is 8 long, so with no
    // extra field its content begins at 38, and the media type is 34 long. The bytes can be read
    // there just because the entry is stored and not compressed.
    EXPECT_EQ(bytes.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(bytes.mid(38, 34), QByteArray("application/vnd.recordare.musicxml"));

    CScore again;
    CString strNotImported;
    ASSERT_TRUE(ImportMusicXmlFile(&again, archive.toUtf8().constData(), nullptr, &strNotImported));
    EXPECT_EQ(Present(CountKinds(again)), kFixtureKinds);
    EXPECT_TRUE(strNotImported.IsEmpty());

    struct Case {
        const char* pszName;
        QByteArray bytes;
        const char* pszCause;
    };
    // A zip keeps its directory at the end, so the first half of a good archive has lost it. The
    // second case is the four signature bytes and nothing more; the length is given explicitly for
    // that reason.
    const Case cases[] = {
        {"cut.mxl", bytes.left(bytes.size() / 2), "not a readable zip archive"},
        {"nothing.mxl", QByteArray("PK\x03\x04", 4), "not a readable zip archive"},
    };
    // The archive's bytes in memory read as the file does.
    CQVXmlDocument fromMemory;
    ASSERT_TRUE(LoadMusicXmlArchiveFromMemory(&fromMemory, bytes.constData(), size_t(bytes.size())));
    ASSERT_NE(fromMemory.GetRoot(), nullptr);
    EXPECT_TRUE(fromMemory.GetRoot()->IsNamed("score-partwise"));
    // Each broken archive goes through the file reader, the memory reader and the full import. The
    // two readers must name the same cause, and the import must fail as well.
    for (const Case& c : cases) {
        WriteBytes(dir.filePath(c.pszName), c.bytes);
        CQVXmlDocument tree;
        XmlLoadError error;
        EXPECT_FALSE(LoadMusicXmlTree(&tree, dir.filePath(c.pszName).toUtf8().constData(), &error)) << c.pszName;
        EXPECT_NE(std::string(error.strMessage.GetString()).find(c.pszCause), std::string::npos)
            << c.pszName << ": " << error.strMessage.GetString();
        CQVXmlDocument memoryTree;
        XmlLoadError memoryError;
        EXPECT_FALSE(LoadMusicXmlArchiveFromMemory(&memoryTree, c.bytes.constData(), size_t(c.bytes.size()), &memoryError));
        EXPECT_NE(std::string(memoryError.strMessage.GetString()).find(c.pszCause), std::string::npos)
            << c.pszName << ": " << memoryError.strMessage.GetString();
        CScore score;
        EXPECT_FALSE(ImportMusicXmlFile(&score, dir.filePath(c.pszName).toUtf8().constData())) << c.pszName;
    }

    // A damaged score inside a sound archive is refused with its own line.
    const QString damaged = dir.filePath("damaged.mxl");
    // The archive itself is written by the program's own writer and can be opened. What is broken
    // is the score text in it, where b is never closed.
    ASSERT_TRUE(WriteMusicXmlArchive(damaged.toUtf8().constData(), "<a>\n<b>\n</a>", 13));
    CQVXmlDocument tree;
    XmlLoadError error;
    EXPECT_FALSE(LoadMusicXmlTree(&tree, damaged.toUtf8().constData(), &error));
    // The closing tag of a on the third line meets the b that is still open. The line is counted
    // within the score's text, so the user can find the place after unpacking the file.
    EXPECT_EQ(error.nLine, 3);
    EXPECT_EQ(std::string(error.strMessage.GetString()), "mismatched tag");
}

TEST(MusicXmlNotations, TheExportWritesWellFormedText)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole"),
                                    Note("D", 5, 4, "whole")}));
    ASSERT_TRUE(imported.Result());
    CMeasure* pMeasure = imported.Measure(0, 0);
    CTextChunk* pText = nullptr;
    {
        // The text is put in directly, with no import, because an XML file could not carry the
        // characters tried below. The transaction ends with this block, before the text is filled
        // and exported; the pointer is kept beyond it.
        CTransaction transaction(nullptr, nullptr, imported.Score().GetIdCounter());
        transaction.SetScoreOverride(&imported.Score());
        pText = transaction.InsertText(pMeasure, 10);
    }
    ASSERT_NE(pText, nullptr);
    // Typed with a carriage return, a bell and an escape.
    pText->SetTextData(CTextLines("dolce\r\ncresc.\x07\x1B poco", 0));
    const std::string exported = ExportedText(&imported.Score());
    // The carriage return and line feed together become a single line break, written as a
    // character reference. The bell and the escape are dropped, since XML 1.0 allows neither of
    // them, not even as references.
    EXPECT_EQ(CountOf(exported, "dolce&#10;cresc. poco"), 1);
    ImportedScore again(exported);
    // Reading the text back is the real test of its form: a forbidden character left in it would
    // make the reader refuse the file.
    ASSERT_TRUE(again.Result());
    for (const CMeasureChunk* pChunk : again.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            EXPECT_EQ(static_cast<const CTextChunk*>(pChunk)->GetText().GetLineCount(), 2);
    }
}

TEST(MusicXmlNotations, APartRepeatedUnderItsIdIsReadOnce)
{
    std::string text = OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole")});
    // The second part uses the id of the first and the same measure number, but holds other notes.
    // Two whole notes are used so that a second reading would leave traces both at the first
    // column and after it.
    text.insert(text.find("</score-partwise>"), "<part id=\"P1\"><measure number=\"1\">" + Note("E", 5, 4, "whole")
                                                    + Note("F", 5, 4, "whole") + "</measure></part>");
    ImportedScore imported(text);
    ASSERT_TRUE(imported.Result());
    // A second column would mean that the F of the repeated part had been read.
    ASSERT_EQ(imported.Events(0, 0).size(), 1u);
    ASSERT_NE(imported.Chord(0, 0, 0, 0), nullptr);
    // The E of the repeated part falls on the same moment as the C. Had it been read, it could
    // have joined the C as a second note of the chord without adding a column, so the notes are
    // counted as well.
    EXPECT_EQ(imported.Chord(0, 0, 0, 0)->GetNotes().size(), 1u);
}
