// Edits of whole parts and of every part of a score: header parameters,
// page templates and the distribution of systems over printed lines.
#include "PartFixture.h"

#include "Ids/StringIds.h"
#include "Score/ControlChunk.h"
#include "Score/KeySignature.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/Pagging/ScorePage.h"
#include "Score/Pagging/SystemLayout.h"
#include "Score/Slur.h"
#include "Score/TimeSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

// Googletest makes a new fixture object for each test, so score, history and step start out fresh
// there. Tests that loop over cases declare a local PartFixture in the loop body instead, because
// a second pass would otherwise see the parts and steps of the first. Inside such loops use
// fixture.T() and fixture.Score(); the inherited T() and Score() belong to another score.
class PartEditingTest : public ::testing::Test, public PartFixture {
protected:
    // Landscape A4 with a recognisable first variant.
    static CPageTemplates NewTemplates()
    {
        CPageTemplates templates;
        templates.SetMode(CPageTemplates::MODE_FIRST_PAGE);
        templates.SetPaperKind(PAPER_A4);
        templates.SetOrientation(ORIENTATION_LANDSCAPE);
        // GetTemplate is read into a local copy, so the changed name and width count only once
        // SetVariant has written them back. Only slot 0 is altered, and it is the slot the page
        // setup test looks at.
        CPageTemplate variant = templates.GetTemplate(0);
        variant.name = "Wide";
        variant.width = 40000;
        templates.SetVariant(0, variant);
        return templates;
    }
    static CPageTemplate Page(const char* pName)
    {
        CPageTemplate page;
        page.name = pName;
        return page;
    }
};

TEST_F(PartEditingTest, HeaderParametersGoThroughTheStep)
{
    CPart* pPart = AddPart(1, 1);
    T()->Begin(IDS_UNDO_INSERT_TEXT);
    // A show parameter works as a flag: the 5 passed here reads back as 1. The offset is a plain
    // number and keeps its sign.
    pPart->SetParamUndoable(T(), CPart::PARAM_SHOW_TITLE, 5);
    pPart->SetParamUndoable(T(), CPart::PARAM_TITLE_OFFSET, -300);
    // The unknown index has no expectation of its own. The checks below show that the title
    // parameters and the name come through it unharmed, and that the step can still be undone.
    pPart->SetParamUndoable(T(), 4, 9); // no such parameter
    pPart->SetNameUndoable(T(), "Flute");
    T()->End();
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_SHOW_TITLE), 1);
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_TITLE_OFFSET), -300);
    EXPECT_EQ(pPart->GetName(), CString("Flute"));
    // All changes were made between one Begin and End, so a single undo has to take back the flag,
    // the offset and the name together.
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_SHOW_TITLE), 0);
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_TITLE_OFFSET), 0);
    EXPECT_TRUE(pPart->GetName().IsEmpty());

    // Without a step the parameter changes directly; the name cannot.
    pPart->SetParamUndoable(T(), CPart::PARAM_SHOW_COMPOSER, 1);
    pPart->SetNameUndoable(T(), "Oboe");
    EXPECT_EQ(pPart->GetParam(CPart::PARAM_SHOW_COMPOSER), 1);
    EXPECT_TRUE(pPart->GetName().IsEmpty());
}

