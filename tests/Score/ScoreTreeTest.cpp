// The score tree: parts, staves, systems and their barlines as records, as
// a grid kept by the system manager, and through the structure atoms.
#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "MIDI/MidiInstrument.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Shell/Quavermill4Doc.h"
#include "RozFixtures.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpStructure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Rest.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TempoMark.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

// Every invariant of the grid: slots agree both ways, indices are
// positions, one barline object per seam, numbers run from property 8242
// with multi-measure rests counted in full.
void ExpectGrid(CPart* pPart, int nFirstNumber = 0)
{
    // The ASSERT checks leave only this helper, not the test that called it; the caller goes on
    // after a failure here. They guard the pointers and counts that the later lines rely on.
    CSystemManager* pManager = pPart->GetSystemManager();
    const int staves = pManager->GetStaffCount();
    const int systems = pManager->GetSystemCount();
    // Running count of measures, carried across the columns. Callers pass the first number their
    // document uses, which must match the property or every column fails.
    long long number = nFirstNumber;
    for (int j = 0; j < staves; ++j) {
        CStaff* pStaff = pManager->GetStaff(j);
        ASSERT_NE(pStaff, nullptr);
        EXPECT_EQ(pStaff->GetIndex(), j);
        EXPECT_EQ(pStaff->GetSystemManager(), pManager);
        EXPECT_EQ(pStaff->GetMeasureCount(), systems) << "staff " << j;
    }
    for (int i = 0; i < systems; ++i) {
        CSystem* pSystem = pManager->GetSystem(i);
        ASSERT_NE(pSystem, nullptr);
        EXPECT_EQ(pSystem->GetIndex(), i);
        ASSERT_EQ(pSystem->GetMeasureCount(), staves) << "system " << i;
        for (int j = 0; j < staves; ++j) {
            CMeasure* pMeasure = pSystem->GetMeasure(j);
            ASSERT_NE(pMeasure, nullptr) << "system " << i << " staff " << j;
            // The same measure must be reached through the staff's row and through the system's
            // column, and it must name both of them back. A change that updates just one side
            // fails here.
            EXPECT_EQ(pManager->GetStaff(j)->GetMeasure(i), pMeasure);
            EXPECT_EQ(pMeasure->GetSystem(), pSystem);
            EXPECT_EQ(pMeasure->GetStaff(), pManager->GetStaff(j));
        }
        CBarlineChunk* pLeft = pSystem->GetLeftBarline();
        CBarlineChunk* pRight = pSystem->GetRightBarline();
        ASSERT_NE(pLeft, nullptr);
        ASSERT_NE(pRight, nullptr);
        EXPECT_NE(pLeft, pRight);
        EXPECT_EQ(pLeft->GetRightSystem(), pSystem);
        EXPECT_EQ(pRight->GetLeftSystem(), pSystem);
        // At the two ends this looks up index -1 and index systems, so the outer barlines must
        // name whatever the manager returns outside its range.
        EXPECT_EQ(pLeft->GetLeftSystem(), pManager->GetSystem(i - 1));
        EXPECT_EQ(pRight->GetRightSystem(), pManager->GetSystem(i + 1));
        // Neighbouring columns share one barline object. Two separate objects at the same seam
        // would be wrong even if their values were equal.
        if (i > 0) {
            EXPECT_EQ(pLeft, pManager->GetSystem(i - 1)->GetRightBarline());
        }
        EXPECT_EQ(pSystem->GetMeasureNumber(), number) << "system " << i;
        // An ordinary column has a multi-rest of 0 and still counts as one measure. With a rest of
        // 4 in the second of three columns, the numbers are 0, 1 and 5.
        number += std::max(1, pSystem->GetMultiRest());
        // The right barline already carries the number of the column after it, which is why the
        // count is moved on first.
        EXPECT_EQ(pRight->GetMeasureNumber(), number);
    }
}

// Every id of the part's tree (part, staves, systems, measures, barlines).
std::multiset<DWORD> ScoreTreeTreeIds(CPart* pPart)
{
    CScoreObjectList objects;
    pPart->CollectObjects(&objects);
    // A multiset keeps an id that occurs twice, so a duplicate made by an undo or a copy changes
    // the comparison instead of vanishing.
    std::multiset<DWORD> ids;
    for (CScoreObject* pObject : objects)
        ids.insert(pObject->GetId());
    return ids;
}

Bytes ScoreTreeWritten(CPart* pPart, bool bHeader)
{
    CRozWriter writer;
    // The header is wanted when the result is compared with a whole fixture file. Comparisons of
    // one part before and after a change leave it out on both sides.
    if (bHeader)
        writer.WriteHeader();
    pPart->Write(&writer, false);
    return WrittenBytes(writer);
}

// A part of nStaves staves and nSystems columns built without history.
CPart* BuildPart(CScore* pScore, CTransaction* pStandalone, int nStaves, int nSystems)
{
    // The new part already has a staff and a system, so the loops below only add what is lacking.
    // Both append at the end, which leaves the first staff and column at index 0.
    CPart* pPart = pScore->InsertPartUndoable(pStandalone, pScore->GetPartCount());
    CSystemManager* pManager = pPart->GetSystemManager();
    while (pManager->GetStaffCount() < nStaves)
        pManager->InsertStaffUndoable(pStandalone, CStaff::KIND_NORMAL, pManager->GetStaffCount());
    while (pManager->GetSystemCount() < nSystems)
        pManager->InsertSystemUndoable(pStandalone, pManager->GetSystemCount(), false);
    return pPart;
}

// An event at x with a quarter rest in each given voice slot.
CVerticalEventChunk* RestEvent(CTransaction* pStandalone, CMeasure* pMeasure, int x, std::initializer_list<int> voiceSlots)
{
    CVerticalEventChunk* pEvent = pStandalone->InsertVerticalEvent(pMeasure, x);
    for (int slot : voiceSlots) {
        // Every rest takes a fresh id from the transaction's counter and gets its voice before it
        // joins the event. All rests of one call share a single event, so CountEvents rises by one
        // however many voices are given.
        auto* pRest = new CRestChunk(pStandalone->NewObjectId(), 4, 0);
        pRest->SetVoice(slot);
        EXPECT_TRUE(pRest->SetVerticalEvent(pEvent));
    }
    return pEvent;
}

