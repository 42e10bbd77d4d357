// The Qt side of dialogs: the widget a CDialog shows (QVQtDialog), the holders
// of the generated forms it is built from, and CSignalBlocker, the guard with
// which controls change their values without emitting Qt signals.
//
// A dialog's visible window is a generated form (a uic class Ui::X with its
// setupUi) kept by a form holder and set up on a QVQtDialog. The dialog widget
// ignores QDialog's own accept and reject: a dialog ends only through its
// CDialog (OK, Cancel, Close, Escape, closing the window).
// GUI thread only.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QWidget>

#include <concepts>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

namespace qv {

class CDialog;

// Blocks the Qt signals of the listed objects for as long as it lives. Null
// entries are skipped, and so is the line edit a QVQtSpinBox keeps as the
// buddy of its value: that edit must go on passing its text to the spin box.
// Destruction always unblocks, whatever the state before.
class CSignalBlocker {
public:
    CSignalBlocker(std::initializer_list<QObject*> objects);
    explicit CSignalBlocker(std::vector<QObject*> objects);
    explicit CSignalBlocker(QObject* pObject);
    ~CSignalBlocker();
    CSignalBlocker(const CSignalBlocker&) = delete;
    CSignalBlocker& operator=(const CSignalBlocker&) = delete;

    // TRUE when the guard leaves pObject's signals alone (null, or the buddy
    // edit of a spin box).
    static bool IsSkipped(const QObject* pObject);

private:
    std::vector<QObject*> m_objects;
};

// A form holder: one generated form, set up on a widget.
class QVQtUI {
public:
    virtual ~QVQtUI();
    // Builds the form's widgets, layouts and texts on pWidget.
    virtual void setupUi(QWidget* pWidget) = 0;
    // The generated form object (a Ui::X).
    virtual void* GetForm() = 0;
    virtual const void* GetForm() const = 0;
};

// A form holder of a dialog form.
class QVQtDialogUI : public QVQtUI {
public:
    // The form's button box, null when it has none.
    virtual QDialogButtonBox* GetButtonBox() const = 0;
};

// Owns the generated form object, value-initialised (all its widget pointers
// null until setupUi).
template <typename TForm>
class QVQtUIImplBase {
public:
    QVQtUIImplBase() : m_pForm(new TForm()) {}
    TForm* Form() { return m_pForm.get(); }
    const TForm* Form() const { return m_pForm.get(); }

protected:
    std::unique_ptr<TForm> m_pForm;
};

namespace detail {
// The widget class a generated setupUi takes (QDialog, QWidget, ...).
template <typename TMember>
struct SetupUiTarget;
template <typename TForm, typename TWidget>
struct SetupUiTarget<void (TForm::*)(TWidget*)> {
    using type = TWidget;
};
} // namespace detail

// The holder of one generated form (of a dialog, or of a form embedded with
// QVQtFormWidget). setupUi builds nothing on a widget of another class than
// the one the form was designed on.
template <typename TForm>
class QVQtDialogUIImpl : public QVQtDialogUI, public QVQtUIImplBase<TForm> {
public:
    void setupUi(QWidget* pWidget) override
    {
        using TTarget = typename detail::SetupUiTarget<decltype(&TForm::setupUi)>::type;
        m_pWidget = pWidget;
        if (auto* pTarget = dynamic_cast<TTarget*>(pWidget))
            this->m_pForm->setupUi(pTarget);
    }
    void* GetForm() override { return this->m_pForm.get(); }
    const void* GetForm() const override { return this->m_pForm.get(); }

    // The form's own "buttonBox" when it has one, else the first button box
    // on the widget the form was set up on.
    QDialogButtonBox* GetButtonBox() const override
    {
        if constexpr (requires(TForm& form) { { form.buttonBox } -> std::convertible_to<QDialogButtonBox*>; }) {
            if (this->m_pForm->buttonBox != nullptr)
                return this->m_pForm->buttonBox;
        }
        return m_pWidget ? m_pWidget->findChild<QDialogButtonBox*>() : nullptr;
    }

private:
    QWidget* m_pWidget = nullptr; // the widget the form was set up on
};

// Owns a form holder and sets its form up on the widget it is mixed into.
class QVQtFormWidgetBase {
public:
    // Takes ownership of pUI.
    explicit QVQtFormWidgetBase(QVQtUI* pUI);
    virtual ~QVQtFormWidgetBase();
    QVQtFormWidgetBase(const QVQtFormWidgetBase&) = delete;
    QVQtFormWidgetBase& operator=(const QVQtFormWidgetBase&) = delete;

    virtual QVQtUI* GetUI();
    virtual const QVQtUI* GetUI() const;

    // The generated form object, of the class the holder was made for.
    template <typename TForm>
    TForm* GetForm()
    {
        return m_pUI ? static_cast<TForm*>(m_pUI->GetForm()) : nullptr;
    }

protected:
    // Runs the holder's setupUi on pWidget; the widget classes call it once
    // they are fully constructed.
    void SetupForm(QWidget* pWidget);

private:
    std::unique_ptr<QVQtUI> m_pUI;
};

// The widget of a dialog. Its accept and reject do nothing, so a button box
// wired to them does not end it; Escape closes the window, which the dialog
// handles as its Close (a Cancel unless it says otherwise). The title bar has
// no context-help button.
class QVQtDialog : public QDialog, public QVQtFormWidgetBase {
    Q_OBJECT
public:
    // Takes ownership of pUI; pParent may be null; pOwner is not owned.
    QVQtDialog(QVQtDialogUI* pUI, QWidget* pParent, CDialog* pOwner);
    ~QVQtDialog() override;

    CDialog* GetOwnerDialog() const { return m_pOwner; }
    QVQtDialogUI* GetDialogUI() const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CDialog* m_pOwner;
};

// A generated form embedded in another window.
class QVQtFormWidget : public QWidget, public QVQtFormWidgetBase {
    Q_OBJECT
public:
    QVQtFormWidget(QVQtUI* pUI, QWidget* pParent);
    ~QVQtFormWidget() override;
};

} // namespace qv
