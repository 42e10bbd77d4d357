/*
 * Checks how edits become undo steps: atoms are executed between Begin and End, collected into one
 * multi-operation and handed to the history when the outermost level closes. Small test atoms on
 * parts supply inverses, failures and merging, and a fixture ties a document, its score, its
 * history and its transaction together. Atoms hold ids and resolve them to objects when applied,
 * because undo and redo may re-create those objects. Execute needs an open level and takes over
 * the atom it is given, whether it applies or not. The later tests run the same path with text
 * styles, instrument templates and note settings.
 */
#include "Score/Operations/Transaction.h"

#include "Ids/CommandIds.h"
#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/OpScore.h"
#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/Operations/UndoHistory.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Rest.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Stem.h"
#include "ScoreGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Test atoms on parts, the objects this library has so far: they name their
// part by id, so that undo and redo find it again after it was re-created.

// Inserts a bare part with a given id at a position; its inverse removes it.
class COpTestPartIns : public CScoreAtomOperation {
public:
    COpTestPartIns(DWORD nId, int nPosition)
        : m_nId(nId)
        , m_nPosition(nPosition)
    {
    }
    // Only declared here, because the body creates a COpTestPartDel, which is defined further
    // down.
    COperation* CreateInverse() override;
    bool Apply() override
    {
        // A taken id is refused, so two parts can't share one; FindPartById, on which the other
        // atoms depend, could not tell them apart.
        if (m_pScore == nullptr || m_pScore->FindPartById(m_nId) != nullptr)
            return false;
        // Parts are appended and moved into place, as the score keeps no
        // insertion of bare parts.
        m_pScore->AddPart(new CPart(m_nId));
        return true;
    }
    DWORD m_nId;
    int m_nPosition;
};

class COpTestPartDel : public CScoreAtomOperation {
public:
    // Only the id is stored. EnsureResolved turns it into a pointer when the atom is applied, so
    // the atom can be built before the part exists again, as happens on redo.
    explicit COpTestPartDel(DWORD nId) { m_target.ids[TARGET_PART] = nId; }
    COperation* CreateInverse() override
    {
        // The inverse re-creates a bare part from the id alone, so other state of the deleted
        // part, such as its marked flag, is not carried over.
        auto* pInverse = new COpTestPartIns(m_target.ids[TARGET_PART], 0);
        CopyTargetTo(pInverse);
        return pInverse;
    }
    bool Apply() override
    {
        // This has to come first: it fills m_target.objects, which the removal reads, and it fails
        // when the id matches no part, which leaves the score as it was.
        if (!EnsureResolved())
            return false;
        m_pScore->RemovePart(m_pScore->IndexOfPart(static_cast<CPart*>(m_target.objects[TARGET_PART])));
        return true;
    }
};

COperation* COpTestPartIns::CreateInverse()
{
    auto* pInverse = new COpTestPartDel(m_nId);
    // The deletion sets its own target from the id, so only the score has to be passed on.
    pInverse->SetScore(m_pScore);
    return pInverse;
}

// Sets the marked flag of a part, or clears it; merges runs of changes of one part.
class COpTestPartMark : public CScoreAtomOperation {
public:
    // The old state is read from the part at construction, not when the atom is applied. An atom
    // for a follow-up change therefore has to be created after the previous one was executed, or
    // its inverse would restore the wrong state.
    COpTestPartMark(CPart* pPart, bool bMarked, bool bMerging = false)
        : m_bOld(pPart->IsMarked())
        , m_bNew(bMarked)
    {
        SetPathFromPart(pPart, &m_target);
        // Key 0 keeps the atom out of merging; a shared non-zero key makes it a candidate.
        m_nMergeKey = bMerging ? 99 : 0;
    }
    // Takes both states as given and needs no part to exist, so inverses can be made while the
    // part is gone and tests can describe changes that don't match the score.
    COpTestPartMark(DWORD nPart, bool bOld, bool bNew, int nMergeKey)
        : m_bOld(bOld)
        , m_bNew(bNew)
    {
        m_target.ids[TARGET_PART] = nPart;
        m_nMergeKey = nMergeKey;
    }
    COperation* CreateInverse() override
    {
        // Old and new change places, and the merge key goes along, so inverting twice gives the
        // original change.
        auto* pInverse = new COpTestPartMark(m_target.ids[TARGET_PART], m_bNew, m_bOld, m_nMergeKey);
        CopyTargetTo(pInverse);
        return pInverse;
    }
    bool Apply() override
    {
        if (!EnsureResolved())
            return false;
        auto* pPart = static_cast<CPart*>(m_target.objects[TARGET_PART]);
        m_bNew ? pPart->SetMarked() : pPart->ClearMarked();
        return true;
    }
    // Merging is allowed only along an unbroken chain: the later atom must be of this type, aim at
    // the same part and start from the state this one ends in. False to true followed by true to
    // false qualifies; false to true followed by false to true does not.
    bool CanMerge(CAtomOperation* pLater) override
    {
        auto* pOther = dynamic_cast<COpTestPartMark*>(pLater);
        return pOther != nullptr && IsSameTarget(pLater) && pOther->m_bOld == m_bNew;
    }
    // Keeps this atom's old state and takes the later one's new state, so one inverse spans both
    // changes. The later atom is deleted here, so the caller must not touch it after a merge. The
    // cast is unchecked and relies on CanMerge having accepted the atom.
    bool Merge(CAtomOperation* pLater) override
    {
        m_bNew = static_cast<COpTestPartMark*>(pLater)->m_bNew;
        delete pLater;
        return true;
    }
    bool m_bOld, m_bNew;
};

