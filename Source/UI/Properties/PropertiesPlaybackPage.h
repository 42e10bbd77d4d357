// The "Playback" page of a score's preferences: whether measures play locked
// to their time signature, swing of beamed pairs, the randomiser of start
// times and velocities, and whether dynamics act on the active staff line
// only. The two percentage labels follow their sliders while they move.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesPlaybackPage;
}

namespace qv {

class QVQtPropertiesPlaybackPage : public QVQtPropertiesFormPage<Ui::PropertiesPlaybackPage> {
public:
    static constexpr StringId kTitle = 53017;
    QVQtPropertiesPlaybackPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesPlaybackPage() override;
};

} // namespace qv
