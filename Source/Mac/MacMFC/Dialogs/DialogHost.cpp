#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"

#include <QtGui/QKeyEvent>

namespace qv {

// ------------------------------------------------------------ CSignalBlocker

bool CSignalBlocker::IsSkipped(const QObject* pObject)
{
    if (pObject == nullptr)
        return true;
    // The spin box's buddy edit feeds the spin value through its signals.
    return qobject_cast<const QVQtSpinBox*>(pObject->parent()) != nullptr;
}

CSignalBlocker::CSignalBlocker(std::initializer_list<QObject*> objects)
    : CSignalBlocker(std::vector<QObject*>(objects))
{
}

CSignalBlocker::CSignalBlocker(std::vector<QObject*> objects) : m_objects(std::move(objects))
{
    for (QObject* pObject : m_objects)
        if (!IsSkipped(pObject))
            pObject->blockSignals(true);
}

CSignalBlocker::CSignalBlocker(QObject* pObject) : CSignalBlocker({pObject}) {}

CSignalBlocker::~CSignalBlocker()
{
    for (QObject* pObject : m_objects)
        if (!IsSkipped(pObject))
            pObject->blockSignals(false);
}

// ------------------------------------------------------------ form holders

QVQtUI::~QVQtUI() = default;

QVQtFormWidgetBase::QVQtFormWidgetBase(QVQtUI* pUI) : m_pUI(pUI) {}

QVQtFormWidgetBase::~QVQtFormWidgetBase() = default;

QVQtUI* QVQtFormWidgetBase::GetUI()
{
    return m_pUI.get();
}

const QVQtUI* QVQtFormWidgetBase::GetUI() const
{
    return m_pUI.get();
}

void QVQtFormWidgetBase::SetupForm(QWidget* pWidget)
{
    if (m_pUI)
        m_pUI->setupUi(pWidget);
}

// ------------------------------------------------------------ QVQtDialog

QVQtDialog::QVQtDialog(QVQtDialogUI* pUI, QWidget* pParent, CDialog* pOwner)
    : QDialog(pParent), QVQtFormWidgetBase(pUI), m_pOwner(pOwner)
{
    SetupForm(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// The holder (and with it the form object) goes before QDialog deletes the
// form's widgets: the form object only points at them.
QVQtDialog::~QVQtDialog() = default;

QVQtDialogUI* QVQtDialog::GetDialogUI() const
{
    return static_cast<QVQtDialogUI*>(const_cast<QVQtDialog*>(this)->GetUI());
}

void QVQtDialog::accept() {}

void QVQtDialog::reject() {}

void QVQtDialog::keyPressEvent(QKeyEvent* pEvent)
{
    // Escape usually reaches the dialog through its shortcut, which needs a
    // focused control inside it. Without one (every control disabled or
    // unfocusable) the key arrives here; closing the window takes it to the
    // dialog's close handling all the same.
    if (pEvent->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// ------------------------------------------------------------ QVQtFormWidget

QVQtFormWidget::QVQtFormWidget(QVQtUI* pUI, QWidget* pParent) : QWidget(pParent), QVQtFormWidgetBase(pUI)
{
    SetupForm(this);
}

QVQtFormWidget::~QVQtFormWidget() = default;

} // namespace qv