// Counts the instances alive, to show that refused atoms are destroyed.
class COpTestCounted : public CScoreAtomOperation {
public:
    // bApplies decides what Apply returns, so a test can choose between an atom that succeeds and
    // one that fails without touching a score.
    explicit COpTestCounted(bool bApplies)
        : m_bApplies(bApplies)
    {
        ++s_nAlive;
    }
    ~COpTestCounted() override { --s_nAlive; }
    // Inverses are counted too, so one that is created and not destroyed would also show in
    // s_nAlive.
    COperation* CreateInverse() override { return new COpTestCounted(m_bApplies); }
    bool Apply() override { return m_bApplies; }
    bool m_bApplies;
    // Static and so shared by the tests of one run; each test that uses it has to leave it at 0,
    // or the next check for 0 fails for no reason of its own.
    static int s_nAlive;
};
int COpTestCounted::s_nAlive = 0;

class TransactionTest : public ::testing::Test {
protected:
    // Runs before each test, so every test starts with an empty score, a fresh history and ids
    // that begin at 1. The score is given to the document before the transaction is created from
    // it.
    void SetUp() override
    {
        m_pScore = new CScore;
        m_document.SetScore(m_pScore);
        m_pTransaction = m_document.CreateTransaction();
    }
    CUndoHistory& History() { return m_document.GetHistory(); }
    int Tempo() const { return m_pScore->GetDefaultTempoValue(); }
    // Part ids in score order.
    std::vector<DWORD> Parts() const
    {
        std::vector<DWORD> ids;
        for (int i = 0; i < m_pScore->GetPartCount(); ++i)
            ids.push_back(m_pScore->GetPart(i)->GetId());
        return ids;
    }
    // One recorded step that inserts a part with a new id; the id.
    DWORD InsertPartStep()
    {
        const DWORD id = m_pTransaction->NewObjectId();
        m_pTransaction->Begin(IDS_UNDO_INSERT_PART);
        // EXPECT and not ASSERT, because a fatal googletest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(m_pTransaction->Execute(new COpTestPartIns(id, 0)));
        m_pTransaction->End();
        return id;
    }

    CQuavermill4Doc m_document;
    CScore* m_pScore = nullptr;
    CTransaction* m_pTransaction = nullptr;
};

} // namespace

