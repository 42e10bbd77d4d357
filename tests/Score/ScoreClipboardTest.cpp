// The score clipboard: a copy of the selection as a private part, trimmed
// to the columns and staves that carry music, and pastes that bring it
// (and the text styles it needs) into another score as one undo step.
#include "PartFixture.h"

#include "Ids/PropertyIds.h"
#include "Ids/StringIds.h"
#include "Score/Crescendo.h"
#include "Score/ETextStyleMgr.h"
#include "MIDI/MidiInstrument.h"
#include "Score/LongChunk.h"
#include "Score/Note.h"
#include "Score/Operations/MultiOperation.h"
#include "Score/Operations/ScoreAtomOperation.h"
#include "Score/Operations/ScoreClipboard.h"
#include "Score/Staff.h"
#include "Score/Stem.h"
#include "Score/Text.h"
#include "Score/Tie.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>
#include <typeinfo>

namespace qv::test {
namespace {

constexpr int kScoreClipboardQuarter = 1 << 6;

tagETextStyle ScoreClipboardStyleNamed(const CScore* pScore, const char* pName, int nHeight)
{
    tagETextStyle style = *pScore->GetTextStyles().GetStyle(0);
    std::memset(style.name, 0, sizeof(style.name));
    std::strncpy(style.name, pName, sizeof(style.name) - 1);
    style.font.lfHeight = -nHeight;
    return style;
}

int CountNotes(const CSystemManager* pManager)
{
    int notes = 0;
    for (const CSystem* pSystem : pManager->GetSystems()) {
        for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
            for (const CMeasureChunk* pChunk : pSystem->GetMeasure(i)->GetChunks()) {
                std::vector<CScoreObject*> objects;
                const_cast<CMeasureChunk*>(pChunk)->CollectObjects(&objects);
                for (const CScoreObject* pObject : objects)
                    notes += pObject->GetTag() == MakeTag("note") ? 1 : 0;
            }
        }
    }
    return notes;
}

// A source score: one staff of four bars in treble clef, three quarter
// notes selected in the second bar (and, when asked, a text in a style of
// this score only).
class ScoreClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pSource = m_source.AddPart(1, 4);
        m_target.AddPart(1, 2);
        for (PartFixture* pFixture : {&m_source, &m_target}) {
            CPart* pPart = pFixture->Score()->GetPart(0);
            pFixture->AddClef(pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0), 0, CClefChunk::TYPE_TREBLE);
            pPart->GetSystemManager()->GetStaff(0)->UpdateClefContexts();
        }
        CMeasure* pSecond = SourceMeasure(1);
        for (int i = 0; i < 3; ++i) {
            CNoteChunk* pNote = pSecond->InsertNoteAt(m_source.Builder(), 64 + i, i / 4.0, kScoreClipboardQuarter, 0);
            ASSERT_NE(pNote, nullptr);
            pNote->GetStem()->SetPendingSelected();
        }
    }
    CMeasure* SourceMeasure(int i) const { return m_pSource->GetSystemManager()->GetSystem(i)->GetMeasure(0); }
    CSystemManager* Target() const { return m_target.Score()->GetPart(0)->GetSystemManager(); }
    // The text in a style only the source has, and another such style no
    // copied object uses; the style's index in the source.
    int AddStyledText()
    {
        CETextStyleMgr& styles = m_source.Score()->GetTextStyles();
        const int used = styles.Add(ScoreClipboardStyleNamed(m_source.Score(), "Expression", 11));
        styles.Add(ScoreClipboardStyleNamed(m_source.Score(), "Unused", 13));
        CTextChunk* pText = m_source.Builder()->InsertText(SourceMeasure(1), 2000);
        EXPECT_NE(pText, nullptr);
        if (pText != nullptr) {
            pText->SetTextData(CTextLines(CString("dolce"), used));
            pText->SetPendingSelected();
        }
        return used;
    }
    // A selected crescendo from x A of source measure a to x B of measure b.
    CLongChunkData* Crescendo(int a, int xA, int b, int xB)
    {
        CLongChunkData* pData = m_source.Builder()->CreateCrescendoUndoable(SourceMeasure(a), xA, SourceMeasure(b), xB, 1);
        EXPECT_NE(pData, nullptr);
        if (pData != nullptr) {
            pData->SetPendingSelected();
            for (CChunk* pEnd : {pData->GetStart(), pData->GetEnd()})
                pEnd->SetPendingSelected();
        }
        return pData;
    }
    // The places of the copied notes in the second source bar.
    int NotePlace(int i) const { return SourceMeasure(1)->CollectEvents().at(size_t(i))->GetPosition(); }
    static const CLongChunkData* OnlySpanner(const CStaff* pStaff)
    {
        return pStaff->GetLongChunks().size() == 1 ? pStaff->GetLongChunks().front() : nullptr;
    }
    static const CMeasureChunk* Marker(const CChunk* pEnd) { return dynamic_cast<const CMeasureChunk*>(pEnd); }
    void Copy()
    {
        ASSERT_EQ(CScoreClipboard::CountPartsWithSelection(m_source.Score()), 1);
        m_clipboard.CopyPart(m_source.Score()->FirstSelectedPart(), true, true);
    }

    PartFixture m_source;
    PartFixture m_target;
    CPart* m_pSource = nullptr;
    CScoreClipboard m_clipboard;
};

