// The MusicXML import over documents written by hand: which files it takes,
// how parts become staves and measures become columns, where the readers of
// attributes, barlines and notes put what they read, and what damaged
// values do.
#include "MusicXmlImportSupport.h"
#include "Shell/Quavermill4Doc.h"

#include "Base/Logging.h"
#include "MIDI/MidiInstrument.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/GuitarChord.h"
#include "Score/KeySignature.h"
#include "Score/LongPedal.h"
#include "Score/Note.h"
#include "Score/Pagging/StaffLine.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/PedalMark.h"
#include "Score/PlayOrder.h"
#include "Score/Rest.h"
#include "Score/TempoMark.h"
#include "Score/TempoSymbol.h"
#include "Score/Text.h"
#include "Score/Slur.h"
#include "Score/TabNote.h"
#include "Score/TabStem.h"
#include "Score/Tie.h"
#include "Score/Tremolo.h"
#include "Score/TimeSignature.h"
#include "Score/Tuplet.h"
#include "UI/ProgressDlg.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Treble-clef staff positions of the pitch words of C4, E4 and G4.
constexpr DWORD kC4 = 0x87FFE;
constexpr DWORD kE4 = 0x88000;
constexpr DWORD kG4 = 0x88002;

std::vector<DWORD> PitchWords(const CStemChunk* pStem)
{
    std::vector<DWORD> words;
    for (const CNoteChunk* pNote : pStem->GetNotes())
        words.push_back(pNote->GetPitchWord());
    return words;
}

const std::string kTwoParts =
    "<score-partwise><part-list>"
    "<score-part id=\"P1\"><part-name>Flute</part-name><part-abbreviation>Fl.</part-abbreviation></score-part>"
    "<part-group type=\"start\"/>"
    "<score-part id=\"P2\"><part-name>Oboe</part-name></score-part></part-list>"
    "<part id=\"P1\"><measure/><measure/><measure><note><rest/><duration>4</duration></note></measure></part>"
    "<part id=\"P2\"><measure/><measure/><measure><note><rest/><duration>4</duration></note></measure></part>"
    "<part id=\"P9\"><measure/><measure/><measure/><measure/><measure/></part>"
    "</score-partwise>";

} // namespace

TEST(MusicXmlImport, OnlyScorePartwiseDocumentsWithContentAreTaken)
{
    EXPECT_TRUE(ImportedScore(OnePart({""})).Result());
    EXPECT_FALSE(ImportedScore("<score-timewise><part-list/></score-timewise>").Result());
    EXPECT_FALSE(ImportedScore("<score-partwise/>").Result());
    EXPECT_FALSE(ImportedScore("<score-partwise>   </score-partwise>").Result());
    EXPECT_FALSE(ImportedScore("<score-partwise><part-list>").Result());
}

TEST(MusicXmlImport, FileEntryRefusesUnreadableAndDamagedFiles)
{
    QTemporaryDir dir;
    const auto write = [&](const char* pszName, const std::string& bytes) {
        QFile file(dir.filePath(pszName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return dir.filePath(pszName).toStdString();
    };
    CScore good;
    EXPECT_TRUE(ImportMusicXmlFile(&good, write("good.xml", OnePart({Note("C", 4, 4, "whole")})).c_str()));
    ASSERT_EQ(good.GetPartCount(), 1);
    EXPECT_EQ(good.GetPart(0)->GetSystemManager()->GetStaffCount(), 1);
    // The import's transaction counted ids of its own and freed them: the
    // part goes on with the score's counter, not a freed one.
    EXPECT_EQ(good.GetPart(0)->GetSystemManager()->GetIdCounter(), good.GetIdCounter());

    // The document's import runs as a task of the progress dialog (here
    // without windows) and moves the score's change counter on.
    CProgressDlg::SetWindowlessTasks(true);
    CScore viaDialog;
    const int nCounter = viaDialog.GetChangeCounter();
    EXPECT_TRUE(ImportMusicXml(&viaDialog, nullptr, dir.filePath("good.xml").toStdString().c_str()));
    EXPECT_EQ(viaDialog.GetPartCount(), 1);
    EXPECT_NE(viaDialog.GetChangeCounter(), nCounter);
    EXPECT_FALSE(ImportMusicXml(&viaDialog, nullptr, dir.filePath("missing.xml").toStdString().c_str()));
    CProgressDlg::SetWindowlessTasks(false);

    const std::string document = OnePart({Note("C", 4, 4, "whole")});
    for (const std::string& path : {write("cut.xml", document.substr(0, document.size() / 2)),
                                    write("binary.xml", std::string("\x1F\x8B\x08\x00\x00", 5)),
                                    dir.filePath("missing.xml").toStdString()}) {
        CScore score;
        EXPECT_FALSE(ImportMusicXmlFile(&score, path.c_str())) << path;
    }
}

// A score named on the command line is read while the window is made: its
// import takes that tree once, never for another file, and a read-ahead
// that was dropped leaves the next import to read the file as it is then.
TEST(MusicXmlImport, AFileReadAheadIsImportedOnceAndNeverForAnotherFile)
{
    QTemporaryDir dir;
    const auto write = [&](const char* pszName, const std::string& bytes) {
        QFile file(dir.filePath(pszName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
        return dir.filePath(pszName).toStdString();
    };
    const std::string good = OnePart({Note("C", 4, 4, "whole")});
    const std::string a = write("a.xml", good);
    const std::string b = write("b.xml", kTwoParts);
    const auto staves = [](const char* pszFile) {
        CScore score;
        if (!ImportMusicXmlFile(&score, pszFile))
            return -1;
        return score.GetPart(0)->GetSystemManager()->GetStaffCount();
    };

    ReadMusicXmlAhead(a.c_str());
    EXPECT_EQ(staves(b.c_str()), 2);
    // The same file under another spelling of its name.
    ReadMusicXmlAhead(dir.filePath("./a.xml").toStdString().c_str());
    EXPECT_EQ(staves(a.c_str()), 1);
    // Taken once: the file as it is now is read again.
    const std::string cut = good.substr(0, good.size() / 2);
    write("a.xml", cut);
    EXPECT_EQ(staves(a.c_str()), -1);
    // A damaged file read ahead fails as when it is read.
    ReadMusicXmlAhead(a.c_str());
    EXPECT_EQ(staves(a.c_str()), -1);
    // Dropped: the import reads the file as it is then.
    write("a.xml", good);
    ReadMusicXmlAhead(a.c_str());
    DropMusicXmlReadAhead();
    write("a.xml", cut);
    EXPECT_EQ(staves(a.c_str()), -1);
}

TEST(MusicXmlImport, PartsBecomeStavesOfOnePartAndMeasuresColumns)
{
    ImportedScore imported(kTwoParts);
    ASSERT_TRUE(imported.Result());
    EXPECT_EQ(imported.Score().GetPartCount(), 1);
    // P9 is in no part list: its five measures add nothing.
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 2);
    EXPECT_EQ(imported.Manager()->GetSystemCount(), 3);
    EXPECT_STREQ(imported.Staff(0)->GetName(), "Flute");
    EXPECT_STREQ(imported.Staff(0)->GetAbbreviation(), "Fl.");
    EXPECT_STREQ(imported.Staff(1)->GetName(), "Oboe");
    // Measure 3 of both parts lands in column 3.
    for (int staff = 0; staff < 2; ++staff) {
        ASSERT_EQ(imported.Events(staff, 2).size(), 1u);
        EXPECT_NE(imported.Events(staff, 2)[0]->GetVoiceChunk(0), nullptr);
        EXPECT_TRUE(imported.Events(staff, 1).empty());
    }
    // The first column carries the import's line offset, and no indent of
    // its own: the line is indented as far as the names it prints need.
    EXPECT_EQ(imported.Manager()->GetSystem(0)->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), 0);
    EXPECT_EQ(imported.Manager()->GetSystem(0)->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), -2286);
}

TEST(MusicXmlImport, StavesOfOnePartAreBracketedAndNamedTogether)
{
    const std::string attributes = "<attributes><divisions>1</divisions><key><fifths>2</fifths></key>"
                                   "<time><beats>4</beats><beat-type>4</beat-type></time><staves>2</staves>"
                                   "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                   "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore imported(OnePart({attributes, "<attributes><key><fifths>-1</fifths></key></attributes>"}));
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 2);
    const int group = CStaff::FLAG_GRAND_STAFF;
    EXPECT_EQ(imported.Staff(0)->GetFlags() & 0x700, group | CStaff::FLAG_GRAND_STAFF_FIRST);
    EXPECT_EQ(imported.Staff(1)->GetFlags() & 0x700, group | CStaff::FLAG_GRAND_STAFF_LAST);
    EXPECT_STREQ(imported.Staff(1)->GetName(), "Music");
    // Names, title and composer in upright roman type, as the engravers of
    // such files print them (the standard styles are bold italic).
    for (const int nStyle : {TEXT_STYLE_TITLE, TEXT_STYLE_COMPOSER, TEXT_STYLE_PART_NAMES}) {
        EXPECT_EQ(imported.Score().GetTextStyles().GetStyle(nStyle)->font.lfItalic, 0) << nStyle;
        EXPECT_LT(imported.Score().GetTextStyles().GetStyle(nStyle)->font.lfWeight, 600) << nStyle;
    }
    // Both staves carry the key (the second by the copy that staves makes),
    // each its clef, and the column one time signature.
    for (int staff = 0; staff < 2; ++staff) {
        const CKeySignatureChunk* pKey = imported.Measure(staff, 0)->GetKeySignature();
        ASSERT_NE(pKey, nullptr) << staff;
        EXPECT_EQ(pKey->GetAccidentalCount(), 2);
        EXPECT_EQ(pKey->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);
        // The key change of the second measure reaches each staff once.
        const CKeySignatureChunk* pChange = imported.Measure(staff, 1)->GetKeySignature();
        ASSERT_NE(pChange, nullptr);
        EXPECT_TRUE(imported.Measure(staff, 1)->OwnsKeySignature());
        EXPECT_EQ(pChange->GetAccidentalCount(), 1);
        EXPECT_EQ(pChange->GetAccidentalKind(), CKeySignatureChunk::KIND_FLATS);
    }
    EXPECT_EQ(imported.Measure(0, 0)->GetClefAt(0)->GetType(), CClefChunk::TYPE_TREBLE);
    EXPECT_EQ(imported.Measure(1, 0)->GetClefAt(0)->GetType(), CClefChunk::TYPE_BASS);
    const CTimeSignatureChunk* pTime = imported.Manager()->GetSystem(0)->GetTimeSignature();
    ASSERT_NE(pTime, nullptr);
    EXPECT_EQ(pTime->GetNumerator(), 4);
    EXPECT_EQ(pTime->GetDenominator(), 4);
}

TEST(MusicXmlImport, TheStavesOfAPartShareTheirBarlinesAndBrace)
{
    // A flute, a piano (two staves) and an organ (three), each its own part.
    const auto part = [](const char* pId, int nStaves) {
        return std::string("<part id=\"") + pId + "\"><measure number=\"1\"><attributes><divisions>1</divisions>"
               + "<staves>" + std::to_string(nStaves) + "</staves></attributes></measure></part>";
    };
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
                            "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
                            "<score-part id=\"P2\"><part-name>Piano</part-name></score-part>"
                            "<score-part id=\"P3\"><part-name>Organ</part-name></score-part></part-list>"
                            + part("P1", 1) + part("P2", 2) + part("P3", 3) + "</score-partwise>";
    ImportedScore imported(xml);
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 6);
    // Barline field (bits 0 to 2) and grand-staff field (bits 8 to 10): a
    // staff alone has its own barlines; the staves of one part are joined
    // by their barlines from the first to the last and braced.
    const int expected[6] = {0x007, 0x303, 0x505, 0x303, 0x101, 0x505};
    for (int staff = 0; staff < 6; ++staff)
        EXPECT_EQ(imported.Staff(staff)->GetFlags() & 0x707, expected[staff]) << "staff " << staff;

    // Laid out, the barlines run through the gap between the piano's staves
    // and stop between the flute and the piano.
    CSystemLayout layout;
    layout.AddColumn(imported.Manager()->GetSystem(0));
    layout.SetWidth(20000);
    layout.BuildStaffLines();
    layout.Relayout(false);
    ASSERT_EQ(layout.GetLineCount(), 6);
    EXPECT_NE(layout.GetLine(0)->m_nFlags & LINE_BARLINE_LAST, 0);
    EXPECT_EQ(layout.GetLine(1)->m_nFlags & LINE_BARLINE_LAST, 0);
    EXPECT_EQ(layout.GetLine(2)->m_nFlags & LINE_BARLINE_FIRST, 0);
    EXPECT_NE(layout.GetLine(2)->m_nFlags & LINE_BARLINE_LAST, 0);
}

// A part group's name and abbreviation belong to the group's first staff,
// up to the last staff of its bracket; the name a display element gives
// stands for it, print-object="no" hides it. The labels' room holds the
// widest group name in a column of its own beside the staves' names.
TEST(MusicXmlImport, APartGroupsNameStandsInAColumnBesideThePartNames)
{
    const auto file = [](const std::string& strGroupName) {
        const std::string part = "<measure number=\"1\"><attributes><divisions>1</divisions></attributes></measure>";
        return "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
               "<part-group type=\"start\" number=\"1\">" + strGroupName
               + "<group-abbreviation>Ww.</group-abbreviation><group-symbol>bracket</group-symbol></part-group>"
               "<score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
               "<score-part id=\"P2\"><part-name>Oboe</part-name></score-part>"
               "<part-group type=\"stop\" number=\"1\"/>"
               "<score-part id=\"P3\"><part-name>Horn</part-name></score-part></part-list>"
               "<part id=\"P1\">" + part + "</part><part id=\"P2\">" + part + "</part><part id=\"P3\">" + part
               + "</part></score-partwise>";
    };
    struct Case {
        const char* pszGroupName;
        const char* pszShown;
    };
    int nUnnamedRoom = -1;
    for (const Case& c : {Case{"", ""}, Case{"<group-name>Woodwinds</group-name>", "Woodwinds"},
                          Case{"<group-name>Winds</group-name><group-name-display><display-text>Woodwinds"
                               "</display-text></group-name-display>", "Woodwinds"},
                          Case{"<group-name print-object=\"no\">Woodwinds</group-name>", ""}}) {
        SCOPED_TRACE(c.pszGroupName);
        ImportedScore imported(file(c.pszGroupName));
        ASSERT_TRUE(imported.Result());
        ASSERT_EQ(imported.Manager()->GetStaffCount(), 3);
        bool bSmall = false;
        EXPECT_STREQ(CSystemLayout::GroupLabelText(imported.Staff(0), 0, true, &bSmall), c.pszShown);
        EXPECT_STREQ(CSystemLayout::GroupLabelText(imported.Staff(0), 0, false, &bSmall), "Ww.");
        EXPECT_STREQ(CSystemLayout::GroupLabelText(imported.Staff(1), 0, true, &bSmall), "");
        CSystemLayout layout;
        layout.AddColumn(imported.Manager()->GetSystem(0));
        layout.SetWidth(20000);
        layout.BuildStaffLines();
        EXPECT_EQ(layout.GroupEnd(0, imported.Staff(0)->GetGroupLabel().lastStaffId), 1u) << "Flute and Oboe";
        // The first line's room (the abbreviation stands on the others).
        int nGroupWidth = 0;
        const int nRoom = CSystemLayout::MeasureLabelRoom(imported.Manager(), 0, true, &nGroupWidth);
        if (nUnnamedRoom < 0) {
            nUnnamedRoom = nRoom;
            EXPECT_EQ(nGroupWidth, 0);
        } else if (*c.pszShown != 0) {
            EXPECT_GT(nGroupWidth, 0);
            EXPECT_EQ(nRoom, nUnnamedRoom + nGroupWidth + kLabelGap);
        }
    }
    EXPECT_GT(nUnnamedRoom, 0) << "the part names are measured";
}

TEST(MusicXmlImport, PositionsFollowDivisionsTimeBackupAndForward)
{
    // Divisions 2 in 3/4: the step is 0x8000 / 6 = 5461.
    ImportedScore imported(OnePart({Attributes(2, 3, 4) + Note("C", 4, 2, "quarter") + Note("E", 4, 2, "quarter")
                                        + "<backup><duration>4</duration></backup>" + Note("G", 4, 2, "quarter", "<voice>2</voice>")
                                        + "<forward><duration>2</duration></forward>"
                                        + "<forward><duration>2</duration><voice>2</voice></forward>"}), ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    EXPECT_EQ(imported.Importer().GetPositionStep(), 5461);
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetPosition(), 5460);
    EXPECT_EQ(events[1]->GetPosition(), 16382);
    EXPECT_EQ(events[2]->GetPosition(), 27304);
    // The voice-2 note after the backup shares the first event, in slot 1.
    ASSERT_NE(imported.Chord(0, 0, 0, 1), nullptr);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 1)), std::vector<DWORD>{kG4});
    // A forward with a voice leaves a rest; one without a voice only
    // moves, and the gap it leaves in voice 2 is a hidden quarter rest.
    auto* pGap = dynamic_cast<CRestChunk*>(events[1]->GetVoiceChunk(1));
    ASSERT_NE(pGap, nullptr);
    EXPECT_TRUE(pGap->IsHidden());
    EXPECT_EQ(pGap->GetDurationCode(), 4);
    auto* pRest = dynamic_cast<CRestChunk*>(events[2]->GetVoiceChunk(1));
    ASSERT_NE(pRest, nullptr);
    EXPECT_FALSE(pRest->IsHidden());
    EXPECT_EQ(pRest->GetDurationCode(), 4);
}

