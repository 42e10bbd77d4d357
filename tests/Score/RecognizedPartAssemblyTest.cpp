// Recognised pages appended to a part, and the passes that tidy a
// recognised part: braces, piano pans, ossia staves, dynamics copied to the
// partner staff of a brace, common heights and leading measures.
#include "PartFixture.h"
#include "Ids/StringIds.h"
#include "Score/Barline.h"
#include "Score/Clef.h"
#include "Score/ControlChunk.h"
#include "Score/Crescendo.h"
#include "Score/DynaSymbol.h"
#include "Score/LongChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/MidiChunk.h"
#include "Score/KeySignature.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Ossia.h"
#include "Score/RozStream.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

std::vector<CMeasureChunk*> ChunksOfTag(const CMeasure* pMeasure, DWORD nTag)
{
    std::vector<CMeasureChunk*> found;
    for (CMeasureChunk* pChunk : pMeasure->GetChunks()) {
        if (pChunk->GetTag() == nTag)
            found.push_back(pChunk);
    }
    return found;
}

class RecognizedPartAssemblyTest : public ::testing::Test, public PartFixture {
protected:
    CSystemManager* Manager(CPart* pPart = nullptr) const
    {
        return (pPart != nullptr ? pPart : m_pPart)->GetSystemManager();
    }
    CStaff* Staff(int n) const { return Manager()->GetStaff(n); }
    // The measure of staff i in column j.
    CMeasure* M(int i, int j, CPart* pPart = nullptr) const { return Manager(pPart)->GetSystem(j)->GetMeasure(i); }
    CDynaSymbolChunk* Mark(CMeasure* pMeasure, int nLevel, int x, int nPitchPos)
    {
        CDynaSymbolChunk* pMark = Builder()->InsertDynamicsSymbol(pMeasure, nLevel, x);
        pMark->SetPitchPosUndoable(Builder(), nPitchPos);
        return pMark;
    }

    CPart* m_pPart = AddPart(2, 2);
};

} // namespace

// ------------------------------------------------------- appending pages

TEST_F(RecognizedPartAssemblyTest, PageStavesThatMatchAddNoStaff)
{
    CPart* pPage = AddPart(2, 1);
    CMeasure* pPageTop = M(0, 0, pPage);
    CMeasure* pPageBottom = M(1, 0, pPage);
    CSystemManager* pManager = Manager();
    pManager->AppendPartSystems(Manager(pPage), false);
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    EXPECT_EQ(Manager(pPage)->GetSystemCount(), 0);
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasure(0), pPageTop);
    EXPECT_EQ(pPageTop->GetStaff(), pManager->GetStaff(0));
    EXPECT_EQ(pPageBottom->GetStaff(), pManager->GetStaff(1));
    EXPECT_EQ(pManager->GetStaff(1)->GetMeasure(2), pPageBottom);
    EXPECT_EQ(pManager->GetSystem(2)->GetSystemManager(), pManager);
    EXPECT_EQ(pManager->GetSystem(2)->GetIndex(), 2);
}

TEST_F(RecognizedPartAssemblyTest, AnExtraPageStaffJoinsAtItsPlace)
{
    for (bool bFromBottom : {false, true}) {
        SCOPED_TRACE(bFromBottom ? "from the bottom" : "from the top");
        CPart* pPart = AddPart(1, 1);
        CPart* pPage = AddPart(2, 1);
        CStaff* pOld = Manager(pPart)->GetStaff(0);
        CMeasure* pPageTop = M(0, 0, pPage);
        CMeasure* pPageBottom = M(1, 0, pPage);
        CSystemManager* pManager = Manager(pPart);
        pManager->AppendPartSystems(Manager(pPage), bFromBottom);
        ASSERT_EQ(pManager->GetStaffCount(), 2);
        ASSERT_EQ(pManager->GetSystemCount(), 2);
        // Matched from the top the old staff takes the page's first staff
        // and the new one goes below; from the bottom the other way round.
        const int oldIndex = bFromBottom ? 1 : 0;
        EXPECT_EQ(pManager->GetStaff(oldIndex), pOld);
        EXPECT_EQ(pOld->GetMeasure(1), bFromBottom ? pPageBottom : pPageTop);
        CStaff* pNew = pManager->GetStaff(1 - oldIndex);
        EXPECT_EQ(pNew->GetMeasureCount(), 2);
        EXPECT_NE(pNew->GetMeasure(0), nullptr);
        EXPECT_EQ(pNew->GetMeasure(0)->GetSystem(), pManager->GetSystem(0));
        EXPECT_EQ(pNew->GetMeasure(1), bFromBottom ? pPageTop : pPageBottom);
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(pManager->GetSystem(j)->GetMeasure(i), pManager->GetStaff(i)->GetMeasure(j));
        }
    }
}