TEST_F(PartEditingTest, PageSetupReachesEveryPartAndKeepsTheirOwnPages)
{
    CPart* pFirst = AddPart(1, 1);
    CPart* pSecond = AddPart(1, 1);
    // The part's own page is added without a step, which keeps the history empty for the step
    // count of 0 checked further down.
    CPageTemplates own = pFirst->GetPageTemplates();
    own.AddPageTemplate(Page("Recognized page 1"));
    pFirst->SetPageTemplates(own);
    // Both snapshots are copies by value, taken after the extra page went in. The comparison after
    // the undo therefore covers that page as well as the variants.
    const CPageTemplates firstBefore = pFirst->GetPageTemplates();
    const CPageTemplates secondBefore = pSecond->GetPageTemplates();

    // Without an open step nothing changes: the change could not be undone.
    Score()->ApplyPageTemplates(T(), NewTemplates(), false, nullptr);
    EXPECT_TRUE(pFirst->GetPageTemplates().Equals(firstBefore));
    EXPECT_TRUE(pSecond->GetPageTemplates().Equals(secondBefore));
    EXPECT_EQ(History().GetStepCount(), 0);

    // The label only serves to open a step; no check in this test reads it.
    T()->Begin(IDS_UNDO_OTTAVA_PROPERTIES);
    Score()->ApplyPageTemplates(T(), NewTemplates(), false, nullptr);
    T()->End();
    ASSERT_EQ(History().GetStepCount(), 1);
    for (CPart* pPart : {pFirst, pSecond}) {
        const CPageTemplates& templates = pPart->GetPageTemplates();
        EXPECT_EQ(templates.GetMode(), CPageTemplates::MODE_FIRST_PAGE);
        EXPECT_EQ(templates.GetPaperKind(), PAPER_A4);
        EXPECT_EQ(templates.GetOrientation(), ORIENTATION_LANDSCAPE);
        EXPECT_EQ(templates.GetTemplate(0).name, CString("Wide"));
        EXPECT_EQ(templates.GetTemplate(0).width, 40000);
    }
    // An assertion rather than an expectation, since the next line reads entry 0 of the list and
    // needs it to exist.
    ASSERT_EQ(pFirst->GetPageTemplates().GetPageTemplateCount(), 1);
    EXPECT_EQ(pFirst->GetPageTemplates().GetPageListEntry(0).name, CString("Recognized page 1"));
    EXPECT_EQ(pSecond->GetPageTemplates().GetPageTemplateCount(), 0);

    ASSERT_TRUE(History().Undo());
    EXPECT_TRUE(pFirst->GetPageTemplates().Equals(firstBefore));
    EXPECT_TRUE(pSecond->GetPageTemplates().Equals(secondBefore));
}

TEST_F(PartEditingTest, KeepingTheSpacingKeepsTheLineBreaksOnNarrowerPages)
{
    // Gives one number per printed line, the count of columns on it, running through the pages in
    // order. Page boundaries do not show in the result, so a line that only moves to another page
    // leaves it unchanged.
    auto columnsPerLine = [](const CPart* pPart) {
        std::vector<int> lines;
        for (int i = 0; i < pPart->GetPageCount(); ++i) {
            const CScorePage* pPage = pPart->GetPage(i);
            for (int j = 0; j < pPage->GetLayoutCount(); ++j)
                lines.push_back(pPage->GetLayout(j)->GetColumnCount());
        }
        return lines;
    };
    for (bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep);
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(1, 5, 3000);
        fixture.Score()->RelayoutParts(pPart);
        ASSERT_GT(pPart->GetPageCount(), 0);
        // The available width is read from a laid-out line, so one layout has to run before the
        // systems can be sized from it and a second one after, to break the lines anew. At half a
        // line each, five systems fall into lines of 2, 2 and 1.
        const int lineWidth = pPart->GetPage(0)->GetLayout(0)->GetAvailableWidth();
        for (CSystem* pSystem : pPart->GetSystemManager()->GetSystems())
            pSystem->SetWidth(lineWidth / 2);
        fixture.Score()->RelayoutParts(pPart);
        ASSERT_EQ(columnsPerLine(pPart), (std::vector<int>{2, 2, 1}));

        // Pages a fifth narrower.
        CPageTemplates narrower = pPart->GetPageTemplates();
        // Every variant slot is narrowed, so the result does not hinge on which variant a page
        // uses. As an example, take a line of 10000 with systems of 5000 and a new line of 8000:
        // two unchanged systems need 10000 and no longer fit, giving one per line, while systems
        // scaled to 4000 still fit in pairs.
        for (int slot = 0; slot < CPageTemplates::kVariantCount; ++slot) {
            CPageTemplate page = narrower.GetTemplate(slot);
            page.width -= lineWidth / 5;
            narrower.SetVariant(slot, page);
        }
        fixture.T()->Begin(IDS_UNDO_OTTAVA_PROPERTIES);
        pPart->SetPageTemplatesUndoable(fixture.T(), narrower, bKeep, nullptr);
        fixture.T()->End();
        fixture.Score()->RelayoutParts(pPart);
        const int newWidth = pPart->GetPage(0)->GetLayout(0)->GetAvailableWidth();
        ASSERT_LT(newWidth, lineWidth);
        if (bKeep) {
            EXPECT_EQ(columnsPerLine(pPart), (std::vector<int>{2, 2, 1}));
            // The kept system must again be half a line wide, now of the new line; the tolerance
            // of 2 leaves room for rounding to whole units.
            EXPECT_NEAR(pPart->GetSystemManager()->GetSystem(0)->GetWidth(), newWidth / 2, 2);
        } else {
            EXPECT_EQ(columnsPerLine(pPart), (std::vector<int>{1, 1, 1, 1, 1}));
        }
        // One step takes the pages and the widths back.
        ASSERT_TRUE(fixture.History().Undo());
        // The width is stored in the system and can be read straight after the undo. The line
        // breaks are read from the page layouts, so the parts are laid out again before those are
        // compared.
        EXPECT_EQ(pPart->GetSystemManager()->GetSystem(0)->GetWidth(), lineWidth / 2);
        fixture.Score()->RelayoutParts(pPart);
        EXPECT_EQ(columnsPerLine(pPart), (std::vector<int>{2, 2, 1}));
    }
}