TEST(MusicXmlImport, AVoiceThatStartsLaterOnAStaffKeepsItsTime)
{
    // Voice 2 of a grand staff: two quarters on the lower staff, then two
    // on the upper; beamed eighths that cross from the lower staff to the
    // upper one in the second measure. The notes that come later on a staff
    // stand at their beat, after hidden rests: every chord's time is the
    // sum of the lengths before it in its voice.
    const std::string lowerFirst = "<attributes><divisions>2</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                   "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                   "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    const auto note = [](const char* pszStep, int nOctave, int nDuration, const char* pszType, int nStaff,
                         const std::string& strBeam = "") {
        return Note(pszStep, nOctave, nDuration, pszType,
                    "<voice>2</voice><staff>" + std::to_string(nStaff) + "</staff>" + strBeam);
    };
    const auto beam = [](const char* pszKind) { return std::string("<beam number=\"1\">") + pszKind + "</beam>"; };
    ImportedScore imported(OnePart({lowerFirst + note("A", 3, 2, "quarter", 2) + note("B", 3, 2, "quarter", 2)
                                        + note("C", 5, 2, "quarter", 1) + "<forward><duration>1</duration></forward>"
                                        + note("E", 5, 1, "eighth", 1),
                                    note("A", 3, 1, "eighth", 2) + note("C", 4, 1, "eighth", 2)
                                        + note("E", 4, 1, "eighth", 1) + note("G", 4, 1, "eighth", 2)
                                        + note("C", 5, 1, "eighth", 1, beam("begin"))
                                        + note("A", 3, 1, "eighth", 2, beam("continue"))
                                        + note("E", 5, 1, "eighth", 1, beam("continue"))
                                        + note("G", 5, 1, "eighth", 1, beam("end"))}),
                           ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    const int nQuarter = imported.Measure(0, 0)->GetMeasureLength() / 4;
    ASSERT_GT(nQuarter, 0);
    struct Expected {
        int nStaff;
        int nColumn;
        // Time in eighths and what stands there in voice 2: a chord, or a
        // hidden rest of the duration code.
        std::vector<std::pair<int, int>> times;
    };
    const Expected rows[] = {
        {0, 0, {{0, 3}, {4, 0}, {6, 5}, {7, 0}}},
        {1, 0, {{0, 0}, {2, 0}}},
        {0, 1, {{0, 4}, {2, 0}, {3, 5}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {1, 1, {{0, 0}, {1, 0}, {2, 5}, {3, 0}}},
    };
    for (const Expected& row : rows) {
        std::vector<std::pair<int, int>> times;
        for (const CVerticalEventChunk* pEvent : imported.Events(row.nStaff, row.nColumn)) {
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(1);
            if (pVoice == nullptr)
                continue;
            const auto* pRest = dynamic_cast<const CRestChunk*>(pVoice);
            times.emplace_back(pEvent->GetEventTime() * 2 / nQuarter,
                               pRest != nullptr && pRest->IsHidden() ? pRest->GetDurationCode() : 0);
        }
        EXPECT_EQ(times, row.times) << "staff " << row.nStaff << ", column " << row.nColumn;
    }
}

TEST(MusicXmlImport, APartWithoutIdIsThePartListsOnlyPart)
{
    const std::string music = "<measure><note><rest/><duration>4</duration></note></measure>";
    struct Case {
        const char* pszWhat;
        std::string strParts;
        int nListed;
        int nRests;
    };
    const Case cases[] = {
        {"the only part, without an id", "<part>" + music + "</part>", 1, 1},
        {"after the listed part was read", "<part id=\"P1\">" + music + "</part><part>" + music + music + "</part>", 1, 1},
        {"two listed parts", "<part>" + music + "</part>", 2, 0},
    };
    for (const Case& test : cases) {
        std::string list = "<score-part id=\"P1\"><part-name>A</part-name></score-part>";
        if (test.nListed == 2)
            list += "<score-part id=\"P2\"><part-name>B</part-name></score-part>";
        ImportedScore imported("<score-partwise><part-list>" + list + "</part-list>" + test.strParts
                               + "</score-partwise>");
        ASSERT_TRUE(imported.Result()) << test.pszWhat;
        int nRests = 0;
        for (int column = 0; column < imported.Manager()->GetSystemCount(); ++column) {
            for (const CVerticalEventChunk* pEvent : imported.Events(0, column))
                nRests += pEvent->CountVoiceChunks();
        }
        EXPECT_EQ(nRests, test.nRests) << test.pszWhat;
    }
}

// A part's music goes to the part the list names first under its id,
// whatever order the parts come in; a second entry of that id stays empty.
TEST(MusicXmlImport, APartsMusicGoesToTheFirstListedPartOfItsId)
{
    const std::string rest = "<note><rest/><duration>4</duration></note>";
    ImportedScore imported("<score-partwise><part-list>"
                           "<score-part id=\"P1\"><part-name>A</part-name></score-part>"
                           "<score-part id=\"P2\"><part-name>B</part-name></score-part>"
                           "<score-part id=\"P1\"><part-name>C</part-name></score-part></part-list>"
                           "<part id=\"P2\"><measure>" + rest + "</measure></part>"
                           "<part id=\"P1\"><measure>" + rest + "</measure><measure>" + rest + "</measure></part>"
                           "</score-partwise>");
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 3);
    std::vector<int> rests;
    for (int staff = 0; staff < 3; ++staff) {
        rests.push_back(0);
        for (int column = 0; column < imported.Manager()->GetSystemCount(); ++column) {
            for (const CVerticalEventChunk* pEvent : imported.Events(staff, column))
                rests.back() += pEvent->CountVoiceChunks();
        }
    }
    EXPECT_EQ(rests, (std::vector<int>{2, 1, 0}));
}

TEST(MusicXmlImport, TheImportEndsLaidOutWithColumnsSpacedByTheirMusic)
{
    // Quarters on the upper staff, a half and two quarters on the lower.
    const std::string music = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                              "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                              "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                              + Note("C", 5, 1, "quarter") + Note("D", 5, 1, "quarter") + Note("E", 5, 1, "quarter")
                              + Note("F", 5, 1, "quarter") + "<backup><duration>4</duration></backup>"
                              + Note("C", 3, 2, "half", "<staff>2</staff>") + Note("E", 3, 1, "quarter", "<staff>2</staff>")
                              + Note("G", 3, 1, "quarter", "<staff>2</staff>");
    ImportedScore spaced(OnePart({music, music}));
    ImportedScore unspaced(OnePart({music, music}), ImportedScore::kUnspaced);
    ASSERT_TRUE(spaced.Result());
    EXPECT_GE(spaced.Score().GetPageCount(), 1);
    for (int column = 0; column < 2; ++column) {
        const auto upper = spaced.Events(0, column);
        const auto lower = spaced.Events(1, column);
        ASSERT_EQ(upper.size(), 4u);
        ASSERT_EQ(lower.size(), 3u);
        // One place for one musical time across the staves, in time order.
        EXPECT_EQ(lower[0]->GetPosition(), upper[0]->GetPosition());
        EXPECT_EQ(lower[1]->GetPosition(), upper[2]->GetPosition());
        EXPECT_EQ(lower[2]->GetPosition(), upper[3]->GetPosition());
        for (size_t i = 1; i < upper.size(); ++i)
            EXPECT_LT(upper[i - 1]->GetPosition(), upper[i]->GetPosition());
        // Four quarters need less room for their notes than the default
        // width, besides what the line's header and trailer take of it.
        const CSystem* pSpaced = spaced.Manager()->GetSystem(column);
        const int notes = pSpaced->GetWidth() - pSpaced->GetLeftX() - pSpaced->GetRightInset();
        EXPECT_LT(notes, unspaced.Manager()->GetSystem(column)->GetWidth());
        EXPECT_GT(notes, unspaced.Manager()->GetSystem(column)->GetWidth() / 2);
    }
}

TEST(MusicXmlImport, APickupMeasurePlaysAsWrittenInTheWidthOfItsMusic)
{
    // A quarter before two measures of four quarters in 4/4.
    const std::string attributes = "<attributes><divisions>1</divisions><time><beats>4</beats>"
                                   "<beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></attributes>";
    const std::string full = Note("C", 5, 1, "quarter") + Note("D", 5, 1, "quarter") + Note("E", 5, 1, "quarter")
                             + Note("F", 5, 1, "quarter");
    ImportedScore imported(OnePart({attributes + Note("G", 4, 1, "quarter"), full, full}));
    ASSERT_TRUE(imported.Result());
    const auto notes = [&imported](int column) {
        const CSystem* pSystem = imported.Manager()->GetSystem(column);
        return pSystem->GetWidth() - pSystem->GetLeftX() - pSystem->GetRightInset();
    };
    // Held to the time signature, the pickup was as wide as a full measure,
    // its quarter at the left and three beats of nothing after it, and it
    // counted as a measure of wrong rhythm.
    EXPECT_LT(notes(0), notes(2) / 2);
    EXPECT_EQ(imported.Manager()->GetSystem(0)->GetLayoutParam(CSystem::PARAM_LOCK_TO_TIME_SIGNATURE), 0);
    EXPECT_FALSE(imported.Manager()->GetStaff(0)->GetMeasure(0)->HasRhythmError());
    // The full measures keep to the time signature, alike.
    EXPECT_EQ(imported.Manager()->GetSystem(1)->GetLayoutParam(CSystem::PARAM_LOCK_TO_TIME_SIGNATURE), 1);
    EXPECT_EQ(notes(1), notes(2));
}

TEST(MusicXmlImport, ANestedTupletStandsBelowTheTupletThatHoldsIt)
{
    // A triplet of eighths whose last two eighths' time holds a triplet of
    // sixteenths: both brackets stood at one height, their numbers on top
    // of one another.
    const auto tuplet = [](const char* pszType, int nNumber) {
        return std::string("<notations><tuplet number=\"") + std::to_string(nNumber) + "\" type=\"" + pszType
               + "\"/></notations>";
    };
    const std::string eighth = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                               "</time-modification>";
    const std::string sixteenth = "<time-modification><actual-notes>9</actual-notes><normal-notes>4</normal-notes>"
                                  "</time-modification>";
    ImportedScore imported(OnePart({"<attributes><divisions>9</divisions></attributes>"
                                    + Note("C", 5, 6, "eighth", eighth + tuplet("start", 1))
                                    + Note("D", 5, 2, "16th", sixteenth + tuplet("start", 2))
                                    + Note("E", 5, 2, "16th", sixteenth)
                                    + Note("F", 5, 2, "16th", sixteenth + tuplet("stop", 2))
                                    + Note("G", 5, 6, "eighth", eighth + tuplet("stop", 1))}));
    ASSERT_TRUE(imported.Result());
    std::vector<const CTupletChunkData*> tuplets;
    for (const CLongChunkData* pData : imported.Manager()->GetStaff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData))
            tuplets.push_back(pTuplet);
    }
    ASSERT_EQ(tuplets.size(), 2u);
    const CTupletChunkData* pOuter = tuplets[0]->GetMembers().size() > tuplets[1]->GetMembers().size() ? tuplets[0] : tuplets[1];
    const CTupletChunkData* pInner = pOuter == tuplets[0] ? tuplets[1] : tuplets[0];
    ASSERT_EQ(pOuter->GetMembers().size(), 5u);
    ASSERT_EQ(pInner->GetMembers().size(), 3u);
    // The outer bracket stands at least four staff steps above the inner.
    EXPECT_GE(pOuter->GetBracketPitch(0), pInner->GetBracketPitch(0) + 4 * 256);
    EXPECT_EQ(pOuter->GetBracketPitch(1), pOuter->GetBracketPitch(0));
}

TEST(MusicXmlImport, MarksKeepTheFilesPlacementOrStandAtTheHeads)
{
    // A mark the file places stays on that side whichever way the stem
    // points; one it does not place stands at the heads, away from the
    // stem, once the stem's way is known (on the stem's side where other
    // voices share the measure); a strong accent stands above.
    const auto marks = [](const std::string& strMarks) {
        return "<notations><articulations>" + strMarks + "</articulations></notations>";
    };
    const std::string voice2 = "<voice>2</voice>";
    ImportedScore imported(
        OnePart({"<attributes><divisions>2</divisions></attributes>"
                     // High eighths the rules turn down, placed above and below.
                     + Note("E", 5, 1, "eighth", "<beam number=\"1\">begin</beam>" + marks("<staccato placement=\"above\"/>"))
                     + Note("C", 5, 1, "eighth", "<beam number=\"1\">end</beam>" + marks("<accent placement=\"below\"/>"))
                     // Unplaced: at the heads of a ruled down stem and a
                     // file's up stem; a strong accent above an up stem.
                     + Note("D", 5, 2, "quarter", marks("<staccato/><tenuto/>"))
                     + Note("A", 5, 2, "quarter", "<stem>up</stem>" + marks("<accent/><strong-accent/>")),
                 Note("C", 5, 4, "half", "<voice>1</voice>" + marks("<staccato/>")) + "<backup><duration>4</duration></backup>"
                     + Note("C", 4, 4, "half", voice2 + marks("<tenuto/>")),
                 // Stems the file turns against their voices: the marks stay
                 // on their voice's side, clear of the other voice.
                 Note("G", 4, 4, "half", "<voice>1</voice><stem>down</stem>" + marks("<staccato/>"))
                     + "<backup><duration>4</duration></backup>"
                     + Note("D", 4, 4, "half", voice2 + "<stem>up</stem>" + marks("<tenuto/>"))}));
    ASSERT_TRUE(imported.Result());
    struct Expected {
        int nColumn;
        size_t nEvent;
        int nSlot;
        ArticulationSet::Byte mark;
        int nSide; // -1 above, 1 below
    };
    const Expected rows[] = {
        {0, 0, 0, ArticulationSet::STACCATO, -1}, {0, 1, 0, ArticulationSet::ACCENT, 1},
        {0, 2, 0, ArticulationSet::STACCATO, -1}, {0, 2, 0, ArticulationSet::TENUTO, -1},
        {0, 3, 0, ArticulationSet::ACCENT, 1},    {0, 3, 0, ArticulationSet::SOFT_ACCENT, -1},
        {1, 0, 0, ArticulationSet::STACCATO, -1}, {1, 0, 1, ArticulationSet::TENUTO, 1},
        {2, 0, 0, ArticulationSet::STACCATO, -1}, {2, 0, 1, ArticulationSet::TENUTO, 1},
    };
    for (const Expected& row : rows) {
        const auto events = imported.Events(0, row.nColumn);
        ASSERT_GT(events.size(), row.nEvent);
        const auto* pChord = dynamic_cast<const CStemChunk*>(events[row.nEvent]->GetVoiceChunk(row.nSlot));
        ASSERT_NE(pChord, nullptr) << row.nColumn << " " << row.nEvent;
        EXPECT_EQ(pChord->GetArticulations()[row.mark], row.nSide)
            << "column " << row.nColumn << " event " << row.nEvent << " slot " << row.nSlot << " mark " << row.mark;
    }
}

TEST(MusicXmlImport, AKneeBeamKeepsTheStemsTheFileGivesBothWays)
{
    // Low eighths with stems up and high ones with stems down under one
    // beam: the beam runs between them and every stem points as written
    // (all were drawn on the first chord's side).
    const auto eighth = [](const char* pszStep, int nOctave, const char* pszStem, const char* pszBeam) {
        return Note(pszStep, nOctave, 1, "eighth",
                    std::string("<stem>") + pszStem + "</stem><beam number=\"1\">" + pszBeam + "</beam>");
    };
    ImportedScore imported(OnePart({"<attributes><divisions>2</divisions></attributes>"
                                    + eighth("G", 3, "up", "begin") + eighth("E", 6, "down", "continue")
                                    + eighth("A", 3, "up", "continue") + eighth("F", 6, "down", "end")}));
    ASSERT_TRUE(imported.Result());
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 4u);
    const CBeamChunkData* pBeam = nullptr;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(events[i]->GetVoiceChunk(0));
        ASSERT_NE(pChord, nullptr);
        EXPECT_EQ(pChord->IsStemDown(), i % 2 == 1) << i;
        pBeam = dynamic_cast<const CBeamChunkData*>(pChord->GetBeam());
        ASSERT_NE(pBeam, nullptr) << i;
        // The stem's end, where it meets the beam, lies beyond its heads.
        const int tip = pChord->IsStemDown() ? pChord->GetBottomExtent(false) : pChord->GetTopExtent(false);
        if (pChord->IsStemDown())
            EXPECT_LT(tip, int(pChord->GetBottomPitch()) * 256) << i;
        else
            EXPECT_GT(tip, int(pChord->GetTopPitch()) * 256) << i;
    }
    EXPECT_EQ(pBeam->GetStemCount(), 4);
}

TEST(MusicXmlImport, StemsOfNotesFarAboveTheStaffReachItsMiddleLine)
{
    // An unbeamed eighth and two beamed sixteenths on ledger lines high
    // above the staff: their stems, turned down by the rules, reach the
    // middle line (they stopped three and a half spaces under the heads).
    // A note just over the staff keeps the usual length.
    const auto beam = [](const char* pszKind) { return std::string("<beam number=\"1\">") + pszKind + "</beam>"; };
    ImportedScore imported(OnePart({"<attributes><divisions>4</divisions></attributes>" + Note("A", 6, 2, "eighth")
                                    + Note("C", 7, 1, "16th", beam("begin")) + Note("B", 6, 1, "16th", beam("end"))
                                    + Note("G", 5, 2, "eighth")}));
    ASSERT_TRUE(imported.Result());
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 4u);
    const int middleLine = int(PITCH_WORD_OWN_STAFF | 0x8004) * 256;
    for (size_t i = 0; i < 3; ++i) {
        const auto* pChord = dynamic_cast<const CStemChunk*>(events[i]->GetVoiceChunk(0));
        ASSERT_NE(pChord, nullptr);
        EXPECT_TRUE(pChord->IsStemDown()) << i;
        EXPECT_LE(pChord->GetBottomExtent(false), middleLine) << i;
    }
    const auto* pNear = dynamic_cast<const CStemChunk*>(events[3]->GetVoiceChunk(0));
    ASSERT_NE(pNear, nullptr);
    EXPECT_EQ(pNear->GetStemHeight(), -CStemChunk::kDefaultStemHeight);
}