TEST_F(TransactionTest, OneStepUndoneAndRedoneUnderTheSameIds)
{
    EXPECT_TRUE(m_pTransaction->HasHistory());
    const DWORD first = InsertPartStep();
    const DWORD second = InsertPartStep();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);

    // One step: mark the first part, delete the second, change the tempo.
    m_document.SetModifiedFlag(FALSE);
    m_pTransaction->Begin(IDS_UNDO_DELETE_PART);
    // The atom is built from a part looked up at this moment, so its old state, unmarked, is what
    // undo has to restore.
    EXPECT_TRUE(m_pTransaction->Execute(new COpTestPartMark(m_pScore->FindPartById(first), true)));
    EXPECT_TRUE(m_pTransaction->Execute(new COpTestPartDel(second)));
    EXPECT_TRUE(m_pTransaction->Execute(new COpScoreDefaultTempo(m_pScore, 4, 1, 80)));
    m_pTransaction->End();
    EXPECT_EQ(Parts(), std::vector<DWORD>{first});
    EXPECT_EQ(Tempo(), 120);
    EXPECT_TRUE(m_document.IsModified());
    // Two insertions and this edit make three steps, however many atoms the last one holds.
    ASSERT_EQ(History().GetStepCount(), 3);
    EXPECT_EQ(History().GetCurrentOperation()->GetAtomCount(), 3);
    EXPECT_EQ(History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_PART);
    EXPECT_EQ(m_document.GetAutosave().GetActionCount(), 3);

    // Undo brings the deleted part back under its id; the first part is found
    // by id again, not through a pointer kept from before.
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Parts(), (std::vector<DWORD>{first, second}));
    EXPECT_FALSE(m_pScore->FindPartById(first)->IsMarked());
    EXPECT_EQ(Tempo(), 100);
    // An undo counts as an action for the autosave as well: three recorded steps and one undo make
    // 4.
    EXPECT_EQ(m_document.GetAutosave().GetActionCount(), 4);

    ASSERT_TRUE(History().Redo());
    EXPECT_EQ(Parts(), std::vector<DWORD>{first});
    EXPECT_TRUE(m_pScore->FindPartById(first)->IsMarked());
    EXPECT_EQ(Tempo(), 120);

    // All the way back and forth.
    while (History().Undo()) {
    }
    // Undo and Redo return false once there is nothing left to move, which ends both loops.
    EXPECT_TRUE(Parts().empty());
    EXPECT_FALSE(History().CanUndo());
    while (History().Redo()) {
    }
    EXPECT_EQ(Parts(), std::vector<DWORD>{first});
    // Undo doesn't turn the id counter back: 1 and 2 were handed out, so 3 comes next even though
    // only part 1 is in the score.
    EXPECT_EQ(m_pTransaction->NewObjectId(), 3u); // ids are never reused
}

// The model needs no document of the program's: any document that hands it
// the score and its history hears of each recorded step and of each move of
// the history, and of nothing else.
TEST(TransactionDocumentTest, AnyDocumentHearsOfRecordedStepsAndHistoryMoves)
{
    class CountingDocument : public IScoreDocument {
    public:
        // Members are constructed in the order of their declaration: score, history, counter, then
        // transaction. The transaction is last so that the history and the counter it is pointed
        // at already exist; keep that order when adding members.
        CountingDocument() : m_history(this), m_transaction(this, &m_history, &m_idCounter) { m_score.SetDocument(this); }
        CScore* GetScore() const override { return &m_score; }
        CMidi* GetMidi() const override { return nullptr; }
        CTransaction* GetTransaction() const override { return &m_transaction; }
        CUndoHistory& GetHistory() override { return m_history; }
        DWORD* GetIdCounter() override { return &m_idCounter; }
        IPropertiesOwner* GetDocumentProperties() override { return nullptr; }
        bool IsReady() const override { return true; }
        void SetReady(bool) override {}
        void OnStepRecorded() override { ++m_nSteps; }
        void OnHistoryMoved() override { ++m_nMoves; }
        void NotifyAllViews(int, CHint*) override {}

        // Mutable because the const getters of the interface return non-const pointers to members
        // held by value.
        mutable CScore m_score;
        CUndoHistory m_history;
        DWORD m_idCounter = 0;
        mutable CTransaction m_transaction;
        int m_nSteps = 0;
        int m_nMoves = 0;
    } document;

    CTransaction& transaction = document.m_transaction;
    transaction.Begin(IDS_UNDO_INSERT_PART);
    EXPECT_TRUE(transaction.Execute(new COpTestPartIns(transaction.NewObjectId(), 0)));
    transaction.End();
    transaction.Begin(IDS_UNDO_INSERT_PART); // a step without atoms is no step
    transaction.End();
    EXPECT_EQ(document.m_score.GetPartCount(), 1);
    EXPECT_EQ(document.m_nSteps, 1);
    // Recording a step moves the history too, so one step counts once in each counter.
    EXPECT_EQ(document.m_nMoves, 1);

    ASSERT_TRUE(document.m_history.Undo());
    ASSERT_TRUE(document.m_history.Redo());
    EXPECT_EQ(document.m_nSteps, 1) << "undo and redo record no step";
    // One recorded step, one undo and one redo make three moves.
    EXPECT_EQ(document.m_nMoves, 3);

    // The counter is shared although the history is not: the new part gets an id still unused in
    // this score, which matters because the insertion refuses one that is taken.
    CTransaction standalone(&document, nullptr, &document.m_idCounter);
    standalone.Begin(IDS_UNDO_INSERT_PART);
    EXPECT_TRUE(standalone.Execute(new COpTestPartIns(standalone.NewObjectId(), 0)));
    standalone.End();
    EXPECT_EQ(document.m_score.GetPartCount(), 2);
    EXPECT_EQ(document.m_nSteps, 1) << "a transaction without history records nothing";
}