TEST_F(ScoreClipboardTest, CopyKeepsOneColumnWithTheNotesAndTheClefInForce)
{
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    const CSystemManager* pManager = m_clipboard.GetPart()->GetSystemManager();
    ASSERT_EQ(pManager->GetSystemCount(), 1);
    ASSERT_EQ(pManager->GetStaffCount(), 1);
    EXPECT_EQ(CountNotes(pManager), 3);
    const CMeasure* pMeasure = pManager->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pMeasure->GetStartClef(), nullptr);
    EXPECT_EQ(pMeasure->GetStartClef()->GetType(), CClefChunk::TYPE_TREBLE);
    // Every object of the copy has an id of its own.
    CScoreObjectList objects;
    m_clipboard.GetPart()->CollectObjects(&objects);
    std::set<DWORD> ids;
    for (const CScoreObject* pObject : objects)
        ids.insert(pObject->GetId());
    EXPECT_EQ(ids.size(), objects.size());
    EXPECT_EQ(ids.count(0), 0u);
}

// The private score lies in a document of the score's own properties with
// their defaults, which its objects read as in any document: the copied bar
// counts from the first measure number (1), and the private part's
// properties are the document's, not empty ones.
TEST_F(ScoreClipboardTest, TheCopyReadsTheDocumentPropertyDefaults)
{
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    const IPropertiesOwner* pProperties = m_clipboard.GetScore()->GetDocumentProperties();
    ASSERT_NE(pProperties, nullptr);
    EXPECT_EQ(pProperties->GetLocalInt(PROP_FIRST_MEASURE_NUMBER), 1);
    EXPECT_EQ(m_clipboard.GetPart()->GetSystemManager()->GetSystem(0)->GetMeasureNumber(), 1);
}

TEST_F(ScoreClipboardTest, EmptyColumnBetweenSelectedNotesIsKept)
{
    CNoteChunk* pLater = SourceMeasure(3)->InsertNoteAt(m_source.Builder(), 70, 0.0, kScoreClipboardQuarter, 0);
    ASSERT_NE(pLater, nullptr);
    pLater->GetStem()->SetPendingSelected();
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    EXPECT_EQ(m_clipboard.GetPart()->GetSystemManager()->GetSystemCount(), 3);
    EXPECT_EQ(CountNotes(m_clipboard.GetPart()->GetSystemManager()), 4);
}