TEST(MusicXmlImport, StepIsEightBeforeAnyTime)
{
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>" + Note("C", 4, 1, "quarter")
                                    + Note("C", 4, 1, "quarter")}), ImportedScore::kUnspaced);
    EXPECT_EQ(imported.Importer().GetPositionStep(), 8);
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]->GetPosition(), 15);
}

TEST(MusicXmlImport, DurationsWithoutTypeChooseCodeAndDots)
{
    struct Case {
        int nDuration;
        int nCode;
        int nDots;
    };
    // At 2 divisions a quarter: q = duration / 2.
    const Case cases[] = {{16, 1, 0}, {12, 2, 1}, {8, 2, 0}, {7, 3, 2}, {6, 3, 1}, {4, 3, 0}, {3, 4, 1},
                          {2, 4, 0},  {1, 5, 0},  {0, 9, 0}};
    for (const Case& c : cases) {
        ImportedScore imported(OnePart({"<attributes><divisions>2</divisions></attributes><note><pitch><step>C</step>"
                                        "<octave>4</octave></pitch><duration>"
                                        + std::to_string(c.nDuration) + "</duration></note>"}));
        const CStemChunk* pStem = imported.Chord(0, 0, 0, 0);
        ASSERT_NE(pStem, nullptr) << c.nDuration;
        EXPECT_EQ(pStem->GetDurationCode(), c.nCode) << c.nDuration;
        EXPECT_EQ(pStem->GetDots(), c.nDots) << c.nDuration;
    }
}

TEST(MusicXmlImport, ChordNotesJoinTheChordBeforeThemEvenAcrossARest)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 1, "quarter") + Note("E", 4, 1, "quarter", "<chord/>")
                                    + "<note><rest/><duration>1</duration><type>quarter</type></note>"
                                    + Note("G", 4, 1, "quarter", "<chord/>") + Note("E", 4, 2, "half")}));
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0)), (std::vector<DWORD>{kC4, kE4, kG4}));
    EXPECT_NE(dynamic_cast<CRestChunk*>(events[1]->GetVoiceChunk(0)), nullptr);
    EXPECT_EQ(imported.Chord(0, 0, 2, 0)->GetDurationCode(), 3);
}

TEST(MusicXmlImport, NoteDetailsReachChordAndNote)
{
    const std::string articulations = "<notations><articulations><accent placement=\"below\"/><staccato/>"
                                      "<breath-mark/></articulations></notations>";
    ImportedScore imported(OnePart({Attributes(4)
                                    + Note("B", 4, 2, "eighth", "<dot/><stem>down</stem><accidental>natural-flat</accidental>")
                                    + Note("C", 4, 4, "quarter", "<stem>up</stem>" + articulations)
                                    + Note("C", 4, 4, "whole", "<stem>down</stem><accidental>quarter-sharp</accidental>")}));
    const CStemChunk* pDown = imported.Chord(0, 0, 0, 0);
    ASSERT_NE(pDown, nullptr);
    EXPECT_EQ(pDown->GetDots(), 1);
    EXPECT_TRUE(pDown->IsStemDown());
    EXPECT_LT(pDown->GetStemHeight(), 0);
    EXPECT_EQ(pDown->GetNotes()[0]->GetAccidental(), ACCIDENTAL_FLAT);
    const CStemChunk* pUp = imported.Chord(0, 0, 1, 0);
    EXPECT_GT(pUp->GetStemHeight(), 0);
    EXPECT_EQ(pUp->GetArticulations()[ArticulationSet::ACCENT], 1);
    // Unplaced: at the head, under the up stem.
    EXPECT_EQ(pUp->GetArticulations()[ArticulationSet::STACCATO], 1);
    EXPECT_EQ(pUp->GetArticulations()[ArticulationSet::TENUTO], 0);
    const CStemChunk* pWhole = imported.Chord(0, 0, 2, 0);
    EXPECT_EQ(pWhole->GetStemHeight(), 0);
    EXPECT_EQ(pWhole->GetNotes()[0]->GetAccidental(), 0);
}

TEST(MusicXmlImport, VoicesTakeTheirSlotOrTheFirstFreeOne)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 1, "quarter", "<voice>2</voice>")
                                    + "<backup><duration>1</duration></backup>" + Note("E", 4, 1, "quarter", "<voice>5</voice>")
                                    + "<backup><duration>1</duration></backup>" + Note("G", 4, 1, "quarter", "<voice>2</voice>")}));
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 1)), std::vector<DWORD>{kC4});
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0)), std::vector<DWORD>{kE4});
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 2)), std::vector<DWORD>{kG4});

    // The lower staff's voices 5 and 6 (as many programs number a piano's
    // left hand): voice 6 keeps one slot, and its stems one way, also on
    // the beats where voice 5 holds a half.
    const auto lower = [](const char* pszStep, int nDuration, const char* pszType, int nVoice) {
        return Note(pszStep, 3, nDuration, pszType,
                    "<voice>" + std::to_string(nVoice) + "</voice><staff>2</staff>");
    };
    ImportedScore piano(OnePart({"<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                 "</time><staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                 "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>"
                                 + Note("C", 5, 4, "whole") + "<backup><duration>4</duration></backup>"
                                 + lower("E", 2, "half", 5) + lower("F", 2, "half", 5)
                                 + "<backup><duration>4</duration></backup>" + lower("C", 1, "quarter", 6)
                                 + lower("D", 1, "quarter", 6) + lower("E", 1, "quarter", 6)
                                 + lower("D", 1, "quarter", 6)}));
    ASSERT_TRUE(piano.Result());
    ASSERT_EQ(piano.Events(1, 0).size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const CStemChunk* pSix = piano.Chord(1, 0, i, 1);
        ASSERT_NE(pSix, nullptr) << "quarter " << i;
        EXPECT_TRUE(pSix->IsStemDown()) << "quarter " << i;
        EXPECT_EQ(piano.Chord(1, 0, i, 0) != nullptr, i % 2 == 0) << "quarter " << i;
    }
    EXPECT_FALSE(piano.Chord(1, 0, 0, 0)->IsStemDown());
}

TEST(MusicXmlImport, GraceNotesStandJustAfterTheTimePointBeforeThem)
{
    // 4/4 at divisions 4: the step is 2048.
    ImportedScore imported(OnePart({Attributes(4) + Note("D", 4, 0, "eighth", "<grace slash=\"yes\"/>")
                                    + Note("E", 4, 0, "eighth", "<grace/>") + Note("C", 4, 4, "quarter")}), ImportedScore::kUnspaced);
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetPosition(), 1);
    EXPECT_EQ(events[0]->GetGraceKind(), GRACE_ACCIACCATURA);
    EXPECT_EQ(events[1]->GetPosition(), 2);
    EXPECT_EQ(events[1]->GetGraceKind(), GRACE_APPOGGIATURA);
    EXPECT_EQ(events[2]->GetPosition(), 2047);
    EXPECT_EQ(events[2]->GetGraceKind(), GRACE_NONE);
}

TEST(MusicXmlImport, ClefsMapWrittenPitchesAndMidMeasureChangesStandBeforeTheirNote)
{
    const std::string bass = "<attributes><clef><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 1, "quarter") + bass + Note("C", 4, 1, "quarter")
                                    + "<attributes><clef><sign>G</sign><line>1</line></clef></attributes>"
                                    + Note("C", 4, 1, "quarter")}), ImportedScore::kUnspaced);
    // 4/4 at one division: the step is 8192; the bass clef at position 1
    // stands at 8192, after the first note's place (8191), not before it.
    std::vector<const CClefChunk*> clefs;
    for (CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (auto* pClef = dynamic_cast<CClefChunk*>(pChunk))
            clefs.push_back(pClef);
    }
    ASSERT_EQ(clefs.size(), 3u);
    EXPECT_EQ(clefs[1]->GetPosition(), 8192);
    EXPECT_LT(imported.Chord(0, 0, 0, 0)->GetVerticalEvent()->GetPosition(), clefs[1]->GetPosition());
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0)), std::vector<DWORD>{kC4});
    // The clef each note's event stands under is the one its pitch was read in.
    EXPECT_EQ(imported.Chord(0, 0, 0, 0)->GetVerticalEvent()->GetClef(), clefs[0]);
    EXPECT_EQ(imported.Chord(0, 0, 1, 0)->GetVerticalEvent()->GetClef(), clefs[1]);
    // Middle C in the bass clef stands a line above the staff.
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 1, 0)), std::vector<DWORD>{0x80000u | 32778u});
    // The French violin clef's middle C: two spaces under the staff.
    EXPECT_EQ(clefs[2]->GetType(), CClefChunk::TYPE_G_LINE_1);
    EXPECT_EQ(imported.Chord(0, 0, 2, 0)->GetVerticalEvent()->GetClef(), clefs[2]);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 2, 0)), std::vector<DWORD>{0x80000u | 32764u});
}

TEST(MusicXmlImport, BarlinesAndRepeatsMeetInTheSharedBarline)
{
    const std::string repeatEnd = "<barline location=\"right\"><bar-style>light-heavy</bar-style>"
                                  "<repeat direction=\"backward\"/></barline>";
    const std::string repeatStart = "<barline location=\"left\"><bar-style>heavy-light</bar-style>"
                                    "<repeat direction=\"forward\" times=\"3\"/></barline>";
    const std::string middle = "<barline location=\"middle\"><bar-style>light-light</bar-style></barline>";
    const std::string finalBar = "<barline><bar-style>light-heavy</bar-style></barline>";
    ImportedScore imported(OnePart({repeatEnd, repeatStart + middle + finalBar}));
    const CSystem* pFirst = imported.Manager()->GetSystem(0);
    const CSystem* pSecond = imported.Manager()->GetSystem(1);
    ASSERT_EQ(pFirst->GetRightBarline(), pSecond->GetLeftBarline());
    EXPECT_EQ(pFirst->GetRightBarline()->GetType(), CBarlineChunk::TYPE_REPEAT_BOTH);
    EXPECT_EQ(pFirst->GetRightBarline()->GetRepeatCount(), 3);
    EXPECT_EQ(pSecond->GetRightBarline()->GetType(), CBarlineChunk::TYPE_FINAL);
    EXPECT_EQ(pFirst->GetLeftBarline()->GetType(), CBarlineChunk::TYPE_SINGLE);
}

// The columns of the imported part in the order they are played (1 first).
std::vector<int> PlayedColumns(CMusicXmlImporter& importer)
{
    CPlayOrder order;
    BuildPlayOrder(importer.GetPart(), &order);
    std::vector<int> columns;
    for (const CPlayOrderEntry& entry : order)
        columns.push_back(entry.nIndex + 1);
    return columns;
}

TEST(MusicXmlImport, BackwardRepeatsPlayTheirSectionsAsOftenAsTheySay)
{
    // |: 2 3 :| five times, then 4 5 :| three times from the end of the
    // first section; the second part, as some programs write it, gives no
    // counts, and its forward repeat must not undo the first part's.
    const auto part = [](const char* pszId, bool bTimes) {
        const auto backward = [bTimes](int nTimes) {
            return "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\""
                   + (bTimes ? " times=\"" + std::to_string(nTimes) + "\"" : std::string()) + "/></barline>";
        };
        const std::string note = Note("C", 4, 4, "whole");
        const std::string measures[] = {
            Attributes(1) + note,
            "<barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>"
                + note,
            note + backward(5), note, note + backward(3), note};
        std::string text = std::string("<part id=\"") + pszId + "\">";
        for (size_t i = 0; i < std::size(measures); ++i)
            text += "<measure number=\"" + std::to_string(i + 1) + "\">" + measures[i] + "</measure>";
        return text + "</part>";
    };
    const std::string document = "<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list>"
                                 "<score-part id=\"P1\"><part-name>A</part-name></score-part>"
                                 "<score-part id=\"P2\"><part-name>B</part-name></score-part></part-list>"
                                 + part("P1", true) + part("P2", false) + "</score-partwise>";
    const std::vector<int> expected{1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5, 4, 5, 6};
    ImportedScore imported(document);
    ASSERT_TRUE(imported.Result());
    EXPECT_EQ(PlayedColumns(imported.Importer()), expected);

    // The export writes each count on the backward repeat that closes its
    // section, and the file plays the same once imported again.
    const std::string exported = ExportedText(&imported.Score());
    EXPECT_EQ(CountOf(exported, "<repeat direction=\"backward\" times=\"5\"/>"), 2) << exported;
    EXPECT_EQ(CountOf(exported, "<repeat direction=\"backward\" times=\"3\"/>"), 2);
    ImportedScore again(exported);
    ASSERT_TRUE(again.Result());
    EXPECT_EQ(PlayedColumns(again.Importer()), expected);
}

TEST(MusicXmlImport, PrintElementsMarkBreaksBeforeTheirMeasure)
{
    const std::vector<std::string> measures{"", "<print/>", "<print new-page=\"yes\"/>",
                                            "<print new-system=\"no\"/>", "<print new-system=\"yes\"/>"};
    // The file's line breaks are kept, or left to the layout on request.
    for (const bool bKeep : {true, false}) {
        ImportedScore imported(OnePart(measures), ImportedScore::kSpaced, bKeep);
        const int expected[] = {CBarlineChunk::BREAK_NONE, CBarlineChunk::BREAK_NONE, CBarlineChunk::BREAK_PAGE,
                                CBarlineChunk::BREAK_NEVER,
                                bKeep ? CBarlineChunk::BREAK_LINE : CBarlineChunk::BREAK_NONE};
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(imported.Manager()->GetSystem(i)->GetLeftBarline()->GetLayoutBreak(), expected[i])
                << i << (bKeep ? " kept" : " not kept");
    }
}

TEST(MusicXmlImport, InstrumentsOfThePartListPlayTheStaves)
{
    const std::string instruments =
        "<score-instrument id=\"I1\"><instrument-name>Flute</instrument-name></score-instrument>"
        "<score-instrument id=\"I2\"><instrument-name>Snare</instrument-name></score-instrument>"
        "<midi-instrument id=\"I1\"><midi-channel>3</midi-channel><midi-program>74</midi-program>"
        "<volume>80</volume><pan>-45</pan></midi-instrument>"
        "<midi-instrument id=\"I2\"><midi-unpitched>39</midi-unpitched><volume>10</volume></midi-instrument>";
    ImportedScore imported(OnePart({""}, instruments));
    const auto& records = imported.Importer().GetPartRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->instruments.count("I2"), 0u);
    EXPECT_EQ(records[0]->unpitchedNotes.at("I2"), 39);
    CMidiInstrument* pInstrument = imported.Staff(0)->GetVoiceInstrument(0);
    ASSERT_NE(pInstrument, nullptr);
    EXPECT_EQ(pInstrument->GetChannel(), 2);
    EXPECT_EQ(pInstrument->GetProgramByte(), 73);
    EXPECT_EQ(pInstrument->GetVolume(), 101);
    EXPECT_EQ(pInstrument->GetPan(), 31);
}

TEST(MusicXmlImport, DamagedValuesSkipTheirElement)
{
    // Divisions 0 stops the attributes: the key after it is not read.
    ImportedScore zero(OnePart({"<attributes><divisions>0</divisions><key><fifths>3</fifths></key></attributes>"}));
    EXPECT_TRUE(zero.Result());
    EXPECT_FALSE(zero.Measure(0, 0)->OwnsKeySignature());

    // A staff number far beyond any part, an octave outside MusicXML's, a
    // key of nine sharps and a meter of no beats make nothing; the two
    // skipped quarters still take their time (a hidden half rest), so the
    // good notes land on the beat after them.
    ImportedScore damaged(OnePart(
        {"<attributes><divisions>1</divisions><key><fifths>9</fifths></key><time><beats>0</beats>"
         "<beat-type>4</beat-type></time><staves>2000000000</staves>"
         "<clef><sign>G</sign><line>2</line></clef></attributes>"
         + Note("C", 4, 1, "quarter", "<staff>1000000</staff>") + Note("C", 99, 1, "quarter")
         + Note("C", 4, -5, "quarter") + "<backup><duration>-99999999999</duration></backup>"
         + Note("E", 4, 1, "quarter") + "<forward><duration>2147483647</duration><voice>2147483647</voice></forward>"
         + Note("G", 4, 1, "quarter", "<voice>-2147483648</voice>")}),
        ImportedScore::kUnspaced);
    ASSERT_TRUE(damaged.Result());
    EXPECT_LE(damaged.Manager()->GetStaffCount(), CMusicXmlImporter::kMaxStavesPerPart);
    EXPECT_FALSE(damaged.Measure(0, 0)->OwnsKeySignature());
    EXPECT_EQ(damaged.Manager()->GetSystem(0)->GetTimeSignature(), nullptr);
    const auto events = damaged.Events(0, 0);
    ASSERT_GE(events.size(), 2u);
    const auto* pHeld = dynamic_cast<const CRestChunk*>(events[0]->GetVoiceChunk(0));
    ASSERT_NE(pHeld, nullptr);
    EXPECT_TRUE(pHeld->IsHidden());
    EXPECT_EQ(pHeld->GetDurationCode(), 3);
    EXPECT_EQ(events[1]->GetPosition(), damaged.Importer().PlaceOf(2));
    EXPECT_EQ(PitchWords(dynamic_cast<CStemChunk*>(events[1]->GetVoiceChunk(0))), std::vector<DWORD>{kC4});
    EXPECT_EQ(PitchWords(dynamic_cast<CStemChunk*>(events[1]->GetVoiceChunk(1))), std::vector<DWORD>{kE4});
}