TEST_F(TransactionTest, NestedLevelsMakeOneStepLabelledByTheOutermost)
{
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pScore->SetDefaultTempoUndoable(m_pTransaction, 3, 0, 60); // opens and closes its own level
    // The inner levels have labels of their own, but only the outermost Begin names the step.
    m_pTransaction->Begin(IDS_UNDO_DELETE_PART);
    m_pScore->SetParamUndoable(m_pTransaction, 0, 1);
    m_pTransaction->End();
    EXPECT_EQ(m_pTransaction->GetDepth(), 1);
    // Closing an inner level records nothing; the atoms wait until the depth returns to 0.
    EXPECT_EQ(History().GetStepCount(), 0);
    m_pTransaction->End();
    ASSERT_EQ(History().GetStepCount(), 1);
    EXPECT_EQ(History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_INSERT_NOTE);
    // The tempo and the parameter make two atoms in one step, so the single undo below takes back
    // both.
    EXPECT_EQ(History().GetCurrentOperation()->GetAtomCount(), 2);
    History().Undo();
    EXPECT_EQ(Tempo(), 100);
    EXPECT_EQ(m_pScore->GetParam(0), 0);

    // Called alone, the setter is a step of its own.
    m_pScore->SetDefaultTempoUndoable(m_pTransaction, 3, 0, 60);
    EXPECT_EQ(History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_SET_DEFAULT_TEMPO);
    EXPECT_FALSE(History().CanRedo()); // the new step dropped the undone one
}

TEST_F(TransactionTest, StepsWithoutAtomsAreDiscarded)
{
    // The flag is cleared first, so that the check at the end sees only what these empty steps do.
    m_document.SetModifiedFlag(FALSE);
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pTransaction->End();
    // An atom whose apply fails is destroyed and leaves the step empty.
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    EXPECT_FALSE(m_pTransaction->Execute(new COpTestCounted(false)));
    EXPECT_FALSE(m_pTransaction->Execute(new COpTestPartDel(777))); // no such part
    // Execute owns the atom from the call on and destroys it on failure. The caller must neither
    // delete it nor keep a pointer to it.
    EXPECT_EQ(COpTestCounted::s_nAlive, 0);
    m_pTransaction->End();
    EXPECT_EQ(History().GetStepCount(), 0);
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_EQ(m_document.GetAutosave().GetActionCount(), 0);
}

TEST_F(TransactionTest, UnbalancedCallsAreRefused)
{
    // Execute with no open level destroys the atom and changes nothing.
    EXPECT_FALSE(m_pTransaction->Execute(new COpTestCounted(true)));
    EXPECT_EQ(COpTestCounted::s_nAlive, 0);
    EXPECT_FALSE(m_pTransaction->Execute(new COpScoreDefaultTempo(m_pScore, 3, 0, 60)));
    EXPECT_EQ(Tempo(), 100);

    // End without Begin is a fault of its caller (a debug build stops
    // there); a release build leaves the depth at 0, so that the next Begin
    // opens a step and no edit is refused.
    EXPECT_DEBUG_DEATH(m_pTransaction->End(), "End without Begin");
    // The second call would show a depth that is counted below 0: at -2, the next Begin would only
    // reach -1 and open no step.
    EXPECT_DEBUG_DEATH(m_pTransaction->End(), "End without Begin");
    EXPECT_EQ(m_pTransaction->GetDepth(), 0);
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    EXPECT_EQ(m_pTransaction->GetDepth(), 1);
    EXPECT_TRUE(m_pTransaction->Execute(new COpScoreParam(m_pScore, 0, 1)));
    m_pTransaction->End();
    EXPECT_EQ(History().GetStepCount(), 1);
}