TEST_F(RecognizedPartAssemblyTest, PageStavesOfAnotherKindDoNotMatch)
{
    CPart* pPart = AddPart(1, 1);
    CPart* pPage = AddPart(1, 1);
    Manager(pPage)->GetStaff(0)->SetOssiaKind(CStaff::KIND_OSSIA_ABOVE);
    CSystemManager* pManager = Manager(pPart);
    pManager->AppendPartSystems(Manager(pPage), false);
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    EXPECT_FALSE(pManager->GetStaff(0)->IsOssiaStaff());
    EXPECT_EQ(pManager->GetStaff(1)->GetOssiaKind(), CStaff::KIND_OSSIA_ABOVE);
}

TEST_F(RecognizedPartAssemblyTest, TheSeamBarlineCarriesBothSides)
{
    CPart* pPart = AddPart(1, 1);
    CPart* pPage = AddPart(1, 2);
    CBarlineChunk* pRight = Manager(pPart)->GetSystem(0)->GetRightBarline();
    pRight->SetEndingNumbers(0x01);
    pRight->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, 2);
    CBarlineChunk* pLeft = Manager(pPage)->GetSystem(0)->GetLeftBarline();
    pLeft->SetEndingNumbers(0x04);
    pLeft->SetEndingStops(true);
    pLeft->SetParam(CBarlineChunk::PARAM_REPEAT_COUNT, 3);
    CSystemManager* pManager = Manager(pPart);
    pManager->AppendPartSystems(Manager(pPage), false);
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    EXPECT_EQ(pManager->GetSystem(1)->GetLeftBarline(), pRight);
    EXPECT_EQ(pRight->GetLeftSystem(), pManager->GetSystem(0));
    EXPECT_EQ(pRight->GetRightSystem(), pManager->GetSystem(1));
    EXPECT_EQ(pRight->GetEndingNumbers(), 0x05);
    EXPECT_EQ(pRight->GetRepeatCount(), 3);
    EXPECT_TRUE(pRight->GetEndingStops());
    // Every barline after the seam belongs to this part and the columns
    // are numbered on.
    EXPECT_EQ(pManager->GetSystem(2)->GetLeftBarline(), pManager->GetSystem(1)->GetRightBarline());
    EXPECT_EQ(pManager->GetSystem(2)->GetRightBarline()->GetPart(), pManager->GetOwner());
    EXPECT_EQ(pManager->GetSystem(2)->GetMeasureNumber(), pManager->GetSystem(0)->GetMeasureNumber() + 2);
}

TEST_F(RecognizedPartAssemblyTest, ImageIndicesShiftWhereThereIsOne)
{
    M(0, 0)->SetRecogRect(2, 10, 20, 30, 40);
    Manager()->ShiftImageIndices(3);
    EXPECT_EQ(M(0, 0)->GetRecogPage(), 5);
    EXPECT_EQ(M(0, 0)->GetRecogRect()[2], 30);
    EXPECT_EQ(M(1, 0)->GetRecogPage(), -1);
}

// --------------------------------------------------------- staff passes