TEST_F(ScoreClipboardTest, PasteAtBarlineIsOneStepWithTheStylesItNeeds)
{
    const int sourceStyle = AddStyledText();
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    const int stylesBefore = int(m_target.Score()->GetTextStyles().GetSize());
    m_clipboard.GetOptions().flags[PasteOptions::FLAG_INSERT_COLUMNS] = 1;

    ASSERT_TRUE(m_clipboard.PasteAtBarline(Target(), 1, m_target.T(), 0));
    ASSERT_EQ(m_target.History().GetStepCount(), 1);
    EXPECT_EQ(m_target.History().GetCurrentOperation()->GetLabelId(), IDS_UNDO_PASTE);
    ASSERT_EQ(Target()->GetSystemCount(), 3);
    EXPECT_EQ(CountNotes(Target()), 3);
    // Only the style a pasted text uses came along, and the text names it.
    const CETextStyleMgr& styles = m_target.Score()->GetTextStyles();
    ASSERT_EQ(int(styles.GetSize()), stylesBefore + 1);
    EXPECT_STREQ(styles.GetStyle(stylesBefore)->name, "Expression");
    const CTextChunk* pPasted = nullptr;
    for (const CMeasureChunk* pChunk : Target()->GetSystem(1)->GetMeasure(0)->GetChunks()) {
        if (pChunk->GetTag() == TAG_TEXT)
            pPasted = static_cast<const CTextChunk*>(pChunk);
    }
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetText().GetStyle(), stylesBefore);
    EXPECT_NE(sourceStyle, -1);

    ASSERT_TRUE(m_target.History().Undo());
    EXPECT_EQ(int(m_target.Score()->GetTextStyles().GetSize()), stylesBefore);
    EXPECT_EQ(Target()->GetSystemCount(), 2);
    EXPECT_EQ(CountNotes(Target()), 0);
    ASSERT_TRUE(m_target.History().Redo());
    EXPECT_EQ(int(m_target.Score()->GetTextStyles().GetSize()), stylesBefore + 1);
    EXPECT_EQ(CountNotes(Target()), 3);
}

TEST_F(ScoreClipboardTest, PasteAtPositionPutsTheFirstNoteAtThePlace)
{
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    CMeasure* pFirst = Target()->GetSystem(0)->GetMeasure(0);
    CMeasure* pSecond = Target()->GetSystem(1)->GetMeasure(0);
    for (int x : {5000, 30000}) {
        SCOPED_TRACE(x);
        m_target.T()->Begin(IDS_UNDO_PASTE);
        ASSERT_TRUE(m_clipboard.PasteAtPosition(pFirst, x, m_target.T(), 0));
        m_target.T()->End();
        EXPECT_EQ(CountNotes(Target()), 3);
        const std::vector<CVerticalEventChunk*> events = pFirst->CollectEvents();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front()->GetPosition(), x);
        // What runs past the bar's end goes on in the next bar.
        EXPECT_EQ(pSecond->CountEvents() > 0, x == 30000);
        ASSERT_TRUE(m_target.History().Undo());
        EXPECT_EQ(CountNotes(Target()), 0);
    }
}

// The two scores have the same text styles and voice settings: the paste
// changes measures alone, which the layout and the MIDI model take up one
// by one. A step that names no measure (the styles' table, a staff's voice)
// has them lay out and build every part again.
TEST_F(ScoreClipboardTest, APasteBringingNoNewStyleOrVoiceSettingChangesOnlyMeasures)
{
    Copy();
    m_target.T()->Begin(IDS_UNDO_PASTE);
    ASSERT_TRUE(m_clipboard.PasteAtPosition(Target()->GetSystem(0)->GetMeasure(0), 5000, m_target.T(), 0));
    m_target.T()->End();
    ASSERT_EQ(CountNotes(Target()), 3);
    const CMultiOperation* pStep = m_target.History().GetCurrentOperation();
    ASSERT_NE(pStep, nullptr);
    ASSERT_GT(pStep->GetAtomCount(), 0);
    for (int i = 0; i < pStep->GetAtomCount(); ++i) {
        const auto* pAtom = dynamic_cast<const CScoreAtomOperation*>(pStep->GetAtom(i));
        ASSERT_NE(pAtom, nullptr);
        EXPECT_NE(pAtom->GetTarget().ids[TARGET_MEASURE], 0u) << typeid(*pAtom).name();
    }
}

TEST_F(ScoreClipboardTest, AnEmptyClipboardPastesNothing)
{
    CScoreClipboard empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.PasteAtBarline(Target(), 1, m_target.T(), 0));
    m_target.T()->Begin(IDS_UNDO_PASTE);
    EXPECT_FALSE(empty.PasteAtPosition(Target()->GetSystem(0)->GetMeasure(0), 0, m_target.T(), 0));
    m_target.T()->End();
    EXPECT_EQ(m_target.History().GetStepCount(), 0);
    EXPECT_EQ(Target()->GetSystemCount(), 2);

    // A copy of nothing leaves the clipboard empty, and so does Clear.
    empty.CopyPart(m_target.Score()->GetPart(0), true, true);
    EXPECT_TRUE(empty.IsEmpty());
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    m_clipboard.Clear();
    EXPECT_TRUE(m_clipboard.IsEmpty());
    EXPECT_FALSE(m_clipboard.PasteAtBarline(Target(), 1, m_target.T(), 0));
}

