// New scores built from an edited score structure: each staff is its sources
// one after another in time, the sources keep no trace of the copy.
#include "Score/Clef.h"
#include "Score/KeySignature.h"
#include "Score/Measure.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignature.h"
#include "ScoreWindowKit.h"
#include "UI/ScoreStructure.h"

#include <gtest/gtest.h>

namespace qv::testing {
namespace {

using T = CScrStrucTable;

// Events per bar of the staff, -1 for a hidden bar.
std::vector<int> StructureBarEvents(const CStaff* pStaff)
{
    std::vector<int> events;
    for (int i = 0; i < pStaff->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pStaff->GetMeasure(i);
        // A visible bar gives its event count, 0 when empty, so -1 (hidden) and -2 (no measure in
        // that column) can't be mistaken for a count. Comparing two such lists therefore checks
        // bar count, visibility and content at once.
        events.push_back(pMeasure == nullptr ? -2 : (pMeasure->IsVisible() ? pMeasure->CountEvents() : -1));
    }
    return events;
}

// The clef type and key (count, kind) the staff's bar starts in; -1 for none.
std::vector<int> StructureStartClefAndKey(const CStaff* pStaff, int nMeasure)
{
    const CMeasure* pMeasure = pStaff->GetMeasure(nMeasure);
    // A missing measure gives an empty list, which differs from the three numbers a present one
    // gives even without clef or key.
    if (pMeasure == nullptr)
        return {};
    const CClefChunk* pClef = pMeasure->GetClefAt(0);
    const CKeySignatureChunk* pKey = pMeasure->GetKeySignature();
    // A key signature chunk with no accidentals is read like no chunk at all: both give 0, 0. The
    // kind is dropped too, so a bar with an explicit empty key equals one without a key.
    const bool bKey = pKey != nullptr && pKey->GetAccidentalCount() > 0;
    return {pClef != nullptr ? pClef->GetType() : -1, bKey ? pKey->GetAccidentalCount() : 0,
            bKey ? pKey->GetAccidentalKind() : 0};
}

// The meter counted in each column of the part, numerator * 100 +
// denominator; -1 where none governs.
std::vector<int> StructureMeters(const CPart* pPart)
{
    std::vector<int> meters;
    const CSystemManager* pManager = pPart->GetSystemManager();
    for (int i = 0; i < pManager->GetSystemCount(); ++i) {
        const CTimeSignatureChunk* pTime = pManager->GetSystem(i)->GetTimeSignature();
        meters.push_back(pTime != nullptr ? pTime->GetNumerator() * 100 + pTime->GetDenominator() : -1);
    }
    return meters;
}

// Checks nothing on the way, so the document must already have a score with at least one part; the
// tests assert on the opened or created document first.
CStaff* StructureFirstStaff(CScoreWindowDoc* pDocument)
{
    return pDocument->GetScore()->GetPart(0)->GetSystemManager()->FindVisibleStaff(0);
}

// The score documents of the scene that are not among the sources.
std::vector<CScoreWindowDoc*> StructureNewDocuments(ScoreWindowScene& scene,
                                                   const std::vector<CScoreWindowDoc*>& sources)
{
    std::vector<CScoreWindowDoc*> found;
    // GetNextDoc moves pos on and sets it to null after the last document, which is why the loop
    // header has no step of its own.
    for (POSITION pos = scene.m_pTemplate->GetFirstDocPosition(); pos != nullptr;) {
        auto* pDocument = static_cast<CScoreWindowDoc*>(scene.m_pTemplate->GetNextDoc(pos));
        // Documents are told apart by address, so whatever was open before the structure was
        // applied must be in sources or it counts as new.
        if (std::find(sources.begin(), sources.end(), pDocument) == sources.end())
            found.push_back(pDocument);
    }
    return found;
}

// The first staff of the first score with its sources replaced (and their
// voices); the other documents dropped. Applies the result; the new documents.
std::vector<CScoreWindowDoc*> ApplyStructureOfFirstStaff(ScoreWindowScene& scene,
                                                         const std::vector<CScoreWindowDoc*>& sources,
                                                         const std::vector<short>& sourceKeys)
{
    CScrStrucTable initial;
    const CScrStrucSourceIndex index(&initial, sources);
    // The copy must come after the index is built, because building the index is what fills the
    // initial table from the sources. The edits then go into the copy only.
    CScrStrucTable edited(initial);
    edited.Items(T::COLUMN_PARTS)[0].m_sourceKeys = sourceKeys;
    // The voices of the joined staves come along, as the editor's Join does.
    for (CScrStrucItem& voice : edited.Items(T::COLUMN_VOICES)) {
        // Key 0 is the first staff of the first score. With source keys {0, 3}, a voice under
        // staff 3 moves to staff 0, and one under staff 1 stays where it is.
        if (std::find(sourceKeys.begin(), sourceKeys.end(), voice.m_nParentKey) != sourceKeys.end())
            voice.m_nParentKey = 0;
    }
    // Index 1 is removed again and again because the later documents move down into its place;
    // document 0, which holds the edited staff, is left as the only one.
    while (edited.Items(T::COLUMN_DOCUMENTS).size() > 1)
        edited.RemoveItem({T::COLUMN_DOCUMENTS, 1});
    std::vector<CScrStrucDoc> records;
    index.Convert(edited, &records);
    {
        // The block limits the lifetime of the structure object: it is the current one while it
        // exists, and the check after the block expects its destruction to clear that again.
        CScoreStructure4 structure;
        EXPECT_EQ(CScoreStructure4::GetCurrent(), &structure);
        EXPECT_EQ(ApplyScoreStructure(&structure, records), 1);
    }
    EXPECT_EQ(CScoreStructure4::GetCurrent(), nullptr);
    // Events still queued by the new document's creation get several rounds before the scene is
    // searched and the caller inspects the result.
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    return StructureNewDocuments(scene, sources);
}

TEST(ScoreStructureApply, JoinedStavesOfTwoScoresGiveOneNewScoreWithTheFirstsBarsThenTheSeconds)
{
    ScoreWindowScene scene(1400, 1000);
    CScoreWindowDoc* pA = scene.Open(RozFixture("score-586"));
    CScoreWindowDoc* pB = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // B counts in 5/4, then 2/4 from its second bar: meters A does not end in.
    CPart* pPartB = pB->GetScore()->GetPart(0);
    // The setup below puts a time signature in columns 0 and 1, so both must exist.
    ASSERT_GE(pPartB->GetSystemManager()->GetSystemCount(), 2);
    {
        // The setup uses a transaction of its own instead of the document's. B's history is
        // expected to hold no steps at the end, so this change must not be recorded there.
        CTransaction setup(pB, nullptr, pB->GetIdCounter());
        setup.SetScoreOverride(pB->GetScore());
        setup.Begin(0);
        CSystemManager* pManagerB = pPartB->GetSystemManager();
        // Pairs of column and numerator over 4: StructureMeters reads these as 504 in column 0 and
        // 204 in column 1.
        for (const auto& [nColumn, nNumerator] : {std::pair{0, 5}, std::pair{1, 2}}) {
            CTimeSignatureChunk* pTime = setup.InsertTimeSignature(pManagerB->GetSystem(nColumn), setup.NewObjectId());
            ASSERT_NE(pTime, nullptr);
            ASSERT_TRUE(pTime->Set(nNumerator, 4, true));
        }
        setup.End();
    }
    const std::vector<int> metersA = StructureMeters(pA->GetScore()->GetPart(0));
    const std::vector<int> metersB = StructureMeters(pPartB);
    // If A ended in 5/4, B's first bar would count right merely by A's meter running on, and the
    // meter comparison would prove nothing.
    ASSERT_NE(metersA.back(), 504);
    // Everything to compare against is taken after B's setup and before the structure is applied,
    // so B's bytes include the inserted meters.
    const std::vector<BYTE> bytesA = ScoreRozBytes(pA->GetScore());
    const std::vector<BYTE> bytesB = ScoreRozBytes(pB->GetScore());
    const std::vector<int> barsA = StructureBarEvents(StructureFirstStaff(pA));
    const std::vector<int> barsB = StructureBarEvents(StructureFirstStaff(pB));
    const std::vector<int> startA = StructureStartClefAndKey(StructureFirstStaff(pA), 0);
    const std::vector<int> startB = StructureStartClefAndKey(StructureFirstStaff(pB), 0);
    const CSystemManager* pManagerA = pA->GetScore()->GetPart(0)->GetSystemManager();

    // The part key of B's first staff follows all of A's main staves.
    short nKeyB = 0;
    // Keys count staves from 0 through the sources in the order they are passed. If A's parts show
    // 2 and 1 staves, they take keys 0 to 2 and B's first staff is 3.
    for (int p = 0; p < pA->GetScore()->GetPartCount(); ++p)
        nKeyB = short(nKeyB + pA->GetScore()->GetPart(p)->GetSystemManager()->CountVisibleStaves());
    const std::vector<CScoreWindowDoc*> created = ApplyStructureOfFirstStaff(scene, {pA, pB}, {0, nKeyB});
    ASSERT_EQ(created.size(), 1u);
    CScoreWindowDoc* pNew = created[0];
    ASSERT_NE(pNew->GetScore(), nullptr);
    ASSERT_EQ(pNew->GetScore()->GetPartCount(), pA->GetScore()->GetPartCount());
    const CPart* pPart = pNew->GetScore()->GetPart(0);
    EXPECT_EQ(std::string(pPart->GetName().GetString()), std::string(pA->GetScore()->GetPart(0)->GetName().GetString()));
    // Joining lengthens the first staff in time and adds no staff, so the part keeps A's staff
    // count.
    ASSERT_EQ(pPart->GetSystemManager()->CountVisibleStaves(), pManagerA->CountVisibleStaves());
    std::vector<int> joined = barsA;
    joined.insert(joined.end(), barsB.begin(), barsB.end());
    EXPECT_EQ(StructureBarEvents(StructureFirstStaff(pNew)), joined);
    // The part has exactly as many columns as both sources together, with none added at the seam.
    // With 3 bars in A and 2 in B there are 5, and B starts at index 3, which is barsA.size().
    EXPECT_EQ(pPart->GetSystemManager()->GetSystemCount(), int(joined.size()));
    // Each source's bars start in the clef and key its own first bar starts in.
    EXPECT_EQ((std::vector<std::vector<int>>{StructureStartClefAndKey(StructureFirstStaff(pNew), 0),
                                             StructureStartClefAndKey(StructureFirstStaff(pNew), int(barsA.size()))}),
              (std::vector<std::vector<int>>{startA, startB}));
    // And counts in its own meters.
    std::vector<int> meters = metersA;
    meters.insert(meters.end(), metersB.begin(), metersB.end());
    EXPECT_EQ(StructureMeters(pPart), meters);
    EXPECT_EQ(pNew->GetHistory().GetStepCount(), 0);

    // The sources are as they were, with nothing to undo.
    EXPECT_EQ(pA->GetHistory().GetStepCount(), 0);
    EXPECT_EQ(pB->GetHistory().GetStepCount(), 0);
    EXPECT_EQ(ScoreRozBytes(pA->GetScore()), bytesA);
    EXPECT_EQ(ScoreRozBytes(pB->GetScore()), bytesB);

    CQuavermill4View* pView = ScoreWindowScene::PaneView(pNew, 1);
    ASSERT_NE(pView, nullptr);
    ScoreWindowScene::FrameOf(pView)->GetSafeHwnd()->showMaximized();
    for (int i = 0; i < 5; ++i)
        ProcessPendingEvents();
    KeepWindowShot(ScoreWindowScene::FrameOf(pView)->GetSafeHwnd(), "ScoreStructureAppliedToNew");
}

TEST(ScoreStructureApply, APlaceholderFirstGivesOneHiddenBarBeforeTheSource)
{
    ScoreWindowScene scene(1400, 1000);
    CScoreWindowDoc* pA = scene.Open(RozFixture("score-586"));
    ASSERT_NE(pA, nullptr);
    std::vector<int> expected = StructureBarEvents(StructureFirstStaff(pA));
    // A bar list of {4, 3} becomes {-1, 4, 3}. This -1 means a hidden bar, while the -1 in the
    // source keys below means the placeholder.
    expected.insert(expected.begin(), -1);
    const std::vector<CScoreWindowDoc*> created = ApplyStructureOfFirstStaff(scene, {pA}, {-1, 0});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(StructureBarEvents(StructureFirstStaff(created[0])), expected);
}

TEST(ScoreStructureApply, AStaffWithOssiaStavesBringsThemAlong)
{
    ScoreWindowScene scene(1400, 1000);
    CScoreWindowDoc* pA = scene.Open(RozFixture("score-notation"));
    ASSERT_NE(pA, nullptr);
    CStaff* pSource = StructureFirstStaff(pA);
    pA->GetTransaction()->Begin(0);
    ASSERT_NE(pSource->GetOrCreateOssiaAboveUndoable(pA->GetTransaction(), 0, pSource), nullptr);
    ASSERT_NE(pSource->GetOrCreateOssiaBelowUndoable(pA->GetTransaction(), 0, pSource), nullptr);
    pA->GetTransaction()->End();
    // Without at least one ossia staff, the count comparisons below would pass on 0 against 0.
    ASSERT_GT(pSource->CountOssiaAbove() + pSource->CountOssiaBelow(), 0);
    const std::vector<CScoreWindowDoc*> created = ApplyStructureOfFirstStaff(scene, {pA}, {0});
    ASSERT_EQ(created.size(), 1u);
    const CStaff* pMain = StructureFirstStaff(created[0]);
    EXPECT_EQ(pMain->CountOssiaAbove(), pSource->CountOssiaAbove());
    EXPECT_EQ(pMain->CountOssiaBelow(), pSource->CountOssiaBelow());
    EXPECT_EQ(StructureBarEvents(pMain), StructureBarEvents(pSource));
    const CSystemManager* pManager = created[0]->GetScore()->GetPart(0)->GetSystemManager();
    const CSystemManager* pSourceManager = pA->GetScore()->GetPart(0)->GetSystemManager();
    // Read after the ossia staves were inserted, since one above moves the main staff down. With
    // the main staff at index 1 and one ossia above, the group starts at 0 and k runs over above,
    // main and below. In the new score the group starts at staff 0.
    const int nFirst = pSource->GetIndex() - pSource->CountOssiaAbove();
    for (int k = 0; k < pSource->CountOssiaAbove() + 1 + pSource->CountOssiaBelow(); ++k)
        EXPECT_EQ(StructureBarEvents(pManager->GetStaff(k)), StructureBarEvents(pSourceManager->GetStaff(nFirst + k)))
            << k;
}

TEST(ScoreStructureApply, ADocumentWithoutAScoreIsNotFilled)
{
    CScoreStructure4 structure;
    // Both a null document and one that was constructed but never given a score are refused with
    // 0.
    EXPECT_EQ(structure.FillDocument(nullptr), 0);
    CQuavermill4Doc empty;
    EXPECT_EQ(structure.FillDocument(&empty), 0);
}

} // namespace
} // namespace qv::testing
