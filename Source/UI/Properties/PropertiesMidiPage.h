// The "Midi" page: the default instruments of recognised staves by the
// number of staves of their part, and the colour of each of the 16 MIDI
// channels.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesMidiPage;
}

namespace qv {

class QVQtPropertiesMidiPage : public QVQtPropertiesFormPage<Ui::PropertiesMidiPage> {
public:
    static constexpr StringId kTitle = 50005;
    QVQtPropertiesMidiPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesMidiPage() override;
};

} // namespace qv