TEST_F(PartEditingTest, WholeScoreEditsAreOneLabelledStepOverEveryPart)
{
    std::vector<CSlurChunkData*> slurs;
    for (int i = 0; i < 2; ++i) {
        CSystemManager* pManager = AddPart(1, 2)->GetSystemManager();
        // One slur per part, each running from the first system into the second. They are created
        // with no step open, and the step count of 1 below relies on their creation leaving
        // nothing in the history.
        slurs.push_back(CreateSlurUndoable(Builder(), pManager->GetSystem(0)->GetMeasure(0), 1000,
                                           pManager->GetSystem(1)->GetMeasure(0), 2000));
        ASSERT_NE(slurs.back(), nullptr);
    }
    const int before = slurs[0]->GetLegatoExtension();
    // Guards the test itself: if slurs already started out at 40, the loop below would pass
    // without any change having been made.
    ASSERT_NE(before, 40);
    // No Begin or End surrounds this call. The score opens, labels and closes the step on its own,
    // and the slurs of both parts must land in it.
    Score()->SetSlurPropertiesUndoable(T(), 40, true);
    ASSERT_EQ(History().GetStepCount(), 1);
    EXPECT_EQ(History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_SLUR_PROPERTIES);
    for (const CSlurChunkData* pSlur : slurs)
        EXPECT_EQ(pSlur->GetLegatoExtension(), 40);
    ASSERT_TRUE(History().Undo());
    for (const CSlurChunkData* pSlur : slurs)
        EXPECT_EQ(pSlur->GetLegatoExtension(), before);

    // Passes that find nothing to change say so and leave no step.
    EXPECT_FALSE(Score()->RemoveTempoRubatoUndoable(T()));
    for (double factor : {0.0, 1.0})
        EXPECT_FALSE(Score()->ScaleTempoMarksUndoable(T(), factor)) << factor;
    // (an empty step would have dropped the redo of the slur change)
    EXPECT_EQ(History().GetStepCount(), 1);
    EXPECT_TRUE(History().CanRedo());
}