// Loads a fixture's records with the ids as stored, as the developer tool
// and the clipboard do; the part is the first object.
class LoadedFixture {
public:
    explicit LoadedFixture(const std::string& name)
    {
        // Without a reader the object list stays empty and Part() returns null, which the tests
        // check before they use the part.
        m_pReader = FixtureReader(name);
        if (m_pReader == nullptr)
            return;
        m_pReader->ReadHeader();
        // All records are created before any are linked, because they refer to each other by id
        // and a record may name one that comes later in the list.
        CreateScoreObjects(&m_objects, m_pReader.get());
        LinkLoadedObjects(&m_objects);
    }
    // The fixture owns the loaded objects, including those outside the part. Pointers taken from
    // Part() or Objects() are valid only as long as the fixture lives.
    ~LoadedFixture() { DeleteRecordTrees(&m_objects); }
    // Null also when the first object is something other than a part.
    CPart* Part() const { return m_objects.empty() ? nullptr : dynamic_cast<CPart*>(m_objects.front()); }
    const CScoreObjectList& Objects() const { return m_objects; }

private:
    // Declared before the object list, so the reader still exists while the destructor deletes the
    // objects.
    std::unique_ptr<CRozReader> m_pReader;
    CScoreObjectList m_objects;
};

TEST(PartRecordTest, PartTreeLoadsWithItsValuesAndSavesByteForByte)
{
    LoadedFixture fixture("part-tree");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetName(), CString("Fl\xC3\xB6te"));
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_SHOW_TITLE), 1);
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_TITLE_OFFSET), 1200);
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_COMPOSER_OFFSET), -300);
    EXPECT_EQ(pPart->GetPageTemplates().GetTemplate(1).leftAdjust, 30);
    EXPECT_EQ(pPart->GetPageImages().GetEntry(0), nullptr);
    ASSERT_NE(pPart->GetPageImages().GetEntry(1), nullptr);
    EXPECT_EQ(pPart->GetPageImages().GetEntry(1)->page, 2);
    ExpectGrid(pPart);

    CSystemManager* pManager = pPart->GetSystemManager();
    CStaff* pFlute = pManager->GetStaff(0);
    EXPECT_EQ(pFlute->GetName(), CString("Flute"));
    EXPECT_EQ(pFlute->GetFlags(), 0x37);
    CMidiInstrument* pVoice = pFlute->GetVoiceInstrument(0);
    EXPECT_EQ(pVoice->GetChannel(), 2);
    EXPECT_EQ(pVoice->GetTranspositionValue(), -2);
    EXPECT_TRUE(pVoice->IsMuted());
    EXPECT_EQ(pManager->GetStaff(1)->GetOssiaKind(), CStaff::KIND_OSSIA_BELOW);
    EXPECT_EQ(pManager->GetStaff(1)->GetName(), CString("Ossia (bottom)"));
    CSystem* pFirst = pManager->GetSystem(0);
    EXPECT_EQ(pFirst->GetWidth(), 10000);
    EXPECT_EQ(pFirst->GetLayoutParam(CSystem::PARAM_LINE_SPACING), -2);
    EXPECT_EQ(pManager->GetSystem(1)->GetMultiRest(), 4);
    // The 3/4 starting at the first system governs the second.
    ASSERT_NE(pFirst->GetTimeSignature(), nullptr);
    EXPECT_EQ(pFirst->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_TRUE(pFirst->OwnsTimeSignature());
    // Both systems point at the same time signature object, but only the one where it starts owns
    // it.
    EXPECT_EQ(pManager->GetSystem(1)->GetTimeSignature(), pFirst->GetTimeSignature());
    EXPECT_FALSE(pManager->GetSystem(1)->OwnsTimeSignature());
    EXPECT_FALSE(pManager->GetSystem(1)->IsLockedToTimeSignature());
    EXPECT_EQ(pFirst->GetRightBarline()->GetLayoutBreak(), CBarlineChunk::BREAK_NEVER);
    EXPECT_EQ(pFirst->GetGroupWidth(), 18000);
    // Measure numbers: 0, then 1, then the rest of 4 ends at 5.
    EXPECT_EQ(pManager->GetLastSystem()->GetRightBarline()->GetMeasureNumber(), 5);
    // The second system stands for the measures 1 to 4, so 3 finds it. Number 5 belongs only to
    // the closing barline and no system answers to it.
    EXPECT_EQ(pManager->FindSystemByNumber(3), pManager->GetSystem(1));
    EXPECT_EQ(pManager->FindSystemByNumber(5), nullptr);

    // The checks above only read, so the part must be written back exactly as it was stored,
    // header included.
    EXPECT_EQ(ScoreTreeWritten(pPart, true), FixtureBytes("part-tree"));
}

// Older versions lack fields; what is saved is the current form with the
// values of a new object in their place.
TEST(PartRecordTest, VersionGatesReadAsTheirCurrentForm)
{
    for (const char* name : {"part-tree-520", "part-tree-528", "part-tree-530", "part-tree-575"}) {
        SCOPED_TRACE(name);
        LoadedFixture fixture(name);
        ASSERT_NE(fixture.Part(), nullptr);
        ExpectGrid(fixture.Part());
        // The expected bytes come from a companion fixture: part-tree-520 is compared with
        // part-tree-520-as-586. The old file itself would differ, since saving uses the current
        // form.
        EXPECT_EQ(ScoreTreeWritten(fixture.Part(), true), FixtureBytes(std::string(name) + "-as-586"));
    }
}

// Opening a score finds what no listed part owns among the possible roots
// only: a root missing from them would stay in the file as a stray record.
// Each fixture's possible roots hold every root; the few others are spanner
// data whose staff is not in the load.
TEST(PartRecordTest, EveryRootIsAmongThePossibleRoots)
{
    // Each fixture is paired with the exact number of roots it holds, so that a change which finds
    // too many or too few is noticed even when the two lists still agree.
    const std::vector<std::pair<std::string, size_t>> fixtures = {
        {"part-tree", 1},
        {"part-tree-foreign-staff", 2},
        {"part-tree-unlisted-system", 2},
        {"part-tree-dangling", 2},
        {"pedal-of-an-unlisted-staff", 3},
        {"pedal-gliss-tremolo-part", 1},
        {"ottava-trill-part", 1},
        {"score-beam-listed-twice", 1},
    };
    for (const auto& [name, expectedRoots] : fixtures) {
        SCOPED_TRACE(name);
        LoadedFixture fixture(name);
        const CScoreObjectList& objects = fixture.Objects();
        ASSERT_FALSE(objects.empty());
        CPossibleRootFinder finder;
        std::vector<size_t> roots;
        for (size_t i = 0; i < objects.size(); ++i) {
            // Linking can leave empty entries in the list. They are skipped, but the index still
            // counts them, so it remains a position in the full list.
            if (objects[i] == nullptr)
                continue;
            finder.Add(objects[i], i);
            if (IsRecordTreeRoot(objects[i]))
                roots.push_back(i);
        }
        // The finder gives its answer only after it has been shown every object. It may name more
        // objects than are roots, but it must not miss one.
        const std::vector<size_t> possible = finder.Finish();
        EXPECT_TRUE(std::is_sorted(possible.begin(), possible.end()));
        // std::includes needs both ranges sorted. The roots are in order because they were
        // collected by rising index; the line above checks the other list.
        EXPECT_TRUE(std::includes(possible.begin(), possible.end(), roots.begin(), roots.end()));
        for (const size_t i : possible) {
            // A candidate that turns out not to be a root is accepted only if it is long chunk
            // data.
            if (!std::binary_search(roots.begin(), roots.end(), i))
                EXPECT_TRUE(IsLongChunkDataTag(objects[i]->GetTag())) << TagToString(objects[i]->GetTag());
        }
        EXPECT_EQ(roots.size(), expectedRoots);
    }
}