TEST_F(ScoreClipboardTest, CancelledOptionsPasteNothing)
{
    Copy();
    int asked = 0;
    m_clipboard.SetOptionsPrompt([&asked](CScoreClipboard&) { return ++asked > 1; });
    EXPECT_FALSE(m_clipboard.PasteAtBarline(Target(), 1, m_target.T(), 0));
    EXPECT_EQ(m_target.History().GetStepCount(), 0);
    EXPECT_TRUE(m_clipboard.PasteAtBarline(Target(), 1, m_target.T(), 0));
    EXPECT_EQ(asked, 2);
    // Without the show-dialog flag, and for Paste Replace, nothing is asked.
    m_clipboard.SetShowDialog(false);
    EXPECT_TRUE(m_clipboard.PasteAtBarline(Target(), 0, m_target.T(), 0));
    m_clipboard.SetShowDialog(true);
    EXPECT_TRUE(m_clipboard.PasteAtBarline(Target(), 0, m_target.T(), 1));
    EXPECT_EQ(asked, 2);
}

TEST_F(ScoreClipboardTest, CopyLeavesOutSpannersThatReachBeyondTheNotes)
{
    // One crescendo under the notes, one that starts a bar before them.
    Crescendo(1, NotePlace(0), 1, NotePlace(2));
    Crescendo(0, 1000, 1, NotePlace(2));
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    const CSystemManager* pManager = m_clipboard.GetPart()->GetSystemManager();
    // The bar that held only the outer crescendo's start went with it.
    EXPECT_EQ(pManager->GetSystemCount(), 1);
    const CLongChunkData* pKept = OnlySpanner(pManager->GetStaff(0));
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(Marker(pKept->GetStart())->GetPosition(), NotePlace(0));
    int markers = 0;
    for (const CMeasureChunk* pChunk : pManager->GetSystem(0)->GetMeasure(0)->GetChunks())
        markers += pChunk->IsLongChunkEnd() ? 1 : 0;
    EXPECT_EQ(markers, 2);
}

TEST_F(ScoreClipboardTest, PastedSpannersFollowTheirNotes)
{
    Crescendo(1, NotePlace(0), 1, NotePlace(2));
    const int length = NotePlace(2) - NotePlace(0);
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    CStaff* pStaff = Target()->GetStaff(0);

    // At a barline: the crescendo lands in the inserted bar at its places.
    m_clipboard.GetOptions().flags[PasteOptions::FLAG_INSERT_COLUMNS] = 1;
    ASSERT_TRUE(m_clipboard.PasteAtBarline(Target(), 1, m_target.T(), 0));
    const CLongChunkData* pPasted = OnlySpanner(pStaff);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetTag(), TAG_CRESCENDO);
    EXPECT_EQ(Marker(pPasted->GetStart())->GetMeasure(), Target()->GetSystem(1)->GetMeasure(0));
    EXPECT_EQ(Marker(pPasted->GetStart())->GetPosition(), NotePlace(0));
    EXPECT_EQ(Marker(pPasted->GetEnd())->GetPosition(), NotePlace(2));
    ASSERT_TRUE(m_target.History().Undo());
    EXPECT_TRUE(pStaff->GetLongChunks().empty());

    // At a place: shifted with the notes, its end running into the next bar
    // (not past it: a third bar follows).
    CSystem* pThird = Target()->InsertSystemUndoable(m_target.Builder(), 2, false);
    ASSERT_NE(pThird, nullptr);
    pThird->SetWidth(10000);
    pThird->SetMeasureArea(0, 10000, 0);
    const int x = 0x8000 - length / 2;
    m_target.T()->Begin(IDS_UNDO_PASTE);
    ASSERT_TRUE(m_clipboard.PasteAtPosition(Target()->GetSystem(0)->GetMeasure(0), x, m_target.T(), 0));
    m_target.T()->End();
    pPasted = OnlySpanner(pStaff);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(Marker(pPasted->GetStart())->GetMeasure(), Target()->GetSystem(0)->GetMeasure(0));
    EXPECT_EQ(Marker(pPasted->GetStart())->GetPosition(), x);
    EXPECT_EQ(Marker(pPasted->GetEnd())->GetMeasure(), Target()->GetSystem(1)->GetMeasure(0));
    EXPECT_EQ(Marker(pPasted->GetEnd())->GetPosition(), x + length - 0x8000);
    ASSERT_TRUE(m_target.History().Undo());
    EXPECT_TRUE(pStaff->GetLongChunks().empty());
}

