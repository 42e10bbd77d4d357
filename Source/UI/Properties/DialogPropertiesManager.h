// The Properties dialog: one property set (the application's, "Program
// Preferences", or a score document's, "Document Preferences") shown as a
// list of pages beside the selected page. Every editable widget of a page
// carries the id of the property it edits; the dialog moves edit values into
// the widgets when it opens and back on OK and Apply, commits them, and has
// the application's values saved in the settings store. Cancel commits
// nothing; Restore Defaults shows the declared defaults (in document mode
// the values the application stores) without committing them.
//
// A bad number in an edit box is reported ("Please enter an integer",
// "Please enter an real value"): OK keeps the dialog open and commits
// nothing, Apply commits what was read before the bad entry.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/Properties/PropertyPages.h"

#include <QtCore/QPointer>

#include <map>

namespace Ui {
class CPropertiesManagerDlg;
}

namespace qv {

class CDialogPropertiesManager;
class CSliderCtrl;
class CView;
class QVQtPropertiesPage;

// The rules that tie controls of two pages to each other: the calibration
// length follows a change of units, and the autosave fields follow the
// chosen rule.
class CDPMExceptionalBehavior {
public:
    explicit CDPMExceptionalBehavior(CDialogPropertiesManager* pDialog) : m_pDialog(pDialog) {}
    virtual ~CDPMExceptionalBehavior();

    // bInitial: the dialog is opening (the units are not converted then,
    // and the autosave fields follow the rule even when it is unchanged).
    void Update(BOOL bInitial);
    // The units and the rule now shown become the baseline of the next Update.
    void Remember();

private:
    // 0 to 3 for the first of the rule's radio buttons 112 to 115 that is
    // checked (a later id wins); -1 when none exists or none is checked.
    int CheckedRule() const;

    CDialogPropertiesManager* m_pDialog;
    int m_nLastUnits = 0;
    int m_nLastRule = 0;
};

// The page title above the page, bound to control 2040. Its look comes from
// the form's style sheet.
class CPropertiesManagerCtrl : public CStatic {
public:
    CPropertiesManagerCtrl();
    ~CPropertiesManagerCtrl() override;

    void SetList(CListBox* pList) { m_pList = pList; }

private:
    CListBox* m_pList = nullptr; // not owned
};

class CDialogPropertiesManager : public CPropertyPagesDialog, public CDialogPropertiesManagerIds {
    DECLARE_DYNAMIC(CDialogPropertiesManager)
public:
    static constexpr StringId kTitleUserInterface = 50002;
    // Controls of the exceptional rules.
    static constexpr int kIdPageUnits = 48;
    static constexpr int kIdCalibrationLength = 49;
    static constexpr int kIdAutosaveRuleFirst = 112;
    static constexpr int kIdAutosaveRuleLast = 115;
    static constexpr int kIdAutosaveMinutes = 116;
    static constexpr int kIdAutosaveActions = 118;

    // nDocumentMode: nonzero when the set is a score document's.
    // nInitialPage: the title string id of the page to show first; -1 or 0
    // shows the first page.
    CDialogPropertiesManager(CPropertySet& set, int nDocumentMode, int nInitialPage, CWnd* pParentWnd = nullptr);
    ~CDialogPropertiesManager() override;

    // The score view the document dialog was opened for (not owned).
    void SetView(CView* pView) { m_pView = pView; }
    int IsDocumentMode() const { return m_nDocumentMode; }

    // The page built for a title, null when there is none (or no longer one).
    QVQtPropertiesPage* GetPage(StringId nTitle) const;
    Ui::CPropertiesManagerDlg* Form() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Exchange, and when every entry was valid commit and end with 1.
    void OnOK() override;
    // Exchange, commit what was read, stay open.
    virtual void OnApply();
    void OnDefaults() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;

    virtual void OnPageSelected();
    // A button of a colour, font, command or file property: its dialog or
    // its command, then the swatches are refreshed.
    virtual void OnPropertyCommand(UINT nID);
    virtual void RunExceptionalBehavior();
    virtual void OnPropertyCommandEx(UINT nID);

    // Writes the slider's position into its value label (the control at the
    // slider's id + 1) with the format declared for the slider. FALSE when
    // the slider, its declaration, its format or its label is missing.
    BOOL UpdateSliderLabel(CSliderCtrl* pSlider);

    // Every colour swatch (id + 0x4000 of a colour property) shows the edit
    // colour of its property.
    void UpdateColorSwatches();
    void UpdateDependent(CPropertyItem& item, const PropertyControl& control) override;

protected:
    // Edit values into values, saved for the application; the active score
    // takes them at once.
    void CommitChanges();

private:
    // Applies the set's values to the score of the main window's active
    // score view and redraws it.
    void RefreshActiveScore();

    int m_nDocumentMode;
    CView* m_pView = nullptr;
    CDPMExceptionalBehavior m_exceptional;
    CFont m_titleFont;
    CPropertiesManagerCtrl m_title;
    std::map<StringId, QPointer<QVQtPropertiesPage>> m_pages;
};

// Runs the Properties dialog on the set: every edit value starts as a copy
// of its value, the window is titled with the set's name. 1 OK, 2 Cancel.
int RunPropertiesDialog(CPropertySet& set, CView* pView, int nDocumentMode, int nInitialPage);

} // namespace qv
