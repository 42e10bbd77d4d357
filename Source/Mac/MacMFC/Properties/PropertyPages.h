// Property pages on screen: the dialog that edits a property set (Properties.h)
// as a list of pages beside a stack of prepared page forms.
//
// A pages dialog is built from a form with a list box (kIdPageList), a label
// for the page title (kIdPageTitle, optional), a QStackedWidget and a button
// box with OK, Cancel and Restore Defaults. Its form factory hands the stack
// and the page widgets, keyed by page title id, to SetPageStack; the page
// forms tag their controls with the ids the property declarations give
// (the property id, id + index for radio buttons, id + 1 for the spin button
// of an edit, id + 0x4000 for a dependent control).
//
// Opening fills the list and the stack from the set's pages, binds every
// item's controls, selects the initial page, lets the dialog update the
// dependent controls and shows the edit values through the derived class's
// DoDataExchange. OK applies the edit values and saves an auto-saving set;
// Restore Defaults puts the defaults (and, when asked for, the stored values)
// into the edit values and shows them; Cancel changes nothing. The bindings
// are released when the window goes.
//
// The set's edit values must hold copies of its values when the dialog
// opens; IPropertiesOwner::RunPropertiesDialog sees to that.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Properties/Properties.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>

#include <map>

class QWidget;

namespace qv {

class CListBox;

class CPropertyPagesDialog : public CDialog {
    DECLARE_DYNAMIC(CPropertyPagesDialog)
public:
    static constexpr int kIdPageList = 2039;
    static constexpr int kIdPageTitle = 2040;

    // nInitialPage: the string id of the title of the page to open first; 0
    // or less (or a title no page has) opens the first page.
    CPropertyPagesDialog(UINT nIDTemplate, CPropertySet& set, BOOL bReloadOnDefaults, int nInitialPage,
                         CWnd* pParentWnd = nullptr);
    ~CPropertyPagesDialog() override;

    CPropertySet& GetPropertySet() const { return m_set; }
    BOOL IsReloadOnDefaults() const { return m_bReloadOnDefaults; }

    // The stack of the form and the prepared page widgets by title id; the
    // dialog deletes the widgets that no page of the set takes.
    void SetPageStack(QStackedWidget* pStack, const std::map<StringId, QWidget*>& pageWidgets);
    QStackedWidget* GetPageStack() const { return m_pPageStack; }

    // Shows stacked page nRow and puts the text of list row nRow into the
    // page-title label.
    void ShowPage(int nRow);

    // Shows in a dependent control (control id = property id + 0x4000) what
    // the item's edit value implies, such as a colour swatch beside a colour
    // property.
    virtual void UpdateDependent(CPropertyItem& item, const PropertyControl& control) = 0;

    // Caption, pages, bindings, initial page and dependents, then the usual
    // dialog set-up, which shows the edit values.
    BOOL OnInitDialog() override;
    // Takes the controls' values into the edit values; when they are all
    // valid, applies them, saves an auto-saving set and ends with 1.
    void OnOK() override;
    // Edit values back to the defaults, then the stored values when the
    // dialog reloads on defaults; shown at once, nothing applied.
    virtual void OnDefaults();

protected:
    // The bound controls die with the window: let go of them first.
    void OnDestroy() override;

    CListBox* GetPageList() const;

private:
    void SelectInitialPage(CListBox& list);
    void WirePageControls(CListBox& list);
    void DeleteUntakenPages();

    CPropertySet& m_set;
    BOOL m_bReloadOnDefaults;
    int m_nInitialPage;
    QPointer<QStackedWidget> m_pPageStack;
    std::map<StringId, QPointer<QWidget>> m_pageWidgets;
};

} // namespace qv
