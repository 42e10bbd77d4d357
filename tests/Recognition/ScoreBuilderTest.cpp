// The score builder driven as the page recogniser drives it: a staff table
// becomes measure columns, scripted emits become notation objects, and the
// page score saves as a score file that the program opens.
#include "PostedTasks.h"
#include "Shell/Quavermill4Doc.h"
#include "Recognition/PageAnalysis/RecognitionMessages.h"
#include "Recognition/PageAnalysis/StaffTable.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/LongChunk.h"
#include "Score/LongPedal.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/PedalMark.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/Slur.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"
#include "Score/Tie.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {
namespace {

constexpr int kDpi = 300;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kSpacing = 20;

// A stave of five lines (or nLines) from left to right with its top line at
// top, as the stave finders write it.
void SetStave(StaffEntry* pEntry, int left, int right, int top, int nLines = 5, int nSpacing = kSpacing)
{
    pEntry->left = left;
    pEntry->right = right;
    pEntry->lineSpacing = nSpacing;
    pEntry->breakpointCount = 2;
    for (int b = 0; b < 2; ++b) {
        StaveBreakpoint& point = pEntry->breakpoints[b];
        point.x = b == 0 ? left : right;
        point.lineCount = nLines;
        for (int i = 0; i < nLines; ++i)
            point.lineY[i] = top + i * nSpacing;
    }
}

std::unique_ptr<StaffTable> TwoSystemsTable()
{
    // A grand staff (two staves joined) and, below it, a one-staff system.
    auto pTable = std::make_unique<StaffTable>();
    pTable->staffCount = 3;
    SetStave(&pTable->entries[0], 200, 2200, 400);
    SetStave(&pTable->entries[1], 200, 2200, 600);
    SetStave(&pTable->entries[2], 200, 2200, 1000);
    pTable->entries[0].systemFlags = kSystemJoinsBelow;
    pTable->entries[1].systemFlags = kSystemJoinsAbove;
    return pTable;
}

// The half-space step of a note on line or space s of the stave counted
// from the bottom line (0) in half spaces.
constexpr int Step(int s)
{
    return 0x80 + s;
}

template <class T>
std::vector<T*> ChunksOf(const CMeasure* pMeasure)
{
    std::vector<T*> found;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk)) {
            for (int v = 0; v < 4; ++v) {
                if (auto* p = dynamic_cast<T*>(pEvent->GetVoiceChunk(v)))
                    found.push_back(p);
            }
        } else if (auto* p = dynamic_cast<T*>(pChunk)) {
            found.push_back(p);
        }
    }
    return found;
}

} // namespace

class ScoreBuilderTest : public ::testing::Test {
protected:
    ScoreBuilderTest()
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_pBuilder = std::make_unique<CScoreBuilder>(m_pScore);
    }

    void BuildPage(const StaffTable& table)
    {
        m_pBuilder->StartPart();
        ASSERT_TRUE(m_pBuilder->BeginPage(CString(), 1, kPageWidth, kPageHeight, kDpi));
        m_pBuilder->BuildSystems(table);
    }
    // Ends the page, saves the document and opens the file into pOpened;
    // with a name, the file is kept among the test artefacts to be laid out
    // and looked at.
    void EndSaveAndOpen(CQuavermill4Doc* pOpened, const char* pArtefact = nullptr)
    {
        m_pBuilder->EndPage();
        m_pBuilder->Detach();
        m_pBuilder.reset();
        QTemporaryDir folder;
        const std::string path = folder.filePath("page.roz").toStdString();
        ASSERT_TRUE(m_document.OnSaveDocument(path.c_str()));
        if (pArtefact != nullptr) {
            const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
            QDir().mkpath(artefacts);
            QFile::remove(artefacts + "/" + pArtefact);
            QFile::copy(QString::fromStdString(path), artefacts + "/" + pArtefact);
        }
        // A load that outlasts the progress window's first tick shows the
        // window, which only its tick closes.
        const test::PostedTasks tasks;
        ASSERT_TRUE(pOpened->OnOpenDocument(path.c_str()));
    }
    CSystemManager* Manager() const { return m_pBuilder->GetPart()->GetSystemManager(); }
    static int L(int pixels) { return pixels * 9144 / kDpi; }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    std::unique_ptr<CScoreBuilder> m_pBuilder;
};