TEST_F(RecognizedPartAssemblyTest, TwoNormalStavesAreBraced)
{
    CSystemManager* pManager = Manager(AddPart(3, 1));
    pManager->GetStaff(1)->SetOssiaKind(CStaff::KIND_OSSIA_BELOW);
    pManager->GetStaff(0)->SetFlags(0x77);
    pManager->GetStaff(1)->SetFlags(0x700);
    pManager->GetStaff(2)->SetFlags(0x002);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->BraceTwoStaffPart(T());
    T()->End();
    // The first field stays; an ossia staff between the two joins the brace.
    EXPECT_EQ(pManager->GetStaff(0)->GetFlags(), 0x307);
    EXPECT_EQ(pManager->GetStaff(1)->GetFlags(), 0x100);
    EXPECT_EQ(pManager->GetStaff(2)->GetFlags(), 0x502);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pManager->GetStaff(0)->GetFlags(), 0x77);

    // Three normal staves are left alone.
    CSystemManager* pThree = Manager(AddPart(3, 1));
    pThree->GetStaff(0)->SetFlags(0x300);
    pThree->BraceTwoStaffPart(Builder());
    EXPECT_EQ(pThree->GetStaff(0)->GetFlags(), 0x300);
}

TEST_F(RecognizedPartAssemblyTest, PianoPansGoToEveryVoice)
{
    Manager()->SetPianoPans(Builder(), Staff(0), Staff(1));
    for (int staff = 0; staff < 2; ++staff) {
        const std::vector<CMeasureChunk*> controls = ChunksOfTag(M(staff, 0), TAG_CONTROL_EVENT);
        ASSERT_EQ(controls.size(), 4u) << staff;
        for (CMeasureChunk* pChunk : controls) {
            const auto* pControl = static_cast<CControlEvChunk*>(pChunk);
            EXPECT_EQ(pControl->GetController(0), 10);
            EXPECT_EQ(pControl->GetValue(0), (staff == 0 ? 114 : 14) << 7);
        }
    }
}

TEST_F(RecognizedPartAssemblyTest, OssiaStavesMergeIntoTheNextAndUnusedOnesGo)
{
    CStaff* pFirst = Manager()->CreateStaff(0, CStaff::KIND_OSSIA_ABOVE, 0);
    pFirst->SyncMeasuresToSystems();
    CStaff* pSecond = Manager()->CreateStaff(0, CStaff::KIND_OSSIA_ABOVE, 1);
    pSecond->SyncMeasuresToSystems();
    ASSERT_EQ(Manager()->GetStaffCount(), 4);
    // An ossia range on the first one moves to the second.
    COssiaChunkData* pOssia = Builder()->CreateOssia(pFirst->GetMeasure(0), 100, pFirst->GetMeasure(1), 30000);
    ASSERT_NE(pOssia, nullptr);
    Manager()->MergeConsecutiveOssiaStaves();
    EXPECT_EQ(pOssia->GetStaff(), pSecond);
    EXPECT_TRUE(ChunksOfTag(pFirst->GetMeasure(0), SpannerTagOf(TAG_OSSIA, '[')).empty());
    EXPECT_EQ(ChunksOfTag(pSecond->GetMeasure(0), SpannerTagOf(TAG_OSSIA, '[')).size(), 1u);

    // The emptied ossia staff goes, the one that holds the range stays, and
    // so do the normal staves; undo brings the deleted staff back.
    pSecond->RecalcLongChunks();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->DeleteUnusedOssiaStaves(T());
    T()->End();
    ASSERT_EQ(Manager()->GetStaffCount(), 3);
    EXPECT_EQ(Manager()->GetStaff(0), pSecond);
    EXPECT_FALSE(Manager()->GetStaff(1)->IsOssiaStaff());
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Manager()->GetStaffCount(), 4);

    // Over the whole score with no step open: each part's unused ossia
    // staves go, each in a "Delete staff" step of its own.
    CPart* pOther = AddPart(1, 2);
    CStaff* pOtherOssia = Manager(pOther)->CreateStaff(0, CStaff::KIND_OSSIA_BELOW, 1);
    pOtherOssia->SyncMeasuresToSystems();
    Score()->DeleteEmptyOssiaStaves(T());
    EXPECT_EQ(Manager()->GetStaffCount(), 3);
    EXPECT_EQ(Manager(pOther)->GetStaffCount(), 1);
    EXPECT_EQ(History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_DELETE_STAFF);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(Manager(pOther)->GetStaffCount(), 2);
    EXPECT_EQ(Manager()->GetStaffCount(), 3);
}

