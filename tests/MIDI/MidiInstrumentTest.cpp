// A staff's voice instrument follows the staff's instrument template until
// it has values of its own; a free instrument plays its own.
#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiValueEvents.h"
#include "Score/InstrumentNames.h"
#include "MidiScoreDocument.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

// Checks where a MIDI instrument's sound comes from, with documents built in memory or opened from
// a score. The first test reads values through a staff's template, then compares a clone, a
// clipboard copy and an instrument without a staff. The second asks an instrument list for a
// track's instrument, by the staff's voice or by the channel, and undoes the one it had to make.
// The third switches the score's melodic bank and reads a program change's name after each switch.
TEST(MidiInstrumentTest, StaffInstrumentFollowsItsTemplate)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CTransaction* pTransaction = document.CreateTransaction();
    CPart* pPart = pScore->InsertPartUndoable(pTransaction, 0);
    ASSERT_NE(pPart, nullptr);
    CStaff* pStaff = pPart->GetSystemManager()->GetStaff(0);
    // Index 3 is used on the next line, so at least four templates must exist.
    ASSERT_GT(pScore->GetInstrumentTemplates().GetCount(), 3);
    InstrumentTemplate& drums = pScore->GetInstrumentTemplates().GetTemplate(3);
    drums.program = 40;
    drums.transposition = -2;
    drums.percussion = 1;
    pStaff->SetTemplate(3);
    pStaff->SetName("Kit");

    // Nothing has been set on the voice itself yet, so 40, -2 and the name Kit can only have come
    // through the staff and its template.
    CMidiInstrument* pVoice = pStaff->GetVoiceInstrument(0);
    ASSERT_NE(pVoice, nullptr);
    EXPECT_EQ(pVoice->GetProgram(), 40);
    EXPECT_EQ(pVoice->GetTransposition(), -2);
    EXPECT_FALSE(pVoice->HasOwnProgram());
    EXPECT_FALSE(pVoice->HasOwnTransposition());
    EXPECT_TRUE(pVoice->IsPercussion()); // the template decides, not the own flag
    EXPECT_FALSE(pVoice->IsOwnPercussion());
    EXPECT_STREQ(pVoice->GetName().GetString(), "Kit");

    // A copy away from the staff sounds the same: the template's values
    // become its own.
    pVoice->SetPort(2);
    // Port and channel are set on the voice directly, while program and transposition still come
    // from the template. The clone must bring both sorts of value along.
    pVoice->SetChannel(5);
    const std::unique_ptr<CMidiInstrument> pClone(pVoice->Clone());
    EXPECT_EQ(pClone->GetStaff(), nullptr);
    EXPECT_FALSE(pClone->IsInList());
    EXPECT_EQ(pClone->GetVoice(), 0);
    EXPECT_EQ(pClone->GetPort(), 2);
    EXPECT_EQ(pClone->GetChannel(), 5);
    // With no staff left to ask, 40 and -2 have to be stored in the clone itself.
    EXPECT_EQ(pClone->GetProgramByte(), 40);
    EXPECT_EQ(pClone->GetTranspositionValue(), -2);
    EXPECT_TRUE(pClone->IsOwnPercussion());
    EXPECT_STREQ(pClone->GetName().GetString(), "Kit");

    // Copied to the MIDI clipboard, a staff's note keeps its instrument's
    // sound (it played program 0 once its staff was gone).
    {
        CQuavermill4Doc scoreDocument;
        ASSERT_TRUE(OpenMidiScoreDocument(&scoreDocument, "score-notation"));
        CStaff* pNotationStaff = scoreDocument.GetScore()->GetPart(0)->GetSystemManager()->GetStaff(0);
        // The template is looked up by the index the staff already uses, so the test does not
        // depend on which one the opened score chose.
        InstrumentTemplate& strings =
            scoreDocument.GetScore()->GetInstrumentTemplates().GetTemplate(pNotationStaff->GetTemplate());
        strings.program = 40;
        ASSERT_EQ(pNotationStaff->GetVoiceInstrument(0)->GetProgram(), 40);
        CMidiTrack* pTrack = scoreDocument.GetMidi()->GetPart(0)->GetTrack(1);
        for (CMidiTrackEvent* pEvent : pTrack->GetFirstMeasure()->GetEvents())
            pEvent->SetMarked();
        CMidiClipboard clipboard;
        ASSERT_TRUE(clipboard.CopyTrack(pTrack));
        const CMidiInstrument* pCopied = nullptr;
        // The loop ends with the instrument of the last note. If the copy held no note, pCopied
        // stays null and the assertion below stops the test before it is used.
        for (const CMidiTrackEvent* pEvent : clipboard.GetContent()->GetPart(0)->GetTrack(1)->GetFirstMeasure()->GetEvents())
            if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
                pCopied = pNote->GetInstrument();
        ASSERT_NE(pCopied, nullptr);
        EXPECT_EQ(pCopied->GetStaff(), nullptr);
        EXPECT_EQ(pCopied->GetProgram(), 40);
    }

    // A program set on the voice takes precedence over the template, which still says 40.
    pVoice->SetProgram(12);
    EXPECT_EQ(pVoice->GetProgram(), 12);
    EXPECT_EQ(pVoice->GetCurrentProgram(), 12);

    // Without staff: program 255 plays 0, transposition 100 plays 0.
    CMidiInstrument free;
    free.SetPercussion(true);
    free.SetOwnName("Free");
    EXPECT_EQ(free.GetProgram(), 0);
    EXPECT_EQ(free.GetTransposition(), 0);
    EXPECT_TRUE(free.IsPercussion());
    EXPECT_STREQ(free.GetName().GetString(), "Free");
}