TEST_F(ScoreBuilderTest, EachPrintedSystemBecomesAColumnOfShownMeasures)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    // The part grows to the tallest system; its first column is reused.
    ASSERT_EQ(Manager()->GetStaffCount(), 2);
    ASSERT_EQ(Manager()->GetSystemCount(), 2);
    ASSERT_EQ(m_pBuilder->GetPageSystems().size(), 2u);
    CSystem* pGrand = m_pBuilder->GetPageSystems()[0];
    CSystem* pSingle = m_pBuilder->GetPageSystems()[1];
    EXPECT_EQ(pGrand->GetWidth(), L(2000));
    EXPECT_TRUE(pGrand->GetMeasure(0)->IsVisible());
    EXPECT_TRUE(pGrand->GetMeasure(1)->IsVisible());
    // A one-staff system in a two-staff part shows its bottom staff (new
    // staves go on top) and the hidden one takes no table entry.
    EXPECT_FALSE(pSingle->GetMeasure(0)->IsVisible());
    EXPECT_TRUE(pSingle->GetMeasure(1)->IsVisible());
    EXPECT_EQ(pSingle->GetMeasure(1)->GetRecogRect()[1], 1000);
    // Line distance and the gaps between staves, in layout units.
    CMeasure* pTop = pGrand->GetMeasure(0);
    EXPECT_EQ(pTop->GetStaffSpace(), L(kSpacing));
    EXPECT_EQ(pTop->GetLineCount(), 5);
    EXPECT_EQ(pTop->GetSpaceBelow(), L(600 - 480) / 2);
    EXPECT_EQ(pGrand->GetMeasure(1)->GetSpaceAbove(), L(600 - 480) / 2);
    EXPECT_EQ(pGrand->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), L(200));

    // Cursors walk systems and staves and stop cleanly at the ends.
    int visited = 0;
    m_pBuilder->ResetCursor(0);
    while (m_pBuilder->StepSystem(0, CScoreBuilder::kNextStep)) {
        while (m_pBuilder->StepStave(0, CScoreBuilder::kNextStep))
            ++visited;
    }
    EXPECT_EQ(visited, 3);
    EXPECT_FALSE(m_pBuilder->SelectStave(0, 3));
    ASSERT_TRUE(m_pBuilder->SelectNearestStave(0, 1030));
    EXPECT_EQ(m_pBuilder->CurrentPageStave(0), 2);
    EXPECT_EQ(m_pBuilder->CurrentStaveIndex(0), 0);

    m_pBuilder->EndPage();
    // The page template takes the margins; the page counts as ended.
    const CPageTemplates& templates = m_pBuilder->GetPart()->GetPageTemplates();
    ASSERT_EQ(templates.GetPageTemplateCount(), 1);
    EXPECT_EQ(templates.GetPageListEntry(0).leftMargin, L(200));
    EXPECT_STREQ(templates.GetPageListEntry(0).name.GetString(), "Recognized page 1");
    EXPECT_EQ(pGrand->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT), 0);
    EXPECT_EQ(m_pBuilder->GetPagesEnded(), 1);
}

TEST_F(ScoreBuilderTest, PercussionAndEmptyEntriesKeepAFiveLineStave)
{
    auto pTable = std::make_unique<StaffTable>();
    pTable->staffCount = 2;
    SetStave(&pTable->entries[0], 200, 2200, 400, 1, 24);
    SetStave(&pTable->entries[1], 200, 2200, 800, 0);
    BuildPage(*pTable);
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 0));
    const StaveMapEntry* pEntry = m_pBuilder->CurrentStaff(0);
    // One line: as tall as five, its line distance from the entry.
    EXPECT_EQ(pEntry->rect.top, 400 - 2 * 24);
    EXPECT_EQ(pEntry->rect.bottom, 400 + 2 * 24);
    CSystem* pFirst = m_pBuilder->GetPageSystems()[0];
    CSystem* pSecond = m_pBuilder->GetPageSystems()[1];
    EXPECT_EQ(pFirst->GetMeasure(0)->GetStaffSpace(), L(24));
    EXPECT_EQ(pFirst->GetMeasure(0)->GetLineCount(), 1);
    // No lines: the line count of the staff's previous measure.
    EXPECT_EQ(pSecond->GetMeasure(0)->GetLineCount(), 1);
}