TEST_F(RecognizedPartAssemblyTest, PitchPositionsAlignToTheLowest)
{
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(Manager()->AlignPitchPositions(T(), TAG_DYNAMICS_SYMBOL, false));
    T()->End();
    CDynaSymbolChunk* pA = Mark(M(0, 0), 5, 1000, 0x8800800);
    CDynaSymbolChunk* pB = Mark(M(1, 1), 5, 1000, 0x8800300);
    CDynaSymbolChunk* pC = Mark(M(1, 0), 5, 5000, 0x8800500);
    // Nothing selected: nothing to align to.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_FALSE(Manager()->AlignToSelectedPitchPosition(T(), TAG_DYNAMICS_SYMBOL));
    T()->End();
    EXPECT_EQ(pA->GetPitchPos(), 0x8800800);

    // The selected mark's height goes to every mark of the part.
    pC->SetPendingSelected();
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(Manager()->AlignToSelectedPitchPosition(T(), TAG_DYNAMICS_SYMBOL));
    T()->End();
    EXPECT_EQ(pA->GetPitchPos(), 0x8800500);
    EXPECT_EQ(pB->GetPitchPos(), 0x8800500);
    pC->ClearPendingSelected();

    pA->SetPitchPosUndoable(Builder(), 0x8800200);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    EXPECT_TRUE(Manager()->AlignPitchPositions(T(), TAG_DYNAMICS_SYMBOL, false));
    T()->End();
    EXPECT_EQ(pB->GetPitchPos(), 0x8800200);
    EXPECT_EQ(pC->GetPitchPos(), 0x8800200);
}

// ------------------------------------------- dynamics of braced staves

TEST_F(RecognizedPartAssemblyTest, DynamicsGetHiddenCopiesOnTheBracePartner)
{
    CDynaSymbolChunk* pLow = Mark(M(0, 0), 5, 1000, 0x8800400 - 1);
    CDynaSymbolChunk* pHigh = Mark(M(1, 1), 3, 2000, 0x8800400 + 0x80);
    // Outside a brace nothing is copied.
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->CopyDynamicsToBracedStaves(T());
    T()->End();
    EXPECT_EQ(ChunksOfTag(M(1, 0), TAG_DYNAMICS_SYMBOL).size(), 0u);

    Manager()->BraceTwoStaffPart(nullptr);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->CopyDynamicsToBracedStaves(T());
    T()->End();
    // Below the middle (low byte dropped): a copy on the staff below; at or
    // above it: on the staff above. The copies are hidden and not copied back.
    const std::vector<CMeasureChunk*> below = ChunksOfTag(M(1, 0), TAG_DYNAMICS_SYMBOL);
    ASSERT_EQ(below.size(), 1u);
    auto* pCopy = static_cast<CDynaSymbolChunk*>(below[0]);
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_EQ(pCopy->GetLevel(), pLow->GetLevel());
    EXPECT_EQ(pCopy->GetPosition(), 1000);
    EXPECT_EQ(pCopy->GetPitchPos(), pLow->GetPitchPos());
    const std::vector<CMeasureChunk*> above = ChunksOfTag(M(0, 1), TAG_DYNAMICS_SYMBOL);
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(static_cast<CDynaSymbolChunk*>(above[0])->GetLevel(), pHigh->GetLevel());
    EXPECT_EQ(ChunksOfTag(M(0, 0), TAG_DYNAMICS_SYMBOL).size(), 1u);
}

