// The "Text symbols" page of a score's preferences: font family, bold,
// italic, underline and size in per cent for seven kinds of text the score
// draws, and a button that opens the score's text styles while the dialog
// stays open. Each size is edited in a spin box whose text a hidden line
// edit, which carries the property, keeps.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesTextSymbolsPage;
}

namespace qv {

class QVQtPropertiesTextSymbolsPage : public QVQtPropertiesFormPage<Ui::PropertiesTextSymbolsPage> {
public:
    static constexpr StringId kTitle = 54005;
    QVQtPropertiesTextSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesTextSymbolsPage() override;
};

} // namespace qv
