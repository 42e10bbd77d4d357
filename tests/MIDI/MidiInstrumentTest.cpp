// A staff's voice instrument follows the staff's instrument template until
// it has values of its own; a free instrument plays its own.
#include "MIDI/MidiInstrument.h"
#include "Quavermill4Doc.h"
#include "Score/InstrumentTemplates.h"
#include "Score/Operations/Transaction.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(MidiInstrumentTest, StaffInstrumentFollowsItsTemplate)
{
    CQuavermill4Doc document;
    auto* pScore = new CScore;
    document.SetScore(pScore);
    CTransaction* pTransaction = document.CreateTransaction();
    CPart* pPart = pScore->InsertPartUndoable(pTransaction, 0);
    ASSERT_NE(pPart, nullptr);
    CStaff* pStaff = pPart->GetSystemManager()->GetStaff(0);
    ASSERT_GT(pScore->GetInstrumentTemplates().GetCount(), 3);
    InstrumentTemplate& drums = pScore->GetInstrumentTemplates().GetTemplate(3);
    drums.program = 40;
    drums.transposition = -2;
    drums.percussion = 1;
    pStaff->SetTemplate(3);
    pStaff->SetName("Kit");

    CMidiInstrument* pVoice = pStaff->GetVoiceInstrument(0);
    ASSERT_NE(pVoice, nullptr);
    EXPECT_EQ(pVoice->GetProgram(), 40);
    EXPECT_EQ(pVoice->GetTransposition(), -2);
    EXPECT_FALSE(pVoice->HasOwnProgram());
    EXPECT_FALSE(pVoice->HasOwnTransposition());
    EXPECT_TRUE(pVoice->IsPercussion()); // the template decides, not the own flag
    EXPECT_FALSE(pVoice->IsOwnPercussion());
    EXPECT_STREQ(pVoice->GetName().GetString(), "Kit");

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