TEST_F(PartEditingTest, UnifyingTheScoreEvensOutKeysAndMeters)
{
    // Two staves, three columns: the upper staff changes key in the second
    // column, the lower one does not; the third column has a meter of its own.
    auto build = [](PartFixture& fixture) {
        CPart* pPart = fixture.AddPart(2, 3);
        CSystemManager* pManager = pPart->GetSystemManager();
        auto key = [&](int nSystem, int nStaff, int nCount, int nKind) {
            CKeySignatureChunk* pKey = fixture.Builder()->InsertKeySignature(
                fixture.Builder()->NewObjectId(), pManager->GetSystem(nSystem)->GetMeasure(nStaff));
            // An ASSERT returns only from the function it stands in, which must return void. A
            // failure here leaves this lambda, not the test, and the building of the part goes on.
            ASSERT_NE(pKey, nullptr);
            pKey->ChangeUndoable(fixture.Builder(), nCount, nKind, true);
        };
        key(0, 0, 1, CKeySignatureChunk::KIND_FLATS);
        key(0, 1, 1, CKeySignatureChunk::KIND_FLATS);
        key(1, 0, 2, CKeySignatureChunk::KIND_SHARPS);
        fixture.Builder()->InsertTimeSignature(pManager->GetSystem(2), fixture.Builder()->NewObjectId());
        for (CStaff* pStaff : pManager->GetStaves())
            pStaff->RelinkKeySignatures();
        return pPart;
    };
    // Returns -1 for a measure without a key signature of its own. That keeps it apart from 0,
    // which would be a key signature with no accidentals.
    auto owned = [](const CPart* pPart, int nSystem, int nStaff) {
        const CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(nSystem)->GetMeasure(nStaff);
        return pMeasure->OwnsKeySignature() ? pMeasure->GetKeySignature()->GetAccidentalCount() : -1;
    };
    // Written as upper/lower staff, the keys start as 1/1 in the first column and 2/-1 in the
    // second. Unifying from the first measure removes the upper staff's 2, leaving -1 there;
    // unifying by column copies it down, giving 2/2. The undo must bring back 2/-1 in either case.
    for (bool bFromFirstMeasure : {true, false}) {
        SCOPED_TRACE(bFromFirstMeasure);
        PartFixture fixture;
        CPart* pPart = build(fixture);
        UnifyScoreOptions options;
        options.bKeySignatures = true;
        options.bKeysFromFirstMeasure = bFromFirstMeasure;
        options.bTimeSignatures = true;
        // UnifyScore is called without an open step and makes its own, covering keys and meters
        // together.
        pPart->UnifyScore(fixture.T(), nullptr, nullptr, options);
        ASSERT_EQ(fixture.History().GetStepCount(), 1);
        EXPECT_EQ(fixture.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_UNIFY_SCORE);
        if (bFromFirstMeasure) {
            // Each staff keeps one key, the one it starts with.
            EXPECT_EQ(owned(pPart, 0, 0), 1);
            EXPECT_EQ(owned(pPart, 1, 0), -1);
        } else {
            // Each column takes its top staff's key.
            EXPECT_EQ(owned(pPart, 1, 0), 2);
            EXPECT_EQ(owned(pPart, 1, 1), 2);
        }
        const CSystemManager* pManager = pPart->GetSystemManager();
        EXPECT_TRUE(pManager->GetSystem(0)->OwnsTimeSignature());
        EXPECT_FALSE(pManager->GetSystem(2)->OwnsTimeSignature());
        ASSERT_TRUE(fixture.History().Undo());
        EXPECT_EQ(owned(pPart, 1, 0), 2);
        EXPECT_EQ(owned(pPart, 1, 1), -1);
        EXPECT_TRUE(pManager->GetSystem(2)->OwnsTimeSignature());
    }
}

TEST_F(PartEditingTest, BracketRepairClosesEveryGroup)
{
    struct Case {
        const char* name;
        std::vector<int> before;
        std::vector<int> after;
    };
    // Each hex digit of the flags is a bracket level of its own: 1 marks a member, 2 the start of
    // a group and 4 its end. In the third case the lowest digits 6, 7, 1 become 0, 7, 7: the first
    // staff is no member and loses its ends, the second is a whole group, and the third is left
    // alone and becomes one. The third digits 0, 1, 7 become 0, 7, 7, because the start on the
    // last staff closes the group before it.
    const Case cases[] = {
        {"members without ends", {0x11, 0x11, 0x11}, {0x33, 0x11, 0x55}},
        {"a non-member splits the group", {0x7, 0x0, 0x1}, {0x7, 0x0, 0x7}},
        {"ends on non-members go", {0x6, 0x107, 0x701}, {0x0, 0x707, 0x707}},
        {"whole groups stay", {0x3, 0x5, 0x7}, {0x3, 0x5, 0x7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(3, 1);
        for (int i = 0; i < 3; ++i)
            pPart->GetSystemManager()->GetStaff(i)->SetFlags(c.before[size_t(i)]);
        fixture.T()->Begin(IDS_UNDO_CHUNK_VISIBILITY);
        pPart->RepairBracketsUndoable(fixture.T());
        fixture.T()->End();
        std::vector<int> after;
        for (const CStaff* pStaff : pPart->GetSystemManager()->GetStaves())
            after.push_back(pStaff->GetFlags());
        EXPECT_EQ(after, c.after);
        // When the flags are already right, the step is opened and closed without a change and
        // must not stay in the history. The undo below then returns false and the comparison with
        // the old flags is skipped.
        EXPECT_EQ(fixture.History().GetStepCount(), c.before == c.after ? 0 : 1);
        if (fixture.History().Undo()) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pPart->GetSystemManager()->GetStaff(i)->GetFlags(), c.before[size_t(i)]);
        }
    }
}