namespace {

std::vector<std::pair<std::string, char>> Verse(ImportedScore& imported, int nVerse)
{
    std::vector<std::pair<std::string, char>> syllables;
    for (const CVerticalEventChunk* pEvent : imported.Events(0, 0)) {
        const auto& lyrics = pEvent->GetLyrics();
        if (nVerse < int(lyrics.size()) && !lyrics[size_t(nVerse)].IsEmpty)
            syllables.emplace_back(lyrics[size_t(nVerse)].Text.GetString(), lyrics[size_t(nVerse)].Separator);
        else
            syllables.emplace_back("", 0);
    }
    return syllables;
}

std::string Lyric(int nVerse, const char* pszSyllabic, const char* pszText, bool bExtend = false)
{
    return "<lyric number=\"" + std::to_string(nVerse) + "\"><syllabic>" + pszSyllabic + "</syllabic><text>"
           + pszText + "</text>" + (bExtend ? "<extend/>" : "") + "</lyric>";
}

std::vector<std::string> g_logLines;

bool CaptureLine(int, const char*, int, const std::string& text)
{
    g_logLines.push_back(text);
    return false;
}

} // namespace

TEST(MusicXmlImport, LyricsCarrySeparatorsAndExtenders)
{
    ImportedScore imported(OnePart({Attributes(1, 6, 4) + Note("C", 4, 1, "quarter", Lyric(1, "begin", "Hal"))
                                    + Note("C", 4, 1, "quarter", Lyric(1, "end", "lo", true) + Lyric(2, "single", "la"))
                                    + Note("C", 4, 1, "quarter") + Note("C", 4, 1, "quarter", Lyric(2, "single", "so"))
                                    + Note("C", 4, 1, "quarter", Lyric(1, "single", "end"))
                                    + Note("C", 4, 1, "quarter")}));
    using V = std::vector<std::pair<std::string, char>>;
    EXPECT_EQ(Verse(imported, 0),
              (V{{"Hal", '-'}, {"lo", ' '}, {"_", '_'}, {"_", '_'}, {"end", ' '}, {"", 0}}));
    EXPECT_EQ(Verse(imported, 1), (V{{"", 0}, {"la", ' '}, {"", 0}, {"so", ' '}, {"", 0}, {"", 0}}));
}

TEST(MusicXmlImport, AVoiceWithoutAVerseKeepsTheOtherVoicesSyllable)
{
    // Two voices at one time point: the second sings only verse 2 and must
    // not blank the first voice's verse 1.
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 1, "quarter", Lyric(1, "single", "one"))
                                    + "<backup><duration>1</duration></backup>"
                                    + Note("E", 4, 1, "quarter", "<voice>2</voice>" + Lyric(2, "single", "two"))}));
    ASSERT_EQ(imported.Events(0, 0).size(), 1u);
    EXPECT_EQ(Verse(imported, 0)[0].first, "one");
    EXPECT_EQ(Verse(imported, 1)[0].first, "two");
}

TEST(MusicXmlImport, MetronomeMarksAndTempoWords)
{
    const auto direction = [](const std::string& strType) {
        return "<direction><direction-type>" + strType + "</direction-type></direction>";
    };
    const auto metronome = [&](const char* pszUnit, bool bDot, const char* pszRate) {
        return direction(std::string("<metronome><beat-unit>") + pszUnit + "</beat-unit>" + (bDot ? "<beat-unit-dot/>" : "")
                         + "<per-minute>" + pszRate + "</per-minute></metronome>");
    };
    g_logLines.clear();
    logging::SetLogMessageHandler(CaptureLine);
    ImportedScore imported(OnePart({Attributes(1) + metronome("half", true, "60") + metronome("quarter", false, "250")
                                    + metronome("eighth", false, "20") + metronome("quarter", false, "fast")
                                    + metronome("whole", false, "120.5") + direction("<words>Andante</words>")
                                    + direction("<words>dolce</words>") + direction("<words>andante</words>")
                                    + direction("<words>a tempo</words>") + direction("<words>Allegro molto</words>")}));
    logging::SetLogMessageHandler(nullptr);
    struct Mark {
        int unit, dots, bpm;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> marks;
    std::vector<int> words;
    for (CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (auto* pMark = dynamic_cast<CTempoMarkChunk*>(pChunk)) {
            Mark mark{};
            pMark->GetData(&mark.unit, &mark.dots, &mark.bpm);
            marks.push_back(mark);
        } else if (auto* pWord = dynamic_cast<CTempoSymbolChunk*>(pChunk)) {
            words.push_back(pWord->GetWord());
        }
    }
    EXPECT_EQ(marks, (std::vector<Mark>{{3, 1, 60}, {4, 0, 200}, {5, 0, 30}, {4, 0, 120}, {2, 0, 120}}));
    // Only the exact words become tempo symbols: Andante 4, a tempo 9.
    EXPECT_EQ(words, (std::vector<int>{4, 9}));
    std::vector<std::string> errors;
    for (const std::string& line : g_logLines) {
        // The lines name the import as their source.
        if (line.find(":MusicXMLImport(") != std::string::npos)
            errors.push_back(line.substr(line.find("] ") + 2, line.find('\n') - line.find("] ") - 2));
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"MusicXml import: cannot convert fast to tempo value"}));
    // Other words are texts, as written.
    std::vector<std::string> texts;
    for (CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT) {
            const std::u32string line = static_cast<CTextChunk*>(pChunk)->GetText().GetLine(0);
            texts.emplace_back(line.begin(), line.end());
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"dolce", "andante", "Allegro molto"}));
}

TEST(MusicXmlImport, TupletsRunFromTheirStartNoteToTheirStopNote)
{
    const std::string triplet = "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes>"
                                "</time-modification>";
    const auto tuplet = [](const char* pszType) {
        return std::string("<notations><tuplet type=\"") + pszType + "\"/></notations>";
    };
    // Divisions 3: a triplet eighth lasts one division, the step is 0x8000 / 12.
    ImportedScore imported(OnePart({Attributes(3) + Note("C", 4, 1, "eighth", triplet + tuplet("start"))
                                    + Note("E", 4, 1, "eighth", triplet) + Note("G", 4, 1, "eighth", triplet + tuplet("stop"))
                                    + Note("C", 4, 3, "quarter", "<time-modification><actual-notes>1</actual-notes>"
                                                                 "<normal-notes>1</normal-notes></time-modification>"
                                                                 + tuplet("start"))
                                    + Note("C", 4, 6, "half")}));
    std::vector<const CTupletChunkData*> tuplets;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData))
            tuplets.push_back(pTuplet);
    }
    ASSERT_EQ(tuplets.size(), 1u); // the 1:1 group makes none
    const CTupletChunkData* pTuplet = tuplets[0];
    EXPECT_EQ(pTuplet->GetActualNotes(), 3);
    EXPECT_EQ(pTuplet->GetNormalNotes(), 2);
    EXPECT_STREQ(pTuplet->GetText(), "3");
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(pTuplet->GetMembers().size(), 3u);
    EXPECT_EQ(pTuplet->GetMembers()[0], events[0]->GetVoiceChunk(0));
    EXPECT_EQ(pTuplet->GetMembers()[2], events[2]->GetVoiceChunk(0));
    EXPECT_EQ(static_cast<const CMeasureChunk*>(pTuplet->GetStart())->GetPosition(), events[0]->GetPosition() - 1);
    EXPECT_EQ(static_cast<const CMeasureChunk*>(pTuplet->GetEnd())->GetPosition(), events[2]->GetPosition() + 1);
    // The members play a third shorter: the three fill a quarter.
    EXPECT_EQ(events[0]->GetVoiceChunk(0)->GetTicks(true) * 3, DurationTicks(4, 0));
}

TEST(MusicXmlImport, NotesWithATimeModificationButNoTupletElementLastTheirShare)
{
    const auto ratio = [](int nActual, int nNormal) {
        return "<time-modification><actual-notes>" + std::to_string(nActual) + "</actual-notes><normal-notes>"
               + std::to_string(nNormal) + "</normal-notes></time-modification>";
    };
    // Divisions 6 in 4/4: a quarter, three triplet quarters (no tuplet
    // element: hidden groups of three), two triplet eighths that stop a
    // group early, a plain eighth, a quintuplet sixteenth group of five.
    // Below, in voice 2, the explicit triplet's middle note joins only
    // the explicit group.
    const std::string tupletStart = "<notations><tuplet type=\"start\"/></notations>";
    const std::string tupletStop = "<notations><tuplet type=\"stop\"/></notations>";
    ImportedScore imported(
        OnePart({Attributes(6) + Note("C", 4, 6, "quarter") + Note("D", 4, 4, "quarter", ratio(3, 2))
                     + Note("E", 4, 4, "quarter", ratio(3, 2)) + Note("F", 4, 4, "quarter", ratio(3, 2))
                     + Note("G", 4, 2, "eighth", ratio(3, 2)) + Note("A", 4, 2, "eighth", ratio(3, 2))
                     + Note("B", 4, 2, "eighth")
                     + "<backup><duration>24</duration></backup>"
                     + Note("C", 4, 2, "eighth", ratio(3, 2) + "<voice>2</voice>" + tupletStart)
                     + Note("D", 4, 2, "eighth", ratio(3, 2) + "<voice>2</voice>")
                     + Note("E", 4, 2, "eighth", ratio(3, 2) + "<voice>2</voice>" + tupletStop)}),
        ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    std::vector<std::pair<size_t, bool>> groups;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData))
            groups.emplace_back(pTuplet->GetMembers().size(), pTuplet->IsHidden());
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::pair<size_t, bool>>{{2, true}, {3, false}, {3, true}}));
    // Every chord of voice 1 starts where its divisions say.
    const int nQuarter = imported.Measure(0, 0)->GetMeasureLength() / 4;
    std::vector<int> sixths;
    for (const CVerticalEventChunk* pEvent : imported.Events(0, 0)) {
        if (pEvent->GetVoiceChunk(0) != nullptr)
            sixths.push_back((pEvent->GetEventTime() * 6 + nQuarter / 2) / nQuarter);
    }
    EXPECT_EQ(sixths, (std::vector<int>{0, 6, 10, 14, 18, 20, 22}));
}

TEST(MusicXmlImport, AChordNoteAtTheEndOfAMeasureMakesNoEventOfItsOwn)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 4, "whole") + Note("E", 4, 4, "whole", "<chord/>")}));
    ASSERT_EQ(imported.Events(0, 0).size(), 1u);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0)), (std::vector<DWORD>{kC4, kE4}));
}

TEST(MusicXmlImport, TiesEndOnTheNextChordOfTheirVoiceOrNowhere)
{
    const std::string start = "<tie type=\"start\"/>";
    const std::string stop = "<tie type=\"stop\"/>";
    // A start the next note does not stop ties to nothing (the next C, one
    // that stops, two notes on, is unrelated); a stop right after its
    // start ends it, across the barline and through grace notes; a note
    // can end one tie and start the next.
    const std::string grace = "<note><grace/><pitch><step>D</step><octave>4</octave></pitch><type>eighth</type></note>";
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 4, 1, "quarter", start) + Note("C", 4, 1, "quarter")
                                        + Note("C", 4, 1, "quarter", stop) + Note("C", 4, 1, "quarter", start),
                                    Note("C", 4, 1, "quarter", stop + start) + grace
                                        + Note("C", 4, 3, "half", stop)}));
    const auto first = imported.Events(0, 0);
    const auto second = imported.Events(0, 1);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 3u);
    const auto note = [](const CVerticalEventChunk* pEvent) {
        return static_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0))->GetNotes()[0];
    };
    EXPECT_EQ(note(first[0])->GetTiedNextNote(), nullptr);
    EXPECT_EQ(note(first[1])->GetTiedPrevNote(), nullptr);
    EXPECT_EQ(note(first[2])->GetTiedPrevNote(), nullptr);
    EXPECT_EQ(note(first[3])->GetTiedNextNote(), note(second[0]));
    EXPECT_EQ(note(second[0])->GetTiedNextNote(), note(second[2]));
    // A tie of heads below the middle line bends below them.
    const auto* pTie = dynamic_cast<const CTieChunkData*>(note(first[3])->GetTie(1));
    ASSERT_NE(pTie, nullptr);
    EXPECT_TRUE(pTie->IsBelow());
    EXPECT_FALSE(pTie->IsHidden());

    // Notes of another voice between a tie's two notes leave it alone;
    // two starts of one pitch in two voices end in their order.
    ImportedScore voices(OnePart({Attributes(1) + Note("C", 4, 2, "half", start)
                                  + "<backup><duration>2</duration></backup>"
                                  + Note("C", 4, 1, "quarter", "<voice>2</voice>" + start)
                                  + Note("C", 4, 1, "quarter", "<voice>2</voice>" + stop)
                                  + Note("C", 4, 2, "half", stop)}));
    const auto events = voices.Events(0, 0);
    ASSERT_EQ(events.size(), 3u);
    const auto voiceNote = [](const CVerticalEventChunk* pEvent, int nSlot) {
        return static_cast<const CStemChunk*>(pEvent->GetVoiceChunk(nSlot))->GetNotes()[0];
    };
    EXPECT_EQ(voiceNote(events[0], 0)->GetTiedNextNote(), voiceNote(events[2], 0));
    EXPECT_EQ(voiceNote(events[0], 1)->GetTiedNextNote(), voiceNote(events[1], 1));
}

TEST(MusicXmlImport, PercussionNotesStandByDisplayStepAndTeachTheDrumMap)
{
    const std::string instruments =
        "<score-instrument id=\"P1-X1\"><instrument-name>Snare</instrument-name></score-instrument>"
        "<midi-instrument id=\"P1-X1\"><midi-unpitched>39</midi-unpitched></midi-instrument>";
    const std::string attributes = "<attributes><divisions>1</divisions><clef><sign>percussion</sign></clef></attributes>";
    ImportedScore imported(OnePart({attributes + "<note><unpitched><display-step>G</display-step><display-octave>4"
                                                 "</display-octave></unpitched><duration>1</duration><type>quarter</type>"
                                                 "<instrument id=\"P1-X1\"/></note>"},
                                   instruments));
    const CStemChunk* pStem = imported.Chord(0, 0, 0, 0);
    ASSERT_NE(pStem, nullptr);
    const DWORD word = 0x80000u | DWORD(4 + 28 + 32740 - 2);
    EXPECT_EQ(PitchWords(pStem), std::vector<DWORD>{word});
    EXPECT_EQ(imported.Staff(0)->GetDrumSetMap().GetCell(4, int(word - 0x87FF8)), 38);
}

TEST(MusicXmlImport, StaffDetailsAndTransposeShapeTheStavesOfTheirPart)
{
    const std::string first = "<attributes><divisions>1</divisions><staves>2</staves><staff-details print-object=\"no\">"
                              "<staff-lines>4</staff-lines></staff-details><transpose><diatonic>-1</diatonic>"
                              "<chromatic>-2</chromatic></transpose></attributes>";
    ImportedScore imported(OnePart({first, "", "<attributes><staff-details print-object=\"yes\"/></attributes>"}));
    for (int staff = 0; staff < 2; ++staff) {
        EXPECT_FALSE(imported.Measure(staff, 0)->IsVisible());
        EXPECT_FALSE(imported.Measure(staff, 1)->IsVisible());
        EXPECT_TRUE(imported.Measure(staff, 2)->IsVisible());
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(imported.Measure(staff, column)->GetLineCount(), 4);
    }
    for (int slot = 0; slot < CStaff::kVoices; ++slot) {
        EXPECT_EQ(imported.Staff(0)->GetVoiceInstrument(slot)->GetTranspositionValue(), -2);
        EXPECT_EQ(imported.Staff(1)->GetVoiceInstrument(slot)->GetTranspositionValue(),
                  CMidiInstrument::kFollowTransposition);
    }
}

// Octaves count beside the chromatic steps; a numbered transposition belongs
// to its staff alone (a guitar's tablature beside its notation staff).
TEST(MusicXmlImport, TransposeCountsItsOctavesAndTransposesTheStaffItNames)
{
    const struct {
        const char* pszTranspose;
        int nStaff0, nStaff1;
    } cases[] = {
        {"<transpose><chromatic>-2</chromatic><octave-change>-1</octave-change></transpose>", -14,
         CMidiInstrument::kFollowTransposition},
        {"<transpose number=\"2\"><chromatic>0</chromatic><octave-change>-1</octave-change></transpose>",
         CMidiInstrument::kFollowTransposition, -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTranspose);
        ImportedScore imported(OnePart({std::string("<attributes><divisions>1</divisions><staves>2</staves>")
                                        + c.pszTranspose + "</attributes>"}));
        ASSERT_TRUE(imported.Result());
        EXPECT_EQ(imported.Staff(0)->GetVoiceInstrument(0)->GetTranspositionValue(), c.nStaff0);
        EXPECT_EQ(imported.Staff(1)->GetVoiceInstrument(0)->GetTranspositionValue(), c.nStaff1);
    }
}

