// The MIDI clipboard's copies: the marked events of a track or a part go
// into a model of the clipboard's own, a tied note as one note of the
// chain's length, with instruments of its own that outlive the source; a
// copy of nothing copyable keeps the old content for a track.
#include "MIDI/Midi.h"
#include "MIDI/MidiClipboard.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiInstrumentList.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// A part of four 4/4 bars (480 ticks) with its control track and two
// ordinary tracks, the notes on an instrument of channel 3.
struct MidiClipboardTestModel {
    std::unique_ptr<CMidi> pMidi = std::make_unique<CMidi>();
    CMidiPart* pPart = nullptr;
    CMidiInstrument* pInstrument = nullptr;

    MidiClipboardTestModel()
    {
        CMidiInstrumentList* pList = pMidi->MakeOwnInstrumentList();
        pInstrument = new CMidiInstrument;
        pInstrument->SetChannel(3);
        pInstrument->SetChannelLocked(true);
        pInstrument->SetProgram(40);
        pList->Add(pInstrument);
        pPart = pMidi->InsertNewPart(0);
        for (int i = 0; i < 2; ++i)
            pPart->AppendTrack(new CMidiTrack(0, pPart, false));
        for (int i = 0; i < 4; ++i)
            pPart->AppendSystem(true);
    }
    CMidiNote* AddNote(int nTrack, int nTick, int nLength, int nPitch)
    {
        auto* pNote = new CMidiNote(100 + nTick + nTrack, nPitch, 80);
        CMidiTrack* pTrack = pPart->GetTrack(nTrack);
        pTrack->MoveEventTo(pNote, nTick, false);
        pNote->SetInstrument(pInstrument);
        pTrack->SetNoteDuration(pNote, nLength);
        pNote->SetDurations(pNote->GetDuration(), pNote->GetDuration());
        return pNote;
    }
};

std::vector<CMidiNote*> ClipboardNotes(const CMidiClipboard& clipboard)
{
    std::vector<CMidiNote*> notes;
    const CMidiPart* pPart = clipboard.GetContent()->GetPart(0);
    for (int nTrack = 0; nTrack < pPart->GetTrackCount(); ++nTrack) {
        for (CMidiMeasure* p = pPart->GetTrack(nTrack)->GetFirstMeasure(); p != nullptr; p = p->GetNext()) {
            for (CMidiTrackEvent* pEvent : p->GetEvents()) {
                if (auto* pNote = dynamic_cast<CMidiNote*>(pEvent))
                    notes.push_back(pNote);
            }
        }
    }
    return notes;
}

TEST(MidiClipboardTest, ATrackCopyTakesItsMarkedNotesATiedChainAsOneNote)
{
    CMidiClipboard clipboard;
    EXPECT_TRUE(clipboard.IsEmpty());
    {
        MidiClipboardTestModel model;
        CMidiNote* pTied = model.AddNote(1, 480 + 300, 900, 64); // from bar 2 over bar 3 into bar 4
        ASSERT_NE(pTied->GetTieNext(), nullptr);
        CMidiNote* pOther = model.AddNote(1, 480 + 60, 60, 67);
        model.AddNote(1, 0, 120, 60); // not marked
        for (CMidiNote* p = pTied; p != nullptr; p = p->GetTieNext())
            p->SetMarked();
        pOther->SetMarked();

        ASSERT_TRUE(clipboard.CopyTrack(model.pPart->GetTrack(1)));
        EXPECT_FALSE(clipboard.IsEmpty());
        EXPECT_EQ(clipboard.GetFirstTrackIndex(), 1);
        const CMidiPart* pCopy = clipboard.GetContent()->GetPart(0);
        EXPECT_EQ(pCopy->GetSystemCount(), 3); // bars 2 to 4
        EXPECT_EQ(pCopy->GetTrackCount(), 2);  // the control track and the copy
        const std::vector<CMidiNote*> notes = ClipboardNotes(clipboard);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0]->GetPitch(), 67);
        EXPECT_EQ(notes[1]->GetPitch(), 64);
        EXPECT_EQ(notes[1]->GetNominalDuration(), 900);
        EXPECT_EQ(notes[1]->GetNominalTime(), 300); // bar 2 of the source is the clipboard's first
        EXPECT_EQ(clipboard.GetStart(), 60);
        EXPECT_EQ(clipboard.GetLength(), 300 + 900 - 60);
    }
    // The source is gone; the copies keep instruments of their own.
    const std::vector<CMidiNote*> notes = ClipboardNotes(clipboard);
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_NE(notes[0]->GetInstrument(), nullptr);
    EXPECT_EQ(notes[0]->GetInstrument()->GetChannel(), 3);
    EXPECT_EQ(notes[0]->GetInstrument()->GetProgramByte(), 40);
    EXPECT_EQ(notes[0]->GetInstrument(), notes[1]->GetInstrument());
}

TEST(MidiClipboardTest, NothingCopyableKeepsTheTrackContentButAPartCopyStands)
{
    CMidiClipboard clipboard;
    MidiClipboardTestModel model;
    model.AddNote(1, 0, 120, 60)->SetMarked();
    ASSERT_TRUE(clipboard.CopyTrack(model.pPart->GetTrack(1)));
    ASSERT_EQ(ClipboardNotes(clipboard).size(), 1u);

    // Only the continuation of a tied note is marked: it is not copied.
    CMidiNote* pTied = model.AddNote(2, 300, 400, 62);
    ASSERT_NE(pTied->GetTieNext(), nullptr);
    pTied->GetTieNext()->SetMarked();
    EXPECT_FALSE(model.pPart->GetTrack(1)->GetFirstMeasure()->GetEvents().empty());
    EXPECT_FALSE(clipboard.CopyTrack(model.pPart->GetTrack(2)));
    EXPECT_EQ(ClipboardNotes(clipboard).size(), 1u); // the old content

    // The part copy over the same marks: the marked first note of track 1
    // and the continuation on track 2; measures of both tracks, one note.
    ASSERT_TRUE(clipboard.CopyPart(model.pPart));
    EXPECT_EQ(clipboard.GetFirstTrackIndex(), 1);
    EXPECT_EQ(clipboard.GetContent()->GetPart(0)->GetTrackCount(), 3);
    EXPECT_EQ(clipboard.GetContent()->GetPart(0)->GetSystemCount(), 2);
    EXPECT_EQ(ClipboardNotes(clipboard).size(), 1u);

    // Nothing marked at all: no copy.
    model.pMidi->ClearMarkedAll(true);
    EXPECT_FALSE(clipboard.CopyPart(model.pPart));
    EXPECT_FALSE(clipboard.IsEmpty());
}

} // namespace
