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
#include "Score/DynaSymbol.h"
#include "Score/ETextStyleMgr.h"
#include "Score/Jump.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/Text.h"
#include "Score/TextLines.h"
#include "Score/Trill.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <QTemporaryDir>

#include <map>
#include <string>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

std::string Notations(const std::string& strInner)
{
    return "<notations>" + strInner + "</notations>";
}

std::string Direction(const std::string& strTypes, const char* pszPlacement = "above", const std::string& strAfter = "")
{
    return std::string("<direction placement=\"") + pszPlacement + "\">" + strTypes + strAfter + "</direction>";
}

// Every kind the score holds, over four measures of quarters; beside them a
// few it does not.
std::string Fixture()
{
    const std::string a = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
                          "<clef><sign>G</sign><line>2</line></clef></attributes>";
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
            + Note("E", 4, 1, "quarter", "<notehead>slash</notehead>"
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
    std::map<std::string, int> kinds;
    const CSystemManager* pManager = score.GetPart(score.GetPartCount() - 1)->GetSystemManager();
    for (int j = 0; j < pManager->GetSystemCount(); ++j) {
        const CSystem* pSystem = pManager->GetSystem(j);
        for (const CBarlineChunk* pBarline : {pSystem->GetLeftBarline(), pSystem->GetRightBarline()}) {
            if (pBarline != nullptr && (pBarline == pSystem->GetLeftBarline() || pSystem->GetNext() == nullptr))
                kinds["jumps"] += int(pBarline->GetJumps().size());
        }
        const CMeasure* pMeasure = pSystem->GetMeasure(0);
        for (const CMeasureChunk* pChunk : pMeasure->GetChunks()) {
            const tagETextStyle* pStyle =
                pChunk->GetTag() == TAG_TEXT ? static_cast<const CTextChunk*>(pChunk)->GetStyleRecord() : nullptr;
            if (pStyle != nullptr && (std::string(pStyle->name) == kFingeringStyleName
                                      || std::string(pStyle->name) == kFiguredBassStyleName)) {
                // Fingerings and figures by their lines, top first.
                const CTextLines& text = static_cast<const CTextChunk*>(pChunk)->GetText();
                std::string lines;
                for (int i = 0; i < text.GetLineCount(); ++i)
                    lines += (i > 0 ? " | " : "") + QString::fromStdU32String(text.GetLine(i)).toStdString();
                ++kinds[(std::string(pStyle->name) == kFingeringStyleName ? "fingering " : "figures ") + lines];
                continue;
            }
            if (pChunk->GetTag() == TAG_TEXT) {
                const CTextLines& text = static_cast<const CTextChunk*>(pChunk)->GetText();
                ++kinds["texts"];
                kinds["text lines"] += text.GetLineCount();
                kinds["texts below"] += pChunk->GetPitchPos() < 0x08800000 ? 1 : 0;
            }
            kinds["rehearsal marks"] += pChunk->GetTag() == TAG_REHEARSAL_MARK ? 1 : 0;
            kinds["breath marks"] += pChunk->GetTag() == TAG_BREATH ? 1 : 0;
            kinds["pedal line steps"] += pChunk->GetTag() == TAG_PEDAL_STEP ? 1 : 0;
            if (pChunk->GetTag() == TAG_DYNAMICS_SYMBOL) {
                const auto* pDynamics = static_cast<const CDynaSymbolChunk*>(pChunk);
                if (pDynamics->GetLevel() == 12)
                    ++kinds["sfz"];
                if (!pDynamics->GetUncommonName().IsEmpty())
                    ++kinds[std::string("dynamics ") + pDynamics->GetUncommonName().GetString() + " at level "
                            + std::to_string(pDynamics->GetLevel())];
            }
            const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
            if (pEvent == nullptr)
                continue;
            if (pEvent->GetArpeggio() != nullptr && pEvent->GetArpeggio()->GetKind() == 1)
                ++kinds["arpeggios with arrows"];
            const auto* pChord = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0));
            if (pChord == nullptr)
                continue;
            const ArticulationSet& marks = pChord->GetArticulations();
            kinds["turns above"] += marks[ArticulationSet::TURN] < 0 ? 1 : 0;
            kinds["turn accidentals sharp above flat below"] +=
                BYTE(marks[ArticulationSet::ORNAMENT_ACCIDENTAL_ABOVE]) == 128
                        && BYTE(marks[ArticulationSet::ORNAMENT_ACCIDENTAL_BELOW]) == 32
                    ? 1
                    : 0;
            kinds["mordents below"] += marks[ArticulationSet::MORDENT] > 0 ? 1 : 0;
            kinds["inverted mordents"] += marks[ArticulationSet::INVERTED_MORDENT] != 0 ? 1 : 0;
            kinds["up-bows"] += marks[ArticulationSet::BOWING] == -2 ? 1 : 0;
            kinds["down-bows"] += marks[ArticulationSet::BOWING] == -1 ? 1 : 0;
            for (const CTrillChunkData* pTrill : pChord->GetTrills()) {
                if (pTrill->GetStems().front() == pChord)
                    ++kinds["trills over " + std::to_string(pTrill->GetStems().size())
                            + (pTrill->GetAccidental() == TRILL_SHARP ? " with a sharp" : "")];
            }
            for (const CNoteChunk* pNote : pChord->GetNotes()) {
                if (pNote->GetHeadKind() != 0)
                    ++kinds["head kind " + std::to_string(pNote->GetHeadKind())];
                kinds["glissandi"] += pNote->GetGlissando(1) != nullptr ? 1 : 0;
            }
        }
    }
    return kinds;
}