TEST(PartRecordTest, StaffOfAnotherPartIsDroppedNotLeftWithoutAManager)
{
    LoadedFixture fixture("part-tree-foreign-staff");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    ASSERT_EQ(pPart->GetSystemManager()->GetStaffCount(), 1);
    // Staff 2 is the one that stays. The check further down makes sure that staff 3 is gone from
    // the loaded objects too, not merely from the part.
    EXPECT_EQ(pPart->GetSystemManager()->GetStaff(0)->GetId(), 2u);
    ExpectGrid(pPart);
    const auto& objects = fixture.Objects();
    EXPECT_TRUE(std::none_of(objects.begin(), objects.end(),
                             [](CScoreObject* p) { return p != nullptr && p->GetId() == 3; }));
}

TEST(PartRecordTest, MeasureNamesNoStaffThatLetGoOfIt)
{
    // Each measure that names a staff is held by it, so none is left
    // pointing at a staff destroyed before it (the fixture's destruction
    // runs under AddressSanitizer).
    LoadedFixture fixture("part-tree-staves-of-one-id");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    ASSERT_EQ(pPart->GetSystemManager()->GetStaffCount(), 1);
    int measures = 0;
    for (CScoreObject* pObject : fixture.Objects()) {
        const auto* pMeasure = dynamic_cast<const CMeasure*>(pObject);
        if (pMeasure == nullptr)
            continue;
        ++measures;
        // A measure without a staff is allowed here. One that names a staff must be found in that
        // staff's own list, where an index below 0 would mean it is not held.
        if (pMeasure->GetStaff() != nullptr)
            EXPECT_GE(pMeasure->GetStaff()->GetMeasureIndex(pMeasure), 0) << pMeasure->GetId();
    }
    // Shows that the loop really met measures; with none it would pass without checking anything.
    EXPECT_EQ(measures, 2);
}

TEST(PartRecordTest, SystemOutsideThePartLetsGoOfTheSharedBarline)
{
    LoadedFixture fixture("part-tree-unlisted-system");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    // Only one system is listed by the part. The other, with id 20, remains among the loaded
    // objects as a tree of its own.
    ASSERT_EQ(pPart->GetSystemManager()->GetSystemCount(), 1);
    ExpectGrid(pPart);
    const auto& objects = fixture.Objects();
    const auto found = std::find_if(objects.begin(), objects.end(),
                                     [](CScoreObject* p) { return p != nullptr && p->GetId() == 20; });
    ASSERT_NE(found, objects.end());
    // The unlisted system keeps only what is its alone; the fixture's
    // destruction (under the sanitizers) shows that nothing is shared twice.
    auto* pOutside = dynamic_cast<CSystem*>(*found);
    // The left barline was the seam to the part's system and stays with the part. The right
    // barline was never shared, so the outside system keeps it.
    EXPECT_EQ(pOutside->GetLeftBarline(), nullptr);
    EXPECT_NE(pOutside->GetRightBarline(), nullptr);
}

TEST(PartRecordTest, SystemsListedAgainstTheirBarlinesGetBarlinesOfTheirOwn)
{
    LoadedFixture fixture("part-tree-systems-reversed");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    ASSERT_EQ(pPart->GetSystemManager()->GetSystemCount(), 2);
    // The order in the part's list decides, not the order the barlines suggest: system 20 comes
    // first, and the grid check then demands one shared barline between the two.
    EXPECT_EQ(pPart->GetSystemManager()->GetSystem(0)->GetId(), 20u);
    ExpectGrid(pPart);
}

TEST(PartRecordTest, MeasureNamedTwiceByItsStaffStaysInItsFirstColumn)
{
    // The second naming must not take the measure into a column of its own:
    // there it would stand in the wrong system and be let go of.
    LoadedFixture fixture("part-tree-measure-named-twice");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    ExpectGrid(pPart);
    const CStaff* pStaff = pPart->GetSystemManager()->GetStaff(1);
    ASSERT_NE(pStaff, nullptr);
    // The repeated naming adds no third column. Measure 12 keeps its place in the first column and
    // measure 22 stands in the second.
    ASSERT_EQ(pStaff->GetMeasureCount(), 2);
    EXPECT_EQ(pStaff->GetMeasure(0)->GetId(), 12u);
    EXPECT_EQ(pStaff->GetMeasure(0)->GetStaff(), pStaff);
    EXPECT_EQ(pStaff->GetMeasure(1)->GetId(), 22u);
}

TEST(PartRecordTest, DanglingMeasureIdsAreFilledWithNewMeasures)
{
    LoadedFixture fixture("part-tree-dangling");
    CPart* pPart = fixture.Part();
    ASSERT_NE(pPart, nullptr);
    ExpectGrid(pPart);
    CMeasure* pFilled = pPart->GetSystemManager()->GetSystem(1)->GetMeasure(0);
    // The gap is filled by a new measure under an id of its own; the id that led nowhere is not
    // reused for it.
    EXPECT_NE(pFilled->GetId(), 99u);
    EXPECT_NE(pFilled->GetId(), 21u);
}

// A score document with its recording transaction.
class ScoreTreeTest : public ::testing::Test {
protected:
    ScoreTreeTest()
    {
        // The grid checks count measures from 0 unless a test says otherwise.
        m_document.SetLocalInt(PROP_FIRST_MEASURE_NUMBER, 0);
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        // The document keeps this transaction, and what runs through it enters the history. The
        // tests that build a CTransaction of their own with a null second argument change the
        // score without an undo step.
        m_pTransaction = m_document.CreateTransaction();
    }
    CPart* NewPart()
    {
        // The insertion is itself an undo step. Tests that count steps have to allow for one per
        // part made this way.
        return m_pScore->InsertPartUndoable(m_pTransaction, m_pScore->GetPartCount());
    }
    CUndoHistory& History() { return m_document.GetHistory(); }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    CTransaction* m_pTransaction = nullptr;
};