TEST(MusicXmlImport, SlursRunFromStartToStopOnTheStaffWhereTheyStarted)
{
    const auto slur = [](const char* pszType, const char* pszNumber = nullptr, const char* pszMore = "") {
        return std::string("<notations><slur type=\"") + pszType + "\"" +
               (pszNumber != nullptr ? std::string(" number=\"") + pszNumber + "\"" : std::string()) + pszMore
               + "/></notations>";
    };
    const std::string attributes = "<attributes><divisions>1</divisions><staves>2</staves>"
                                   "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                   "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore imported(OnePart({attributes + Note("C", 5, 1, "quarter", slur("start") + slur("start", "7"))
                                        + Note("D", 5, 1, "quarter") + Note("E", 5, 1, "quarter", slur("stop"))
                                        + Note("F", 5, 1, "quarter", slur("start", "2", " placement=\"below\"")),
                                    Note("C", 3, 4, "whole", "<staff>2</staff>" + slur("stop", "2"))}));
    std::vector<const CSlurChunkData*> slurs;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pSlur = dynamic_cast<const CSlurChunkData*>(pData))
            slurs.push_back(pSlur);
    }
    EXPECT_TRUE(imported.Staff(1)->GetLongChunks().empty());
    ASSERT_EQ(slurs.size(), 2u); // number 7 makes none
    const auto events = imported.Events(0, 0);
    EXPECT_EQ(slurs[0]->GetVoice(), 0);
    ASSERT_EQ(slurs[0]->GetStems().size(), 3u);
    EXPECT_EQ(slurs[0]->GetStems()[0], events[0]->GetVoiceChunk(0));
    EXPECT_EQ(slurs[0]->GetStems()[2], events[2]->GetVoiceChunk(0));
    // Each keeps the side its start asked for once fitted to its notes.
    EXPECT_FALSE(slurs[0]->IsCurvedDown());
    EXPECT_TRUE(slurs[1]->IsCurvedDown());
    // The second stops on a note of the second staff: it still stands on
    // the first staff, where it started (its end marker there too).
    const auto* pEnd = static_cast<const CMeasureChunk*>(slurs[1]->GetEnd());
    ASSERT_NE(pEnd, nullptr);
    EXPECT_EQ(pEnd->GetMeasure()->GetStaff(), imported.Staff(0));
    EXPECT_EQ(static_cast<const CMeasureChunk*>(slurs[1]->GetStart())->GetMeasure(), imported.Measure(0, 0));
}

namespace {

// The beams of the staff with their chords in order.
std::vector<std::vector<const CStemChunk*>> Beams(const CStaff* pStaff)
{
    std::vector<std::vector<const CStemChunk*>> beams;
    for (const CLongChunkData* pData : pStaff->GetLongChunks()) {
        if (const auto* pBeam = dynamic_cast<const CBeamChunkData*>(pData)) {
            std::vector<const CStemChunk*>& chords = beams.emplace_back();
            for (const CDurationChunk* pStem : pBeam->GetStems())
                chords.push_back(dynamic_cast<const CStemChunk*>(pStem));
        }
    }
    return beams;
}

std::string Beam(const char* pszText, int nNumber = 1)
{
    return "<beam number=\"" + std::to_string(nNumber) + "\">" + pszText + "</beam>";
}

} // namespace

TEST(MusicXmlImport, BeamsJoinTheChordsOfTheirVoiceFromBeginToEnd)
{
    const std::string grace = "<grace/><voice>1</voice>";
    // Voice 1: a grace pair beamed of its own inside an eighth beam whose
    // second chord has a chord note and a backward hook; then a new beam,
    // and a begin that finds no second chord. Voice 2 beams across the
    // barline.
    ImportedScore imported(OnePart(
        {Attributes(2) + Note("C", 5, 1, "eighth", "<voice>1</voice>" + Beam("begin"))
             + Note("D", 5, 0, "16th", grace + Beam("begin")) + Note("E", 5, 0, "16th", grace + Beam("end"))
             + Note("D", 5, 1, "eighth", "<voice>1</voice>" + Beam("continue") + Beam("backward hook", 2))
             + Note("F", 5, 1, "eighth", "<chord/><voice>1</voice>" + Beam("continue"))
             + Note("E", 5, 1, "eighth", "<voice>1</voice>" + Beam("end"))
             + Note("C", 5, 1, "eighth", "<voice>1</voice>" + Beam("begin"))
             + Note("C", 5, 1, "eighth", "<voice>1</voice>" + Beam("end"))
             + Note("C", 5, 2, "quarter", "<voice>1</voice>")
             + Note("C", 5, 1, "eighth", "<voice>1</voice>" + Beam("begin"))
             + "<backup><duration>8</duration></backup>"
             + Note("C", 4, 6, "half", "<dot/><voice>2</voice>")
             + Note("D", 4, 1, "eighth", "<voice>2</voice>" + Beam("begin"))
             + Note("E", 4, 1, "eighth", "<voice>2</voice>" + Beam("continue")),
         Note("F", 4, 1, "eighth", "<voice>2</voice>" + Beam("end")) + Note("G", 4, 7, "half", "<dot/><dot/><voice>2</voice>")}));
    ASSERT_TRUE(imported.Result());
    const auto chord = [&imported](int nSystem, int nEvent, int nSlot) -> const CStemChunk* {
        return imported.Chord(0, nSystem, nEvent, nSlot);
    };
    // Events of the first measure: C5 with the dotted half, the two grace
    // events, D5, E5, C5, C5, C5 (quarter), D4 (voice 2), C5 with E4.
    const auto beams = Beams(imported.Staff(0));
    ASSERT_EQ(beams.size(), 4u);
    EXPECT_EQ(beams[0], (std::vector<const CStemChunk*>{chord(0, 0, 0), chord(0, 3, 0), chord(0, 4, 0)}));
    EXPECT_EQ(beams[1], (std::vector<const CStemChunk*>{chord(0, 1, 0), chord(0, 2, 0)}));
    EXPECT_EQ(beams[2], (std::vector<const CStemChunk*>{chord(0, 5, 0), chord(0, 6, 0)}));
    EXPECT_EQ(beams[3], (std::vector<const CStemChunk*>{chord(0, 8, 1), chord(0, 9, 1), chord(1, 0, 1)}));
    EXPECT_EQ(chord(0, 3, 0)->GetNotes().size(), 2u);
    EXPECT_EQ(chord(0, 3, 0)->GetParam(PARAM_HOOK_RIGHT), 0);
    ASSERT_NE(chord(0, 9, 0), nullptr);
    EXPECT_EQ(chord(0, 9, 0)->GetBeam(), nullptr);
}

// Secondary beam lines the file ends and begins again inside a beam: eight
// sixteenths broken into two fours, then 64th, 64th, 32nd, 16th, eighth
// whose 32nd keeps two lines to the 64th before it and hooks its third
// back, the 16th its second. The beam's records join only the lines the file joins (all eight
// sixteenths drew two lines through), the export writes the break again,
// and a saved and reopened score keeps it.
TEST(MusicXmlImport, SecondaryBeamBreaksAreKeptDrawnAndWrittenBack)
{
    std::string sixteenths;
    for (int i = 0; i < 8; ++i) {
        const char* primary = i == 0 ? "begin" : i == 7 ? "end" : "continue";
        const char* secondary = i == 0 || i == 4 ? "begin" : i == 3 || i == 7 ? "end" : "continue";
        sixteenths += Note("C", 5, 1, "16th", "<voice>1</voice>" + Beam(primary) + Beam(secondary, 2));
    }
    const auto levels = [](const char* pszText, int nCount, const char* pszLast = nullptr) {
        std::string beams;
        for (int level = 1; level <= nCount; ++level)
            beams += Beam(level == nCount && pszLast != nullptr ? pszLast : pszText, level);
        return "<voice>1</voice>" + beams;
    };
    const std::string mixed = Note("G", 4, 1, "64th", levels("begin", 4)) + Note("A", 4, 1, "64th",
        Beam("continue") + Beam("continue", 2) + Beam("end", 3) + Beam("end", 4) + "<voice>1</voice>")
        + Note("B", 4, 2, "32nd", Beam("continue") + Beam("end", 2) + Beam("backward hook", 3) + "<voice>1</voice>")
        + Note("C", 5, 4, "16th", Beam("continue") + Beam("backward hook", 2) + "<voice>1</voice>")
        + Note("D", 5, 8, "eighth", levels("end", 1)) + Note("C", 5, 16, "quarter", "<voice>1</voice>");
    ImportedScore imported(OnePart({Attributes(4, 2) + sixteenths, Attributes(16, 2) + mixed}));
    ASSERT_TRUE(imported.Result());
    CScore reopened;
    ASSERT_TRUE(SavedAndOpenedAgain(&imported.Score(), &reopened));
    // Lines each chord shares with the one before, the first of each beam
    // none; the 32nd's third and the 16th's second line hooks to the left.
    const std::vector<int> joined[] = {{0, 2, 2, 2, 1, 2, 2, 2}, {0, 4, 2, 1, 1}};
    for (int system = 0; system < 2; ++system) {
        SCOPED_TRACE(system);
        const auto* pBeam = dynamic_cast<const CBeamChunkData*>(imported.Chord(0, system, 0, 0)->GetBeam());
        ASSERT_NE(pBeam, nullptr);
        ASSERT_EQ(pBeam->GetPieces().size(), 1U);
        const auto& records = static_cast<const CBeamChunk*>(pBeam->GetPieces()[0])->GetStemRecords();
        ASSERT_EQ(records.size(), joined[system].size() + 2);
        for (size_t i = 0; i < joined[system].size(); ++i)
            EXPECT_EQ(records[i + 1].JoinedLeft, joined[system][i]) << "chord " << i + 1;
        if (system == 1) {
            EXPECT_EQ(records[3].LeftLevels, 3);
            EXPECT_EQ(records[3].RightLevels, 1);
            EXPECT_EQ(records[4].LeftLevels, 2);
        }
    }
    EXPECT_EQ(imported.Chord(0, 0, 4, 0)->GetBeamBreak(), 1);
    const CBeamChunkData* pReopenedBeam = nullptr;
    for (const CLongChunkData* pData :
         reopened.GetPart(reopened.GetPartCount() - 1)->GetSystemManager()->GetStaff(0)->GetLongChunks()) {
        if (pReopenedBeam == nullptr)
            pReopenedBeam = dynamic_cast<const CBeamChunkData*>(pData);
    }
    ASSERT_NE(pReopenedBeam, nullptr);
    ASSERT_EQ(pReopenedBeam->GetStemCount(), 8);
    EXPECT_EQ(pReopenedBeam->GetStems()[4]->GetBeamBreak(), 1);
    EXPECT_EQ(pReopenedBeam->GetStems()[3]->GetBeamBreak(), 0);

    const std::string text = ExportedText(&imported.Score(), imported.Score().GetPartCount() - 1);
    EXPECT_EQ(CountOf(text, "<beam number=\"2\">begin</beam>"), 3) << text;
    EXPECT_EQ(CountOf(text, "<beam number=\"2\">end</beam>"), 3) << text;
    EXPECT_EQ(CountOf(text, "<beam number=\"3\">backward hook</beam>"), 1) << text;
}

TEST(MusicXmlImport, ABeamedNoteOfAnotherStaffStandsInItsBeamsStaff)
{
    const std::string attributes = "<attributes><divisions>2</divisions><staves>2</staves>"
                                   "<clef number=\"1\"><sign>G</sign><line>2</line></clef>"
                                   "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore imported(OnePart({attributes + Note("C", 5, 1, "eighth", "<staff>1</staff>" + Beam("begin"))
                                    + Note("C", 3, 1, "eighth", "<staff>2</staff>" + Beam("end"))
                                    + Note("C", 3, 1, "eighth", "<staff>2</staff>" + Beam("begin"))
                                    + Note("C", 5, 1, "eighth", "<staff>1</staff>" + Beam("end"))}));
    ASSERT_TRUE(imported.Result());
    // Both beams keep their chords on the staff where they began; the
    // other staff's heads carry its relation in their pitch word. The
    // lower staff's beam begins on the second beat, after a hidden rest.
    ASSERT_EQ(imported.Events(0, 0).size(), 2u);
    ASSERT_EQ(imported.Events(1, 0).size(), 3u);
    ASSERT_EQ(Beams(imported.Staff(0)).size(), 1u);
    ASSERT_EQ(Beams(imported.Staff(1)).size(), 1u);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 1, 0))[0] & 0x290000u, 0x10000u);
    EXPECT_EQ(PitchWords(imported.Chord(1, 0, 2, 0))[0] & 0x290000u, 0x200000u);
    EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0))[0] & 0x290000u, 0x80000u);
}

TEST(MusicXmlImport, ABeamEndsAtTheFirstNoteOfItsVoiceThatNoBeamTakes)
{
    // Beams never ended, as some writers leave them: three 32nds, an
    // unbeamed eighth, two 32nds whose first gives levels 2 and 3 only
    // (no beam of its own, so the second continues none); then an eighth
    // beam over a rest.
    const std::string levels123 = Beam("begin") + Beam("begin", 2) + Beam("begin", 3);
    ImportedScore imported(
        OnePart({Attributes(8) + Note("C", 5, 1, "32nd", levels123)
                 + Note("D", 5, 1, "32nd", Beam("continue") + Beam("continue", 2) + Beam("continue", 3))
                 + Note("E", 5, 1, "32nd", Beam("continue")) + Note("F", 5, 4, "eighth")
                 + Note("G", 5, 1, "32nd", Beam("begin", 2) + Beam("begin", 3))
                 + Note("A", 5, 1, "32nd", Beam("continue") + Beam("continue", 2) + Beam("continue", 3))
                 + Note("C", 5, 4, "eighth", Beam("begin"))
                 + "<note><rest/><duration>4</duration><type>eighth</type></note>"
                 + Note("E", 5, 4, "eighth", Beam("end"))}));
    ASSERT_TRUE(imported.Result());
    const auto chord = [&imported](int nEvent) -> const CStemChunk* { return imported.Chord(0, 0, nEvent, 0); };
    const auto beams = Beams(imported.Staff(0));
    ASSERT_EQ(beams.size(), 2u);
    EXPECT_EQ(beams[0], (std::vector<const CStemChunk*>{chord(0), chord(1), chord(2)}));
    EXPECT_EQ(beams[1], (std::vector<const CStemChunk*>{chord(6), chord(8)}));
    for (int nEvent : {3, 4, 5})
        EXPECT_EQ(chord(nEvent)->GetBeam(), nullptr) << nEvent;
}

TEST(MusicXmlImport, DynamicsBecomeMarksAndWedgesHairpins)
{
    const auto direction = [](const std::string& strType, const char* pszExtra = "") {
        return "<direction><direction-type>" + strType + "</direction-type>" + pszExtra + "</direction>";
    };
    const auto wedge = [&](const char* pszAttributes) { return direction(std::string("<wedge ") + pszAttributes + "/>"); };
    // 4/4 at divisions 4: the step is 2048. Voice 2 wedges; numbers
    // outside 1..6 and "continue" are ignored; a stop without a start and
    // a stop on staff 2 of a start on staff 1 are taken on their rules.
    const std::string attributes = "<attributes><divisions>4</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                   "</time><staves>2</staves></attributes>";
    ImportedScore imported(OnePart(
        {attributes + direction("<dynamics><mf/><sfz/></dynamics>")
             + direction("<dynamics><pppppp/><fffff/><fp/></dynamics>") + wedge("type=\"crescendo\"")
             + wedge("type=\"diminuendo\" number=\"2\"") + wedge("type=\"crescendo\" number=\"7\"")
             + wedge("type=\"continue\"") + wedge("type=\"stop\" number=\"3\"")
             + Note("C", 4, 4, "quarter", "<notations><dynamics><p/></dynamics></notations>")
             + direction("<wedge type=\"stop\" number=\"2\"/>", "<staff>2</staff><voice>2</voice>")
             + Note("C", 4, 12, "half", "<dot/>"),
         "<forward><duration>4</duration></forward>" + wedge("type=\"stop\"") + Note("C", 4, 16, "whole")}), ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    std::vector<std::pair<int, int>> marks;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (const auto* pMark = dynamic_cast<const CDynaSymbolChunk*>(pChunk))
            marks.emplace_back(pMark->GetLevel(), pMark->GetPosition());
    }
    // The directions' marks at (0 + 1) * 2048 - 2, the note's just before its event.
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks,
              (std::vector<std::pair<int, int>>{{5, 2046}, {7, 2046}, {12, 2046}, {13, 2046}, {14, 2046}, {15, 2046}}));
    std::vector<const CHairpinChunkData*> hairpins;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pHairpin = dynamic_cast<const CHairpinChunkData*>(pData))
            hairpins.push_back(pHairpin);
    }
    EXPECT_TRUE(imported.Staff(1)->GetLongChunks().empty());
    ASSERT_EQ(hairpins.size(), 2u);
    const auto end = [](const CLongChunkData* pData, bool bStart) {
        const auto* pMarker = static_cast<const CMeasureChunk*>(bStart ? pData->GetStart() : pData->GetEnd());
        return std::make_pair(pMarker->GetMeasure(), pMarker->GetPosition());
    };
    // The diminuendo closes at position 4 of the first measure, in voice 2
    // on the staff where it opened; the crescendo runs into the next measure.
    EXPECT_EQ(hairpins[0]->GetSubtype(), 2);
    EXPECT_EQ(hairpins[0]->GetVoice(), 1);
    EXPECT_EQ(end(hairpins[0], true), std::make_pair(imported.Measure(0, 0), 2046));
    EXPECT_EQ(end(hairpins[0], false), std::make_pair(imported.Measure(0, 0), 10240));
    EXPECT_EQ(hairpins[1]->GetSubtype(), 1);
    EXPECT_EQ(hairpins[1]->GetVoice(), -1);
    EXPECT_EQ(end(hairpins[1], true), std::make_pair(imported.Measure(0, 0), 2046));
    EXPECT_EQ(end(hairpins[1], false), std::make_pair(imported.Measure(0, 1), 10240));
}

// The last hairpin of the first staff (null when it has none).
static const CHairpinChunkData* LastHairpin(const ImportedScore& imported)
{
    const CHairpinChunkData* pHairpin = nullptr;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* p = dynamic_cast<const CHairpinChunkData*>(pData))
            pHairpin = p;
    }
    return pHairpin;
}