const std::map<std::string, int> kFixtureKinds = {
    {"arpeggios with arrows", 1}, {"breath marks", 1}, {"down-bows", 1}, {"glissandi", 2}, {"head kind 1", 1}, {"head kind 4", 1},
    {"fingering 3", 1}, {"fingering 1", 1}, {"fingering 4 | 2", 1}, {"figures \xE2\x99\xAF" "6 | 4/", 1},
    {"dynamics sfp at level 15", 1}, {"dynamics sempre pp at level 4", 1},
    {"head kind 5", 1}, {"inverted mordents", 1}, {"jumps", 1}, {"mordents below", 1}, {"pedal line steps", 3}, {"rehearsal marks", 1},
    {"sfz", 1}, {"text lines", 4}, {"texts", 3}, {"texts below", 1}, {"trills over 1", 1}, {"trills over 3 with a sharp", 1},
    {"turn accidentals sharp above flat below", 1}, {"turns above", 1}, {"up-bows", 1}};

std::map<std::string, int> Present(std::map<std::string, int> kinds)
{
    std::erase_if(kinds, [](const auto& kind) { return kind.second == 0; });
    return kinds;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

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
    ImportedScore second(exported);
    ASSERT_TRUE(second.Result());
    EXPECT_EQ(Present(CountKinds(second.Score())), kFixtureKinds);
    // Nothing the export wrote was refused: all of it had a home.
    EXPECT_EQ(std::string(second.Importer().NotImportedSummary().GetString()), "");

    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&first.Score(), &reopened));
    EXPECT_EQ(Present(CountKinds(reopened)), kFixtureKinds);
}

TEST(MusicXmlNotations, WhatTheScoreCannotHoldIsNamedWithItsCount)
{
    ImportedScore imported(Fixture());
    ASSERT_TRUE(imported.Result());
    EXPECT_EQ(std::string(imported.Importer().NotImportedSummary().GetString()),
              "1 note head of another shape and 1 bracket line were not imported.");

    ImportedScore one(OnePart({"<attributes><divisions>1</divisions></attributes>"
                               + Direction("<direction-type><dynamics><other-dynamics>espr.</other-dynamics>"
                                           "</dynamics></direction-type>")
                               + Note("C", 5, 4, "whole")}));
    EXPECT_EQ(std::string(one.Importer().NotImportedSummary().GetString()),
              "1 dynamics mark of another kind was not imported.");

    // A three-octave line comes in as the score's two-octave line, its
    // notes sounding as written.
    ImportedScore lines(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                 + Direction("<direction-type><octave-shift type=\"down\" size=\"22\"/></direction-type>")
                                 + Note("C", 8, 4, "whole")
                                 + Direction("<direction-type><octave-shift type=\"stop\" size=\"22\"/></direction-type>")}));
    EXPECT_EQ(std::string(lines.Importer().NotImportedSummary().GetString()),
              "1 three-octave line (22ma, 22mb) as such (it came in as 15ma or 15mb) was not imported.");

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
    for (const auto& key : kKeys) {
        const std::string attributes = std::string("<attributes>") + key.pszKey + "</attributes>";
        ImportedScore keyed(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                     + (key.nPosition == 0 ? attributes : "") + Note("F", 4, 1, "quarter")
                                     + (key.nPosition == 1 ? attributes : "") + Note("F", 4, 1, "quarter")}));
        ASSERT_TRUE(keyed.Result()) << key.pszKey;
        EXPECT_EQ(std::string(keyed.Importer().NotImportedSummary().GetString()), key.pszSummary) << key.pszKey;
    }

    // In German, kinds and sentence alike.
    QTranslator translator;
    ASSERT_TRUE(translator.load(QCoreApplication::applicationDirPath() + "/translations/Quavermill_de.qm"));
    QCoreApplication::installTranslator(&translator);
    const std::string german = imported.Importer().NotImportedSummary().GetString();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(german, "1 Notenkopf anderer Form und 1 Klammerlinie wurden nicht importiert.");
}