TEST_F(ScoreTreeTest, PartBuiltWithIdsAndInsertsKeepsTheGrid)
{
    m_document.SetLocalInt(PROP_FIRST_MEASURE_NUMBER, 1);
    auto* pPart = new CPart(100);
    m_pScore->AddPart(pPart);
    pPart->AttachWithIds(m_pScore, 101, 102, 103, 104, 105);
    CSystemManager* pManager = pPart->GetSystemManager();
    // The second number given to AttachWithIds becomes the id of the first system, which lets the
    // test follow that column while others are inserted around it.
    EXPECT_EQ(pManager->GetSystem(0)->GetId(), 102u);
    EXPECT_EQ(pManager->GetSystem(0)->GetWidth(), CSystem::kDefaultWidth);
    ExpectGrid(pPart, 1);

    // No history: the grid grows directly.
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    // Index 5 lies past the only staff, so the new staff is appended; index 9 for a system below
    // works the same way.
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_NORMAL, 5);
    pManager->InsertSystemUndoable(&standalone, 0, true);
    pManager->InsertSystemUndoable(&standalone, 1, false);
    pManager->InsertSystemUndoable(&standalone, 9, false);
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_OSSIA_ABOVE, 0);
    ASSERT_EQ(pManager->GetStaffCount(), 3);
    ASSERT_EQ(pManager->GetSystemCount(), 4);
    // One column went in at 0 and one at 1, both ahead of the original, and the last was appended.
    // The original column therefore moves from 0 to 2.
    EXPECT_EQ(pManager->GetSystem(2)->GetId(), 102u);
    ExpectGrid(pPart, 1);

    pManager->GetSystem(1)->SetMultiRest(4);
    ExpectGrid(pPart, 1);
    // Numbering starts at 1, so the rest column is 2 and covers 2 to 5. The column after it is 6.
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasureNumber(), 6);
    // Columns joining after the rest, before it and at either end, with
    // their new barline on either side, count on from the rest.
    const std::pair<int, bool> inserts[] = {{2, true},  {2, false},  {1, true}, {1, false},
                                            {99, true}, {99, false}, {0, false}};
    for (const auto& [index, bLeft] : inserts) {
        pManager->InsertSystemUndoable(&standalone, index, bLeft);
        ExpectGrid(pPart, 1);
    }
    // Before the loop the columns were numbered 1, 2, 6 and 7 and the closing barline 8. Seven
    // inserts of one measure each bring it to 15.
    EXPECT_EQ(pManager->GetLastSystem()->GetRightBarline()->GetMeasureNumber(), 15);
    EXPECT_EQ(pManager->GetStaff(1)->GetNormalIndex(), 0);
    // An ossia staff has no place among the normal staves. The staff reports that as -1, while the
    // manager answers the same question with 0x7FFFFFFF, so callers must not mix up the two.
    EXPECT_EQ(pManager->GetStaff(0)->GetNormalIndex(), -1);
    EXPECT_EQ(pManager->GetStaff(1)->CountOssiaAbove(), 1);
    EXPECT_EQ(pManager->NormalIndexOfStaff(pManager->GetStaff(0)), 0x7FFFFFFF);
    // Visible staves are counted without the ossia staff on top: number 0 is staff 1 and number 1
    // is staff 2.
    EXPECT_EQ(pManager->FindVisibleStaff(1), pManager->GetStaff(2));
}

TEST_F(ScoreTreeTest, CloneCopiesTheTreeUnderNewIds)
{
    CPart* pPart = NewPart();
    ASSERT_NE(pPart, nullptr);
    CSystemManager* pManager = pPart->GetSystemManager();
    pPart->InsertStaffUndoable(m_pTransaction, CStaff::KIND_NORMAL, 1);
    // Inserting a system through the manager needs an operation opened around it. The part's
    // InsertStaffUndoable above is called without one and still makes its own undo step.
    m_pTransaction->Begin(IDS_UNDO_INSERT_SYSTEM_AFTER);
    pManager->InsertSystemUndoable(m_pTransaction, 1, false);
    m_pTransaction->End();
    pManager->GetStaff(1)->SetNames("Oboe", "Ob.");
    pManager->GetSystem(1)->SetLayoutParam(CSystem::PARAM_LINE_OFFSET, -4572);
    pPart->SetName("Winds");
    const Bytes before = ScoreTreeWritten(pPart, false);

    std::unique_ptr<CPart> pCopy(pPart->Clone(m_pScore));
    ASSERT_NE(pCopy, nullptr);
    // The copy is given the score but is not added to its list of parts, so pCopy alone owns it.
    pCopy->SetScore(m_pScore);
    ExpectGrid(pCopy.get());
    EXPECT_EQ(pCopy->GetName(), CString("Winds"));
    EXPECT_EQ(pCopy->GetSystemManager()->GetStaff(1)->GetOwnAbbreviation(), CString("Ob."));
    EXPECT_EQ(pCopy->GetSystemManager()->GetSystem(1)->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), -4572);
    std::multiset<DWORD> sourceIds = ScoreTreeTreeIds(pPart);
    std::multiset<DWORD> copyIds = ScoreTreeTreeIds(pCopy.get());
    // Equal counts show that nothing was left out, and the loop shows that no id is shared between
    // source and copy.
    EXPECT_EQ(copyIds.size(), sourceIds.size());
    for (DWORD id : copyIds)
        EXPECT_EQ(sourceIds.count(id), 0u) << id;
    EXPECT_EQ(ScoreTreeWritten(pPart, false), before); // the source is unchanged
    // Only the sizes can agree, since the copy is written with its own ids.
    EXPECT_EQ(ScoreTreeWritten(pCopy.get(), false).size(), before.size());
    // The copy is detached from the score before the unique_ptr deletes it at the end of the test.
    pCopy->SetScore(nullptr);
}

TEST_F(ScoreTreeTest, StaffAndSystemInsertionsUndoAndRedoUnderTheSameIds)
{
    CPart* pPart = NewPart();
    CSystemManager* pManager = pPart->GetSystemManager();
    const std::multiset<DWORD> start = ScoreTreeTreeIds(pPart);

    CStaff* pStaff = pPart->InsertStaffUndoable(m_pTransaction, CStaff::KIND_NORMAL, 0);
    ASSERT_NE(pStaff, nullptr);
    m_pTransaction->Begin(IDS_UNDO_INSERT_SYSTEM_AFTER);
    CSystem* pSystem = pManager->InsertSystemUndoable(m_pTransaction, 0, true);
    m_pTransaction->End();
    ASSERT_NE(pSystem, nullptr);
    ExpectGrid(pPart);
    // Taken after both insertions. Redo has to rebuild exactly these ids, because later steps in
    // the history refer to objects by id.
    const std::multiset<DWORD> grown = ScoreTreeTreeIds(pPart);

    // The first undo removes the column, the second the staff. The grid is checked in between
    // because the state after a single undo must be whole as well.
    ASSERT_TRUE(History().Undo());
    ExpectGrid(pPart);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(ScoreTreeTreeIds(pPart), start);
    ExpectGrid(pPart);
    ASSERT_TRUE(History().Redo());
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(ScoreTreeTreeIds(pPart), grown);
    ExpectGrid(pPart);
}