TEST_F(ScoreBuilderTest, BarlinesSplitColumnsAndRestsFindTheirStavePosition)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 0));
    CSystem* pGrand = m_pBuilder->GetPageSystems()[0];
    // Near the system's left edge: the column's own barline, no split.
    EXPECT_EQ(m_pBuilder->EmitBarline(0, 3, -1), pGrand->GetLeftBarline());
    EXPECT_EQ(Manager()->GetSystemCount(), 2);
    // In the middle: the column splits, the new measures copy the old ones.
    CBarlineChunk* pMiddle = m_pBuilder->EmitBarline(0, 1000, -1);
    ASSERT_NE(pMiddle, nullptr);
    ASSERT_EQ(Manager()->GetSystemCount(), 3);
    CSystem* pSecond = pGrand->GetNext();
    EXPECT_EQ(pSecond->GetLeftBarline(), pMiddle);
    EXPECT_EQ(pGrand->GetWidth() + pSecond->GetWidth(), L(2000));
    EXPECT_EQ(pGrand->GetWidth(), L(1000));
    EXPECT_EQ(pSecond->GetMeasure(1)->GetStaffSpace(), pGrand->GetMeasure(1)->GetStaffSpace());
    EXPECT_TRUE(pSecond->GetMeasure(1)->IsVisible());
    // The source region is cut where the barline stands.
    EXPECT_EQ(pGrand->GetMeasure(0)->GetRecogRect()[2], 1200);
    EXPECT_EQ(pSecond->GetMeasure(0)->GetRecogRect()[0], 1200);
    // The column boundary belongs to the column on its right.
    int inside = -1;
    EXPECT_EQ(m_pBuilder->FindColumn(0, L(1000), &inside), pSecond);
    EXPECT_EQ(inside, 0);

    // Rests: (y, duration code) -> stored position, or dropped.
    struct Case {
        int top, bottom, code;
        DWORD stored; // 0: no rest
    };
    const Case cases[] = {
        {430, 450, 4, 0x88004},          // quarter on the middle line
        {410, 420, 2, 0x88006},          // whole rest hangs from line 4: its bottom
        {445, 455, 5, 0x88004},          // comes out as 0x8003: the middle line
        {185, 195, 4, 0},                // 21 half-spaces above the top line
        {195, 205, 4, 0x8801D},          // 20 above: kept, one more out
        {345, 365, 5, 0x8800D},          // above the stave: one more out
    };
    int x = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        CRestChunk* pRest = m_pBuilder->EmitRest(0, x, c.code, 0, {x, c.top, x + 20, c.bottom});
        x += 100;
        if (c.stored == 0) {
            EXPECT_EQ(pRest, nullptr);
            continue;
        }
        ASSERT_NE(pRest, nullptr);
        EXPECT_EQ(pRest->GetBasePitch(), c.stored);
        EXPECT_EQ(pRest->GetRecogTop(), c.top);
    }
}

TEST_F(ScoreBuilderTest, XToPositionLeavesNoDivisionByAZeroWidth)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    CMeasure* pMeasure = m_pBuilder->GetPageSystems()[0]->GetMeasure(0);
    const int width = pMeasure->GetSystem()->GetWidth();
    EXPECT_EQ(CScoreBuilder::XToPosition(pMeasure, width / 2), 0x4000);
    for (int indent : {width, width + 500}) {
        pMeasure->SetContentLeft(indent);
        EXPECT_EQ(CScoreBuilder::XToPosition(pMeasure, width / 2), 0);
    }
    // A rest in such a measure still stands, at its start.
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 0));
    CRestChunk* pRest = m_pBuilder->EmitRest(0, 700, 4, 0, {700, 430, 720, 450});
    ASSERT_NE(pRest, nullptr);
    EXPECT_EQ(pRest->GetVerticalEvent()->GetPosition(), 0);
}

