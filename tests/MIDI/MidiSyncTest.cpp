// The pairs between score objects and MIDI objects, and a model attached to
// a score.
#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/Score.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

class MidiSyncTestObject : public CMidiObject {
public:
    MidiSyncTestObject() : CMidiObject(1) {}
};

} // namespace

TEST(MidiSyncTest, LinksStayPairedOnBothSides)
{
    CScoreObject s1(MakeTag("meas"), 1), s2(MakeTag("meas"), 2);
    MidiSyncTestObject m1, m2;

    m1.LinkScoreObject(&s1);
    EXPECT_EQ(s1.GetMidiPartner(), &m1);
    m1.LinkScoreObject(&s1); // already paired: nothing changes
    s1.LinkMidiGroup(&m1);
    EXPECT_EQ(m1.GetScorePartner(), &s1);

    // The MIDI side takes another score object: the former one lets go too.
    m1.LinkScoreObject(&s2);
    EXPECT_EQ(m1.GetScorePartner(), &s2);
    EXPECT_EQ(s2.GetMidiPartner(), &m1);
    EXPECT_EQ(s1.GetMidiPartner(), nullptr);

    // A score object taken by another MIDI object leaves its former one.
    m2.LinkScoreObject(&s2);
    EXPECT_EQ(m1.GetScorePartner(), nullptr);
    EXPECT_EQ(s2.GetMidiPartner(), &m2);

    // Unlink clears both sides; a second Unlink answers null.
    EXPECT_EQ(m2.Unlink(), &s2);
    EXPECT_EQ(s2.GetMidiPartner(), nullptr);
    EXPECT_EQ(m2.Unlink(), nullptr);

    // After a relink the destroyed MIDI object is named by nobody.
    {
        MidiSyncTestObject shortLived;
        shortLived.LinkScoreObject(&s1);
        shortLived.LinkScoreObject(&s2);
        shortLived.LinkScoreObject(nullptr);
        shortLived.LinkScoreObject(&s1);
    }
    EXPECT_EQ(s1.GetMidiPartner(), nullptr);
    EXPECT_EQ(s2.GetMidiPartner(), nullptr);
}

TEST(MidiSyncTest, TypedPartnersAnswerNullForAnotherClass)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    CScoreObject notAStaff(MakeTag("meas"), 5);
    pPart->GetTrack(0)->LinkScoreObject(&notAStaff);
    EXPECT_EQ(pPart->GetTrack(0)->GetStaff(), nullptr);
    EXPECT_EQ(pPart->GetScorePart(), nullptr);
    EXPECT_EQ(midi.GetScore(), nullptr);
    // The name is the track's own when it has no staff.
    pPart->GetTrack(0)->SetName("Control");
    EXPECT_STREQ(pPart->GetTrack(0)->GetName().GetString(), "Control");
}

TEST(MidiSyncTest, AttachingAScorePairsTheModelAndTakesItsSettings)
{
    CScore score;
    score.GetFirstOutputLevels().fill(0x8000);
    score.GetSecondOutputLevels().fill(0x4000);
    score.GetFirstOutputLevels()[31] = 0x1234;
    auto pMidi = std::make_unique<CMidi>();
    pMidi->SetDivision(480);

    pMidi->AttachScore(&score);
    EXPECT_EQ(pMidi->GetScore(), &score);
    EXPECT_EQ(score.GetMidi(), pMidi.get());
    EXPECT_EQ(pMidi->GetDivision(), CMidi::kScoreDivision);
    EXPECT_EQ(pMidi->GetPortVolumeLeft(0), 0x8000);
    EXPECT_EQ(pMidi->GetPortVolumeLeft(31), 0x1234);
    EXPECT_EQ(pMidi->GetPortVolumeRight(5), 0x4000);
    ASSERT_NE(pMidi->GetTempoEvent(), nullptr);
    EXPECT_EQ(pMidi->GetTempoEvent()->GetMicrosecondsPerQuarter(), 60000000 / score.GetDefaultTempoValue());

    // The same score again rebuilds nothing.
    CMidiPart* pPart = pMidi->InsertNewPart(0);
    pMidi->AttachScore(&score);
    EXPECT_EQ(pMidi->GetPart(0), pPart);
    // The tempo event sits in the control track and goes with it.
    pPart->AppendSystem(true);
    pMidi->EnsureTempoEvent();
    EXPECT_EQ(pMidi->GetTempoEventAt(1), pMidi->GetTempoEvent());
    pMidi->RemoveAllParts();
    ASSERT_NE(pMidi->GetTempoEvent(), nullptr); // made again, detached
    EXPECT_EQ(pMidi->GetTempoEvent()->GetMeasure(), nullptr);

    // Without a score the model stands alone and keeps its parts.
    pMidi->InsertNewPart(0);
    pMidi->AttachScore(nullptr);
    EXPECT_EQ(score.GetMidi(), nullptr);
    EXPECT_EQ(pMidi->GetPartCount(), 1);

    // Whichever side goes first, the other is left unpaired.
    pMidi->AttachScore(&score);
    pMidi.reset();
    EXPECT_EQ(score.GetMidi(), nullptr);
}
