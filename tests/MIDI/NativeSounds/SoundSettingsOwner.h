// An application property set holding the sound devices' stored defaults (the
// FluidSynth settings and the soundfont lists), installed as the application's
// for the owner's life, so code under test reads them as the program would.
#pragma once

#include "MIDI/NativeSounds/FluidSynthSettings.h"

namespace qv::test {

class SoundSettingsOwner : public IPropertiesOwner {
public:
    SoundSettingsOwner()
    {
        CreateOwnerSet(FALSE);
        for (PropertyId nId : kPropFluidSynthSettings)
            RegisterFluidSynthSettingsDefault(*this, nId);
        RegisterSoundfontDefaults(*this);
        m_pPrevious = GetAppPointerSlot();
        GetAppPointerSlot() = this;
    }
    ~SoundSettingsOwner() override { GetAppPointerSlot() = m_pPrevious; }
    SoundSettingsOwner(const SoundSettingsOwner&) = delete;
    SoundSettingsOwner& operator=(const SoundSettingsOwner&) = delete;

private:
    IPropertiesOwner* m_pPrevious = nullptr;
};

} // namespace qv::test
