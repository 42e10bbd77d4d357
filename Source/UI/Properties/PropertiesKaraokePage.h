// The "Karaoke settings" page: the colours of the karaoke view (the form's
// dark-theme column stays hidden), dashes and underlines, scrolling lyrics
// or a bouncing ball, the ball's frequency and the text size.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesKaraokePage;
}

namespace qv {

class QVQtPropertiesKaraokePage : public QVQtPropertiesFormPage<Ui::PropertiesKaraokePage> {
public:
    static constexpr StringId kTitle = 51007;
    QVQtPropertiesKaraokePage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesKaraokePage() override;
};

} // namespace qv
