// Pasting clipboard columns into a part: staves found by template, the
// clef repair at the seams of an inserted range, the trimming of empty
// columns and the expansion of multi-measure rests.
#include "PartFixture.h"

#include "Ids/StringIds.h"
#include "Score/PasteOptions.h"
#include "Score/Rest.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// Pastes the columns of one part into another and checks the resulting systems, staves and clefs,
// then undoes the paste to see the target as it was. A system here is one column of measures, with
// one measure for each staff, so the system count tells whether columns were inserted or written
// over. Two further tests call the trimming of empty columns and the expansion of multi-measure
// rests directly. Tests that loop over cases build a new fixture for each, so that no case
// inherits columns or undo steps.
class SystemPasteTest : public ::testing::Test, public PartFixture {
protected:
    // A paste at a barline that inserts new bars.
    static PasteOptions InsertOptions()
    {
        PasteOptions options;
        options.flags[PasteOptions::FLAG_BARLINE_LEFT] = 1;
        options.flags[PasteOptions::FLAG_INSERT_COLUMNS] = 1;
        options.flags[PasteOptions::FLAG_TIME_AND_LAYOUT] = 1;
        return options;
    }
    // The paste is called on the clipboard's manager and receives the target's. Begin and End
    // enclose all of it, so a single Undo takes it back.
    void Paste(CPart* pClipboard, CPart* pTarget, int nIndex, PasteOptions options)
    {
        T()->Begin(IDS_UNDO_PASTE);
        pClipboard->GetSystemManager()->PasteSystems(pTarget->GetSystemManager(), nIndex, T(), nullptr, &options);
        T()->End();
    }
    // The clef standing in the measure itself, or null. GetStartClef instead gives the clef in
    // force there, which may come from an earlier measure.
    static const CClefChunk* OwnClefAtStart(const CMeasure* pMeasure) { return pMeasure->FindClefAtStart(); }
};

TEST_F(SystemPasteTest, InsertedRangeKeepsTheClefInForceAroundIt)
{
    struct Case {
        const char* name;
        int pastedClef;
        bool bInsert;
        int clefAfter;      // own clef type of the measure after the range, 0 none
        bool bPastedOwnClef; // the first pasted measure keeps a clef of its own
    };
    // Bass inserted into a treble staff would change how the following bar reads, so that bar gets
    // a treble clef of its own. Treble after treble repeats what is already in force, so neither
    // seam keeps a clef. Without insertion the last bar is written over: the pasted clef is not
    // kept and there is no bar after the range.
    const Case cases[] = {
        {"bass between treble", CClefChunk::TYPE_BASS, true, CClefChunk::TYPE_TREBLE, true},
        {"treble after treble", CClefChunk::TYPE_TREBLE, true, 0, false},
        {"over existing bars", CClefChunk::TYPE_BASS, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture fixture;
        CPart* pTarget = fixture.AddPart(1, 2);
        fixture.AddClef(pTarget->GetSystemManager()->GetSystem(0)->GetMeasure(0), 0, CClefChunk::TYPE_TREBLE);
        CPart* pClipboard = fixture.AddPart(1, 1);
        fixture.AddClef(pClipboard->GetSystemManager()->GetSystem(0)->GetMeasure(0), 0, c.pastedClef);
        // Must follow AddClef and come before the paste, so that the paste starts from clef
        // contexts that include the new clefs.
        for (CPart* pPart : {pTarget, pClipboard})
            pPart->GetSystemManager()->GetStaff(0)->UpdateClefContexts();

        PasteOptions options = InsertOptions();
        options.flags[PasteOptions::FLAG_INSERT_COLUMNS] = c.bInsert ? 1 : 0;
        fixture.T()->Begin(IDS_UNDO_PASTE);
        // Index 1 is the barline between the target's two bars: the column goes in there, or lands
        // on the second bar when nothing is inserted.
        pClipboard->GetSystemManager()->PasteSystems(pTarget->GetSystemManager(), 1, fixture.T(), nullptr, &options);
        fixture.T()->End();

        CSystemManager* pManager = pTarget->GetSystemManager();
        ASSERT_EQ(pManager->GetSystemCount(), c.bInsert ? 3 : 2);
        const CMeasure* pPasted = pManager->GetSystem(1)->GetMeasure(0);
        EXPECT_EQ(OwnClefAtStart(pPasted) != nullptr, c.bPastedOwnClef);
        if (c.bInsert) {
            const CClefChunk* pAfter = OwnClefAtStart(pManager->GetSystem(2)->GetMeasure(0));
            // Type 0 stands for no clef, so one comparison covers both the repaired and the
            // untouched bar.
            EXPECT_EQ(pAfter != nullptr ? pAfter->GetType() : 0, c.clefAfter);
            ASSERT_NE(pManager->GetSystem(2)->GetMeasure(0)->GetStartClef(), nullptr);
            // Whether by its own clef or an inherited one, the bar after the range must still read
            // in treble.
            EXPECT_EQ(pManager->GetSystem(2)->GetMeasure(0)->GetStartClef()->GetType(), CClefChunk::TYPE_TREBLE);
        }
        // One step takes it all back.
        ASSERT_EQ(fixture.History().GetStepCount(), 1);
        ASSERT_TRUE(fixture.History().Undo());
        EXPECT_EQ(pManager->GetSystemCount(), 2);
        // In the second bar both the pasted clef and a repair clef would show up here if the undo
        // had left one behind.
        EXPECT_EQ(OwnClefAtStart(pManager->GetSystem(1)->GetMeasure(0)), nullptr);
    }
}

TEST_F(SystemPasteTest, ClipboardStavesFindTargetStavesByTemplate)
{
    CPart* pTarget = AddPart(1, 1);
    CPart* pClipboard = AddPart(2, 1);
    pTarget->GetSystemManager()->GetStaff(0)->SetTemplate(3);
    // Both clipboard staves carry the template of the target's only staff. The first one takes
    // that staff, so the second finds none left and has to be added.
    for (CStaff* pStaff : pClipboard->GetSystemManager()->GetStaves())
        pStaff->SetTemplate(3);
    CStaff* pSecond = pClipboard->GetSystemManager()->GetStaff(1);
    pSecond->SetNames("Viola II", "Vla. II");
    pSecond->SetFlags(0x77);
    ASSERT_EQ(pSecond->GetTemplate(), 3);
    // Different positions, 1000 and 2000, tell the events of the two staves apart after the paste.
    CVerticalEventChunk* pFirstEvent = Builder()->InsertVerticalEvent(pClipboard->GetSystemManager()->GetSystem(0)->GetMeasure(0), 1000);
    CVerticalEventChunk* pSecondEvent = Builder()->InsertVerticalEvent(pSecond->GetMeasure(0), 2000);
    ASSERT_NE(pFirstEvent, nullptr);
    ASSERT_NE(pSecondEvent, nullptr);

    // With the default options no columns are inserted, so the target keeps its one system and
    // only gains a staff.
    PasteOptions options;
    Paste(pClipboard, pTarget, 0, options);
    CSystemManager* pManager = pTarget->GetSystemManager();
    ASSERT_EQ(pManager->GetStaffCount(), 2);
    ASSERT_EQ(pManager->GetSystemCount(), 1);
    // The added staff takes over template, names and flags from its clipboard staff.
    const CStaff* pAdded = pManager->GetStaff(1);
    EXPECT_EQ(pAdded->GetTemplate(), 3);
    EXPECT_EQ(pAdded->GetOwnName(), CString("Viola II"));
    EXPECT_EQ(pAdded->GetOwnAbbreviation(), CString("Vla. II"));
    EXPECT_EQ(pAdded->GetFlags(), 0x77);
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(0)->CountEvents(), 1);
    ASSERT_EQ(pManager->GetSystem(0)->GetMeasure(1)->CountEvents(), 1);
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(1)->CollectEvents()[0]->GetPosition(), 2000);

    ASSERT_TRUE(History().Undo());
    // The undo removes the added staff as well as the pasted events.
    EXPECT_EQ(pManager->GetStaffCount(), 1);
    EXPECT_EQ(pManager->GetSystem(0)->GetMeasure(0)->CountEvents(), 0);
}

