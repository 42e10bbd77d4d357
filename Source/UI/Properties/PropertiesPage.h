// The pages of the Properties dialog. A page is a plain widget built from a
// generated form named after the page class without its QVQt prefix (such as
// PropertiesAutosavePage); it adds nothing to the property store. Its
// constructor only tags the editing widgets with the ids of the properties
// they edit and forwards a few signals to the dialog; the dialog fills the
// combo boxes from the declarations, moves the values and commits them.
//
// Control ids: a check box, combo box, radio button of value 0, slider,
// plain line edit or spin box carries the property id; the radio button of
// value v the id + v; an edit with a spin box carries the id and its spin box
// the id + 1; a colour swatch the id + 0x4000; the "Change" button of a
// colour and a command button the id; a slider's value label the id + 1.
//
// The pages the dialog offers, by title string id, are listed in
// GetPropertiesPageTable (PropertiesPageTable.cpp); which of them the list
// shows is decided by the edited set's declared pages.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Properties/PropertiesItems.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Strings/StringTable.h"

#include <QtWidgets/QWidget>

#include <memory>
#include <type_traits>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace qv {

class CDialogPropertiesManager;
class QVQtSpinBox;

class QVQtPropertiesPage : public QWidget {
public:
    // pDialog is null for the pages that never call the dialog.
    QVQtPropertiesPage(CDialogPropertiesManager* pDialog, QWidget* pParent);
    ~QVQtPropertiesPage() override;

    CDialogPropertiesManager* GetDialog() const { return m_pDialog; }

    // The user-interface page's language list: selects the entry with the
    // name, or gives the selected name. The other pages have no such list
    // and answer false.
    virtual bool SelectLanguage(const CString& strName);
    virtual bool GetSelectedLanguage(CString& strName) const;

protected:
    // The control id of a widget; its kind follows from its class.
    static void Tag(QWidget* pWidget, int nID);
    // An edit with its spin box: the spin box's own line edit carries the
    // property id, the spin box the id + 1.
    static void TagSpinEdit(QVQtSpinBox* pSpin, PropertyId nId);
    // The same with a separate line edit that never shows and always holds
    // the spin box's text.
    static void TagSpinEdit(QSpinBox* pSpin, QLineEdit* pEdit, PropertyId nId);
    // A colour: its "Change" button carries the id and opens the colour
    // dialog, its swatch carries the id + 0x4000.
    void TagColour(QAbstractButton* pButton, QWidget* pSwatch, PropertyId nId);
    // A button that runs the dialog's command of the property (colour, font
    // and command properties).
    void ConnectCommand(QAbstractButton* pButton, PropertyId nId);
    // A slider and its value label (id + 1), which follows the slider at once.
    void TagSlider(QSlider* pSlider, QLabel* pValueLabel, PropertyId nId);

private:
    CDialogPropertiesManager* m_pDialog;
};

// A page with its generated form, set up on the page in the constructor.
template <class TForm>
class QVQtPropertiesFormPage : public QVQtPropertiesPage {
public:
    QVQtPropertiesFormPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
        : QVQtPropertiesPage(pDialog, pParent), m_pForm(std::make_unique<TForm>())
    {
        m_pForm->setupUi(this);
    }

    TForm* Form() const { return m_pForm.get(); }

private:
    std::unique_ptr<TForm> m_pForm;
};

// One page the dialog can build: the string id of its title, under which
// the declarations list it, and how it is made.
struct PropertiesPageEntry {
    StringId nTitle;
    QVQtPropertiesPage* (*pfnCreate)(CDialogPropertiesManager* pDialog);
};

// Builds a page of class TPage: with the dialog when its constructor takes
// one (dialog, parent), else with its parent only.
template <class TPage>
QVQtPropertiesPage* CreatePropertiesPage(CDialogPropertiesManager* pDialog)
{
    if constexpr (std::is_constructible_v<TPage, CDialogPropertiesManager*, QWidget*>)
        return new TPage(pDialog, nullptr);
    else
        return new TPage(nullptr);
}

// Every page class, in the order the dialog builds them.
const std::vector<PropertiesPageEntry>& GetPropertiesPageTable();

} // namespace qv
