// The "Chord symbols" page of a score's preferences: how chord symbols show
// (name, fretboard or both), the size of chord diagrams, and the font,
// colour, style and size of chord names.
#pragma once

#include "UI/Properties/PropertiesPage.h"

namespace Ui {
class PropertiesChordSymbolsPage;
}

namespace qv {

class QVQtPropertiesChordSymbolsPage : public QVQtPropertiesFormPage<Ui::PropertiesChordSymbolsPage> {
public:
    static constexpr StringId kTitle = 53000;
    QVQtPropertiesChordSymbolsPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesChordSymbolsPage() override;
};

} // namespace qv