TEST_F(ScoreBuilderTest, EmittersWithoutAMeasureCreateNothing)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    // No stave selected, and no chord for a note to join.
    m_pBuilder->ResetCursor(0);
    EXPECT_EQ(m_pBuilder->EmitRest(0, 700, 4, 0, {700, 430, 720, 450}), nullptr);
    EXPECT_EQ(m_pBuilder->EmitChord(0, 700, 4, 0, 0), nullptr);
    EXPECT_EQ(m_pBuilder->EmitNote(Step(4), 0, 0, {690, 431, 710, 449}), nullptr);
    EXPECT_EQ(m_pBuilder->EmitBarline(0, 1000, -1), nullptr);
    EXPECT_EQ(m_pBuilder->EmitText(0, {700, 330, 760, 360}, "p", 30, 0), nullptr);
    // A step past the one-staff system's only stave leaves no stave.
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 2));
    EXPECT_FALSE(m_pBuilder->StepStave(0, CScoreBuilder::kNextStep));
    EXPECT_EQ(m_pBuilder->EmitRest(0, 700, 4, 0, {700, 1030, 720, 1050}), nullptr);
    EXPECT_EQ(Manager()->GetSystemCount(), 2);
    for (CSystem* pColumn : Manager()->GetSystems()) {
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            EXPECT_TRUE(pColumn->GetMeasure(i)->GetChunks().empty());
    }
}

TEST_F(ScoreBuilderTest, ChordsKeepTheirDotsAndTheStemLengthMeasuredOnThePage)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 0));
    // (duration code, dots) of a quarter, a dotted quarter and a double-dotted half.
    struct Case {
        int code, dots;
    };
    const Case cases[] = {{4, 0}, {4, 1}, {3, 2}};
    std::vector<CStemChunk*> chords;
    int x = 400;
    for (const Case& c : cases) {
        CStemChunk* pChord = m_pBuilder->EmitChord(0, x, c.code, c.dots, 0);
        ASSERT_NE(pChord, nullptr);
        ASSERT_NE(m_pBuilder->EmitNote(Step(4), 0, 0, {x, 431, x + 20, 449}), nullptr);
        chords.push_back(pChord);
        x += 200;
    }
    for (size_t i = 0; i < chords.size(); ++i)
        EXPECT_EQ(chords[i]->GetDots(), cases[i].dots) << i;
    const int quarter = chords[0]->GetTicks(true);
    EXPECT_EQ(chords[1]->GetTicks(true), quarter * 3 / 2);
    EXPECT_EQ(chords[2]->GetTicks(true), quarter * 2 * 7 / 4);

    // A stem 70 px long on a stave of 20 px spaces: seven steps, up or down.
    m_pBuilder->SetStemLength(0, chords[0], true, {410, 370, 412, 440});
    EXPECT_EQ(chords[0]->GetStemHeight(), 7 * 256);
    EXPECT_FALSE(chords[0]->IsStemDown());
    m_pBuilder->SetStemLength(0, chords[1], false, {610, 440, 612, 510});
    EXPECT_EQ(chords[1]->GetStemHeight(), -7 * 256);
    EXPECT_TRUE(chords[1]->IsStemDown());
    // Without a stave the chord keeps its stem.
    m_pBuilder->ResetCursor(0);
    m_pBuilder->SetStemLength(0, chords[2], true, {810, 300, 812, 440});
    EXPECT_EQ(chords[2]->GetStemHeight(), CStemChunk::kDefaultStemHeight);
}

