// The banner at the top of the score pane of a drum pattern being edited as
// a score: "Open Map" (the percussion map) and "Save Pattern" (the automatic
// drum track pattern) are the commands of the registry and follow their
// enabled state; Cancel hides the banner, which stays alive to be shown
// again. GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include <QtWidgets/QWidget>

class QAbstractButton;

namespace qv {

class CDrumPatternBanner : public QWidget, public QVQtFormWidgetBase {
public:

    explicit CDrumPatternBanner(QWidget* pParent);
    ~CDrumPatternBanner() override;

    // Ties the button to the registry's action of the command: a click
    // triggers it and the button is enabled as the action is, now and when
    // it changes. A command without action leaves the button disabled.
    static void BindButtonToCommand(QAbstractButton* pButton, int nID);
};

} // namespace qv