TEST_F(TransactionTest, RollbackTakesBackEverythingSinceTheOutermostBegin)
{
    // A step recorded before the rollback, to show that it survives: the part and the step count
    // of 1 checked at the end both come from here.
    const DWORD part = InsertPartStep();
    m_document.SetModifiedFlag(FALSE);
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pTransaction->Execute(new COpScoreDefaultTempo(m_pScore, 5, 0, 120));
    m_pTransaction->Begin(IDS_UNDO_DELETE_PART);
    m_pTransaction->Execute(new COpTestPartDel(part));
    m_pTransaction->Execute(new COpScoreTitleComposer(m_pScore, CString("Title"), CString("Composer")));
    // Proves that the atoms did change the score, so that the restored values below mean
    // something.
    EXPECT_EQ(Tempo(), 60);
    // Called at depth 2, it closes both levels at once, so no End may follow. The inner deletion
    // and the outer tempo change are both taken back, and nothing reaches the history.
    m_pTransaction->Rollback();
    EXPECT_EQ(m_pTransaction->GetDepth(), 0);
    EXPECT_FALSE(m_pTransaction->IsOpen());
    EXPECT_EQ(Tempo(), 100);
    EXPECT_EQ(Parts(), std::vector<DWORD>{part});
    EXPECT_TRUE(m_pScore->GetTitle().IsEmpty());
    EXPECT_EQ(History().GetStepCount(), 1);
    EXPECT_FALSE(m_document.IsModified());
    m_pTransaction->Rollback(); // nothing open: nothing happens
    EXPECT_EQ(m_pTransaction->GetDepth(), 0);
}

TEST_F(TransactionTest, StandaloneTransactionAppliesAndRecordsNothing)
{
    // Neither a history nor a counter is given, so the transaction counts ids by itself from 1 and
    // leaves the document's counter at 0. Such ids can clash with those of the document.
    CTransaction standalone(&m_document, nullptr, nullptr);
    EXPECT_FALSE(standalone.HasHistory());
    EXPECT_EQ(standalone.NewObjectId(), 1u); // its own counter
    EXPECT_EQ(standalone.NewObjectId(), 2u);
    EXPECT_EQ(*m_document.GetIdCounter(), 0u);
    standalone.Begin(IDS_UNDO_INSERT_NOTE);
    EXPECT_TRUE(standalone.Execute(new COpScoreDefaultTempo(m_pScore, 3, 0, 60)));
    standalone.End();
    EXPECT_EQ(Tempo(), 120);
    EXPECT_EQ(History().GetStepCount(), 0);
    EXPECT_FALSE(m_document.IsModified());

    // A builder's transaction works on the score it fills.
    CScore other;
    // Only the history is left out here. With the document's counter, ids stay unique across the
    // document even though the part goes into another score.
    CTransaction builder(&m_document, nullptr, m_document.GetIdCounter());
    // Has to be set before atoms are executed: they are applied to this score, and the document's
    // own score stays without parts.
    builder.SetScoreOverride(&other);
    builder.Begin(IDS_UNDO_INSERT_PART);
    EXPECT_TRUE(builder.Execute(new COpTestPartIns(builder.NewObjectId(), 0)));
    builder.End();
    EXPECT_EQ(other.GetPartCount(), 1);
    EXPECT_EQ(m_pScore->GetPartCount(), 0);
    EXPECT_EQ(*m_document.GetIdCounter(), 1u);
}

TEST_F(TransactionTest, MergingAtomsFoldIntoOne)
{
    const DWORD id = InsertPartStep();
    CPart* pPart = m_pScore->FindPartById(id);
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    // The first two atoms form a chain, false to true and true to false, and fold into one atom
    // from false to false. The third claims to start from true while the merged atom ends in
    // false, so it is appended and the count is 2.
    m_pTransaction->Execute(new COpTestPartMark(pPart, true, true));
    m_pTransaction->Execute(new COpTestPartMark(pPart, false, true)); // starts where the first ended
    m_pTransaction->Execute(new COpTestPartMark(id, true, false, 99)); // starts elsewhere: appended
    m_pTransaction->End();
    ASSERT_EQ(History().GetCurrentOperation()->GetAtomCount(), 2);
    auto* pMerged = static_cast<COpTestPartMark*>(History().GetCurrentOperation()->GetAtom(0));
    // The merged atom changes nothing on balance, yet it stays in the step.
    EXPECT_FALSE(pMerged->m_bOld);
    EXPECT_FALSE(pMerged->m_bNew);

    // Atoms without a merge key never merge.
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pTransaction->Execute(new COpTestPartMark(pPart, true));
    m_pTransaction->Execute(new COpTestPartMark(pPart, false));
    m_pTransaction->End();
    EXPECT_EQ(History().GetCurrentOperation()->GetAtomCount(), 2);
}

