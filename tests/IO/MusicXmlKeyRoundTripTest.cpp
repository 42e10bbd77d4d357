// Keys and the pitches they alter through the MusicXML import, a save and
// reopening of the score file, and the export: a note the file alters
// without printing an accidental keeps its pitch under any key.
#include "MusicXmlImportSupport.h"
#include "IO/MusicXmlExporter.h"
#include "Score/KeySignature.h"
#include "Score/Note.h"
#include "Score/RozStream.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;
using namespace qv::test;

namespace {

// One measure as a file says it: the key in fifths in force at its end and
// its pitched notes as step, alteration and octave ("C-1/4").
struct MeasureReading {
    int nFifths = 0;
    std::vector<std::string> pitches;
    bool operator==(const MeasureReading&) const = default;
};

void PrintTo(const MeasureReading& reading, std::ostream* pOut)
{
    *pOut << "key " << reading.nFifths << ":";
    for (const std::string& pitch : reading.pitches)
        *pOut << " " << pitch;
}

std::vector<MeasureReading> ReadMeasures(const std::string& text)
{
    std::vector<MeasureReading> measures;
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    int nFifths = 0;
    std::string step;
    std::string octave;
    int nAlter = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"pitch" && !measures.empty()) {
            measures.back().pitches.push_back(step + std::to_string(nAlter) + "/" + octave);
            nAlter = 0;
        }
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"measure")
            measures.push_back({nFifths, {}});
        else if (xml.name() == u"fifths" && !measures.empty())
            measures.back().nFifths = nFifths = xml.readElementText().toInt();
        else if (xml.name() == u"step")
            step = xml.readElementText().toStdString();
        else if (xml.name() == u"alter")
            nAlter = xml.readElementText().toInt();
        else if (xml.name() == u"octave")
            octave = xml.readElementText().toStdString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return measures;
}

// The same read from the score: each column's key in force on the first
// staff and its notes' alterations, spelled as in the file.
std::vector<MeasureReading> ReadScore(CSystemManager* pManager)
{
    static const char* const kSteps[] = {"C", "D", "E", "F", "G", "A", "B"};
    std::vector<MeasureReading> measures;
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        CMeasure* pMeasure = pManager->GetSystem(i)->GetMeasure(0);
        MeasureReading reading;
        if (const CKeySignatureChunk* pKey = pMeasure->GetKeySignature())
            reading.nFifths = pKey->GetFifths();
        for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk);
            for (int slot = 0; pEvent != nullptr && slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot))) {
                    for (CNoteChunk* pNote : pChord->GetNotes()) {
                        const int n = pNote->RefreshDiatonicStep();
                        reading.pitches.push_back(kSteps[((n % 7) + 7) % 7] + std::to_string(pNote->RefreshAlteration())
                                                  + "/" + std::to_string(n / 7 - 1));
                    }
                }
            }
        }
        measures.push_back(reading);
    }
    return measures;
}

// Import, the score, the score saved and opened again, and its export each
// read as the file reads.
void ExpectKeysAndPitchesSurvive(const std::string& original, const std::vector<MeasureReading>& expected)
{
    ImportedScore imported(original);
    ASSERT_TRUE(imported.Result());
    EXPECT_EQ(ReadScore(imported.Manager()), expected) << "import";
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
    EXPECT_EQ(ReadScore(reopened.GetPart(reopened.GetPartCount() - 1)->GetSystemManager()), expected) << "reopened";
    EXPECT_EQ(ReadMeasures(ExportedText(&reopened, reopened.GetPartCount() - 1)), expected) << "export";
}

} // namespace

// The suite's key signatures, seven flats to seven sharps, each a measure in
// major and one in minor, over a C that no accidental alters: in the keys of
// C flat and G flat and from D major on that C needs its natural.
TEST(MusicXmlKeyRoundTrip, EveryKeyOfTheSuiteKeepsItsMeasuresAndTheirPitches)
{
    QFile file(QString(QV_SHARED_DATA_DIR) + "/musicxml-suite/13a-KeySignatures.xml");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string original = file.readAll().toStdString();
    const std::vector<MeasureReading> expected = ReadMeasures(original);
    ASSERT_EQ(expected.size(), 30u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].nFifths, int(i / 2) - 7);
        EXPECT_EQ(expected[i].pitches, std::vector<std::string>{"C0/4"});
    }
    ExpectKeysAndPitchesSurvive(original, expected);
}

// Within a measure the accidentals before a note decide its pitch, across
// voices in time order: a note the file alters the way the key or an earlier
// accidental already does takes no sign, one that differs takes the sign of
// its own alteration (natural, sharp, flat, doubled), and a tie carries its
// first note's alteration into the next measure.
TEST(MusicXmlKeyRoundTrip, UnprintedAlterationsTakeTheSignsThatKeepThem)
{
    const auto note = [](const char* pszStep, int nAlter, int nDuration, const char* pszType,
                         const std::string& strExtra = "") {
        return AlteredNote(pszStep, nAlter, 4, nDuration, pszType, strExtra);
    };
    const std::string key = "<key><fifths>1</fifths></key>";
    const std::string backup = "<backup><duration>4</duration></backup>";
    // The lower voice's G sharp stands before the upper voice's: read after
    // it, it still shows the sign.
    const std::string xml = OnePart(
        {Attributes(1, 4, 4, key) + note("F", 1, 1, "quarter") + note("F", 0, 1, "quarter")
             + note("G", 1, 1, "quarter") + note("B", -1, 1, "quarter") + backup
             + note("G", 1, 2, "half", "<voice>2</voice>") + note("A", 0, 2, "half", "<voice>2</voice>"),
         note("E", -2, 2, "half") + note("C", 2, 2, "half", "<tie type=\"start\"/>"),
         note("C", 2, 4, "whole", "<tie type=\"stop\"/>")});
    ImportedScore imported(xml);
    ASSERT_TRUE(imported.Result());
    // The signs each measure shows, its notes in time order.
    std::vector<std::vector<int>> signs;
    for (int i = 0; i < imported.Manager()->GetSystemCount(); ++i) {
        signs.emplace_back();
        for (CVerticalEventChunk* pEvent : imported.Events(0, i)) {
            for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
                if (auto* pChord = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(slot)))
                    signs.back().push_back(pChord->GetNotes().front()->GetAccidental());
            }
        }
    }
    EXPECT_EQ(signs, (std::vector<std::vector<int>>{
                         {0, ACCIDENTAL_SHARP, ACCIDENTAL_NATURAL, 0, 0, ACCIDENTAL_FLAT},
                         {ACCIDENTAL_DOUBLE_FLAT, ACCIDENTAL_DOUBLE_SHARP},
                         {0}}));
    ExpectKeysAndPitchesSurvive(xml, {{1, {"F1/4", "G1/4", "F0/4", "G1/4", "A0/4", "B-1/4"}},
                                      {1, {"E-2/4", "C2/4"}},
                                      {1, {"C2/4"}}});
}