TEST_F(PartEditingTest, DistributingSystemsSharesEachLineWidth)
{
    for (int perLine : {0, 1, 2}) {
        SCOPED_TRACE(perLine);
        PartFixture fixture;
        CPart* pPart = fixture.AddPart(1, 4, 3000);
        fixture.Score()->RelayoutParts(pPart);
        ASSERT_GT(pPart->GetPageCount(), 0);
        const int lineWidth = pPart->GetPage(0)->GetLayout(0)->GetAvailableWidth();
        ASSERT_GT(lineWidth, 3000);

        fixture.T()->Begin(IDS_UNDO_CHANGE_CHANNEL_PRESSURE);
        // The range from -3 to 99 reaches past both ends of the four systems and must act as all
        // of them. A count of 0 per line is taken as 1, as the expected width shows.
        pPart->DistributeSystems(fixture.T(), -3, 99, perLine);
        fixture.T()->End();
        const int n = std::max(1, perLine);
        for (CSystem* pSystem : pPart->GetSystemManager()->GetSystems())
            EXPECT_EQ(pSystem->GetWidth(), lineWidth / n) << "system " << pSystem->GetIndex();
        // n systems now fill each line.
        const CSystemLayout* pLine = pPart->GetPage(0)->GetLayout(0);
        EXPECT_EQ(pLine->GetColumnCount(), n);
    }
}

TEST_F(PartEditingTest, NewPartTakesTheShapeItsDescriptionAsks)
{
    struct Case {
        const char* name;
        int kind;
        std::vector<int> clefs; // the first clef type of each staff after set-up
        bool bKeys;
    };
    // A percussion part gets a bass clef on both staves, even where the description asks for
    // treble, and no key signatures.
    const Case cases[] = {
        {"piano", 1, {CClefChunk::TYPE_TREBLE, CClefChunk::TYPE_BASS}, true},
        {"percussion", CPart::kPercussionPart, {CClefChunk::TYPE_BASS, CClefChunk::TYPE_BASS}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFixture fixture;
        // The step is opened before the part is inserted and closed after its set-up, so that one
        // undo removes the part with everything in it.
        fixture.T()->Begin(IDS_UNDO_INSERT_PART);
        CPart* pPart = fixture.Score()->InsertPartUndoable(fixture.T(), 0);
        ASSERT_NE(pPart, nullptr);
        NewPartDescription description;
        description.strName = "Piano";
        description.bShowTitle = true;
        description.nLines = 2;
        description.nSystemsPerLine = 2;
        description.nSpacingA = 20;
        description.nSpacingB = 60;
        description.nLineDistance = 18;
        description.nKind = c.kind;
        // Each staff gives its clef, its key, its template and its bracket flags. A key of -2
        // comes out as two flats.
        description.staves = {{CClefChunk::TYPE_TREBLE, -2, 0, 0x23}, {CClefChunk::TYPE_BASS, 0, 1, 0x45}};
        pPart->SetUpNewPart(fixture.T(), description, NewTemplates());
        fixture.T()->End();

        const CSystemManager* pManager = pPart->GetSystemManager();
        EXPECT_EQ(pPart->GetName(), CString("Piano"));
        EXPECT_EQ(pPart->GetParam(CPart::PARAM_SHOW_TITLE), 1);
        EXPECT_EQ(pPart->GetPageTemplates().GetPaperKind(), PAPER_A4);
        ASSERT_EQ(pManager->GetSystemCount(), 4);
        ASSERT_EQ(pManager->GetStaffCount(), 2);
        for (const CSystem* pSystem : pManager->GetSystems()) {
            // Only the very first system is indented. System 2 also begins a printed line, with
            // two systems to a line, but gets an indent of 0.
            EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_LEFT_INDENT),
                      pSystem->GetIndex() == 0 ? CPart::kFirstLineIndent : 0);
            EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_OFFSET), CPart::kNewLineOffset);
            EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING), 40 * 127 / 2);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(pSystem->GetMeasure(i)->GetSpaceAbove(), 127);
                EXPECT_EQ(pSystem->GetMeasure(i)->GetStaffSpace(), 228);
            }
        }
        ASSERT_NE(pManager->GetFirstSystem()->GetTimeSignature(), nullptr);
        EXPECT_EQ(pManager->GetFirstSystem()->GetTimeSignature()->GetNumerator(), 4);
        EXPECT_EQ(pManager->GetFirstSystem()->GetTimeSignature()->GetDenominator(), 0);
        EXPECT_EQ(pManager->GetStaff(1)->GetTemplate(), 1);
        EXPECT_EQ(pManager->GetStaff(0)->GetFlags(), 0x23);
        for (int k = 0; k < 2; ++k) {
            const CMeasure* pFirst = pManager->GetStaff(k)->GetMeasure(0);
            ASSERT_NE(pFirst->FindClefAtStart(), nullptr);
            EXPECT_EQ(pFirst->FindClefAtStart()->GetType(), c.clefs[size_t(k)]);
            EXPECT_EQ(pFirst->OwnsKeySignature(), c.bKeys);
        }
        // A keyboard's upper staff sounds right, its lower one left: a pan
        // controller in each voice at the start of each staff.
        for (int k = 0; k < 2; ++k) {
            // A control chunk for some other controller is recorded as -1 instead of being
            // skipped, so that an unexpected one makes the comparison fail.
            std::vector<int> pans;
            for (const CMeasureChunk* pChunk : pManager->GetStaff(k)->GetMeasure(0)->GetChunks()) {
                if (const auto* pControl = dynamic_cast<const CControlEvChunk*>(pChunk))
                    pans.push_back(pControl->GetController(0) == 10 ? pControl->GetValue(0) : -1);
            }
            // Controller 10 is the MIDI pan. The value sits in the upper seven of 14 bits, so 114
            // becomes 14592 and 14 becomes 1792, on either side of the centre at 64 << 7 = 8192.
            // Four equal entries are expected on each piano staff, none for percussion.
            const int pan = k == 0 ? 114 << 7 : 14 << 7;
            EXPECT_EQ(pans, c.kind == 1 ? std::vector<int>(4, pan) : std::vector<int>()) << "staff " << k;
        }
        if (c.bKeys) {
            const CKeySignatureChunk* pFlats = pManager->GetStaff(0)->GetMeasure(0)->GetKeySignature();
            EXPECT_EQ(pFlats->GetAccidentalCount(), 2);
            EXPECT_EQ(pFlats->GetAccidentalKind(), CKeySignatureChunk::KIND_FLATS);
            // A key of 0 is a key signature of no flats.
            const CKeySignatureChunk* pNone = pManager->GetStaff(1)->GetMeasure(0)->GetKeySignature();
            EXPECT_EQ(pNone->GetAccidentalCount(), 0);
            EXPECT_EQ(pNone->GetAccidentalKind(), CKeySignatureChunk::KIND_FLATS);
        }
        // Two columns share each printed line.
        EXPECT_EQ(pPart->GetPage(0)->GetLayout(0)->GetColumnCount(), 2);

        // The insertion and the set-up are one step.
        ASSERT_EQ(fixture.History().GetStepCount(), 1);
        ASSERT_TRUE(fixture.History().Undo());
        EXPECT_EQ(fixture.Score()->GetPartCount(), 0);
    }
}