TEST(MusicXmlImport, AHairpinPlacedAboveStandsAboutASpaceOverTheStaff)
{
    // Its middle a space and a half over the top line (step 8 of the own
    // staff): the open end clears the staff by about a space; it floated
    // two and a half spaces up.
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>"
                                    "<direction placement=\"above\"><direction-type><wedge type=\"crescendo\"/>"
                                    "</direction-type></direction>"
                                    + Note("B", 4, 1, "quarter") + Note("B", 4, 1, "quarter")
                                    + "<direction><direction-type><wedge type=\"stop\"/></direction-type></direction>"
                                    + Note("B", 4, 2, "half")}));
    ASSERT_TRUE(imported.Result());
    const CHairpinChunkData* pHairpin = LastHairpin(imported);
    ASSERT_NE(pHairpin, nullptr);
    EXPECT_EQ(DWORD(pHairpin->GetValue()), DWORD(PITCH_WORD_OWN_STAFF | 0x800B) << 8);
}

// A wedge that starts or stops at a dynamics mark of its height keeps clear
// of the mark's letters (it ran through "fff" at its start and into "p" at
// its end); one too short for a gap keeps two spaces.
TEST(MusicXmlImport, AHairpinKeepsClearOfTheDynamicsAtItsEnds)
{
    const auto dynamic = [](const char* pszMark) {
        return std::string("<direction placement=\"below\"><direction-type><dynamics><") + pszMark
               + "/></dynamics></direction-type></direction>";
    };
    const auto wedge = [](const char* pszType) {
        return std::string("<direction placement=\"below\"><direction-type><wedge type=\"") + pszType
               + "\"/></direction-type></direction>";
    };
    ImportedScore imported(OnePart({"<attributes><divisions>1</divisions></attributes>" + dynamic("fff")
                                    + wedge("diminuendo") + Note("B", 4, 1, "quarter") + Note("B", 4, 1, "quarter")
                                    + Note("B", 4, 1, "quarter") + wedge("stop") + dynamic("p")
                                    + Note("B", 4, 1, "quarter")}));
    ASSERT_TRUE(imported.Result());
    const CHairpinChunkData* pHairpin = LastHairpin(imported);
    ASSERT_NE(pHairpin, nullptr);
    std::vector<const CDynaSymbolChunk*> marks;
    for (const CMeasureChunk* pChunk : imported.Measure(0, 0)->GetChunks()) {
        if (const auto* pMark = dynamic_cast<const CDynaSymbolChunk*>(pChunk))
            marks.push_back(pMark);
    }
    ASSERT_EQ(marks.size(), 2u);
    const int space = imported.Measure(0, 0)->GetStaffSpace();
    const int start = pHairpin->GetStartLineX();
    const int end = pHairpin->GetEndLineX() + pHairpin->GetEndExtension(space);
    // The letters' box: from half a space before the mark's x to its width.
    EXPECT_GE(start, marks[0]->GetX() + space * marks[0]->GetWidthFactor()) << start;
    EXPECT_LE(end, marks[1]->GetX() - space / 2) << end;
    EXPECT_GE(end - start, 2 * space);
}

TEST(MusicXmlImport, ADynamicBelowKeepsClearOfTheBeamAndMarksAboveIt)
{
    // High eighths with staccatos below, their stems turned down to a beam
    // under the staff, and "fp" below the first: the mark moves under the
    // beam and the dots (it met the beam); under plain notes it keeps its
    // place three spaces below the staff.
    const std::string fp = "<direction placement=\"below\"><direction-type><dynamics><fp/></dynamics>"
                           "</direction-type></direction>";
    const auto eighth = [](const char* pszStep, int nOctave, const char* pszBeam) {
        return Note(pszStep, nOctave, 1, "eighth",
                    std::string("<stem>down</stem><beam number=\"1\">") + pszBeam
                        + "</beam><notations><articulations><staccato placement=\"below\"/></articulations></notations>");
    };
    ImportedScore imported(OnePart({"<attributes><divisions>2</divisions><time><beats>2</beats><beat-type>4</beat-type>"
                                    "</time></attributes>"
                                    + fp + eighth("E", 5, "begin") + eighth("C", 5, "continue") + eighth("G", 4, "end")
                                    + Note("B", 4, 1, "eighth"),
                                    fp + Note("G", 4, 4, "half")}));
    ASSERT_TRUE(imported.Result());
    for (int column = 0; column < 2; ++column) {
        const CDynaSymbolChunk* pMark = nullptr;
        for (const CMeasureChunk* pChunk : imported.Measure(0, column)->GetChunks()) {
            if (const auto* p = dynamic_cast<const CDynaSymbolChunk*>(pChunk))
                pMark = p;
        }
        ASSERT_NE(pMark, nullptr) << column;
        const auto* pFirst = dynamic_cast<const CStemChunk*>(imported.Events(0, column)[0]->GetVoiceChunk(0));
        ASSERT_NE(pFirst, nullptr);
        if (column == 0) {
            // Two spaces over the mark's baseline stay clear below the dots.
            EXPECT_LE(pMark->GetPitchPos(), pFirst->GetBottomExtent(false) - 3 * 256 - 4 * 256);
        } else {
            EXPECT_EQ(DWORD(pMark->GetPitchPos()), DWORD(0x087FFA00));
        }
    }
}

TEST(MusicXmlImport, PedalsBecomePedalMarksOnTheirStaff)
{
    const auto pedal = [](const char* pszAttributes, int nStaff = 1) {
        return std::string("<direction><direction-type><pedal ") + pszAttributes
               + "/></direction-type><staff>" + std::to_string(nStaff) + "</staff></direction>";
    };
    const auto quarter = [] { return Note("C", 4, 1, "quarter"); };
    // 4/4 at divisions 1: the step is 8192. A pedal without attributes, a
    // line carried on or broken off says nothing about the pedal; a change
    // lifts and presses it again, which is what a 'Ped' plays.
    const std::string attributes = "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type>"
                                   "</time><staves>2</staves></attributes>";
    ImportedScore imported(OnePart({attributes + pedal("type=\"start\" line=\"yes\"") + pedal("") + quarter()
                                    + pedal("type=\"change\" line=\"yes\"", 2) + pedal("type=\"continue\" line=\"yes\"")
                                    + quarter() + pedal("type=\"discontinue\"") + pedal("type=\"stop\"") + quarter()
                                    + pedal("type=\"resume\"") + pedal("sign=\"yes\"") + quarter()}),
                           ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    const auto marks = [&](int nStaff) {
        std::vector<std::pair<int, int>> found;
        for (const CMeasureChunk* pChunk : imported.Measure(nStaff, 0)->GetChunks()) {
            if (const auto* pMark = dynamic_cast<const CPedalChunk*>(pChunk))
                found.emplace_back(pMark->IsPedalDown() ? 1 : 0, pMark->GetPosition());
        }
        return found;
    };
    // The line from its start to its stop is the staff's pedal line; the
    // change on the other staff, where no line is open, a 'Ped'.
    EXPECT_EQ(marks(0), (std::vector<std::pair<int, int>>{{1, 32767}}));
    EXPECT_EQ(marks(1), (std::vector<std::pair<int, int>>{{1, 16383}}));
    std::vector<int> steps;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pLine = dynamic_cast<const CLongPedalChunkData*>(pData)) {
            for (const CLongPedalStepChunk* pStep : pLine->GetSteps())
                steps.push_back(pStep->GetPosition());
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{8191, 24575}));
}

TEST(MusicXmlImport, TablatureNotesBecomeFretsOnTheirStrings)
{
    const auto fret = [](int nString, int nFret) {
        return "<notations><technical><string>" + std::to_string(nString) + "</string><fret>" + std::to_string(nFret)
               + "</fret></technical></notations>";
    };
    // Six strings tuned down to D at the bottom; a second staff-details of
    // another staff, whose clef is no tablature clef, tunes nothing.
    const std::string attributes =
        "<attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time>"
        "<staves>2</staves><clef><sign>TAB</sign><line>5</line></clef><clef number=\"2\"><sign>G</sign>"
        "<line>2</line></clef><staff-details number=\"1\"><staff-lines>6</staff-lines><staff-tuning line=\"1\">"
        "<tuning-step>D</tuning-step><tuning-octave>2</tuning-octave></staff-tuning></staff-details>"
        "<staff-details number=\"2\"><staff-tuning line=\"1\"><tuning-step>C</tuning-step>"
        "<tuning-octave>2</tuning-octave></staff-tuning></staff-details></attributes>";
    // A beam on tablature joins nothing; a note without a string of the
    // staff (none, or string 7 of six) goes where its pitch puts it, as the
    // editor fingers it (D3 only the tuned-down string can play); voice 3
    // takes the free one of the two voices tablature has.
    ImportedScore imported(
        OnePart({attributes + Note("D", 4, 1, "quarter", "<beam number=\"1\">begin</beam>" + fret(2, 3))
                 + Note("D", 2, 1, "quarter", "<beam number=\"1\">end</beam>" + fret(6, 0))
                 + Note("A", 4, 1, "quarter", "<chord/>" + fret(1, 5)) + Note("D", 3, 1, "quarter")
                 + Note("A", 3, 1, "quarter", fret(7, 2)) + "<backup><duration>4</duration></backup>"
                 + Note("F", 3, 4, "whole", "<voice>3</voice>" + fret(3, 2)),
                 // Neither a string nor a pitch, and a pitch below every
                 // string: no chord without a fret to show.
                 "<note><duration>1</duration><type>quarter</type></note>" + Note("D", 2, 1, "quarter")}),
        ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    EXPECT_TRUE(imported.Staff(0)->IsTablature());
    EXPECT_EQ(imported.Measure(0, 0)->GetLineCount(), 6);
    const CClefChunk* pClef = imported.Measure(0, 0)->GetClefAt(0);
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(pClef->GetTabStringPitch(0), 50);
    EXPECT_EQ(pClef->GetTabStringPitch(1), 57);
    EXPECT_EQ(imported.Measure(1, 0)->GetClefAt(0)->GetTabStringPitches().size(), 0u);
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks())
        EXPECT_EQ(dynamic_cast<const CBeamChunkData*>(pData), nullptr);

    std::vector<std::string> chords;
    for (const CVerticalEventChunk* pEvent : imported.Events(0, 0)) {
        std::string text = std::to_string(pEvent->GetPosition()) + ":";
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            const auto* pTab = dynamic_cast<const CTabulatureStemChunk*>(pEvent->GetVoiceChunk(slot));
            if (pTab == nullptr)
                continue;
            text += " v" + std::to_string(slot) + "/" + std::to_string(pTab->GetDurationCode());
            for (const CTabulatureNoteChunk* pNote : pTab->GetNotes())
                text += " s" + std::to_string(pNote->GetString()) + "f" + std::to_string(pNote->GetFret());
        }
        chords.push_back(text);
    }
    EXPECT_EQ(chords, (std::vector<std::string>{"8191: v0/4 s4f3 v1/2 s3f2", "16383: v0/4 s0f0 s5f5",
                                                "24575: v0/4 s0f0", "32767: v0/4 s1f0"}));
    for (const CVerticalEventChunk* pEvent : imported.Events(0, 1))
        EXPECT_EQ(pEvent->CountVoiceChunks(), 0);
}

TEST(MusicXmlImport, NothingOfAListedPartIsLostToAMissingNameClefOrSlurStop)
{
    // A score-part with no child still lists its part; a staff without a
    // clef reads as treble (C5 on the third space, not every note on one
    // line).
    const std::string document = "<score-partwise><part-list><score-part id=\"P1\"/></part-list><part id=\"P1\">"
                                 "<measure><attributes><divisions>1</divisions></attributes>"
                                 + Note("C", 5, 1, "quarter") + Note("E", 4, 1, "quarter") + "</measure>"
                                 + "<measure>" + Note("C", 4, 2, "half") + "</measure></part></score-partwise>";
    ImportedScore bare(document);
    ASSERT_TRUE(bare.Result());
    ASSERT_EQ(bare.Manager()->GetStaffCount(), 1);
    EXPECT_EQ(PitchWords(bare.Chord(0, 0, 0, 0)), std::vector<DWORD>{kC4 + 7});
    EXPECT_EQ(PitchWords(bare.Chord(0, 0, 1, 0)), std::vector<DWORD>{kE4});
    EXPECT_EQ(PitchWords(bare.Chord(0, 1, 0, 0)), std::vector<DWORD>{kC4});
    const CClefChunk* pClef = bare.Measure(0, 0)->GetClefAt(0);
    ASSERT_NE(pClef, nullptr);
    EXPECT_EQ(pClef->GetType(), CClefChunk::TYPE_TREBLE);

    // A note that ends one slur and starts the next of the same number
    // keeps both; a stop's placement does not turn the new slur over.
    const auto slur = [](const char* pszType, const char* pszPlacement = nullptr) {
        return std::string("<slur type=\"") + pszType + "\""
               + (pszPlacement != nullptr ? std::string(" placement=\"") + pszPlacement + "\"" : std::string()) + "/>";
    };
    ImportedScore chained(OnePart({Attributes(1)
                                   + Note("C", 5, 1, "quarter", "<notations>" + slur("start") + "</notations>")
                                   + Note("D", 5, 1, "quarter",
                                          "<notations>" + slur("stop", "below") + slur("start") + "</notations>")
                                   + Note("E", 5, 1, "quarter", "<notations>" + slur("stop") + "</notations>")}));
    std::vector<const CSlurChunkData*> slurs;
    for (const CLongChunkData* pData : chained.Staff(0)->GetLongChunks()) {
        if (const auto* pSlur = dynamic_cast<const CSlurChunkData*>(pData))
            slurs.push_back(pSlur);
    }
    ASSERT_EQ(slurs.size(), 2u);
    const auto events = chained.Events(0, 0);
    EXPECT_EQ(slurs[0]->GetStems().front(), events[0]->GetVoiceChunk(0));
    EXPECT_EQ(slurs[0]->GetStems().back(), events[1]->GetVoiceChunk(0));
    EXPECT_EQ(slurs[1]->GetStems().front(), events[1]->GetVoiceChunk(0));
    EXPECT_EQ(slurs[1]->GetStems().back(), events[2]->GetVoiceChunk(0));
    EXPECT_FALSE(slurs[1]->IsCurvedDown());
}

TEST(MusicXmlImport, DroppedMusicIsLoggedWithTheFileAndThePart)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("dropped.xml").toStdString();
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<score-partwise><part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part>"
                   "</part-list><part id=\"P1\"><measure><note><rest/><duration>4</duration></note>"
                   "<note><pitch><step>C</step><octave>10</octave></pitch><duration>1</duration></note>"
                   "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration><staff>33</staff>"
                   "</note></measure>"
                   "<note><rest/><duration>4</duration></note></part>"
                   "<part id=\"P9\"><measure><note><rest/><duration>4</duration></note></measure><measure/></part>"
                   "<part><measure/></part></score-partwise>");
    }
    g_logLines.clear();
    logging::SetLogMessageHandler(CaptureLine);
    CScore score;
    const bool bImported = ImportMusicXmlFile(&score, path.c_str());
    logging::SetLogMessageHandler(nullptr);
    EXPECT_TRUE(bImported);
    std::vector<std::string> warnings;
    for (const std::string& line : g_logLines) {
        if (line.find(":WARNING:MusicXMLImport(") != std::string::npos)
            warnings.push_back(line.substr(line.find("] ") + 2, line.find('\n') - line.find("] ") - 2));
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "MusicXML import: " + path + ": part \"P1\" has 1 notes outside any measure; they are dropped",
                            "MusicXML import: " + path
                                + ": part \"P1\" has 2 notes with a staff or octave out of range; they are dropped",
                            "MusicXML import: " + path
                                + ": part \"P9\" is skipped, the part list does not name it (2 measures, 1 notes dropped)",
                            "MusicXML import: " + path + ": part \"\" is skipped, it has no id (1 measures, 0 notes dropped)"}));
}

TEST(MusicXmlImport, AGapLongerThanItsMeasureIsFilledOnlyToTheMeasuresEnd)
{
    // Found by fuzzing: in a 4/4 measure of one division a quarter, a
    // forward of a million divisions leaves a gap before the last note,
    // which was filled with 16,384 hidden rests far past the barline (each
    // laying the measure out again: some 50 s). The gap is filled to the
    // measure's end, and the part's warning says so.
    const std::string path = std::string(QV_SHARED_DATA_DIR) + "/fuzz-findings/musicxml-huge-forward.xml";
    g_logLines.clear();
    logging::SetLogMessageHandler(CaptureLine);
    CScore score;
    const bool bImported = ImportMusicXmlFile(&score, path.c_str());
    logging::SetLogMessageHandler(nullptr);
    ASSERT_TRUE(bImported);
    const CMeasure* pMeasure = score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    std::vector<std::pair<int, int>> rests;
    for (const CVerticalEventChunk* pEvent : pMeasure->CollectEvents()) {
        for (int slot = 0; slot < CVerticalEventChunk::kVoiceSlots; ++slot) {
            if (const auto* pRest = dynamic_cast<const CRestChunk*>(pEvent->GetVoiceChunk(slot)))
                rests.emplace_back(pEvent->GetEventTime() * 4 / pMeasure->GetMeasureLength(), pRest->GetDurationCode());
        }
    }
    // The gap after the first note, beats 2 to 4, is a half rest and a
    // quarter rest; the note the backup of 100,000 divisions put at the
    // measure's start is in the same voice, so they sound a beat later.
    EXPECT_EQ(rests, (std::vector<std::pair<int, int>>{{2, 3}, {4, 4}}));
    const auto warning = std::find_if(g_logLines.begin(), g_logLines.end(), [](const std::string& line) {
        return line.find("gaps in a voice longer than their measure") != std::string::npos;
    });
    ASSERT_NE(warning, g_logLines.end());
    EXPECT_NE(warning->find(path + ": part \"P1\" has 1 gaps in a voice longer than their measure; each is filled only "
                                   "to the measure's end"),
              std::string::npos)
        << *warning;
}