TEST_F(ScoreTreeTest, StaffAndSystemDeletionsUndoRestoreTheTree)
{
    CPart* pPart = NewPart();
    CSystemManager* pManager = pPart->GetSystemManager();
    // The setup runs without history, so the two deletions below are the latest undo steps and two
    // calls of Undo lead exactly back to startBytes.
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_NORMAL, 1);
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_OSSIA_BELOW, 2);
    pManager->InsertSystemUndoable(&standalone, 1, false);
    pManager->InsertSystemUndoable(&standalone, 2, false);
    CStaff* pMiddle = pManager->GetStaff(1);
    pMiddle->SetNames("Viola", "Vla.");
    // Names, flags and the drum map differ from those of a new staff. An undo that merely made a
    // new staff under the old id would fail the byte comparison.
    pMiddle->SetFlags(0x117);
    CDrumSetMap drums;
    drums.SetCell(4, 0, 99);
    pMiddle->SetDrumSetMap(drums);
    // Contents in the staff and in the column that go.
    ASSERT_NE(standalone.InsertTempoMark(pMiddle->GetMeasure(0), 4000, standalone.NewObjectId()), nullptr);
    // Voices 0 and 2 leave a gap, so the undo also has to put each rest back into its own voice
    // slot.
    RestEvent(&standalone, pMiddle->GetMeasure(1), 3000, {0, 2});
    ASSERT_NE(standalone.InsertTempoMark(pManager->GetSystem(1)->GetMeasure(0), 9000, standalone.NewObjectId()),
              nullptr);
    pManager->GetSystem(1)->SetWidth(7777);
    pManager->GetSystem(1)->SetLayoutParam(CSystem::PARAM_SPACE_ABOVE, 500);
    const std::multiset<DWORD> start = ScoreTreeTreeIds(pPart);
    // The ids alone would miss changed values, and the bytes cover those too. Both are taken
    // before the first deletion.
    const Bytes startBytes = ScoreTreeWritten(pPart, false);

    // The normal staff takes its ossia staff with it.
    pMiddle->DeleteUndoable(m_pTransaction);
    // Staff 1 was deleted and the ossia below it went along, so of three staves only the first is
    // left.
    EXPECT_EQ(pManager->GetStaffCount(), 1);
    ExpectGrid(pPart);
    m_pTransaction->Begin(IDS_UNDO_INSERT_SYSTEM_BEFORE);
    pManager->GetSystem(1)->DeleteUndoable(m_pTransaction);
    m_pTransaction->End();
    EXPECT_EQ(pManager->GetSystemCount(), 2);
    ExpectGrid(pPart);

    ASSERT_TRUE(History().Undo());
    ExpectGrid(pPart);
    // The column comes back first and then the two staves. The staves have to return with measures
    // for every column, including the one just restored.
    ASSERT_TRUE(History().Undo());
    ExpectGrid(pPart);
    EXPECT_EQ(ScoreTreeTreeIds(pPart), start);
    EXPECT_EQ(ScoreTreeWritten(pPart, false), startBytes);

    // Redo deletes again, a second undo restores again.
    ASSERT_TRUE(History().Redo());
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(pManager->GetStaffCount(), 1);
    ASSERT_TRUE(History().Undo());
    ASSERT_TRUE(History().Undo());
    // The second round matters because it deletes and restores the objects that the first undo had
    // made.
    EXPECT_EQ(ScoreTreeWritten(pPart, false), startBytes);
}

TEST_F(ScoreTreeTest, PartDeletionUndoRestoresThePartUnderItsIds)
{
    CPart* pFirst = NewPart();
    CPart* pPart = NewPart();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pPart, nullptr);
    CSystemManager* pManager = pPart->GetSystemManager();
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_NORMAL, 1);
    pManager->InsertStaffUndoable(&standalone, CStaff::KIND_NORMAL, 2);
    for (int i = 0; i < 3; ++i)
        pManager->InsertSystemUndoable(&standalone, 1, false);
    // One mark lies in an inner staff and column and the other in the very first measure. The
    // first measure is made together with the part, so its contents need restoring as well.
    ASSERT_NE(standalone.InsertTempoMark(pManager->GetSystem(2)->GetMeasure(1), 100, standalone.NewObjectId()),
              nullptr);
    ASSERT_NE(standalone.InsertTempoMark(pManager->GetSystem(0)->GetMeasure(0), 200, standalone.NewObjectId()),
              nullptr);
    pPart->SetName("Strings");
    pPart->SetParam(CPart::PARAM_SHOW_COMPOSER, 1);
    pPart->SetParam(CPart::PARAM_COMPOSER_OFFSET, 250);
    // The ids are copied before the deletion. From there on the part is reached only through the
    // score, since the object that undo brings back need not be the one pPart points to.
    const DWORD id = pPart->GetId();
    const DWORD firstId = pFirst->GetId();
    const std::multiset<DWORD> start = ScoreTreeTreeIds(pPart);
    const Bytes startBytes = ScoreTreeWritten(pPart, false);

    m_pScore->DeletePartUndoable(pPart, m_pTransaction);
    ASSERT_EQ(m_pScore->GetPartCount(), 1);
    // Each round starts and ends with the part deleted. The second one works on the part that the
    // first undo restored.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(History().Undo());
        ASSERT_EQ(m_pScore->GetPartCount(), 2);
        CPart* pBack = m_pScore->GetPart(1);
        EXPECT_EQ(pBack->GetId(), id);
        ExpectGrid(pBack);
        EXPECT_EQ(ScoreTreeTreeIds(pBack), start);
        EXPECT_EQ(ScoreTreeWritten(pBack, false), startBytes);
        // Redo must find the restored part again by its index and id; a part under another id
        // would be left alone.
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(m_pScore->GetPartCount(), 1);
    }
    // Undoing the insertion of the first part too leaves an empty score;
    // redo brings both back under their ids.
    while (History().Undo()) {
    }
    EXPECT_EQ(m_pScore->GetPartCount(), 0);
    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(m_pScore->GetPart(0)->GetId(), firstId);
}

