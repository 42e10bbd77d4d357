/*
 * Builds the banner's form and wires its buttons: two drive registry commands through
 * BindButtonToCommand, and Cancel merely hides the widget.
 */
#include "UI/DrumPatternBanner.h"

#include "Ids/CommandIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"

#include "ui_DrumPatternBanner.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

namespace qv {

CDrumPatternBanner::CDrumPatternBanner(QWidget* pParent)
    : QWidget(pParent)
    , QVQtFormWidgetBase(new QVQtDialogUIImpl<Ui::CDrumPatternBanner>)
{
    SetupForm(this);
    QMetaObject::connectSlotsByName(this);
    auto* pForm = GetForm<Ui::CDrumPatternBanner>();
    BindButtonToCommand(pForm->btnSavePattern, ID_DRUM_TRACK_PATTERN);
    BindButtonToCommand(pForm->btnOpenMap, ID_PERCUSSION_MAP);
    connect(pForm->btnCancel, &QPushButton::clicked, this, &QWidget::hide);
}

CDrumPatternBanner::~CDrumPatternBanner() = default;

void CDrumPatternBanner::BindButtonToCommand(QAbstractButton* pButton, int nID)
{
    if (pButton == nullptr)
        return;
    QVQtAction* pAction = GetCommandRegistry().FindAction(nID);
    if (pAction == nullptr) {
        // A command nobody answers yet is not offered.
        pButton->setEnabled(false);
        // No connection is made on this path, so an action registered later does not enable the
        // button.
        return;
    }
    QPointer<QVQtAction> pGuarded(pAction);
    connect(pButton, &QAbstractButton::clicked, pAction, [pGuarded] {
        if (pGuarded != nullptr)
            pGuarded->trigger();
    });
    // With pButton as the context object Qt drops this connection when the button dies, so the
    // lambda never uses a dead pointer.
    connect(pAction, &QAction::changed, pButton, [pButton, pGuarded] {
        if (pGuarded != nullptr)
            pButton->setEnabled(pGuarded->isEnabled());
    });
    // The signal reports only later changes, so the present state is copied once here.
    pButton->setEnabled(pAction->isEnabled());
}

} // namespace qv