TEST(MusicXmlImport, StemsTheFileLeavesOpenPointTheWayTheEngraversRulesSay)
{
    const auto stemDown = [](const CStemChunk* pStem) { return pStem != nullptr && pStem->GetStemHeight() < 0; };
    // One voice: a lone chord points down when the middle of its outer
    // notes is on or above the middle line; a beam's chords all point the
    // way the average of their heads says.
    ImportedScore single(OnePart(
        {Attributes(2) + Note("A", 4, 2, "quarter") + Note("B", 4, 2, "quarter") + Note("C", 6, 2, "quarter")
             + Note("E", 4, 2, "quarter") + Note("G", 5, 2, "quarter", "<chord/>"),
         Attributes(2) + Note("C", 4, 2, "quarter") + Note("E", 5, 2, "quarter", "<chord/>")
             + Note("C", 5, 1, "eighth", Beam("begin")) + Note("A", 4, 1, "eighth", Beam("continue"))
             + Note("C", 5, 1, "eighth", Beam("end")) + Note("G", 4, 1, "eighth", Beam("begin"))
             + Note("A", 4, 1, "eighth", Beam("continue")) + Note("C", 5, 1, "eighth", Beam("end"))}));
    ASSERT_TRUE(single.Result());
    const std::vector<bool> expected = {false, true, true, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stemDown(single.Chord(0, 0, i, 0)), expected[size_t(i)]) << "event " << i;
    EXPECT_FALSE(stemDown(single.Chord(0, 1, 0, 0)));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(stemDown(single.Chord(0, 1, i, 0))) << "C5 A4 C5 beam, event " << i;
        EXPECT_TRUE(single.Chord(0, 1, i, 0)->IsStemDown());
        EXPECT_FALSE(stemDown(single.Chord(0, 1, i + 3, 0))) << "G4 A4 C5 beam, event " << i + 3;
        EXPECT_FALSE(single.Chord(0, 1, i + 3, 0)->IsStemDown());
    }

    // The file's own direction holds, and a beam follows the one it gives
    // for any of its chords; two voices point apart whatever their pitch;
    // a grace note points up with a short stem.
    ImportedScore given(OnePart(
        {Attributes(2) + Note("C", 6, 2, "quarter", "<stem>up</stem>")
             + Note("G", 4, 1, "eighth", Beam("begin")) + Note("A", 4, 1, "eighth", "<stem>down</stem>" + Beam("end"))
             + Note("D", 6, 0, "eighth", "<grace/>") + Note("C", 5, 4, "half"),
         Attributes(2) + Note("C", 6, 8, "whole", "<voice>1</voice>") + "<backup><duration>8</duration></backup>"
             + Note("C", 4, 8, "whole", "<voice>2</voice>"),
         Attributes(2) + Note("C", 6, 4, "half", "<voice>1</voice>") + Note("C", 6, 4, "half", "<voice>1</voice>")
             + "<backup><duration>8</duration></backup>" + Note("C", 4, 4, "half", "<voice>2</voice>")
             + Note("C", 4, 4, "half", "<voice>2</voice>")}));
    ASSERT_TRUE(given.Result());
    EXPECT_FALSE(stemDown(given.Chord(0, 0, 0, 0)));
    EXPECT_TRUE(stemDown(given.Chord(0, 0, 1, 0)));
    EXPECT_TRUE(stemDown(given.Chord(0, 0, 2, 0)));
    const CStemChunk* pGrace = given.Chord(0, 0, 3, 0);
    ASSERT_NE(pGrace, nullptr);
    ASSERT_NE(pGrace->GetGraceKind(), GRACE_NONE);
    EXPECT_EQ(pGrace->GetStemHeight(), given.Chord(0, 0, 4, 0)->GetStemHeight() / -2);
    // Whole notes have no stem to turn.
    EXPECT_EQ(given.Chord(0, 1, 0, 0)->GetStemHeight(), 0);
    EXPECT_FALSE(stemDown(given.Chord(0, 2, 0, 0)));
    EXPECT_FALSE(stemDown(given.Chord(0, 2, 1, 0)));
    EXPECT_TRUE(stemDown(given.Chord(0, 2, 0, 1)));
    EXPECT_TRUE(stemDown(given.Chord(0, 2, 1, 1)));
}

TEST(MusicXmlImport, KeysForOneStaffStayOnItAndChangesInsideAMeasureWaitForTheNext)
{
    // A piano staff in C above and D below: each hand reads its own key,
    // so the F below sounds F sharp and the F above F.
    const std::string piano =
        "<attributes><divisions>1</divisions><key number=\"1\"><fifths>0</fifths></key>"
        "<key number=\"2\"><fifths>2</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>"
        "<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line></clef>"
        "<clef number=\"2\"><sign>F</sign><line>4</line></clef></attributes>";
    ImportedScore imported(OnePart({piano + Note("F", 4, 4, "whole", "<staff>1</staff>")
                                    + "<backup><duration>4</duration></backup>"
                                    + AlteredNote("F", 1, 3, 4, "whole", "<voice>2</voice><staff>2</staff>")}));
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 2);
    const CKeySignatureChunk* pUpper = imported.Measure(0, 0)->GetKeySignature();
    const CKeySignatureChunk* pLower = imported.Measure(1, 0)->GetKeySignature();
    ASSERT_NE(pUpper, nullptr);
    ASSERT_NE(pLower, nullptr);
    EXPECT_EQ(pUpper->GetAccidentalCount(), 0);
    EXPECT_EQ(pLower->GetAccidentalCount(), 2);
    EXPECT_EQ(pLower->GetAccidentalKind(), CKeySignatureChunk::KIND_SHARPS);
    EXPECT_EQ(imported.Chord(0, 0, 0, 0)->GetNotes()[0]->GetSoundingPitch(false), 65);
    EXPECT_EQ(imported.Chord(1, 0, 0, 1)->GetNotes()[0]->GetSoundingPitch(false), 54);
    // Each key alters its own staff's F: neither needs a sign.
    EXPECT_EQ(imported.Chord(0, 0, 0, 0)->GetNotes()[0]->GetAccidental(), 0);
    EXPECT_EQ(imported.Chord(1, 0, 0, 1)->GetNotes()[0]->GetAccidental(), 0);

    // A measure holds one key, at its start: a change after its first beat
    // begins the next measure, unless that measure gives its own.
    const std::string key = "<attributes><key><fifths>-2</fifths></key></attributes>";
    ImportedScore changes(OnePart({Attributes(1, 2, 4, "<key><fifths>2</fifths></key>") + Note("G", 4, 1, "quarter")
                                       + key + Note("G", 4, 1, "quarter"),
                                   Note("G", 4, 2, "half") + key,
                                   "<attributes><key><fifths>3</fifths></key></attributes>" + Note("G", 4, 2, "half")}));
    const auto fifths = [&changes](int nMeasure) {
        const CMeasure* pMeasure = changes.Measure(0, nMeasure);
        if (!pMeasure->OwnsKeySignature())
            return 99;
        const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
        return pKey->GetAccidentalKind() == CKeySignatureChunk::KIND_SHARPS ? pKey->GetAccidentalCount()
                                                                             : -pKey->GetAccidentalCount();
    };
    EXPECT_EQ(fifths(0), 2);
    EXPECT_EQ(fifths(1), -2);
    EXPECT_EQ(fifths(2), 3);
}

TEST(MusicXmlImport, CompositeMetersCountTheSumOfTheirParts)
{
    const struct {
        const char* pszTime;
        int nNumerator;
        int nDenominator;
    } kMeters[] = {
        {"<beats>3+2</beats><beat-type>8</beat-type>", 5, 8},
        {"<beats>5+3+1</beats><beat-type>4</beat-type>", 9, 4},
        {"<beats>3+2</beats><beat-type>8</beat-type><beats>3</beats><beat-type>4</beat-type>", 11, 8},
        {"<beats>1</beats><beat-type>8</beat-type><beats>2</beats><beat-type>4</beat-type>", 5, 8},
        {"<beats>3</beats><beat-type>8</beat-type>", 3, 8},
    };
    for (const auto& meter : kMeters) {
        ImportedScore imported(OnePart({std::string("<attributes><divisions>2</divisions><time>") + meter.pszTime
                                        + "</time></attributes>" + Note("C", 5, 1, "eighth")}));
        const CTimeSignatureChunk* pTime = imported.Manager()->GetSystem(0)->GetTimeSignature();
        ASSERT_NE(pTime, nullptr) << meter.pszTime;
        EXPECT_EQ(pTime->GetNumerator(), meter.nNumerator) << meter.pszTime;
        EXPECT_EQ(pTime->GetDenominator(), meter.nDenominator) << meter.pszTime;
        // The measure's places count the whole meter.
        EXPECT_EQ(imported.Importer().GetPositionStep(), 0x8000 / (meter.nNumerator * 2 * 4 / meter.nDenominator))
            << meter.pszTime;
    }
}

TEST(MusicXmlImport, RestsFillTheirMeasureOrStandWhereTheFilePutsThem)
{
    const auto rest = [](int nDuration, const std::string& strInside, const std::string& strExtra) {
        return "<note><rest" + strInside + "<duration>" + std::to_string(nDuration) + "</duration>" + strExtra
               + "</note>";
    };
    ImportedScore imported(OnePart(
        {// A rest without type that lasts the measure is its whole rest, whatever the meter.
         Attributes(1, 3, 4) + rest(3, "/>", ""),
         // So is one that lasts as long as the measure's music (a pickup).
         Note("C", 5, 1, "quarter") + "<backup><duration>1</duration></backup>"
             + rest(1, "/>", "<voice>2</voice>"),
         // Shorter than the measure's music, it keeps its duration; a rest
         // with a type keeps it too.
         Note("C", 5, 3, "half", "<dot/>") + "<backup><duration>3</duration></backup>"
             + rest(2, "/>", "<voice>2</voice>") + rest(1, "/>", "<voice>2</voice><type>quarter</type>"),
         // Rests with a display step stand on it; one without on the middle line.
         rest(1, "/>", "<type>quarter</type>")
             + rest(1, "><display-step>E</display-step><display-octave>4</display-octave></rest>",
                    "<type>quarter</type>")
             + rest(1, "><display-step>C</display-step><display-octave>6</display-octave></rest>",
                    "<type>quarter</type>")}));
    const auto restAt = [&imported](int nMeasure, int nEvent, int nSlot) {
        return dynamic_cast<const CRestChunk*>(imported.Events(0, nMeasure)[size_t(nEvent)]->GetVoiceChunk(nSlot));
    };
    ASSERT_NE(restAt(0, 0, 0), nullptr);
    EXPECT_EQ(restAt(0, 0, 0)->GetDurationCode(), 2);
    EXPECT_EQ(restAt(0, 0, 0)->GetDots(), 0);
    ASSERT_NE(restAt(1, 0, 1), nullptr);
    EXPECT_EQ(restAt(1, 0, 1)->GetDurationCode(), 2);
    ASSERT_NE(restAt(2, 0, 1), nullptr);
    EXPECT_EQ(restAt(2, 0, 1)->GetDurationCode(), 3);
    ASSERT_NE(restAt(2, 1, 1), nullptr);
    EXPECT_EQ(restAt(2, 1, 1)->GetDurationCode(), 4);
    ASSERT_EQ(imported.Events(0, 3).size(), 3u);
    EXPECT_EQ(restAt(3, 0, 0)->GetBasePitch(), CRestChunk::kDefaultBasePitch);
    EXPECT_EQ(restAt(3, 1, 0)->GetBasePitch(), kE4);
    EXPECT_EQ(restAt(3, 2, 0)->GetBasePitch(), kC4 + 14);
}

TEST(MusicXmlImport, NotesAndRestsTheFileDoesNotPrintAreHidden)
{
    ImportedScore imported(OnePart({Attributes(1) + Note("C", 5, 1, "quarter")
                                    + "<note print-object=\"no\"><pitch><step>A</step><octave>4</octave></pitch>"
                                      "<duration>1</duration><type>quarter</type></note>"
                                    + "<note print-object=\"no\"><rest/><duration>1</duration><type>quarter</type></note>"
                                    + "<note print-object=\"yes\"><rest/><duration>1</duration><type>quarter</type></note>"}));
    const auto events = imported.Events(0, 0);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_FALSE(events[0]->GetVoiceChunk(0)->IsHidden());
    EXPECT_TRUE(events[1]->GetVoiceChunk(0)->IsHidden());
    EXPECT_TRUE(dynamic_cast<const CStemChunk*>(events[1]->GetVoiceChunk(0))->GetNotes()[0]->IsHidden());
    EXPECT_TRUE(events[2]->GetVoiceChunk(0)->IsHidden());
    EXPECT_FALSE(events[3]->GetVoiceChunk(0)->IsHidden());
}

TEST(MusicXmlImport, ElidedSyllablesShareTheirNote)
{
    ImportedScore imported(OnePart(
        {Attributes(1) + Note("C", 5, 1, "quarter", "<lyric><text>d</text><elision/><text>e</text></lyric>")
         + Note("C", 5, 1, "quarter",
                "<lyric><text>f</text><elision/><text>g</text><elision> </elision><text>h</text></lyric>")
         + Note("C", 5, 1, "quarter", "<lyric><text>b c</text></lyric>")}));
    using V = std::vector<std::pair<std::string, char>>;
    EXPECT_EQ(Verse(imported, 0), (V{{"d\u203Fe", ' '}, {"f\u203Fg h", ' '}, {"b c", ' '}}));
}

TEST(MusicXmlImport, APartThatGivesNoBeamsIsBeamedByBeatGroups)
{
    const std::string eighths = Note("C", 5, 1, "eighth") + Note("D", 5, 1, "eighth") + Note("E", 5, 1, "eighth")
                                + Note("F", 5, 1, "eighth");
    ImportedScore unbeamed(OnePart({Attributes(2, 2, 4) + eighths}));
    const auto beamOf = [](ImportedScore& imported, int nMeasure, int nEvent) {
        return imported.Chord(0, nMeasure, nEvent, 0)->GetBeam();
    };
    ASSERT_EQ(unbeamed.Events(0, 0).size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(beamOf(unbeamed, 0, i), nullptr) << i;
    EXPECT_EQ(beamOf(unbeamed, 0, 0), beamOf(unbeamed, 0, 1));

    // A part that beams some notes has chosen to leave the others apart
    // (a syllable a note, as songs are set).
    ImportedScore chosen(OnePart(
        {Attributes(2, 2, 4) + Note("C", 5, 1, "eighth", "<beam number=\"1\">begin</beam>")
             + Note("D", 5, 1, "eighth", "<beam number=\"1\">end</beam>") + Note("E", 5, 2, "quarter"),
         eighths}));
    EXPECT_NE(beamOf(chosen, 0, 0), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(beamOf(chosen, 1, i), nullptr) << i;
}

TEST(MusicXmlImport, TremolosBecomeStrokesOnTheStemOrBarsBetweenTwoChords)
{
    const auto tremolo = [](const std::string& strAttributes, const char* pszCount) {
        return "<notations><ornaments><tremolo" + strAttributes + ">" + pszCount + "</tremolo></ornaments></notations>";
    };
    const std::string doubled = "<time-modification><actual-notes>2</actual-notes><normal-notes>1</normal-notes>"
                                "</time-modification>";
    // Measure 1: single strokes (no type, "single", a chord note's mark,
    // more than the four a stem shows, an unmeasured roll). Measure 2: a
    // half-note tremolo of two halves, three bars. Measure 3: a start left
    // open by a rest, and a pair whose durations the file does not halve.
    ImportedScore imported(OnePart(
        {Attributes(2, 6, 4) + Note("C", 5, 2, "quarter", tremolo("", "1"))
             + Note("C", 5, 2, "quarter", tremolo(" type=\"single\"", "2"))
             + Note("E", 4, 2, "quarter") + Note("G", 4, 2, "quarter", "<chord/>" + tremolo("", "3"))
             + Note("C", 5, 2, "quarter", tremolo("", "8"))
             + Note("C", 5, 2, "quarter", tremolo(" type=\"unmeasured\"", "0"))
             + Note("C", 5, 2, "quarter", tremolo(" type=\"single\"", "")),
         Note("C", 4, 2, "half", doubled + tremolo(" type=\"start\"", "3"))
             + Note("G", 4, 2, "half", doubled + tremolo(" type=\"stop\"", "3")) + Note("C", 5, 8, "whole"),
         Note("C", 4, 2, "half", doubled + tremolo(" type=\"start\"", "2"))
             + "<note><rest/><duration>2</duration><type>quarter</type></note>"
             + Note("G", 4, 2, "half", doubled + tremolo(" type=\"stop\"", "2"))
             + Note("C", 4, 2, "quarter", tremolo(" type=\"start\"", "2"))
             + Note("G", 4, 2, "quarter", tremolo(" type=\"stop\"", "2"))}),
        ImportedScore::kUnspaced);
    ASSERT_TRUE(imported.Result());
    std::vector<int> strokes;
    for (int nEvent = 0; nEvent < 6; ++nEvent) {
        const CStemChunk* pChord = imported.Chord(0, 0, nEvent, 0);
        ASSERT_NE(pChord, nullptr) << nEvent;
        strokes.push_back(pChord->GetArticulations()[ArticulationSet::TREMOLO_STROKES]);
    }
    EXPECT_EQ(strokes, (std::vector<int>{1, 2, 3, 4, 0, 0}));

    std::vector<const CLongTremoloChunkData*> tremolos;
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTremolo = dynamic_cast<const CLongTremoloChunkData*>(pData))
            tremolos.push_back(pTremolo);
    }
    ASSERT_EQ(tremolos.size(), 1u);
    EXPECT_EQ(tremolos[0]->GetFirstStem(), imported.Chord(0, 1, 0, 0));
    EXPECT_EQ(tremolos[0]->GetSecondStem(), imported.Chord(0, 1, 1, 0));
    EXPECT_EQ(tremolos[0]->GetStrokes(), 3);
    // The two halves share a half note's time and no tuplet is made of
    // their doubling; the whole after them starts on beat three.
    const auto second = imported.Events(0, 1);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0]->GetVoiceChunk(0)->GetTicks(true) * 2, DurationTicks(3, 0));
    const int nQuarter = imported.Measure(0, 1)->GetMeasureLength() / 6;
    EXPECT_EQ(second[2]->GetEventTime(), 2 * nQuarter);
    for (const CLongChunkData* pData : imported.Staff(0)->GetLongChunks()) {
        if (const auto* pTuplet = dynamic_cast<const CTupletChunkData*>(pData)) {
            for (const CDurationChunk* pMember : pTuplet->GetMembers())
                EXPECT_NE(pMember->GetMeasure(), imported.Measure(0, 1));
        }
    }
    // Measure 3's chords stay apart.
    for (int nEvent : {0, 2, 3, 4}) {
        const CStemChunk* pChord = imported.Chord(0, 2, nEvent, 0);
        ASSERT_NE(pChord, nullptr) << nEvent;
        EXPECT_FALSE(pChord->IsInTremolo()) << nEvent;
    }
}