TEST_F(ScoreBuilderTest, PagesTooLargeForTheirRectanglesAreRefused)
{
    static std::vector<std::string> messages;
    messages.clear();
    const RecognitionMessageHandler previous =
        SetRecognitionMessageHandler([](const char* text, const char*, UINT) {
            messages.emplace_back(text);
            return 1;
        });
    m_pBuilder->StartPart();
    EXPECT_FALSE(m_pBuilder->BeginPage(CString(), 1, 32768, 1000, 300));
    EXPECT_FALSE(m_pBuilder->BeginPage(CString(), 1, 1000, 40000, 300));
    EXPECT_EQ(m_pBuilder->GetStaveMap(), nullptr);
    EXPECT_TRUE(m_pBuilder->BeginPage(CString(), 1, 32767, 32767, 300));
    SetRecognitionMessageHandler(previous);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("32768 x 1000"), std::string::npos);
}

TEST_F(ScoreBuilderTest, WorkersDrawDistinctIdsFromTheSharedCounter)
{
    // Several builders of one document take ids at once.
    std::vector<std::unique_ptr<CScore>> scores;
    std::vector<std::unique_ptr<CScoreBuilder>> builders;
    for (int i = 0; i < 4; ++i) {
        scores.push_back(std::make_unique<CScore>());
        scores.back()->SetDocument(&m_document);
        builders.push_back(std::make_unique<CScoreBuilder>(scores.back().get()));
    }
    constexpr int kIds = 20000;
    std::vector<std::vector<DWORD>> taken(builders.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < builders.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < kIds; ++n)
                taken[i].push_back(builders[i]->NextId());
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<DWORD> all;
    for (const auto& ids : taken)
        all.insert(ids.begin(), ids.end());
    EXPECT_EQ(all.size(), builders.size() * kIds);
    builders.clear();
    for (auto& pScore : scores)
        pScore->SetDocument(nullptr);
}

