// The playback set-up's page of a FluidSynth device: its volume, MIDI bank
// select and chorus, and the one soundfont it plays, chosen from the
// soundfont library. The page edits device 1 until the device dialog binds
// it to another device's properties. Nothing is stored before Save.
// GUI thread only.
#pragma once

#include "MIDI/NativeSounds/FluidSynthSettings.h"
#include "MIDI/NativeSounds/PlaybackSetupWidget.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"

namespace Ui {
class CFluidSynthPlaybackSetupWidget;
}

namespace qv {

class CFluidSynthPlaybackSetupWidget : public QVQtFormWidget, public IPlaybackSetupWidget {
    Q_OBJECT
public:
    explicit CFluidSynthPlaybackSetupWidget(QWidget* pParent = nullptr);
    ~CFluidSynthPlaybackSetupWidget() override;

    void Save() override;
    void Load() override;
    // Shows another device: its settings and soundfont-list properties.
    void SetDeviceProperties(PropertyId nSettingsProperty, PropertyId nSoundfontsProperty);

    PropertyId GetSettingsProperty() const { return m_settings.GetPropertyId(); }

private:
    Ui::CFluidSynthPlaybackSetupWidget* Form();
    // Fills the soundfont list from the library and selects the device's
    // soundfont, else the first one.
    void FillSoundfonts();
    void OnSoundfontLibrary();

    CFluidSynthSoundfontsManager m_library;
    CFluidSynthSettingsManager m_settings;
    CFluidSynthSoundfontsManager m_soundfonts;
};

} // namespace qv