// The first column's key and time signature are part records of their own
// (linked from the measure and the column); undo must bring them back under
// their ids, linked as before, however often it is undone and redone.
TEST_F(ScoreTreeTest, PartDeletionUndoRestoresTheFirstColumnsKeyAndTime)
{
    NewPart();
    CPart* pPart = NewPart();
    ASSERT_NE(pPart, nullptr);
    CSystemManager* pManager = pPart->GetSystemManager();
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    pManager->InsertSystemUndoable(&standalone, 1, false);
    CSystem* pFirst = pManager->GetFirstSystem();
    CMeasure* pMeasure = pFirst->GetMeasure(0);
    // The key signature belongs to the measure and the time signature to the column, so undo has
    // two different links to restore.
    ASSERT_NE(pMeasure->SetKeySignatureUndoable(&standalone, 3, CKeySignatureChunk::KIND_FLATS, false), nullptr);
    CTimeSignatureChunk* pTime = standalone.InsertTimeSignature(pFirst, standalone.NewObjectId());
    ASSERT_NE(pTime, nullptr);
    // The time signature is inserted first and given its value afterwards. Its id is read once
    // both exist, for comparison after each undo.
    ASSERT_TRUE(pTime->Set(3, 4, false));
    const DWORD keyId = pMeasure->GetKeySignature()->GetId();
    const DWORD timeId = pTime->GetId();
    const Bytes startBytes = ScoreTreeWritten(pPart, false);

    m_pScore->DeletePartUndoable(pPart, m_pTransaction);
    ASSERT_EQ(m_pScore->GetPartCount(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(History().Undo());
        ASSERT_EQ(m_pScore->GetPartCount(), 2);
        CPart* pBack = m_pScore->GetPart(1);
        ExpectGrid(pBack);
        CSystem* pBackFirst = pBack->GetSystemManager()->GetFirstSystem();
        CMeasure* pBackMeasure = pBackFirst->GetMeasure(0);
        ASSERT_NE(pBackMeasure->GetKeySignature(), nullptr);
        EXPECT_EQ(pBackMeasure->GetKeySignature()->GetId(), keyId);
        // A signature with the right id could still be merely referred to. Ownership is checked
        // separately, because the first column must hold it and not just point to it.
        EXPECT_TRUE(pBackMeasure->OwnsKeySignature());
        ASSERT_NE(pBackFirst->GetTimeSignature(), nullptr);
        EXPECT_EQ(pBackFirst->GetTimeSignature()->GetId(), timeId);
        EXPECT_TRUE(pBackFirst->OwnsTimeSignature());
        // The second column has no time signature of its own and must follow the restored object,
        // not the deleted one.
        EXPECT_EQ(pBack->GetSystemManager()->GetSystem(1)->GetTimeSignature(), pBackFirst->GetTimeSignature());
        EXPECT_EQ(ScoreTreeWritten(pBack, false), startBytes);
        ASSERT_TRUE(History().Redo());
        EXPECT_EQ(m_pScore->GetPartCount(), 1);
    }
}

TEST_F(ScoreTreeTest, PartAtomsCheckTheirIndexAgainstTheScore)
{
    NewPart();
    m_pTransaction->Begin(IDS_UNDO_INSERT_PART);
    // With one part in the score, a part may be inserted at 0 or 1 and deleted at 0. The values 5
    // and -1 miss the first range, and 1 misses the second by one.
    EXPECT_FALSE(m_pTransaction->Execute(new COpPartIns(5, 900, 901, 902, 903, 904, 905)));
    EXPECT_FALSE(m_pTransaction->Execute(new COpPartIns(-1, 900, 901, 902, 903, 904, 905)));
    EXPECT_FALSE(m_pTransaction->Execute(new COpPartDel(1, 900, 901, 902, 903, 904, 905)));
    // The index names another part: nothing is deleted.
    EXPECT_FALSE(m_pTransaction->Execute(new COpPartDel(0, 900, 901, 902, 903, 904, 905)));
    m_pTransaction->End();
    // Every atom was refused, so the score is as it was before the operation began.
    EXPECT_EQ(m_pScore->GetPartCount(), 1);
}

TEST_F(ScoreTreeTest, SettersIgnoreIndicesOutOfRange)
{
    CPart* pPart = NewPart();
    CStaff* pStaff = pPart->GetSystemManager()->GetStaff(0);
    CSystem* pSystem = pPart->GetSystemManager()->GetSystem(0);
    const int templates = m_pScore->GetInstrumentTemplates().GetCount();
    pStaff->SetTemplate(3);
    // Valid templates run from 0 to the count less one, so the count itself is the first value too
    // high. A refused value leaves the earlier 3 in place.
    for (int bad : {-1, templates, templates + 10})
        pStaff->SetTemplate(bad);
    EXPECT_EQ(pStaff->GetTemplate(), 3);
    for (int bad : {-1, 6, 1000}) {
        pSystem->SetLayoutParam(bad, 77);
        EXPECT_EQ(pSystem->GetLayoutParam(bad), 0);
    }
    // Shows that the refused writes of 77 did not land in a neighbouring parameter. In a new
    // system all are 0 except the lock to the time signature.
    for (int i = 0; i < CSystem::PARAM_COUNT; ++i)
        EXPECT_EQ(pSystem->GetLayoutParam(i), i == CSystem::PARAM_LOCK_TO_TIME_SIGNATURE ? 1 : 0);
    pSystem->SetWidth(-5);
    // A width is never less than 1, and the justified width follows it.
    EXPECT_EQ(pSystem->GetWidth(), 1);
    EXPECT_EQ(pSystem->GetJustifiedWidth(), 1);
}

TEST_F(ScoreTreeTest, WidthChangesOfOneSystemMergeIntoOneAtom)
{
    CPart* pPart = NewPart();
    CSystem* pSystem = pPart->GetSystemManager()->GetSystem(0);
    const int before = pSystem->GetWidth();
    m_pTransaction->Begin(IDS_UNDO_DELETE_SYSTEM);
    // The last width, 0, is stored as 1. All three changes fall into one operation and are kept as
    // a single atom that remembers the width before the first of them.
    for (int width : {9000, 8000, 0})
        pSystem->ResizeUndoable(m_pTransaction, width);
    m_pTransaction->End();
    EXPECT_EQ(pSystem->GetWidth(), 1);
    EXPECT_EQ(History().GetCurrentOperation()->GetAtomCount(), 1);
    History().Undo();
    // One undo leads back to the width before 9000, not to the 8000 in between.
    EXPECT_EQ(pSystem->GetWidth(), before);
}

TEST_F(ScoreTreeTest, SwappingMeasuresTwiceLeavesTheGridAsItWas)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 2, 3);
    CSystemManager* pManager = pPart->GetSystemManager();
    CMeasure* pA = pManager->GetSystem(0)->GetMeasure(0);
    CMeasure* pB = pManager->GetSystem(2)->GetMeasure(1);
    m_pTransaction->Begin(IDS_UNDO_INSERT_STAFF);
    // The first staff and system name the place of pA, the other two the place of pB. The swap is
    // its own inverse, so undo only has to exchange the same two places again.
    EXPECT_TRUE(m_pTransaction->Execute(new COpSwapMeasures(pManager->GetStaff(0), pManager->GetSystem(0),
                                                            pManager->GetStaff(1), pManager->GetSystem(2))));
    m_pTransaction->End();
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(0), pB);
    // The exchange is checked from the system, from the staff and from the measures, since each
    // keeps its own link.
    EXPECT_EQ(pManager->GetStaff(0)->GetMeasure(0), pB);
    EXPECT_EQ(pB->GetStaff(), pManager->GetStaff(0));
    EXPECT_EQ(pA->GetSystem(), pManager->GetSystem(2));
    ExpectGrid(pPart);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(0), pA);
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasure(1), pB);
    ExpectGrid(pPart);
}