TEST_F(ScoreBuilderTest, AScriptedPageSavesAsAScoreTheProgramOpens)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    CScoreBuilder& b = *m_pBuilder;
    ASSERT_TRUE(b.SelectStave(0, 0));
    EXPECT_NE(b.EmitClef(0, {210, 380, 240, 500}, CClefChunk::TYPE_TREBLE), nullptr);
    EXPECT_NE(b.EmitTimeSignature(0, {260, 400, 290, 480}, 4, 4), nullptr);
    ASSERT_NE(b.EmitBarline(0, 1000, -1), nullptr);
    // Measure 1: B tied to B, then a half rest.
    CStemChunk* pFirst = b.EmitChord(0, 500, 4, 0, 0);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(b.EmitNote(Step(4), 0, 0, {490, 431, 510, 449}), nullptr);
    ASSERT_NE(b.EmitChord(0, 700, 4, 0, 0), nullptr);
    ASSERT_NE(b.EmitNote(Step(4), 0, 0, {690, 431, 710, 449}), nullptr);
    int tool = 0;
    ASSERT_TRUE(b.EmitArc(0, {512, 455, 688, 455, {512, 450, 688, 462}, false}, true, &tool));
    EXPECT_EQ(tool, kToolTie);
    ASSERT_NE(b.EmitRest(0, 900, 3, 0, {890, 430, 920, 440}), nullptr);
    // Measure 2: D sharp and G under a slur (the locator's "no accidental"
    // is -1, 0xFF as a byte), a text with the reader's flat.
    ASSERT_NE(b.EmitChord(0, 1400, 4, 0, 0), nullptr);
    ASSERT_NE(b.EmitNote(Step(6), ACCIDENTAL_SHARP, 0, {1390, 421, 1410, 439}), nullptr);
    ASSERT_NE(b.EmitChord(0, 1800, 4, 0, 0), nullptr);
    ASSERT_NE(b.EmitNote(Step(2), 0xFF, 0, {1790, 441, 1810, 459}), nullptr);
    ASSERT_TRUE(b.EmitArc(0, {1405, 410, 1805, 430, {1405, 380, 1805, 430}, true}, true, &tool));
    EXPECT_EQ(tool, kToolLegato);
    ASSERT_NE(b.EmitText(0, {1300, 330, 1360, 360}, "A%", 30, 0), nullptr);
    // The staff below: a whole rest in each measure.
    ASSERT_TRUE(b.SelectStave(0, 1));
    ASSERT_NE(b.EmitRest(0, 600, 2, 0, {590, 620, 620, 630}), nullptr);
    ASSERT_NE(b.EmitRest(0, 1600, 2, 0, {1590, 620, 1620, 630}), nullptr);
    CQuavermill4Doc opened;
    ASSERT_NO_FATAL_FAILURE(EndSaveAndOpen(&opened, "score-builder-page.roz"));
    CScore* pScore = opened.GetScore();
    ASSERT_EQ(pScore->GetPartCount(), 1);
    CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    CMeasure* pFirstBar = pManager->GetSystem(0)->GetMeasure(0);
    CMeasure* pSecondBar = pManager->GetSystem(1)->GetMeasure(0);

    const auto notes = ChunksOf<CStemChunk>(pFirstBar);
    ASSERT_EQ(notes.size(), 2u);
    CNoteChunk* pTied = notes[0]->GetNotes().at(0);
    EXPECT_NE(pTied->GetTieChain().size(), 1u);
    const auto rests = ChunksOf<CRestChunk>(pFirstBar);
    ASSERT_EQ(rests.size(), 1u);
    EXPECT_EQ(rests[0]->GetDurationCode(), 3);
    ASSERT_NE(pManager->GetSystem(0)->GetTimeSignature(), nullptr);
    EXPECT_EQ(pManager->GetSystem(0)->GetTimeSignature()->GetNumerator(), 4);

    const auto slurred = ChunksOf<CStemChunk>(pSecondBar);
    ASSERT_EQ(slurred.size(), 2u);
    ASSERT_EQ(slurred[0]->GetSlurs().size(), 1u);
    EXPECT_EQ(slurred[0]->GetSlurs()[0], slurred[1]->GetSlurs().at(0));
    // The sharp is the note's accidental; its head stays a plain one.
    EXPECT_EQ(slurred[0]->GetNotes().at(0)->GetAccidental(), ACCIDENTAL_SHARP);
    EXPECT_EQ(slurred[0]->GetNotes().at(0)->GetHeadKind(), 0);
    EXPECT_EQ(slurred[1]->GetNotes().at(0)->GetAccidental(), ACCIDENTAL_NONE);
    const auto texts = ChunksOf<CTextChunk>(pSecondBar);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0]->GetText().GetLine(0) == U"Ab");

    for (int column = 0; column < 2; ++column) {
        const auto wholes = ChunksOf<CRestChunk>(pManager->GetSystem(column)->GetMeasure(1));
        ASSERT_EQ(wholes.size(), 1u);
        EXPECT_EQ(wholes[0]->GetDurationCode(), 2);
    }
}

TEST_F(ScoreBuilderTest, ABeamJoinsItsChordsAndKeepsThemThroughASave)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    CScoreBuilder& b = *m_pBuilder;
    ASSERT_TRUE(b.SelectStave(0, 0));
    // Rising one line distance over three eighths above the top staff.
    CBeamChunkData* pBeam = b.EmitBeamData(0, 390, 370);
    ASSERT_NE(pBeam, nullptr);
    EXPECT_EQ(int(pBeam->GetEndPitch() - pBeam->GetStartPitch()), 512);
    for (int x : {500, 600, 700}) {
        ASSERT_NE(b.EmitChord(0, x, 5, 0, 1, pBeam), nullptr);
        ASSERT_NE(b.EmitNote(Step(4), 0, 0, {x - 10, 431, x + 10, 449}), nullptr);
    }
    EXPECT_TRUE(b.EndBeam(pBeam));
    // A beam that got one chord only goes again.
    CBeamChunkData* pLone = b.EmitBeamData(0, 390, 390);
    ASSERT_NE(b.EmitChord(0, 900, 5, 0, 1, pLone), nullptr);
    CStemChunk* pLoneChord = b.GetLastChord();
    EXPECT_FALSE(b.EndBeam(pLone));
    EXPECT_EQ(pLoneChord->GetBeam(), nullptr);
    EXPECT_EQ(b.GetLastChord()->GetMeasure()->GetStaff()->GetLongChunks().size(), 1u);
    b.ResetCursor(0);
    EXPECT_EQ(b.EmitBeamData(0, 390, 390), nullptr);
    CQuavermill4Doc opened;
    ASSERT_NO_FATAL_FAILURE(EndSaveAndOpen(&opened));
    const auto chords = ChunksOf<CStemChunk>(opened.GetScore()->GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0));
    ASSERT_EQ(chords.size(), 4u);
    auto* pOpenedBeam = dynamic_cast<CBeamChunkData*>(chords[0]->GetBeam());
    ASSERT_NE(pOpenedBeam, nullptr);
    EXPECT_EQ(pOpenedBeam->GetStemCount(), 3);
    EXPECT_EQ(chords[2]->GetBeam(), pOpenedBeam);
    EXPECT_EQ(chords[3]->GetBeam(), nullptr);
}