TEST_F(TransactionTest, InverseHoldsTheInversesNewestFirst)
{
    CMultiOperation step(IDS_UNDO_INSERT_NOTE);
    // These atoms have no score and their parts don't exist; inverting needs only the ids and
    // states they carry.
    auto* a = new COpTestPartMark(1, false, true, 0);
    auto* b = new COpTestPartMark(2, false, true, 0);
    auto* c = new COpTestPartMark(3, false, true, 0);
    for (auto* atom : {a, b, c})
        step.Append(atom);
    // The caller owns the inverse. Its order is reversed because a later atom may build on an
    // earlier one and so has to be taken back first.
    std::unique_ptr<CMultiOperation> pInverse(step.CreateInverse());
    EXPECT_EQ(std::string(pInverse->GetLabelText().GetString()), " - inverted");
    ASSERT_EQ(pInverse->GetAtomCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* pAtom = static_cast<COpTestPartMark*>(pInverse->GetAtom(i));
        // The newest atom comes first: index 0 holds part 3, index 1 part 2 and index 2 part 1.
        EXPECT_EQ(pAtom->GetTarget().ids[TARGET_PART], DWORD(3 - i));
        EXPECT_TRUE(pAtom->m_bOld);
        EXPECT_FALSE(pAtom->m_bNew);
    }
    EXPECT_EQ(step.GetAtom(0), a); // the step keeps its order

    // A failing atom does not stop the others; Apply still answers true.
    m_pScore->AddPart(new CPart(1));
    m_pScore->AddPart(new CPart(3));
    CMultiOperation redo(IDS_UNDO_INSERT_NOTE);
    for (DWORD part : {1u, 2u, 3u})
        redo.Append(new COpTestPartMark(part, false, true, 0));
    // The atoms didn't pass through a transaction, so they are given their score by hand; without
    // one they could not resolve their parts.
    for (int i = 0; i < 3; ++i)
        static_cast<CScoreAtomOperation*>(redo.GetAtom(i))->SetScore(m_pScore);
    EXPECT_TRUE(redo.Apply());
    // Part 2 is missing, so the middle atom fails, and part 3 is marked all the same.
    EXPECT_TRUE(m_pScore->FindPartById(3)->IsMarked());
}

TEST_F(TransactionTest, ScalingTextStylesIsOneUndoableStep)
{
    // A reference, held across undo and redo, so the checks below read the current state of the
    // score's own styles.
    CETextStyleMgr& styles = m_pScore->GetTextStyles();
    tagETextStyle added = styles[0];
    added.font.lfHeight = -20;
    // Added outside the transaction and therefore not part of the step: undo gives the heights
    // back but leaves 8 styles in place.
    styles.Add(added);
    added.font.lfHeight = -15;
    styles.Add(added);
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pScore->ScaleTextStylesUndoable(m_pTransaction, 150);
    m_pTransaction->End();
    EXPECT_EQ(styles[0].font.lfHeight, -16); // the standard styles stay
    EXPECT_EQ(styles[5].font.lfHeight, -16);
    // -20 * 150 / 100 = -30. Indexes 0 to 5 are the standard styles, so the two added ones are 6
    // and 7.
    EXPECT_EQ(styles[6].font.lfHeight, -30);
    EXPECT_EQ(styles[7].font.lfHeight, -22); // -22.5 truncated toward zero
    History().Undo();
    EXPECT_EQ(styles.GetSize(), 8);
    EXPECT_EQ(styles[6].font.lfHeight, -20);
    EXPECT_EQ(styles[7].font.lfHeight, -15);
    History().Redo();
    EXPECT_EQ(styles[6].font.lfHeight, -30);
}

