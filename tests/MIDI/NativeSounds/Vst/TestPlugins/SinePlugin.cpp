// A sine instrument: a note-on sounds a sine of the note's equal-tempered
// pitch (A4 = 440 Hz) at half the velocity's share of full scale, until its
// note-off. One voice; a later note takes over.
#include "TestPlugin.h"

#include <cmath>

namespace qv::vst::test {
namespace {

// Plays one sine voice whose state is shared by two callbacks: SineDispatch sets pitch, level and
// sample rate from what the host sends, and SineProcess turns them into samples block by block.
// Both reach the instance from the AEffect through TestPlugin::Of. The entry point creates the
// instance and effClose deletes it, so the effect must not be used after that.
struct SinePlugin : TestPlugin {
    double dFrequency = 0.0;
    // Carried from block to block, so the wave goes on without a jump at block edges.
    double dPhase = 0.0;
    float fLevel = 0.0f;
    // -1 means no key is held; keys are masked to 0..127, so none can match it.
    int nNote = -1;
    float fSampleRate = 44100.0f;

    explicit SinePlugin(HostCallback pfnHost);
};

intptr_t SineDispatch(AEffect* pEffect, int32_t nOpcode, int32_t, intptr_t, void* pPtr, float fOpt)
{
    SinePlugin* pPlugin = TestPlugin::Of<SinePlugin>(pEffect);
    switch (nOpcode) {
    case effClose:
        delete pPlugin;
        return 1;
    case effSetSampleRate:
        pPlugin->fSampleRate = fOpt;
        return 1;
    case effGetEffectName:
        WriteText(pPtr, "Quavermill Test Sine");
        return 1;
    case effGetPlugCategory:
        return kPlugCategorySynth;
    case effProcessEvents: {
        const auto* pEvents = static_cast<const VstEvents*>(pPtr);
        for (int i = 0; i < pEvents->numEvents; ++i) {
            // The cast below is valid only for MIDI events, so other types are skipped first.
            if (pEvents->events[i]->type != kVstMidiType)
                continue;
            const auto* pMidi = reinterpret_cast<const VstMidiEvent*>(pEvents->events[i]);
            // Drops the channel nibble, so notes on any channel play the voice.
            const int nStatus = pMidi->midiData[0] & 0xF0;
            const int nKey = pMidi->midiData[1] & 0x7F;
            const int nVelocity = pMidi->midiData[2] & 0x7F;
            // A note-on with velocity 0 counts as a note-off and falls to the branch below.
            if (nStatus == 0x90 && nVelocity > 0) {
                pPlugin->nNote = nKey;
                // Key 69 gives 440 Hz, key 81 gives 880 and key 60 about 261.6.
                pPlugin->dFrequency = 440.0 * std::pow(2.0, (nKey - 69) / 12.0);
                pPlugin->fLevel = 0.5f * float(nVelocity) / 127.0f;
            } else if ((nStatus == 0x80 || nStatus == 0x90) && nKey == pPlugin->nNote) {
                // Reached only for the sounding key: after 60 then 64, releasing 60 leaves 64
                // playing.
                pPlugin->fLevel = 0.0f;
                pPlugin->nNote = -1;
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}

void SineProcess(AEffect* pEffect, float**, float** ppOutputs, int32_t nFrames)
{
    SinePlugin* pPlugin = TestPlugin::Of<SinePlugin>(pEffect);
    // Radians per sample: 440 Hz at 44100 gives about 0.0627, or roughly 100 samples a cycle.
    const double dStep = 2.0 * M_PI * pPlugin->dFrequency / pPlugin->fSampleRate;
    for (int32_t i = 0; i < nFrames; ++i) {
        const float fSample = pPlugin->fLevel * float(std::sin(pPlugin->dPhase));
        // Wrapping at a full turn keeps the phase small, so precision does not fade in long notes.
        pPlugin->dPhase = std::fmod(pPlugin->dPhase + dStep, 2.0 * M_PI);
        ppOutputs[0][i] = fSample;
        ppOutputs[1][i] = fSample;
    }
}

SinePlugin::SinePlugin(HostCallback pfnHost)
    : TestPlugin(pfnHost, &SineDispatch, &SineProcess, 0, 2, effFlagsCanReplacing | effFlagsIsSynth)
{
}

} // namespace
} // namespace qv::vst::test

QV_TEST_PLUGIN_EXPORT qv::vst::AEffect* VSTPluginMain(qv::vst::HostCallback pfnHost)
{
    return &(new qv::vst::test::SinePlugin(pfnHost))->effect;
}