TEST(MusicXmlNotations, AFingerChangedOnTheNoteAndAnotherChoiceOfFingerGoBackAsTheyCame)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                    + Note("C", 5, 4, "whole",
                                           Notations("<technical><fingering>5</fingering><fingering substitution="
                                                     "\"yes\">3</fingering><fingering alternate=\"yes\">2</fingering>"
                                                     "</technical>"))}));
    ASSERT_TRUE(imported.Result());
    const CTextChunk* pText = nullptr;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            pText = static_cast<const CTextChunk*>(pChunk);
    }
    ASSERT_NE(pText, nullptr);
    ASSERT_EQ(pText->GetText().GetLineCount(), 1);
    EXPECT_EQ(QString::fromStdU32String(pText->GetText().GetLine(0)).toStdString(), "5-3(2)");
    EXPECT_EQ(std::string(pText->GetStyleRecord()->name), kFingeringStyleName);
    const std::string exported = ExportedText(&imported.Score());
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
    EXPECT_GT(texts[0], events[1]);
    EXPECT_LE(texts[0], events[2]);
    EXPECT_EQ(texts[1], events[3]);
}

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
    EXPECT_GT(marks[ArticulationSet::STACCATO], 0);
    EXPECT_GT(marks[ArticulationSet::TENUTO], 0);
    std::vector<std::string> texts;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT && pChunk->GetPitchPos() < 0x08800000)
            texts.push_back(QString::fromStdU32String(static_cast<const CTextChunk*>(pChunk)->GetText().GetLine(0))
                                .toStdString());
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Sost. Ped."});
}

TEST(MusicXmlNotations, LyricLinesNamedInsteadOfNumberedAreVersesOfTheirOwn)
{
    const auto lyric = [](const char* pszNumber, const char* pszText) {
        return std::string("<lyric number=\"") + pszNumber + "\"><syllabic>single</syllabic><text>" + pszText
               + "</text></lyric>";
    };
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
    ASSERT_GE(events[1]->GetLyrics().size(), 2u);
    EXPECT_STREQ(events[1]->GetLyrics()[1].Text, "four");

    // Two voices of a staff singing their verse 1 at the same notes (as
    // 42a of the public suite): each keeps its words, in a line of its own.
    const auto voiced = [&](const char* pszStep, int nVoice, const char* pszText) {
        return Note(pszStep, 5, 2, "half", "<voice>" + std::to_string(nVoice) + "</voice>" + lyric("1", pszText));
    };
    ImportedScore two(OnePart({"<attributes><divisions>1</divisions></attributes>" + voiced("E", 1, "high")
                               + voiced("F", 1, "er") + "<backup><duration>4</duration></backup>"
                               + voiced("C", 2, "low") + voiced("D", 2, "est")}));
    ASSERT_TRUE(two.Result());
    std::vector<std::string> words;
    for (const CVerticalEventChunk* pEvent : two.Events(0, 0)) {
        for (const LyricSyllable& syllable : pEvent->GetLyrics())
            words.emplace_back(syllable.Text.GetString());
    }
    EXPECT_EQ(words, (std::vector<std::string>{"high", "low", "er", "est"}));
}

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
    const Case cases[] = {
        {"cut.mxl", bytes.left(bytes.size() / 2), "not a readable zip archive"},
        {"nothing.mxl", QByteArray("PK\x03\x04", 4), "not a readable zip archive"},
    };
    // The archive's bytes in memory read as the file does.
    CQVXmlDocument fromMemory;
    ASSERT_TRUE(LoadMusicXmlArchiveFromMemory(&fromMemory, bytes.constData(), size_t(bytes.size())));
    ASSERT_NE(fromMemory.GetRoot(), nullptr);
    EXPECT_TRUE(fromMemory.GetRoot()->IsNamed("score-partwise"));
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
    ASSERT_TRUE(WriteMusicXmlArchive(damaged.toUtf8().constData(), "<a>\n<b>\n</a>", 13));
    CQVXmlDocument tree;
    XmlLoadError error;
    EXPECT_FALSE(LoadMusicXmlTree(&tree, damaged.toUtf8().constData(), &error));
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
        CTransaction transaction(nullptr, nullptr, imported.Score().GetIdCounter());
        transaction.SetScoreOverride(&imported.Score());
        pText = transaction.InsertText(pMeasure, 10);
    }
    ASSERT_NE(pText, nullptr);
    // Typed with a carriage return, a bell and an escape.
    pText->SetTextData(CTextLines("dolce\r\ncresc.\x07\x1B poco", 0));
    const std::string exported = ExportedText(&imported.Score());
    EXPECT_EQ(CountOf(exported, "dolce&#10;cresc. poco"), 1);
    ImportedScore again(exported);
    ASSERT_TRUE(again.Result());
    for (const CMeasureChunk* pChunk : again.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            EXPECT_EQ(static_cast<const CTextChunk*>(pChunk)->GetText().GetLineCount(), 2);
    }
}

TEST(MusicXmlNotations, APartRepeatedUnderItsIdIsReadOnce)
{
    std::string text = OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 5, 4, "whole")});
    text.insert(text.find("</score-partwise>"), "<part id=\"P1\"><measure number=\"1\">" + Note("E", 5, 4, "whole")
                                                    + Note("F", 5, 4, "whole") + "</measure></part>");
    ImportedScore imported(text);
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Events(0, 0).size(), 1u);
    ASSERT_NE(imported.Chord(0, 0, 0, 0), nullptr);
    EXPECT_EQ(imported.Chord(0, 0, 0, 0)->GetNotes().size(), 1u);
}