TEST_F(RecognizedPartAssemblyTest, HairpinsGetHiddenCopiesOnTheBracePartner)
{
    Manager()->BraceTwoStaffPart(nullptr);
    CLongChunkData* pHairpin =
        Builder()->CreateDynamicsSpannerUndoable(M(1, 0), 4000, M(1, 1), 9000, TAG_HAIRPIN, 2);
    ASSERT_NE(pHairpin, nullptr);
    pHairpin->SetValue(0x88003);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    Manager()->CopyDynamicsToBracedStaves(T());
    T()->End();
    // The lower staff's hairpin is copied to the staff above, end to end.
    const std::vector<CMeasureChunk*> starts = ChunksOfTag(M(0, 0), SpannerTagOf(TAG_HAIRPIN, '['));
    ASSERT_EQ(starts.size(), 1u);
    CLongChunkData* pCopy = static_cast<CLongChunkEnd*>(starts[0])->GetData();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetTag(), TAG_HAIRPIN);
    EXPECT_EQ(pCopy->GetStaff(), Staff(0));
    EXPECT_TRUE(pCopy->IsHidden());
    EXPECT_TRUE(static_cast<CMeasureChunk*>(pCopy->GetStart())->IsHidden());
    EXPECT_TRUE(static_cast<CMeasureChunk*>(pCopy->GetEnd())->IsHidden());
    EXPECT_EQ(static_cast<CMeasureChunk*>(pCopy->GetStart())->GetPosition(), 4000);
    EXPECT_EQ(static_cast<CMeasureChunk*>(pCopy->GetEnd())->GetMeasure(), M(0, 1));
    EXPECT_EQ(pCopy->GetValue(), 0x88003);
    EXPECT_EQ(static_cast<CDynamicCommonChunkData*>(pCopy)->GetSubtype(), 2);
}

// A grand staff below another instrument's staff: a hairpin on either of
// its staves is copied to the other one, never to the staff above the brace.
TEST_F(RecognizedPartAssemblyTest, AHairpinOfAGrandStaffUnderAnotherStaffIsCopiedWithinTheBrace)
{
    CPart* pPart = AddPart(3, 2);
    CSystemManager* pManager = Manager(pPart);
    pManager->GetStaff(1)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_FIRST);
    pManager->GetStaff(2)->SetFlags(CStaff::FLAG_GRAND_STAFF | CStaff::FLAG_GRAND_STAFF_LAST);
    const DWORD nStartTag = SpannerTagOf(TAG_HAIRPIN, '[');
    struct {
        int nOwn;
        int nPartner;
    } const cases[] = {{1, 2}, {2, 1}};
    for (const auto& c : cases) {
        CLongChunkData* pHairpin = Builder()->CreateDynamicsSpannerUndoable(M(c.nOwn, 0, pPart), 4000 + c.nOwn,
                                                                            M(c.nOwn, 1, pPart), 9000, TAG_HAIRPIN, 1);
        ASSERT_NE(pHairpin, nullptr);
        T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
        pManager->CopyHairpinToPartnerStaff(T(), static_cast<CMeasureChunk*>(pHairpin->GetStart()));
        T()->End();
        std::vector<CMeasureChunk*> copies;
        for (CMeasureChunk* pStart : ChunksOfTag(M(c.nPartner, 0, pPart), nStartTag))
            if (pStart->GetPosition() == 4000 + c.nOwn)
                copies.push_back(pStart);
        ASSERT_EQ(copies.size(), 1u) << "hairpin on staff " << c.nOwn;
        EXPECT_TRUE(copies[0]->IsHidden());
        EXPECT_TRUE(ChunksOfTag(M(0, 0, pPart), nStartTag).empty()) << "hairpin on staff " << c.nOwn;
    }
}

// ------------------------------------------------ the recognition pass

