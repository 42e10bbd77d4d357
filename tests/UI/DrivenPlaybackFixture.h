// A fixture for window tests that play a score: the multimedia timer never
// fires, and DriveTo runs the playback callback at explicit times, 10 ms
// apart, handling the window's events after each tick.
#pragma once

#include "MIDI/Playback/MidiPlayback.h"
#include "MIDI/Timer/Timer16.h"
#include "Mac/MacMFC/WinApi/Multimedia.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Mac/MacMFC/Windows/Timers.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace qv::testing {

class DrivenPlaybackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::instance()->installEventFilter(&m_tasks);
        InstallMultimediaTimerHooks();
        GetMultimediaTimerHooks().pfnCreate = [](UINT, UINT, LPTIMECALLBACK, DWORD_PTR, UINT) -> UINT_PTR {
            return 79;
        };
        GetMultimediaTimerHooks().pfnDestroy = [](UINT_PTR) {};
    }
    void TearDown() override
    {
        if (CMidiPlayback* pPlayback = FindMidiPlayback()) {
            pPlayback->Stop();
            pPlayback->SetPlayer(nullptr);
        }
        DeleteMidiPlayback();
        InstallMultimediaTimerHooks();
        QCoreApplication::instance()->removeEventFilter(&m_tasks);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void DriveTo(int nMs)
    {
        for (; m_nMs <= nMs && GetMidiPlayback()->IsPlaying(); m_nMs += 10) {
            Timer16Callback(1, 0, DWORD(m_nMs));
            QCoreApplication::processEvents();
        }
    }

    GlobalEventFilter m_tasks;
    int m_nMs = 0;
};

} // namespace qv::testing
