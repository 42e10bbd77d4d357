// A measure keeps its events in play order: each event is listed behind
// every event that does not come after it, whatever order the events arrive
// in and whatever left the list before them.
#include "MIDI/Midi.h"
#include "MIDI/MidiEventFactory.h"
#include "MIDI/MidiEventOrder.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiValueEvents.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace qv;

TEST(MidiMeasureTest, EachEventIsListedBehindEveryEventThatDoesNotComeAfterIt)
{
    CMidi midi;
    CMidiPart* pPart = midi.InsertNewPart(0);
    pPart->AppendSystem(true);
    CMidiMeasure* pMeasure = pPart->GetTrack(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);

    // The rule on a plain vector: an event goes behind the last event that
    // it does not come before, searched from the back.
    std::vector<CMidiTrackEvent*> expected;
    const auto place = [&](CMidiTrackEvent* pEvent) {
        auto it = expected.end();
        while (it != expected.begin() && CompareMidiEvents(pEvent, *(it - 1)))
            --it;
        expected.insert(it, pEvent);
    };
    // Every kind the same-time rule orders: note-offs, program changes,
    // sustain pedal releases before presses, other events, the end of track.
    std::mt19937 random(153);
    int nId = 1;
    const auto make = [&](int nTime) {
        CMidiTrackEvent* pEvent = nullptr;
        switch (random() % 6) {
        case 0: pEvent = CreateMidiEvent(nId++, 0x80, 0); break;
        case 1: pEvent = CreateMidiEvent(nId++, 0x90, 0); break;
        case 2: pEvent = CreateMidiEvent(nId++, 0xC0, 0); break;
        case 3: {
            auto* pPedal = new CMidiControlEvent(nId++);
            pPedal->SetController(64);
            pPedal->SetControlValue(random() % 2 != 0 ? 127 : 0);
            pEvent = pPedal;
            break;
        }
        case 4: pEvent = CreateMidiMetaEvent(nId++, 0x01); break;
        default: pEvent = CreateMidiMetaEvent(nId++, 0x2F); break;
        }
        pEvent->SetTimes(nTime, nTime);
        return pEvent;
    };

    // Runs in time order, runs at the bar's start (as the tied pieces of
    // held notes come), events at random times; listed events leave (the
    // last listed among them) or move to another time.
    int nTime = 0;
    for (int step = 0; step < 3000; ++step) {
        const unsigned nChoice = unsigned(random() % 10);
        if (nChoice < 7 || expected.empty()) {
            nTime = step % 400 < 150 ? nTime + int(random() % 2) : step % 400 < 250 ? 0 : int(random() % 40);
            CMidiTrackEvent* pEvent = make(nTime % 40);
            place(pEvent);
            pMeasure->AddEvent(pEvent);
        } else if (nChoice < 9) {
            const size_t nIndex = nChoice == 7 ? size_t(random() % expected.size()) : expected.size() - 1;
            CMidiTrackEvent* pEvent = expected[nIndex];
            expected.erase(expected.begin() + std::ptrdiff_t(nIndex));
            pMeasure->RemoveEvent(pEvent, true);
        } else {
            // InsertEventInOrder searches forward from the list's start.
            CMidiTrackEvent* pEvent = expected[size_t(random() % expected.size())];
            std::erase(expected, pEvent);
            pEvent->SetTimes(int(random() % 40), 0);
            auto it = expected.begin();
            while (it != expected.end() && CompareMidiEvents(*it, pEvent))
                ++it;
            expected.insert(it, pEvent);
            pMeasure->InsertEventInOrder(pEvent, nullptr);
        }
        const std::vector<CMidiTrackEvent*> listed(pMeasure->GetEvents().begin(), pMeasure->GetEvents().end());
        ASSERT_EQ(listed, expected) << "step " << step;
    }
}