TEST_F(ScoreTreeTest, MultiRestClearsTheColumnAndCountsItsMeasures)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 2, 3);
    CSystemManager* pManager = pPart->GetSystemManager();
    CSystem* pSystem = pManager->GetSystem(1);
    // Both staves get an event, so that clearing the column is seen in more than the first staff.
    RestEvent(&standalone, pSystem->GetMeasure(0), 1000, {0});
    RestEvent(&standalone, pSystem->GetMeasure(1), 2000, {0, 1});
    const Bytes before = ScoreTreeWritten(pPart, false);

    pSystem->SetMultiRestUndoable(m_pTransaction, 0);
    EXPECT_EQ(pSystem->GetMeasure(1)->CountEvents(), 1); // 0 deletes nothing

    pSystem->SetMultiRestUndoable(m_pTransaction, 4);
    EXPECT_EQ(pSystem->GetMeasure(0)->CountEvents(), 0);
    EXPECT_EQ(pSystem->GetMeasure(1)->CountEvents(), 0);
    // The columns are numbered 0, 1 and 5, as the rest covers 1 to 4. Number 4 therefore still
    // finds the rest column.
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasureNumber(), 5);
    EXPECT_EQ(pManager->FindSystemByNumber(4), pSystem);
    ExpectGrid(pPart);
    // A single undo restores the events and takes back the count, so clearing and counting must
    // belong to one operation.
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pSystem->GetMultiRest(), 0);
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasureNumber(), 2);
    EXPECT_EQ(ScoreTreeWritten(pPart, false), before);
}

TEST_F(ScoreTreeTest, GrandStaffGroupsAndOssiaStaves)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 4, 1);
    CSystemManager* pManager = pPart->GetSystemManager();
    CStaff* s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = pManager->GetStaff(i);
    // Flags 7: a barline group of its own, no grand staff, itself included.
    EXPECT_FALSE(s[0]->IsInGroupWith(s[0]));
    EXPECT_FALSE(s[0]->IsInGroupWith(s[1]));
    // Staves 1 to 3 form a grand staff.
    s[1]->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
    s[2]->SetFlags(CStaff::FLAG_GRAND_STAFF);
    s[3]->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST);
    EXPECT_TRUE(s[1]->IsInGroupWith(s[3]));
    EXPECT_TRUE(s[3]->IsInGroupWith(s[1]));
    EXPECT_TRUE(s[2]->IsInGroupWith(s[2]));
    EXPECT_FALSE(s[1]->IsInGroupWith(s[0]));
    EXPECT_FALSE(s[0]->IsInGroupWith(s[2]));

    s[0]->SetOssiaKind(CStaff::KIND_OSSIA_ABOVE);
    s[2]->SetOssiaKind(CStaff::KIND_OSSIA_BELOW);
    // An ossia above belongs to the normal staff after it and an ossia below to the one before it,
    // so both surround s[1]. Among the normal staves s[1] is then 0 and s[3] is 1.
    EXPECT_EQ(s[1]->CountOssiaAbove(), 1);
    EXPECT_EQ(s[1]->CountOssiaBelow(), 1);
    EXPECT_EQ(s[1]->GetNormalIndex(), 0);
    EXPECT_EQ(s[3]->GetNormalIndex(), 1);
    EXPECT_EQ(s[0]->GetName(), CString("Ossia (top)"));
    EXPECT_EQ(s[0]->GetAbbreviation(), CString());
    EXPECT_EQ(pManager->CountVisibleStaves(), 2);

    // Deleting the normal staff takes both of its ossia staves; undo brings
    // them back at their places.
    const Bytes before = ScoreTreeWritten(pPart, false);
    s[1]->DeleteUndoable(m_pTransaction);
    // Only s[3] is left. The other three have to return in their old order, which the bytes
    // confirm.
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(ScoreTreeWritten(pPart, false), before);
    ExpectGrid(pPart);
}