TEST_F(SystemPasteTest, OnlyLeadingAndTrailingEmptyColumnsAreTrimmed)
{
    struct Case {
        const char* name;
        bool full[3];
        bool bRemoved;
    };
    for (const Case& c : {Case{"empty, empty, full", {false, false, true}, true},
                          Case{"full, empty, full", {true, false, true}, false},
                          Case{"full, empty, empty", {true, false, false}, true},
                          Case{"full, full, full", {true, true, true}, false}}) {
        SCOPED_TRACE(c.name);
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(1, 3);
        CSystemManager* pManager = pPart->GetSystemManager();
        for (int i = 0; i < 3; ++i) {
            if (c.full[i])
                fixture.Builder()->InsertVerticalEvent(pManager->GetSystem(i)->GetMeasure(0), 100);
        }
        CScoreObjectList removed;
        // Only the middle column is tested. It goes when it is empty and no full column lies on at
        // least one side of it: with empty, empty, full it belongs to the leading run, but between
        // two full columns it is a real pause and stays.
        EXPECT_EQ(CSystem::RemoveIfEmpty(pManager->GetSystem(1), &removed, true), c.bRemoved);
        EXPECT_EQ(pManager->GetSystemCount(), c.bRemoved ? 2 : 3);
        // A removed column is handed over in the list, which stays empty when nothing was removed.
        EXPECT_EQ(removed.empty(), !c.bRemoved);
    }
}

TEST_F(SystemPasteTest, MultiRestsExpandIntoSingleColumns)
{
    // A rest of 4 bars becomes 4 columns; 1 and 0 have nothing to expand and must leave the single
    // column as it is.
    for (int count : {4, 1, 0}) {
        SCOPED_TRACE(count);
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(2, 1);
        CSystemManager* pManager = pPart->GetSystemManager();
        pManager->GetSystem(0)->SetMultiRest(count);
        // One hidden measure, so the test can see that expansion shows the measures of both staves
        // again.
        pManager->GetSystem(0)->GetMeasure(1)->SetVisible(false);
        CTransaction standalone(&fixture.Document(), nullptr, fixture.Document().GetIdCounter());
        standalone.Begin(0);
        pManager->ExpandMultiRests(&standalone);
        standalone.End();

        const int expected = count > 1 ? count : 1;
        ASSERT_EQ(pManager->GetSystemCount(), expected);
        for (CSystem* pSystem : pManager->GetSystems()) {
            // Expanded columns lose their rest count, while an unexpanded one keeps the 1 or 0 it
            // had.
            EXPECT_EQ(pSystem->GetMultiRest(), count > 1 ? 0 : count);
            // The measures are checked only after an expansion; otherwise the one hidden above may
            // stay hidden and has no whole-measure rest to expect.
            for (int i = 0; i < 2 && count > 1; ++i) {
                const CMeasure* pMeasure = pSystem->GetMeasure(i);
                EXPECT_TRUE(pMeasure->IsVisible());
                EXPECT_NE(pMeasure->GetWholeMeasureRest(), nullptr) << "column " << pSystem->GetIndex();
            }
        }
        // The measure numbers count the columns as the rest counted bars.
        EXPECT_EQ(pManager->GetLastBarNumber() - pManager->GetFirstBarNumber(), expected - 1);
    }
}

} // namespace
} // namespace qv::test
