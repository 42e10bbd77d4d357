// The playback set-up's page of the VST device: the known instrument
// plug-ins (property 8374), of which the one highlighted when the page is
// saved becomes the one the device plays (the top of property 1824). Add
// probes a library the user chooses and refuses, with a message, one that
// is no VST instrument. GUI thread only.
#pragma once

#include "MIDI/NativeSounds/NativePluginsManagerWidget.h"
#include "MIDI/NativeSounds/Vst/VstPluginsModel.h"

#include <optional>

namespace qv {

// Asks for a library ("Open", VST plug-ins) and probes it under the wait
// cursor: its entry, or none when the user cancelled or (the refusal shown)
// it is no VST instrument.
std::optional<CVstPluginsModel::VstPlugin> ChooseVstInstrument();

class CVstPluginsManageWidget : public CNativePluginsManagerWidget {
    Q_OBJECT
public:
    explicit CVstPluginsManageWidget(QWidget* pParent = nullptr);
    ~CVstPluginsManageWidget() override;

protected:
    bool BindModels() override;
    void Add() override;
    void Defaults() override;

private:
    CVstPluginsModel m_known;
    CVstPluginsModel m_inUse;
};

} // namespace qv