TEST_F(ScoreTreeTest, VoiceUsageAndMeasureWalks)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 3, 2);
    CSystemManager* pManager = pPart->GetSystemManager();
    pManager->GetStaff(1)->SetOssiaKind(CStaff::KIND_OSSIA_BELOW);
    RestEvent(&standalone, pManager->GetSystem(1)->GetMeasure(0), 100, {0, 3});
    RestEvent(&standalone, pManager->GetSystem(0)->GetMeasure(1), 100, {1});
    // The upper bytes are filled beforehand to show that only voice bits change. Voices 0 and 3 of
    // the first staff set 1 and 8, giving 0xFF09.
    WORD masks[2] = {0xFF00, 0xFF00};
    // Two masks for three staves, as the ossia staff gets none. Its voice 1 does not appear in a
    // neighbour's mask either.
    ASSERT_EQ(pManager->GetVoiceUsage(masks), 2);
    EXPECT_EQ(masks[0], 0xFF09);
    EXPECT_EQ(masks[1], 0xFF00);
    int table[CSystemManager::kVoiceUsageStaves * CStaff::kVoices];
    // Filled with 7 so that entries the call does not write would be noticed, up to the last one
    // checked below.
    std::fill(std::begin(table), std::end(table), 7);
    pManager->GetVoiceUsageTable(table);
    // Here every staff has four entries, the ossia included. Its voice 1 stands at 1 * 4 + 1,
    // which is entry 5.
    EXPECT_EQ(std::vector<int>(table, table + 12), (std::vector<int>{1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(table[399], 0);

    CStaff* pStaff = pManager->GetStaff(0);
    CMeasure* pFirst = pStaff->GetMeasure(0);
    CMeasure* pOther = pManager->GetStaff(2)->GetMeasure(1);
    EXPECT_EQ(pStaff->GetNextMeasure(pFirst), pStaff->GetMeasure(1));
    EXPECT_EQ(pStaff->GetNextMeasure(pStaff->GetMeasure(1)), nullptr);
    // Going forward, null or a measure of another staff starts at the first measure. Going
    // backward, a foreign measure gives null, so the two directions are not mirror images.
    EXPECT_EQ(pStaff->GetNextMeasure(nullptr), pFirst);
    EXPECT_EQ(pStaff->GetNextMeasure(pOther), pFirst);
    EXPECT_EQ(pStaff->GetPrevMeasure(pOther), nullptr);
    EXPECT_EQ(pStaff->GetPrevMeasure(pFirst), nullptr);
}

TEST_F(ScoreTreeTest, StaffFillsItsColumnsAndAbsorbsAnother)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 1, 1);
    CSystemManager* pManager = pPart->GetSystemManager();
    // Columns made without their measures, as a bulk insertion does.
    pManager->CreateSystem(m_pTransaction->NewObjectId(), m_pTransaction->NewObjectId(), 1, false);
    pManager->CreateSystem(m_pTransaction->NewObjectId(), m_pTransaction->NewObjectId(), 2, false);
    CStaff* pStaff = pManager->GetStaff(0);
    // Gives the staff a measure for each column that still lacks one. Until then the columns and
    // the staff disagree and the grid check would fail.
    pStaff->SyncMeasuresToSystems();
    ExpectGrid(pPart);

    CStaff other(m_pTransaction->NewObjectId());
    auto* pLoose = new CMeasure(m_pTransaction->NewObjectId());
    other.SetMeasure(0, pLoose);
    // The staff has three measures of its own, so the one taken over goes to index 3. The other
    // staff's slot is emptied, which leaves the measure with one holder when that staff is
    // destroyed.
    pStaff->AbsorbStaff(&other);
    EXPECT_EQ(pStaff->GetMeasureCount(), 4);
    EXPECT_EQ(pStaff->GetMeasure(3), pLoose);
    EXPECT_EQ(pLoose->GetStaff(), pStaff);
    EXPECT_EQ(other.GetMeasure(0), nullptr);
    // Takes the extra measure out again without deleting it, so the test deletes it itself. No
    // column belongs to it, and the grid holds only once it is gone.
    pStaff->TakeMeasure(3, false);
    delete pLoose;
    ExpectGrid(pPart);
}

TEST_F(ScoreTreeTest, TempoOfAColumnIsCarriedToTheNext)
{
    CTransaction standalone(&m_document, nullptr, m_document.GetIdCounter());
    CPart* pPart = BuildPart(m_pScore, &standalone, 2, 3);
    CSystemManager* pManager = pPart->GetSystemManager();
    pManager->GetSystem(0)->SetStartTempo(90);
    // Two marks at one time: the first in staff order wins.
    CTempoMarkChunk* pFirst = standalone.InsertTempoMark(pManager->GetSystem(1)->GetMeasure(0), 16384,
                                                         standalone.NewObjectId());
    CTempoMarkChunk* pSecond = standalone.InsertTempoMark(pManager->GetSystem(1)->GetMeasure(1), 16384,
                                                          standalone.NewObjectId());
    pFirst->Set(4, 0, 132, true);
    pSecond->Set(4, 0, 60, true);
    // Changing a mark does not move the start tempi by itself here; the test calls this after each
    // set of changes.
    pManager->PropagateTempo();
    // The first column has no mark, so its 90 passes on unchanged. The marks in the second column
    // take effect only for the start of the third.
    EXPECT_EQ(pManager->GetSystem(1)->GetStartTempo(), 90);
    EXPECT_EQ(pManager->GetSystem(2)->GetStartTempo(), 132);
    // A dotted half at 40 is 120 quarters a minute.
    pFirst->Set(2, 1, 40, true);
    pSecond->Set(4, 0, 50, true);
    // At 20000 this mark now comes after the other at 16384. The later position decides, whatever
    // the order of the staves, so 50 is carried on.
    pSecond->SetPosition(20000);
    pManager->PropagateTempo();
    EXPECT_EQ(pManager->GetSystem(2)->GetStartTempo(), 50);
}

TEST_F(ScoreTreeTest, RecognitionPartAndAColumnBeforeTheFirst)
{
    // The id is taken well above the document's counter to keep it apart from the ids that are
    // handed out while the part is filled.
    auto* pPart = new CPart(m_document.GetIdCounter()[0] + 1000);
    m_pScore->AddPart(pPart);
    pPart->AttachForRecognition(m_pScore);
    CSystemManager* pManager = pPart->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    ASSERT_EQ(pManager->GetSystemCount(), 1);
    EXPECT_EQ(pManager->GetSystem(0)->GetWidth(), CSystemManager::kRecognitionWidth);
    ExpectGrid(pPart);
    CBarlineChunk* pOldFirst = pManager->GetSystem(0)->GetLeftBarline();
    // The id is read while the barline still exists, because the next step replaces it and the
    // pointer must not be used afterwards.
    const DWORD oldFirstId = pOldFirst->GetId();
    // A column made before the first one replaces the part's first barline.
    pManager->CreateSystemAt(0, 5000, CBarlineChunk::TYPE_SINGLE);
    ExpectGrid(pPart);
    EXPECT_EQ(pPart->FindBarlineById(oldFirstId), nullptr);
    EXPECT_EQ(pManager->GetSystem(0)->GetWidth(), 5000);
    // Index 1 lies behind the column just made, so this one leaves the part's new first barline as
    // it is.
    pManager->CreateSystemAt(1, 6000, CBarlineChunk::TYPE_SINGLE);
    ExpectGrid(pPart);
    EXPECT_EQ(pManager->GetSystem(1)->GetWidth(), 6000);
    EXPECT_EQ(pManager->GetFirstStaff(false), pManager->GetStaff(0));
    EXPECT_EQ(pManager->GetFirstMeasure(false), pManager->GetSystem(0)->GetMeasure(0));
    pManager->GetSystem(0)->GetMeasure(0)->SetShownInLayout(false);
    // Asked for shown measures only, the lookup gives null once the first column's only measure is
    // hidden. It does not move on to the later columns, which were not hidden here.
    EXPECT_EQ(pManager->GetFirstMeasure(true), nullptr);
}

} // namespace
} // namespace qv::test