TEST_F(TransactionTest, PastedLibrariesMergeIntoOneUndoableStep)
{
    CScore donor;
    tagETextStyle style = donor.GetTextStyles()[0];
    style.font.lfHeight = -40;
    donor.GetTextStyles().Add(style);
    // The set is copied, extended and handed back, as the donor's own set is replaced as a whole.
    CInstrumentTemplateSet templates = donor.GetInstrumentTemplates();
    const int added = templates.AddTemplate();
    templates.GetTemplate(added).SetName("Theremin");
    donor.SetInstrumentTemplates(templates);

    // Both maps lead from an index in the donor to the index in this score, so that pasted objects
    // can be pointed at the right entry.
    std::map<int, int> styleMap;
    std::vector<int> templateMap;
    m_pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    m_pScore->ChangeTextStylesUndoable(donor, m_pTransaction, &styleMap);
    m_pScore->ChangeInstrumentTemplatesUndoable(donor, m_pTransaction, &templateMap);
    m_pTransaction->End();
    // Equal styles and templates are reused, the new ones appended.
    EXPECT_EQ(styleMap.at(0), 0);
    // The donor's new style finds no equal among the score's six and is appended at index 6.
    EXPECT_EQ(styleMap.at(6), 6);
    EXPECT_EQ(m_pScore->GetTextStyles().GetSize(), 7);
    ASSERT_EQ(int(templateMap.size()), INSTRUMENT_DEFAULT_COUNT + 1);
    EXPECT_EQ(templateMap[3], 3);
    EXPECT_EQ(templateMap[size_t(added)], INSTRUMENT_DEFAULT_COUNT);
    EXPECT_EQ(m_pScore->GetInstrumentTemplates().GetCount(), INSTRUMENT_DEFAULT_COUNT + 1);
    // One atom for each library, however many entries it added.
    EXPECT_EQ(History().GetCurrentOperation()->GetAtomCount(), 2);

    History().Undo();
    EXPECT_EQ(m_pScore->GetTextStyles().GetSize(), 6);
    EXPECT_EQ(m_pScore->GetInstrumentTemplates().GetCount(), INSTRUMENT_DEFAULT_COUNT);

    CScore copy;
    copy.CopyLibrariesFrom(donor);
    EXPECT_EQ(copy.GetTextStyles().GetSize(), 7);
    EXPECT_STREQ(copy.GetInstrumentTemplates().GetTemplate(added).name, "Theremin");
}

TEST_F(TransactionTest, UndoAndRedoLists)
{
    EXPECT_EQ(History().GetUndoCount(), 0);
    EXPECT_EQ(History().GetRedoCount(), 0);
    EXPECT_FALSE(History().Undo());
    EXPECT_FALSE(History().Redo());
    EXPECT_EQ(History().GetCurrentOperation(), nullptr);
    for (int label : {IDS_UNDO_INSERT_SYSTEM_AFTER, IDS_UNDO_INSERT_SYSTEM_BEFORE, IDS_UNDO_DELETE_SYSTEM}) {
        m_pTransaction->Begin(label);
        // The value itself is of no interest; the step needs an atom that applies, or it would be
        // discarded.
        m_pTransaction->Execute(new COpScoreParam(m_pScore, 0, label % 2));
        m_pTransaction->End();
    }
    History().Undo();
    EXPECT_EQ(History().GetUndoCount(), 2);
    EXPECT_EQ(History().GetRedoCount(), 1);
    // The newest step is listed first. DELETE_SYSTEM was undone, so BEFORE leads the undo list and
    // DELETE_SYSTEM is the only entry to redo.
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO),
              (std::vector<int> {IDS_UNDO_INSERT_SYSTEM_BEFORE, IDS_UNDO_INSERT_SYSTEM_AFTER}));
    EXPECT_EQ(History().GetListLabels(ID_EDIT_REDO), (std::vector<int>{IDS_UNDO_DELETE_SYSTEM}));
    EXPECT_TRUE(History().GetListLabels(ID_FILE_NEW).empty());

    History().DropRedo();
    EXPECT_FALSE(History().CanRedo());
    EXPECT_EQ(History().GetStepCount(), 2);

    // Together with the two steps left above, 1202 steps are made, but the list of labels ends at
    // 1000.
    for (int i = 0; i < 1200; ++i) {
        m_pTransaction->Begin(IDS_UNDO_SHOW_HIDE_MEASURE + i % 200);
        m_pTransaction->Execute(new COpScoreParam(m_pScore, 0, i % 2));
        m_pTransaction->End();
    }
    EXPECT_EQ(History().GetListLabels(ID_EDIT_UNDO).size(), 1000u);
}

