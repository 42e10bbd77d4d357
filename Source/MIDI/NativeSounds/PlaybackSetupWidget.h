// A settings page of the playback set-up: the device dialog loads every
// page when it opens and has it store its controls on Apply and OK.
#pragma once

namespace qv {

class IPlaybackSetupWidget {
public:
    virtual ~IPlaybackSetupWidget() = default;
    // Writes the page's controls into the settings it shows.
    virtual void Save() = 0;
    // Sets the controls from those settings.
    virtual void Load() = 0;
};

} // namespace qv