TEST_F(ScoreBuilderTest, PedalMarksPedalLinesAndMeasureRepeatsGoToTheMeasuresUnderThem)
{
    const auto pTable = TwoSystemsTable();
    BuildPage(*pTable);
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 2));
    ASSERT_NE(m_pBuilder->EmitBarline(0, 1200, -1), nullptr);
    // The one-staff system, split by the barline.
    CSystem* pFirst = m_pBuilder->GetPageSystems()[1];
    CSystem* pSecond = pFirst->GetNext();
    ASSERT_NE(pSecond, nullptr);
    // Ped. in the left bar, its release in the right one.
    CPedalChunk* pDown = m_pBuilder->EmitPedal(0, {500, 1100, 560, 1140}, true);
    CPedalChunk* pUp = m_pBuilder->EmitPedal(0, {1500, 1100, 1540, 1140}, false);
    ASSERT_NE(pDown, nullptr);
    ASSERT_NE(pUp, nullptr);
    EXPECT_TRUE(pDown->IsPedalDown());
    EXPECT_FALSE(pUp->IsPedalDown());
    CMeasure* pLeft = pDown->GetMeasure();
    ASSERT_NE(pLeft, nullptr);
    EXPECT_EQ(pLeft->GetSystem(), pFirst);
    EXPECT_EQ(pUp->GetMeasure()->GetSystem(), pSecond);

    // A line across the barline with two notches on it; those beyond its
    // ends are none of its.
    CLongPedalChunkData* pLine =
        m_pBuilder->EmitLongPedal(0, {400, 1150, 1800, 1180}, {1000, 1400, 5000, 200});
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetKind(), LONG_PEDAL_LINE);
    EXPECT_EQ(pLine->GetStartMeasure(), pLeft);
    EXPECT_EQ(pLine->GetEndMeasure(), pUp->GetMeasure());
    EXPECT_EQ(pLine->GetSteps().size(), 4u); // press, two changes, release
    EXPECT_GT(pLine->GetProperty0(), 0);     // the hooks rise from the line

    // A sure sign marks its bar even where symbols were read; a doubtful one
    // only an empty bar.
    EXPECT_FALSE(m_pBuilder->EmitMeasureRepeat(0, {600, 1010, 700, 1070}, true));
    EXPECT_FALSE(pLeft->GetRepeatLast());
    EXPECT_TRUE(m_pBuilder->EmitMeasureRepeat(0, {600, 1010, 700, 1070}, false));
    EXPECT_TRUE(pLeft->GetRepeatLast());
    ASSERT_TRUE(m_pBuilder->SelectStave(0, 0));
    CSystem* pGrand = m_pBuilder->GetPageSystems()[0];
    EXPECT_TRUE(m_pBuilder->EmitMeasureRepeat(0, {1500, 410, 1600, 470}, true));
    EXPECT_TRUE(pGrand->GetMeasure(0)->GetRepeatLast());
    EXPECT_FALSE(pGrand->GetMeasure(1)->GetRepeatLast());
}

} // namespace qv::test
