// What the MIDI model asks of playback. The model lies in the score model's
// library and playback above it, so the model reaches playback only through
// this interface, which playback installs as soon as it makes anything the
// model would have to ask about: a player, the program-wide playback or a
// built-in sound device. Until then nothing plays a model and no output
// holds its channels, which is what the model assumes without a playback.
#pragma once

namespace qv {

class CMidi;
class CMidiTrackEvent;

class IMidiModelPlayback {
public:
    virtual ~IMidiModelPlayback() = default;
    // The model goes or changes its structure: whatever plays it stops and
    // lets go of it.
    virtual void StopModel(CMidi* pMidi) = 0;
    // An event leaves its measure (and is perhaps deleted): what plays may
    // no longer name it.
    virtual void ForgetEvent(const CMidiTrackEvent* pEvent) = 0;
    // The model is the one the program-wide playback plays now.
    virtual bool IsPlaying(const CMidi* pMidi) const = 0;
    // It plays in scrub mode: the position follows a pointer.
    virtual bool IsScrubbing(const CMidi* pMidi) const = 0;
    // An output plays each channel as the score gives it (the instrument
    // plug-in), so no channel may be moved.
    virtual bool OutputKeepsChannels() const = 0;
};

// The playback the model asks, or null; the caller keeps ownership.
void SetMidiModelPlayback(IMidiModelPlayback* pPlayback);
IMidiModelPlayback* GetMidiModelPlayback();

} // namespace qv