TEST_F(RecognizedPartAssemblyTest, ColumnsWithoutMusicMergeAway)
{
    CSystemManager* pManager = Manager(AddPart(1, 4));
    const auto column = [pManager](int j) { return pManager->GetSystem(j); };
    for (int j : {0, 2, 3})
        Builder()->InsertVerticalEvent(column(j)->GetMeasure(0), 5000);

    // A clef alone before a begin repeat: the column takes the next one in
    // and its left barline (a double one) begins the repeat.
    AddClef(column(1)->GetMeasure(0), 3000, CClefChunk::TYPE_BASS);
    column(1)->GetLeftBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_DOUBLE);
    column(1)->GetRightBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_REPEAT_START);
    CSystem* pClefColumn = column(1);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->MergeEmptyColumns(T());
    T()->End();
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    EXPECT_EQ(column(1), pClefColumn);
    EXPECT_EQ(column(1)->GetLeftBarline()->GetType(), CBarlineChunk::TYPE_DOUBLE_REPEAT_START);
    EXPECT_EQ(column(1)->GetMeasure(0)->CountEvents(), 1);
    ASSERT_TRUE(History().Undo());
    ASSERT_EQ(pManager->GetSystemCount(), 4);
    EXPECT_EQ(column(1)->GetLeftBarline()->GetType(), CBarlineChunk::TYPE_DOUBLE);

    // A column holding only a key change goes into the one before it; the
    // barline that stays takes the style of the one that goes.
    pManager->GetSystem(1)->GetRightBarline()->SetParam(CBarlineChunk::PARAM_TYPE, CBarlineChunk::TYPE_SINGLE);
    for (CMeasureChunk* pChunk : ChunksOfTag(column(1)->GetMeasure(0), TAG_CLEF))
        pChunk->DeleteUndoable(Builder());
    CKeySignatureChunk* pKey = Builder()->InsertKeySignature(Builder()->NewObjectId(), column(1)->GetMeasure(0));
    ASSERT_NE(pKey, nullptr);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, false);
    CSystem* pFirst = column(0);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->MergeEmptyColumns(T());
    T()->End();
    ASSERT_EQ(pManager->GetSystemCount(), 3);
    EXPECT_EQ(column(0), pFirst);
    EXPECT_EQ(column(0)->GetRightBarline()->GetType(), CBarlineChunk::TYPE_DOUBLE);
    ASSERT_TRUE(History().Undo());

    // A column beside a repeat-last-measure mark stays.
    column(0)->GetMeasure(0)->SetRepeatFlag(true);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->MergeEmptyColumns(T());
    T()->End();
    EXPECT_EQ(pManager->GetSystemCount(), 4);
}

TEST_F(RecognizedPartAssemblyTest, AMultiMeasureRestIsNoColumnWithoutMusic)
{
    // A rest of twelve bars (its column holds no events) before a column
    // with a key change and music: it stays, as it was read.
    CSystemManager* pManager = Manager(AddPart(1, 4));
    for (int j : {0, 2, 3})
        Builder()->InsertVerticalEvent(pManager->GetSystem(j)->GetMeasure(0), 5000);
    CKeySignatureChunk* pKey = Builder()->InsertKeySignature(Builder()->NewObjectId(), pManager->GetSystem(2)->GetMeasure(0));
    ASSERT_NE(pKey, nullptr);
    pKey->Set(2, CKeySignatureChunk::KIND_SHARPS, false);
    pManager->GetSystem(1)->SetMultiRest(12);
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->MergeEmptyColumns(T());
    T()->End();
    ASSERT_EQ(pManager->GetSystemCount(), 4);
    EXPECT_EQ(pManager->GetSystem(1)->GetMultiRest(), 12);
}

TEST_F(RecognizedPartAssemblyTest, UnreadEndingsAreNumberedInTheirRun)
{
    CSystemManager* pManager = Manager(AddPart(1, 4));
    const auto right = [pManager](int j) { return pManager->GetSystem(j)->GetRightBarline(); };
    // 255 starting a run is the first ending; 255 where the first stops is
    // the second; a known ending keeps its number.
    right(0)->SetEndingNumbers(255);
    right(1)->SetEndingNumbers(255);
    right(1)->SetEndingStops(true);
    right(2)->SetEndingNumbers(0x04);
    pManager->NumberEndings();
    EXPECT_EQ(right(0)->GetEndingNumbers(), 1);
    EXPECT_EQ(right(1)->GetEndingNumbers(), 2);
    EXPECT_EQ(right(2)->GetEndingNumbers(), 0x04);
    // At a stop after no ending the unread one is the first.
    right(0)->SetEndingNumbers(0);
    right(1)->SetEndingNumbers(255);
    pManager->NumberEndings();
    EXPECT_EQ(right(1)->GetEndingNumbers(), 1);
}