TEST_F(TransactionTest, PathsResolveByIdDownToWhatTheScoreHolds)
{
    m_pScore->AddPart(new CPart(7));
    struct Case {
        DWORD part, system, staff, measure;
        bool resolves;
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},   // no part: nothing to resolve, the score is not touched
        {7, 0, 0, 0, true},   // the part
        {8, 0, 0, 0, false},  // no such part
        {7, 0, 0, 5, false},  // a measure id without a system id
        {7, 3, 0, 0, false},  // a system the part does not hold
        {7, 0, 4, 0, false},  // a staff the part does not hold
    };
    for (const Case& c : cases) {
        // The atom only lends its resolver here: the path under test is the separate one passed
        // in, not the atom's own target.
        COpTestPartMark atom(c.part, false, true, 0);
        CScoreTargetPath path;
        path.ids[TARGET_PART] = c.part;
        path.ids[TARGET_SYSTEM] = c.system;
        path.ids[TARGET_STAFF] = c.staff;
        path.ids[TARGET_MEASURE] = c.measure;
        EXPECT_EQ(atom.ResolveTarget(m_pScore, &path), c.resolves) << c.part << " " << c.system << " " << c.staff;
    }
    COpTestPartMark atom(7, false, true, 0);
    CScoreTargetPath path;
    // An empty path fails without a score, although the same path resolves when a score is given,
    // as the first case shows.
    EXPECT_FALSE(atom.ResolveTarget(nullptr, &path)); // no score
    path.ids[TARGET_PART] = 7;
    ASSERT_TRUE(atom.ResolveTarget(m_pScore, &path));
    // Success also means that the path now holds the object itself, not just its id.
    EXPECT_EQ(path.objects[TARGET_PART], m_pScore->FindPartById(7));
}

TEST(ValueAtomTest, ARunOfChangesOfOneSettingIsOneAtomThatUndoes)
{
    qv::test::ScoreGrid grid(1, 1);
    CTransaction* pTransaction = grid.Transaction();
    CVerticalEventChunk* pChordEvent = grid.InsertEvent(grid.Measure(0, 0), 4000);
    CVerticalEventChunk* pRestEvent = grid.InsertEvent(grid.Measure(0, 0), 12000);
    // The objects are inserted in a step of their own, so the undo further down takes back only
    // the changed settings and the pointers to them stay usable.
    pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    CStemChunk* pStem = pTransaction->InsertStem(pChordEvent, 0, 4);
    CNoteChunk* pNote = pTransaction->InsertNote(pStem, 0x88004);
    CRestChunk* pRest = pTransaction->InsertRest(pRestEvent, 0, 4);
    pTransaction->End();
    ASSERT_NE(pNote, nullptr);
    ASSERT_NE(pRest, nullptr);
    // The starting values are read and not assumed, so the test doesn't depend on the defaults of
    // new objects.
    const int velocity = pNote->GetVelocity();
    const DWORD place = pRest->GetBasePitch();
    const int height = pStem->GetStemHeight();

    // Two velocities, an accidental (another parameter of the note), two
    // rest places and two stem heights: four atoms.
    pTransaction->Begin(IDS_UNDO_INSERT_NOTE);
    pNote->SetVelocityUndoable(pTransaction, 60);
    pNote->SetAccidentalUndoable(pTransaction, ACCIDENTAL_SHARP);
    // The accidental stands between the two velocities, and still they become one atom: merging
    // has to look past atoms of other settings.
    pNote->SetVelocityUndoable(pTransaction, 40);
    pRest->SetBasePitchUndoable(pTransaction, 0x88006);
    pRest->SetBasePitchUndoable(pTransaction, 0x88002);
    pStem->SetHeightUndoable(pTransaction, height + 300);
    pStem->SetHeightUndoable(pTransaction, height + 600);
    pTransaction->End();
    EXPECT_EQ(grid.History().GetCurrentOperation()->GetAtomCount(), 4);

    ASSERT_TRUE(grid.History().Undo());
    // The merged atom goes back to the value before the whole run, not to the 60 in between; redo
    // then leads straight to 40.
    EXPECT_EQ(pNote->GetVelocity(), velocity);
    EXPECT_EQ(pRest->GetBasePitch(), place);
    EXPECT_EQ(pStem->GetStemHeight(), height);
    ASSERT_TRUE(grid.History().Redo());
    EXPECT_EQ(pNote->GetVelocity(), 40);
    EXPECT_EQ(pRest->GetBasePitch(), 0x88002u);
    EXPECT_EQ(pStem->GetStemHeight(), height + 600);
}
