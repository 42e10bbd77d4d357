// The "Color settings" page: the colours of scores on screen (voices, hidden
// symbols and voices, selections, highlights, margins, slurs, page
// backgrounds), each with a "Change" button and a swatch, and whether
// printing keeps them.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesColorPage;
}

namespace qv {

class QVQtPropertiesColorPage : public QVQtPropertiesFormPage<Ui::PropertiesColorPage> {
public:
    static constexpr StringId kTitle = 50001;
    QVQtPropertiesColorPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesColorPage() override;
};

} // namespace qv