TEST_F(RecognizedPartAssemblyTest, LineCountsMakePercussionAndTablatureStaves)
{
    // Staff by staff: one line, five, four (mostly) and six (mostly).
    const int lines[4][2] = {{1, 1}, {5, 5}, {4, 5}, {6, 5}};
    CSystemManager* pManager = Manager(AddPart(4, 3));
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            CMeasure* pMeasure = pManager->GetSystem(j)->GetMeasure(i);
            pMeasure->SetLineCount(lines[i][j == 2 ? 1 : 0]);
            pMeasure->SetVisible(true);
        }
    }
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    pManager->CompleteRecognisedPart(T(), nullptr, nullptr);
    T()->End();
    EXPECT_TRUE(pManager->GetStaff(0)->IsPercussion());
    EXPECT_FALSE(pManager->GetStaff(1)->IsPercussion());
    EXPECT_FALSE(pManager->GetStaff(1)->IsTablature());
    // Four-line staves are tablature unless the recognition option makes
    // them percussion (off here).
    EXPECT_TRUE(pManager->GetStaff(2)->IsTablature());
    EXPECT_EQ(pManager->GetStaff(2)->GetMeasure(0)->GetLineCount(), 4);
    EXPECT_TRUE(pManager->GetStaff(3)->IsTablature());
    EXPECT_EQ(pManager->GetStaff(3)->GetMeasure(0)->GetLineCount(), 6);
}

TEST_F(RecognizedPartAssemblyTest, AStaffUnderATrebleClefStaysOneOfFiveLinesWhateverItsLineCounts)
{
    // Both staves read with five lines in their first system and with four
    // (a line missed) in the next two; only the first shows a treble clef.
    CSystemManager* pManager = Manager(AddPart(2, 3));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            CMeasure* pMeasure = pManager->GetSystem(j)->GetMeasure(i);
            pMeasure->SetLineCount(j == 0 ? 5 : 4);
            pMeasure->SetVisible(true);
        }
    T()->Begin(IDS_UNDO_SHOW_HIDE_MEASURE);
    CClefChunk* pClef = T()->InsertClef(pManager->GetSystem(0)->GetMeasure(0), 0, T()->NewObjectId());
    ASSERT_NE(pClef, nullptr);
    pClef->SetTypeUndoable(T(), CClefChunk::TYPE_TREBLE);
    pManager->CompleteRecognisedPart(T(), nullptr, nullptr);
    T()->End();
    EXPECT_FALSE(pManager->GetStaff(0)->IsTablature());
    EXPECT_FALSE(pManager->GetStaff(0)->IsPercussion());
    EXPECT_TRUE(pManager->GetStaff(1)->IsTablature());
}

TEST_F(RecognizedPartAssemblyTest, ThePagesAloneTellWhetherAScoreFileCanHoldThePart)
{
    // The part record's page blocks as the recognition leaves them: a
    // template and an image entry per page. What is known before the run
    // must be no more than the record really takes, and the rest (the
    // part's own fields and its two systems and staves) must be small.
    const CString strFolder("/scans/a-long-folder-name-as-archives-have-them/volume-12/");
    for (const int nPages : {1, 40, 700}) {
        SCOPED_TRACE(nPages);
        CPart* pPart = AddPart(2, 2);
        std::vector<CString> paths;
        for (int i = 0; i < nPages; ++i) {
            CString strPath;
            strPath.Format("%spage-%04d.tif", strFolder.GetString(), i + 1);
            paths.push_back(strPath);
            pPart->GetPageTemplates().AddRecognizedPage(CPageTemplate());
            pPart->GetPageImages().SetEntry(i, strPath, 0);
        }
        const int nLeast = CPart::LeastRecognizedRecordBytes(paths);
        CRozWriter writer;
        pPart->Write(&writer, false);
        if (nLeast > ROZ_MAX_FIELD_LENGTH) {
            // The page list alone is too long: the record is refused.
            EXPECT_TRUE(writer.HasFailed());
            continue;
        }
        ASSERT_FALSE(writer.HasFailed());
        // The part's record comes first; its length is in bytes 4 and 5.
        const int nRecord = (writer.GetBuffer()[4] << 8) | writer.GetBuffer()[5];
        EXPECT_LE(nLeast, nRecord);
        EXPECT_GT(nLeast, nRecord - 1024);
    }
}

} // namespace qv::test