// New events find their instrument: a staff's track its voice's (the voice
// clamped to 0-3), any other track the first of the list on the channel
// (clamped to 0-15), made as one step when there is none.
TEST(MidiInstrumentTest, FindOrCreateTakesTheVoicesOrTheChannelsInstrument)
{
    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMidiTrack* pStaffTrack = document.GetMidi()->GetPart(0)->GetTrack(1);
    // The track must have a staff, or the calls below would take the route by channel instead.
    ASSERT_NE(pStaffTrack->GetStaff(), nullptr);
    CMidiInstrumentList unused;
    // Voice 7 becomes 3 and voice -1 becomes 0. The staff supplies the instrument, so an empty
    // list and a null transaction are enough here.
    EXPECT_EQ(unused.FindOrCreate(nullptr, pStaffTrack, 7, 0, false), pStaffTrack->GetStaff()->GetVoiceInstrument(3));
    EXPECT_EQ(unused.FindOrCreate(nullptr, pStaffTrack, -1, 0, false), pStaffTrack->GetStaff()->GetVoiceInstrument(0));

    CQuavermill4Doc standAlone;
    CTransaction* pTransaction = standAlone.CreateTransaction();
    auto* pMidi = new CMidi;
    pMidi->Reset(&standAlone);
    CMidiInstrumentList* pList = pMidi->MakeOwnInstrumentList();
    standAlone.TakeMidi(pMidi);
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    // This track is given no staff, so its instruments are looked up by channel in the list.
    auto* pTrack = new CMidiTrack(int(pTransaction->NewObjectId()), pPart, false);
    pPart->AppendTrack(pTrack);
    CMidiInstrument* pOnThree = pList->CreateInstrument();
    pOnThree->SetChannel(3);
    // The channel alone decides the match: asking for program 40 still returns the existing
    // instrument and the list stays at one.
    EXPECT_EQ(pList->FindOrCreate(pTransaction, pTrack, 3, 40, false), pOnThree);
    EXPECT_EQ(pList->GetInstruments().size(), 1u);

    // Channel 20 is clamped to 15, where the list has nothing yet, so an instrument is made with
    // program 40 and the percussion flag from the arguments.
    CMidiInstrument* pMade = pList->FindOrCreate(pTransaction, pTrack, 20, 40, true);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pList->GetInstruments().size(), 2u);
    EXPECT_EQ(pMade->GetChannel(), 15);
    EXPECT_TRUE(pMade->IsChannelLocked());
    EXPECT_TRUE(pMade->IsPercussion());
    EXPECT_EQ(pMade->GetProgram(), 40);
    EXPECT_EQ(pMade->GetTranspositionValue(), 0);
    // The expected port depends on the shared channel map: its first selected port, or a new
    // instrument's default when the result is negative.
    const int nSelected = GetMidiChannelMap()->GetFirstSelectedPort();
    EXPECT_EQ(pMade->GetPort(), nSelected >= 0 ? nSelected : CMidiInstrument().GetPort());
    EXPECT_EQ(pList->FindOrCreate(pTransaction, pTrack, 15, 0, false), pMade); // found, not made again
    // The id is taken before the undo, since pMade may no longer be usable afterwards; the lookup
    // by id then shows that the instrument left the list.
    const int nId = pMade->GetId();
    ASSERT_TRUE(standAlone.GetHistory().Undo());
    EXPECT_EQ(pList->FindById(nId), nullptr);
}

// A program change is named from the table the score's MIDI file settings
// chose; a model without a score names General MIDI programs.
TEST(MidiInstrumentTest, ProgramsAreNamedFromTheScoresNameTable)
{
    // Looks for the first program that the two tables name differently. With a program they name
    // alike, the checks below would pass whichever table was used.
    int nProgram = 0;
    while (nProgram < 128 && GetInstrumentName(nProgram, BANK_MT32) == GetInstrumentName(nProgram, BANK_GENERAL_MIDI))
        ++nProgram;
    ASSERT_LT(nProgram, 128) << "the two tables name every program alike";

    CQuavermill4Doc document;
    ASSERT_TRUE(OpenMidiScoreDocument(&document, "score-notation"));
    CMidiInstrument instrument;
    auto* pChange = new CMidiProgramChange(0);
    pChange->SetProgram(nProgram);
    ASSERT_TRUE(document.GetMidi()->GetPart(0)->GetTrack(0)->GetFirstMeasure()->AddEvent(pChange));
    pChange->SetInstrument(&instrument);
    // Only the score's setting changes between the two descriptions. The event is left alone, so
    // its name must be worked out from the setting on each call.
    document.GetScore()->GetInstrumentTemplates().SetMelodicBank(BANK_GENERAL_MIDI);
    EXPECT_EQ(CMidiInstrumentList(&document).GetBankKind(), BANK_GENERAL_MIDI);
    EXPECT_EQ(pChange->GetDescription(), GetInstrumentName(nProgram, BANK_GENERAL_MIDI));
    document.GetScore()->GetInstrumentTemplates().SetMelodicBank(BANK_MT32);
    EXPECT_EQ(CMidiInstrumentList(&document).GetBankKind(), BANK_MT32);
    EXPECT_EQ(pChange->GetDescription(), GetInstrumentName(nProgram, BANK_MT32));
    EXPECT_EQ(CMidiInstrumentList().GetBankKind(), BANK_GENERAL_MIDI);
    // The instrument is declared after the document and so is destroyed before it. Taking the
    // event out here keeps the document's model from holding an event that points to a destroyed
    // instrument.
    pChange->DetachFromMeasure(pChange->GetMeasure(), true);
}