TEST_F(PartEditingTest, AppendedLinesHoldTheirSystemsSideBySide)
{
    CPart* pPart = AddPart(2, 1, 3000);
    // An easily recognised value on the only existing system; the appended systems must take it
    // over.
    pPart->GetSystemManager()->GetSystem(0)->SetLayoutParam(CSystem::PARAM_LINE_SPACING, 555);
    Score()->RelayoutParts(pPart);
    const int lineWidth = pPart->GetPage(0)->GetLayout(0)->GetAvailableWidth();
    // The old system fills its line.
    pPart->GetSystemManager()->GetSystem(0)->SetWidth(lineWidth);
    T()->Begin(IDS_UNDO_CHANGE_CHANNEL_PRESSURE);
    pPart->AppendSystemLines(T(), 2, 3);
    T()->End();
    const CSystemManager* pManager = pPart->GetSystemManager();
    // One old system plus two lines of three makes seven. The new ones, at indexes 1 to 6, each
    // take a third of the line.
    ASSERT_EQ(pManager->GetSystemCount(), 7);
    for (int i = 1; i < 7; ++i) {
        const CSystem* pSystem = pManager->GetSystem(i);
        EXPECT_EQ(pSystem->GetWidth(), lineWidth / 3) << "system " << i;
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::PARAM_LINE_SPACING), 555) << "system " << i;
    }
    // The old line and the two new ones, three columns on each new one.
    const CSystemLayout* pSecond = pPart->GetPage(0)->GetNextLayout(pPart->GetPage(0)->GetLayout(0), true);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetSystem(), pManager->GetSystem(1));
    EXPECT_EQ(pSecond->GetColumnCount(), 3);
    ASSERT_TRUE(History().Undo());
    EXPECT_EQ(pManager->GetSystemCount(), 1);
}

} // namespace
} // namespace qv::test