TEST_F(ScoreClipboardTest, AMeterMovedToThePastedBarLeavesTheCopiedNotesTheirSpanners)
{
    // A tie between the first two copied notes.
    CMeasure* pSource = SourceMeasure(1);
    std::vector<CNoteChunk*> notes;
    for (CVerticalEventChunk* pEvent : pSource->CollectEvents())
        notes.push_back(static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0))->GetNotes().front());
    ASSERT_EQ(notes.size(), 3u);
    CTieChunkData* pTie = notes[0]->CreateTieUndoable(m_source.Builder(), notes[1], false, false);
    ASSERT_NE(pTie, nullptr);
    pTie->SetPendingSelected();
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    const auto* pCopiedTie = dynamic_cast<const CTieChunkData*>(
        OnlySpanner(m_clipboard.GetPart()->GetSystemManager()->GetStaff(0)));
    ASSERT_NE(pCopiedTie, nullptr);
    ASSERT_NE(pCopiedTie->GetStartNote(), nullptr);

    // The target's only meter starts at its second bar. The clipboard
    // numbers its objects from a counter of its own, so the meter may well
    // carry the id that the copied tie's first note has in the clipboard.
    CTimeSignatureChunk* pMeter =
        m_target.Builder()->InsertTimeSignature(Target()->GetSystem(1), pCopiedTie->GetStartNote()->GetId());
    ASSERT_NE(pMeter, nullptr);
    ASSERT_TRUE(pMeter->ChangeUndoable(m_target.Builder(), 3, 4, false));
    ASSERT_EQ(Target()->GetSystem(0)->GetTimeSignature(), nullptr);

    // Inserted before the first bar, the pasted bar takes the meter over
    // (nothing was in force there) and the tie joins the pasted notes.
    m_clipboard.GetOptions().flags[PasteOptions::FLAG_INSERT_COLUMNS] = 1;
    ASSERT_TRUE(m_clipboard.PasteAtBarline(Target(), 0, m_target.T(), 0));
    ASSERT_EQ(Target()->GetSystemCount(), 3);
    ASSERT_TRUE(Target()->GetSystem(0)->OwnsTimeSignature());
    EXPECT_EQ(Target()->GetSystem(0)->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_FALSE(Target()->GetSystem(2)->OwnsTimeSignature());
    const auto* pPasted = dynamic_cast<const CTieChunkData*>(OnlySpanner(Target()->GetStaff(0)));
    ASSERT_NE(pPasted, nullptr);
    ASSERT_NE(pPasted->GetStartNote(), nullptr);
    ASSERT_NE(pPasted->GetEndNote(), nullptr);
    const CMeasure* pPastedBar = Target()->GetSystem(0)->GetMeasure(0);
    EXPECT_EQ(pPasted->GetStartNote()->GetMeasure(), pPastedBar);
    EXPECT_EQ(pPasted->GetEndNote()->GetMeasure(), pPastedBar);
    EXPECT_EQ(pPasted->GetStartNote()->GetTie(1), pPasted);

    // Undo puts the meter back on the old second bar and takes the tie away.
    ASSERT_TRUE(m_target.History().Undo());
    ASSERT_EQ(Target()->GetSystemCount(), 2);
    EXPECT_EQ(Target()->GetSystem(0)->GetTimeSignature(), nullptr);
    ASSERT_TRUE(Target()->GetSystem(1)->OwnsTimeSignature());
    EXPECT_EQ(Target()->GetSystem(1)->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_TRUE(Target()->GetStaff(0)->GetLongChunks().empty());
}

// Pasted music plays as it did where it was copied: the target staff's
// voices take over the copied staff's program, port, channel, lock and
// transposition (a voice the copy never played keeps its defaults), and
// Undo gives the target its own back.
TEST_F(ScoreClipboardTest, PastedStavesTakeTheVoiceInstrumentSettingsOfTheCopy)
{
    auto settingsOf = [](CStaff* pStaff, int nVoice) {
        const CMidiInstrument* p = pStaff->GetVoiceInstrument(nVoice);
        return std::make_tuple(p->GetProgramByte(), p->GetPort(), p->GetChannel(), p->IsChannelLocked(),
                               p->GetTranspositionValue());
    };
    CStaff* pCopied = m_pSource->GetSystemManager()->GetStaff(0);
    CMidiInstrument* pFirst = pCopied->GetVoiceInstrument(0);
    pFirst->SetProgram(40);
    pFirst->SetPort(2);
    pFirst->SetChannel(5);
    pFirst->SetChannelLocked(true);
    pFirst->SetTransposition(-12);
    pCopied->GetVoiceInstrument(2)->SetProgram(73);
    CStaff* pTarget = Target()->GetStaff(0);
    pTarget->GetVoiceInstrument(0)->SetChannel(9);
    const auto before = std::make_tuple(settingsOf(pTarget, 0), settingsOf(pTarget, 2));
    Copy();

    m_target.T()->Begin(IDS_UNDO_PASTE);
    ASSERT_TRUE(m_clipboard.PasteStaff(pTarget, m_target.T(), PasteOptions(), 0));
    m_target.T()->End();
    EXPECT_EQ(settingsOf(pTarget, 0), std::make_tuple(40, 2, 5, true, -12));
    EXPECT_EQ(std::get<0>(settingsOf(pTarget, 2)), 73);
    ASSERT_TRUE(m_target.History().Undo());
    EXPECT_EQ(std::make_tuple(settingsOf(pTarget, 0), settingsOf(pTarget, 2)), before);
    ASSERT_TRUE(m_target.History().Redo());
    EXPECT_EQ(settingsOf(pTarget, 0), std::make_tuple(40, 2, 5, true, -12));
}

TEST_F(ScoreClipboardTest, PasteStaffBringsTheFirstStaffFromTheFirstBar)
{
    Crescendo(1, NotePlace(0), 1, NotePlace(2));
    Copy();
    ASSERT_FALSE(m_clipboard.IsEmpty());
    CStaff* pStaff = Target()->GetStaff(0);
    m_target.T()->Begin(IDS_UNDO_PASTE);
    ASSERT_TRUE(m_clipboard.PasteStaff(pStaff, m_target.T(), PasteOptions(), 0));
    m_target.T()->End();
    EXPECT_EQ(Target()->GetSystem(0)->GetMeasure(0)->CountEvents(), 3);
    EXPECT_EQ(CountNotes(Target()), 3);
    ASSERT_NE(OnlySpanner(pStaff), nullptr);
    EXPECT_EQ(Marker(OnlySpanner(pStaff)->GetStart())->GetMeasure(), Target()->GetSystem(0)->GetMeasure(0));
    ASSERT_TRUE(m_target.History().Undo());
    EXPECT_EQ(CountNotes(Target()), 0);
    EXPECT_TRUE(pStaff->GetLongChunks().empty());
    // An empty clipboard pastes no staff.
    CScoreClipboard empty;
    EXPECT_FALSE(empty.PasteStaff(pStaff, m_target.T(), PasteOptions(), 0));
}

TEST(ScoreClipboardStaffTest, CopyOfOneStaffKeepsOnlyThatStaff)
{
    PartFixture source;
    CPart* pPart = source.AddPart(3, 2);
    CSystemManager* pManager = pPart->GetSystemManager();
    for (int staff = 0; staff < 3; ++staff) {
        CNoteChunk* pNote = pManager->GetSystem(1)->GetMeasure(staff)->InsertNoteAt(source.Builder(), 60 + staff, 0.0,
                                                                                    kScoreClipboardQuarter, 0);
        ASSERT_NE(pNote, nullptr);
        pNote->GetStem()->SetPendingSelected();
    }
    ASSERT_EQ(CScoreClipboard::CountPartsWithSelection(source.Score()), 1);
    CScoreClipboard clipboard;
    clipboard.CopyStaff(pPart, true, 1);
    ASSERT_FALSE(clipboard.IsEmpty());
    const CSystemManager* pCopy = clipboard.GetPart()->GetSystemManager();
    ASSERT_EQ(pCopy->GetStaffCount(), 1);
    EXPECT_EQ(pCopy->GetSystemCount(), 1);
    EXPECT_EQ(CountNotes(pCopy), 1);
    // A staff index the part lacks leaves nothing to copy.
    clipboard.CopyStaff(pPart, true, 7);
    EXPECT_TRUE(clipboard.IsEmpty());
}

} // namespace
} // namespace qv::test
