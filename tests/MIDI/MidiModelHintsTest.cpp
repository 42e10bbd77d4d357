// The structure hints a document's MIDI model sends its MIDI views: parts
// and tracks about to leave and gone, inserted, and the instruments with
// notes in a track; what each hint names and when it comes.
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiModelHints.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Shell/Quavermill4Doc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

// What one hint said, with the state of the model as it arrived.
struct SentHint {
    int nCode;
    void* pObject;    // the part or track the hint names; null for none
    int nId;          // the id the hint carries; -1 for none
    bool bInModel;    // the part or track was in the model when it came
};

std::vector<SentHint>* s_pSent = nullptr;
CMidi* s_pWatched = nullptr;

void RecordHint(IScoreDocument*, int nHint, CHint* pHint)
{
    if (s_pSent == nullptr)
        return;
    SentHint sent{nHint, nullptr, -1, false};
    if (const auto* p = dynamic_cast<CMidiPartRemoveHint*>(pHint)) {
        sent = {nHint, p->GetPart(), p->GetPartId(), s_pWatched->IndexOfPart(p->GetPart()) >= 0};
        EXPECT_EQ(p->GetKind(), nHint);
    } else if (const auto* p = dynamic_cast<CMidiPartInsertHint*>(pHint)) {
        sent = {nHint, p->GetPart(), -1, s_pWatched->IndexOfPart(p->GetPart()) >= 0};
    } else if (const auto* p = dynamic_cast<CMidiTrackRemoveHint*>(pHint)) {
        sent = {nHint, p->GetTrack(), p->GetTrackId(), p->GetTrack()->GetPart()->IndexOfTrack(p->GetTrack()) >= 0};
        EXPECT_EQ(p->GetKind(), nHint);
    } else if (const auto* p = dynamic_cast<CMidiTrackInsertHint*>(pHint)) {
        sent = {nHint, p->GetTrack(), -1, p->GetTrack()->GetPart()->IndexOfTrack(p->GetTrack()) >= 0};
    } else {
        EXPECT_EQ(pHint, nullptr) << nHint;
    }
    s_pSent->push_back(sent);
}

class MidiModelHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pfnPrevious = SetMidiViewNotifier(&RecordHint);
        m_midi.Reset(&m_document);
        s_pSent = &m_sent;
        s_pWatched = &m_midi;
    }
    void TearDown() override
    {
        s_pSent = nullptr;
        SetMidiViewNotifier(m_pfnPrevious);
    }
    // The hints sent by the step, in their order.
    template <typename Fn>
    std::vector<SentHint> Sent(Fn step)
    {
        m_sent.clear();
        step();
        return m_sent;
    }

    MidiViewNotifier m_pfnPrevious = nullptr;
    std::vector<SentHint> m_sent;
    CMidiInstrument m_piano;  // outlive the model's notes
    CMidiInstrument m_violin;
    CQuavermill4Doc m_document;
    CMidi m_midi;
};

void ExpectHints(const std::vector<SentHint>& sent, const std::vector<SentHint>& expected, const char* pszStep)
{
    ASSERT_EQ(sent.size(), expected.size()) << pszStep;
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].nCode, expected[i].nCode) << pszStep << " #" << i;
        EXPECT_EQ(sent[i].pObject, expected[i].pObject) << pszStep << " #" << i;
        EXPECT_EQ(sent[i].nId, expected[i].nId) << pszStep << " #" << i;
        EXPECT_EQ(sent[i].bInModel, expected[i].bInModel) << pszStep << " #" << i;
    }
}

CMidiNote* AddNote(CMidiMeasure* pMeasure, int nId, CMidiInstrument* pInstrument)
{
    auto* pNote = new CMidiNote(nId, 60);
    pNote->SetTimes(0, 0);
    pNote->SetInstrument(pInstrument);
    pMeasure->AddEvent(pNote);
    return pNote;
}

} // namespace

TEST_F(MidiModelHintsTest, PartsAndTracksAnnounceTheirComingAndGoing)
{
    CMidiPart* pPart = nullptr;
    std::vector<SentHint> sent = Sent([&] { pPart = m_midi.InsertNewPart(0); });
    ASSERT_NE(pPart, nullptr);
    // The part first, then the control track its reset makes.
    ExpectHints(sent, {{9, pPart, -1, true}, {6, pPart->GetTrack(0), -1, true}}, "new part");

    auto* pTrack = new CMidiTrack(41, pPart, false);
    ExpectHints(Sent([&] { pPart->AppendTrack(pTrack); }), {{6, pTrack, -1, true}}, "track appended");
    pPart->AppendSystem(true);

    // Hint 4 while the track is still in its part, hint 5 once it left (it
    // is deleted only afterwards).
    ExpectHints(Sent([&] { EXPECT_TRUE(pPart->RemoveTrack(pTrack, true)); }),
                {{4, pTrack, 41, true}, {5, pTrack, 41, false}}, "track removed");
    CMidiTrack stray(42, nullptr, false);
    ExpectHints(Sent([&] { EXPECT_FALSE(pPart->RemoveTrack(&stray, false)); }), {}, "missing track");

    CMidiPart* pSecond = nullptr;
    sent = Sent([&] { pSecond = m_midi.InsertNewPart(1); });
    ASSERT_EQ(sent.size(), 2u);
    const int nSecondId = pSecond->GetId();
    ExpectHints(Sent([&] { m_midi.RemovePart(pSecond, true); }),
                {{7, pSecond, nSecondId, true}, {8, pSecond, nSecondId, false}}, "part removed");
    CMidiPart stranger(77, nullptr);
    ExpectHints(Sent([&] { m_midi.RemovePart(&stranger, false); }), {}, "missing part");
}

TEST_F(MidiModelHintsTest, ATracksSetOfInstrumentsWithNotesIsAnnouncedAsItChanges)
{
    CMidiPart* pPart = m_midi.InsertNewPart(0);
    auto* pTrack = new CMidiTrack(1, pPart, false);
    pPart->AppendTrack(pTrack);
    pPart->AppendSystem(true);
    CMidiMeasure* pMeasure = pTrack->GetFirstMeasure();
    ASSERT_NE(pMeasure, nullptr);

    CMidiNote* pFirst = nullptr;
    CMidiNote* pSecond = nullptr;
    ExpectHints(Sent([&] { pFirst = AddNote(pMeasure, 10, &m_piano); }), {{19, nullptr, -1, false}}, "first piano note");
    ExpectHints(Sent([&] { pSecond = AddNote(pMeasure, 11, &m_piano); }), {}, "second piano note");
    ExpectHints(Sent([&] { AddNote(pMeasure, 12, &m_violin); }), {{19, nullptr, -1, false}}, "first violin note");
    ExpectHints(Sent([&] { pMeasure->RemoveEvent(pFirst, true); }), {}, "a piano note is left");
    ExpectHints(Sent([&] { pMeasure->RemoveEvent(pSecond, true); }), {{19, nullptr, -1, false}}, "last piano note");
}

TEST_F(MidiModelHintsTest, AModelWithoutDocumentOrNotifierSendsNothing)
{
    CMidi standAlone;
    ExpectHints(Sent([&] {
                    CMidiPart* pPart = standAlone.InsertNewPart(0);
                    pPart->AppendTrack(new CMidiTrack(1, pPart, false));
                    standAlone.RemoveAllParts();
                }),
                {}, "stand-alone model");

    SetMidiViewNotifier(nullptr);
    ExpectHints(Sent([&] { m_midi.InsertNewPart(0); }), {}, "no notifier");
}