TEST(MusicXmlImport, TimesKeepTheirSymbolsCompositeFormsAndSenzaMisura)
{
    using Terms = CTimeSignatureChunk::CompositeTerms;
    const struct {
        const char* pszTime;
        int nNumerator;
        int nDenominator; // 0: the symbol
        bool bHidden;
        Terms composite;
    } kTimes[] = {
        {"<time symbol=\"common\"><beats>4</beats><beat-type>4</beat-type></time>", 4, 0, false, {}},
        {"<time symbol=\"cut\"><beats>2</beats><beat-type>2</beat-type></time>", 2, 0, false, {}},
        // A symbol that does not match its meter is written as the fraction.
        {"<time symbol=\"common\"><beats>3</beats><beat-type>4</beat-type></time>", 3, 4, false, {}},
        {"<time><beats>3+2</beats><beat-type>8</beat-type></time>", 5, 8, false, {{"3+2", 8}}},
        {"<time><beats>3</beats><beat-type>8</beat-type><beats>2</beats><beat-type>8</beat-type>"
         "<beats>3</beats><beat-type>4</beat-type></time>",
         11, 8, false, {{"3", 8}, {"2", 8}, {"3", 4}}},
        {"<time><beats>6</beats><beat-type>8</beat-type></time>", 6, 8, false, {}},
        {"<time><senza-misura/></time>", 4, 4, true, {}},
    };
    for (const auto& time : kTimes) {
        ImportedScore imported(OnePart({std::string("<attributes><divisions>2</divisions>") + time.pszTime
                                        + "</attributes>" + Note("C", 5, 1, "eighth")}));
        const CTimeSignatureChunk* pTime = imported.Manager()->GetSystem(0)->GetTimeSignature();
        ASSERT_NE(pTime, nullptr) << time.pszTime;
        EXPECT_EQ(pTime->GetNumerator(), time.nNumerator) << time.pszTime;
        EXPECT_EQ(pTime->GetDenominator(), time.nDenominator) << time.pszTime;
        EXPECT_EQ(pTime->IsHidden(), time.bHidden) << time.pszTime;
        EXPECT_EQ(pTime->GetCompositeTerms(), time.composite) << time.pszTime;
    }
    // The composite signature takes the room of its fractions and signs.
    CTimeSignatureChunk composite(1);
    composite.SetCompositeTerms({{"3", 8}, {"2", 8}, {"3", 4}});
    CTimeSignatureChunk plain(2);
    EXPECT_EQ(plain.GetWidthInSpaces(), 2);
    EXPECT_GE(composite.GetWidthInSpaces(), 3 * 2 + 2 * 2);
}

TEST(MusicXmlImport, OctaveClefsKeepTheirEightAndTheirNotesTheirPlace)
{
    // The note sounds at its pitch; the clef's 8 puts it back on the staff.
    const struct {
        const char* pszClef;
        const char* pszStep;
        int nOctave;
        int nType;
        DWORD nWord;
    } kClefs[] = {
        {"<sign>G</sign><line>2</line><clef-octave-change>-1</clef-octave-change>", "G", 3, 7, kG4},
        {"<sign>G</sign><line>2</line><clef-octave-change>1</clef-octave-change>", "G", 5, 6, kG4},
        {"<sign>F</sign><line>4</line><clef-octave-change>-1</clef-octave-change>", "F", 2, 9, 0x80000u | 32774u},
        {"<sign>F</sign><line>4</line><clef-octave-change>1</clef-octave-change>", "F", 4, 8, 0x80000u | 32774u},
        // A 15 above or below: two octaves.
        {"<sign>G</sign><line>2</line><clef-octave-change>-2</clef-octave-change>", "G", 2,
         CClefChunk::TYPE_TREBLE_15_BELOW, kG4},
        {"<sign>G</sign><line>2</line><clef-octave-change>2</clef-octave-change>", "G", 6,
         CClefChunk::TYPE_TREBLE_15_ABOVE, kG4},
        {"<sign>F</sign><line>4</line><clef-octave-change>-2</clef-octave-change>", "F", 1,
         CClefChunk::TYPE_BASS_15_BELOW, 0x80000u | 32774u},
        {"<sign>F</sign><line>4</line><clef-octave-change>2</clef-octave-change>", "F", 5,
         CClefChunk::TYPE_BASS_15_ABOVE, 0x80000u | 32774u},
        // Three octaves the score has no clef for: the 15, the note an
        // octave off the staff, sounding as the file says.
        {"<sign>G</sign><line>2</line><clef-octave-change>3</clef-octave-change>", "G", 7,
         CClefChunk::TYPE_TREBLE_15_ABOVE, kG4 + 7},
        // A C clef on the second line: middle C on that line.
        {"<sign>C</sign><line>2</line>", "C", 4, 3, 0x80000u | 32770u},
        {"<sign>G</sign><line>2</line>", "G", 4, CClefChunk::TYPE_TREBLE, kG4},
        // The clefs on other lines: their letter's note on their line.
        {"<sign>F</sign><line>3</line>", "F", 3, CClefChunk::TYPE_F_LINE_3, 0x80000u | 32772u},
        {"<sign>F</sign><line>5</line>", "F", 3, CClefChunk::TYPE_F_LINE_5, 0x80000u | 32776u},
        {"<sign>G</sign><line>1</line>", "G", 4, CClefChunk::TYPE_G_LINE_1, 0x80000u | 32768u},
        {"<sign>C</sign><line>5</line>", "C", 4, CClefChunk::TYPE_C_LINE_5, 0x80000u | 32776u},
    };
    for (const auto& clef : kClefs) {
        ImportedScore imported(OnePart({std::string("<attributes><divisions>1</divisions><clef>") + clef.pszClef
                                        + "</clef></attributes>" + Note(clef.pszStep, clef.nOctave, 4, "whole")}),
                               ImportedScore::kUnspaced);
        const CClefChunk* pClef = imported.Measure(0, 0)->GetClefAt(0);
        ASSERT_NE(pClef, nullptr) << clef.pszClef;
        EXPECT_EQ(pClef->GetType(), clef.nType) << clef.pszClef;
        EXPECT_EQ(PitchWords(imported.Chord(0, 0, 0, 0)), std::vector<DWORD>{clef.nWord}) << clef.pszClef;
    }
}

TEST(MusicXmlImport, PartGroupsBecomeBracketsSubBracketsBracesAndJoinedBarlines)
{
    // Strings bracketed with barlines through them, the violins in a
    // bracket of their own inside (barlines stop between them); a piano
    // written as two parts under a brace; a solo part alone.
    const auto part = [](const char* pId) {
        return std::string("<part id=\"") + pId + "\"><measure number=\"1\"><attributes><divisions>1</divisions>"
               + "</attributes></measure></part>";
    };
    const auto scorePart = [](const char* pId) {
        return std::string("<score-part id=\"") + pId + "\"><part-name>" + pId + "</part-name></score-part>";
    };
    const std::string xml =
        "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
        "<part-group number=\"1\" type=\"start\"><group-symbol>bracket</group-symbol>"
        "<group-barline>yes</group-barline></part-group>"
        "<part-group number=\"2\" type=\"start\"><group-symbol>bracket</group-symbol>"
        "<group-barline>no</group-barline></part-group>"
        + scorePart("V1") + scorePart("V2") + "<part-group number=\"2\" type=\"stop\"/>" + scorePart("Va")
        + "<part-group number=\"1\" type=\"stop\"/>"
          "<part-group number=\"1\" type=\"start\"><group-symbol>brace</group-symbol></part-group>"
        + scorePart("R") + scorePart("L") + "<part-group number=\"1\" type=\"stop\"/>" + scorePart("S")
        + "</part-list>" + part("V1") + part("V2") + part("Va") + part("R") + part("L") + part("S")
        + "</score-partwise>";
    ImportedScore imported(xml);
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 6);
    // Barline, bracket, grand-staff and sub-bracket fields.
    const int expected[6] = {
        0x7 | 0x30 | 0x3000, // V1: own barlines (its group asks for none), bracket and sub-bracket start
        0x3 | 0x10 | 0x5000, // V2: barlines on to the viola, sub-bracket end
        0x5 | 0x50,          // Va: joined from V2, bracket end
        0x7 | 0x300,         // R: brace start
        0x7 | 0x500,         // L: brace end
        0x7,                 // S
    };
    for (int staff = 0; staff < 6; ++staff)
        EXPECT_EQ(imported.Staff(staff)->GetFlags() & 0x7777, expected[staff]) << "staff " << staff;

    // Written out, the groups come back as they were; the braced pair is
    // written as one part of two staves, whose barlines run through.
    const std::string written = ExportedText(&imported.Score());
    ImportedScore again(written);
    ASSERT_TRUE(again.Result());
    int expectedAgain[6];
    std::copy(std::begin(expected), std::end(expected), expectedAgain);
    expectedAgain[3] = 0x3 | 0x300;
    expectedAgain[4] = 0x5 | 0x500;
    for (int staff = 0; staff < 6; ++staff)
        EXPECT_EQ(again.Staff(staff)->GetFlags() & 0x7777, expectedAgain[staff]) << "staff " << staff;
}

TEST(MusicXmlImport, NestedPartGroupsBecomeSubBracketsLevelByLevel)
{
    // Woodwinds bracketed; oboe to clarinet a section inside it, and oboe
    // with English horn a section of that section (a plain line); a bracket
    // inside a line only stays a score's bracket. The line of the innermost
    // section took the section's sub-bracket over, which was then drawn over
    // two staves instead of three.
    const auto part = [](const char* pId) {
        return std::string("<part id=\"") + pId + "\"><measure number=\"1\"><attributes><divisions>1</divisions>"
               + "</attributes></measure></part>";
    };
    const auto scorePart = [](const char* pId) {
        return std::string("<score-part id=\"") + pId + "\"><part-name>" + pId + "</part-name></score-part>";
    };
    const auto start = [](int nNumber, const char* pszSymbol) {
        return "<part-group number=\"" + std::to_string(nNumber) + "\" type=\"start\"><group-symbol>" + pszSymbol
               + "</group-symbol></part-group>";
    };
    const auto stop = [](int nNumber) {
        return "<part-group number=\"" + std::to_string(nNumber) + "\" type=\"stop\"/>";
    };
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>" + start(1, "bracket")
                            + scorePart("Fl") + start(2, "bracket") + start(3, "line") + scorePart("Ob")
                            + scorePart("EH") + stop(3) + scorePart("Cl") + stop(2) + stop(1) + start(1, "line")
                            + scorePart("Hn") + start(2, "bracket") + scorePart("Tp") + scorePart("Tb") + stop(2)
                            + stop(1) + "</part-list>" + part("Fl") + part("Ob") + part("EH") + part("Cl")
                            + part("Hn") + part("Tp") + part("Tb") + "</score-partwise>";
    // Bracket, sub-bracket and inner sub-bracket fields of each staff.
    const int expected[7] = {
        0x30,                    // Fl: bracket start
        0x10 | 0x3000 | 0x30000, // Ob: section and inner section start
        0x10 | 0x1000 | 0x50000, // EH: inner section end
        0x50 | 0x5000,           // Cl: section and bracket end
        0x3000,                  // Hn: the line's start
        0x1000 | 0x30,           // Tp: a bracket of its own inside the line
        0x5000 | 0x50,           // Tb
    };
    ImportedScore imported(xml);
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 7);
    const int kFields = 0x77070;
    // Written out and read again, the levels stay.
    ImportedScore again(ExportedText(&imported.Score()));
    ASSERT_TRUE(again.Result());
    for (int staff = 0; staff < 7; ++staff) {
        EXPECT_EQ(imported.Staff(staff)->GetFlags() & kFields, expected[staff] & kFields) << "staff " << staff;
        EXPECT_EQ(again.Staff(staff)->GetFlags() & kFields, expected[staff] & kFields) << "written, staff " << staff;
    }
}

TEST(MusicXmlImport, OverlappingPartGroupsKeepTheLaterWhole)
{
    // Brackets that overlap without nesting (a damaged list): the first
    // would keep a start without an end, so the later one stays alone.
    const auto start = [](int nNumber) {
        return "<part-group number=\"" + std::to_string(nNumber)
               + "\" type=\"start\"><group-symbol>bracket</group-symbol></part-group>";
    };
    const auto stop = [](int nNumber) {
        return "<part-group number=\"" + std::to_string(nNumber) + "\" type=\"stop\"/>";
    };
    const auto scorePart = [](char id) {
        return std::string("<score-part id=\"") + id + "\"><part-name>" + id + "</part-name></score-part>";
    };
    std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>" + start(1)
                      + scorePart('A') + start(2) + scorePart('B') + stop(1) + scorePart('C') + stop(2)
                      + scorePart('D') + "</part-list>";
    for (const char id : {'A', 'B', 'C', 'D'})
        xml += std::string("<part id=\"") + id + "\"><measure number=\"1\"/></part>";
    ImportedScore imported(xml + "</score-partwise>");
    ASSERT_TRUE(imported.Result());
    ASSERT_EQ(imported.Manager()->GetStaffCount(), 4);
    const int expected[4] = {0, 0x30, 0x50, 0};
    for (int staff = 0; staff < 4; ++staff)
        EXPECT_EQ(imported.Staff(staff)->GetFlags() & 0x77070, expected[staff]) << "staff " << staff;
}

TEST(MusicXmlImport, MultipleRestsBecomeOneColumnSplitWhereSomethingHappens)
{
    const std::string rest = "<note><rest measure=\"yes\"/><duration>4</duration></note>";
    ImportedScore imported(OnePart({Attributes(1, 4, 4, "<measure-style><multiple-rest>4</multiple-rest></measure-style>")
                                        + rest,
                                    rest, "<attributes><key><fifths>2</fifths></key></attributes>" + rest, rest,
                                    Note("C", 5, 4, "whole")}));
    ASSERT_TRUE(imported.Result());
    // Four bars rest, but the key changes in the third: two bars, then the
    // third and fourth as they are.
    CSystemManager* pManager = imported.Manager();
    ASSERT_EQ(pManager->GetSystemCount(), 4);
    EXPECT_EQ(pManager->GetSystem(0)->GetMultiRest(), 2);
    EXPECT_EQ(pManager->GetSystem(1)->GetMultiRest(), 0);
    EXPECT_TRUE(pManager->GetSystem(1)->GetMeasure(0)->OwnsKeySignature());
    EXPECT_EQ(pManager->GetSystem(2)->GetMultiRest(), 0);
    // The bars after the rest keep their places in the count.
    const int first = pManager->GetSystem(0)->GetLeftBarline()->GetMeasureNumber();
    EXPECT_EQ(pManager->GetSystem(1)->GetLeftBarline()->GetMeasureNumber(), first + 2);
    EXPECT_EQ(pManager->GetSystem(3)->GetLeftBarline()->GetMeasureNumber(), first + 4);
}

TEST(MusicXmlImport, MeasureNumbersAreTheFilesAndImplicitMeasuresAreNotCounted)
{
    // A pickup, bar 1, the second half of bar 1 after a repeat (implicit),
    // bar 2, then the file jumps to bar 10.
    const std::string note = Note("C", 5, 1, "quarter");
    const std::string xml = "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><part-list>"
                            "<score-part id=\"P1\"><part-name>Music</part-name></score-part></part-list>"
                            "<part id=\"P1\"><measure number=\"0\" implicit=\"yes\">"
                            + Attributes(1) + note + "</measure><measure number=\"1\">" + note
                            + "</measure><measure number=\"X1\" implicit=\"yes\">" + note
                            + "</measure><measure number=\"2\">" + note + "</measure><measure number=\"10\">" + note
                            + "</measure><measure number=\"11\">" + note + "</measure></part></score-partwise>";
    // Opened into a document, as the program opens a file: its measures
    // count from 1.
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    document.CreateTransaction();
    pScore->SetDocument(&document);
    CQVXmlDocument tree;
    ASSERT_TRUE(LoadXmlTreeFromMemory(&tree, xml.data(), xml.size()));
    CTransaction transaction(&document, nullptr, pScore->GetIdCounter());
    transaction.SetScoreOverride(pScore);
    CMusicXmlImporter importer(pScore);
    ASSERT_TRUE(importer.ImportTree(&transaction, &tree));
    CSystemManager* pManager = importer.GetPart()->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 6);
    // The number each column's left barline shows (0: none).
    const int expected[6] = {0, 1, 0, 2, 10, 11};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pManager->GetSystem(i)->GetLeftBarline()->GetMeasureNumber(), expected[i]) << "column " << i;
}
