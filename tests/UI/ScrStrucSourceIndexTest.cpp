// The score-structure model: open scores read into the item table (one
// item per document, part, main staff and used voice, each its own source)
// and an edited table turned into records of new scores with their sources.
#include "UI/ScoreStructure.h"

#include "Score/PartFixture.h"
#include "Score/Stem.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using T = CScrStrucTable;

// A note in the voice slot of the staff's first measure.
void AddStructureNote(test::PartFixture& fixture, CPart* pPart, int nStaff, int nVoice)
{
    CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(nStaff);
    CVerticalEventChunk* pEvent = fixture.Builder()->InsertVerticalEvent(pMeasure, 1000 + 2000 * nVoice);
    CStemChunk* pStem = fixture.Builder()->InsertStem(pEvent, nVoice, 4);
    fixture.Builder()->InsertNote(pStem, 0x88004);
}

TEST(ScrStrucSourceIndex, OpenScoresAreReadIntoTheTableAndEditedTablesIntoRecords)
{
    test::PartFixture a;
    a.Document().SetTitle("Sonata");
    CPart* pPiano = a.AddPart(2, 3);
    pPiano->SetName("Piano");
    pPiano->GetSystemManager()->GetStaff(0)->SetName("Right");
    pPiano->GetSystemManager()->GetStaff(1)->SetName("Left");
    AddStructureNote(a, pPiano, 0, 0);
    AddStructureNote(a, pPiano, 1, 0);
    AddStructureNote(a, pPiano, 1, 1);
    test::PartFixture b;
    b.Document().SetTitle("Song");
    CPart* pFlute = b.AddPart(1, 2);
    pFlute->SetName("Flute");
    pFlute->GetSystemManager()->GetStaff(0)->SetName("Flute");
    AddStructureNote(b, pFlute, 0, 0);

    CScrStrucTable initial;
    const CScrStrucSourceIndex index(&initial, {&a.Document(), &b.Document()});
    ASSERT_EQ(initial.Items(T::COLUMN_DOCUMENTS).size(), 2u);
    ASSERT_EQ(initial.Items(T::COLUMN_SCORE_PARTS).size(), 2u);
    ASSERT_EQ(initial.Items(T::COLUMN_PARTS).size(), 3u);
    ASSERT_EQ(initial.Items(T::COLUMN_VOICES).size(), 4u);
    const CScrStrucItem& left = initial.Items(T::COLUMN_PARTS)[1];
    EXPECT_EQ(std::string(left.GetJoinedName().GetString()), "Left");
    EXPECT_EQ(left.m_nParentKey, 0);
    EXPECT_EQ(left.m_nLine, 4); // four lines per main staff
    EXPECT_EQ(left.m_sourceKeys, std::vector<short>{1});
    EXPECT_EQ(initial.Items(T::COLUMN_VOICES)[2].m_nParentKey, 1); // the left hand's second voice
    EXPECT_EQ(initial.Items(T::COLUMN_VOICES)[2].m_nLine, 2);
    EXPECT_EQ(initial.Items(T::COLUMN_PARTS)[2].m_nLine, 8);
    EXPECT_EQ(std::string(initial.Items(T::COLUMN_DOCUMENTS)[1].GetJoinedName().GetString()), "Song");

    // The right hand followed in time by the flute, the left hand's second
    // voice alone, and a placeholder line; the second document dropped.
    CScrStrucTable edited(initial);
    edited.RemoveItem({T::COLUMN_DOCUMENTS, 1});
    CScrStrucItem& right = edited.Items(T::COLUMN_PARTS)[0];
    right.m_sourceKeys = {0, 2, -1};
    right.m_names = {"Right", "Flute", "---"};
    edited.RemoveItem({T::COLUMN_VOICES, 1});
    std::vector<CScrStrucDoc> records;
    EXPECT_EQ(index.Convert(edited, &records), 1);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].scoreParts.size(), 1u);
    const CScrStrucScorePart& scorePart = records[0].scoreParts[0];
    EXPECT_EQ(std::string(scorePart.name.GetString()), "Piano");
    EXPECT_EQ(scorePart.sourceDocuments, std::vector<CScoreWindowDoc*>{&a.Document()});
    ASSERT_EQ(scorePart.parts.size(), 2u);
    const CScrStrucPart& joined = scorePart.parts[0];
    EXPECT_EQ(std::string(joined.name.GetString()), "Right / Flute / ---");
    EXPECT_EQ(joined.sourceStaves, (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(joined.sourcePartIndices, (std::vector<int>{0, 0, -1}));
    EXPECT_EQ(joined.sourceDocuments, (std::vector<CScoreWindowDoc*>{&a.Document(), &b.Document(), nullptr}));
    ASSERT_EQ(scorePart.parts[1].voices.size(), 1u);
    const CScrStrucVoice& voice = scorePart.parts[1].voices[0];
    EXPECT_EQ(voice.nVoice, 1);
    EXPECT_EQ(voice.nStaff, 1);
    EXPECT_EQ(voice.nPartIndex, 0);
    EXPECT_EQ(voice.pDocument, &a.Document());
}

} // namespace
} // namespace qv
