// The new score dialog: what a new score, or a new part of an open score,
// is made from. The user gives the title and composer, the part name and a
// system type of the embedded system templates; the settings (staves per
// system, systems, measures per system, staff, system and line spacing)
// follow the system type and can be edited only for "Custom", whose values
// are kept in application properties 225 to 230; the list position chosen
// last is kept in property 224. "Page Setup..." and "Tempo..." edit the
// page-template set and the tempo. The caller reads the settings, the
// system setup, the page template, the page-template set and the template
// table after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/NewScore.h"
#include "Score/Pagging/PageTemplates.h"
#include "Score/StaffSetup.h"
#include "Score/SystemTemplates.h"

#include <array>

namespace Ui {
class CNewEmfDlg;
}

namespace qv {

class CScore;

class CNewEmfDlg : public CDialog, public CNewEmfDlgIds {
    Q_OBJECT
public:
    // The coded entries of the system-type list.
    static constexpr int kCodedEntryCount = 18;

    explicit CNewEmfDlg(CWnd* pParentWnd = nullptr);
    ~CNewEmfDlg() override;

    // New-score mode.
    int DoModal() override;
    // New-part mode; the score's title and composer are shown (none given:
    // "Untitled" and no composer).
    int DoModalForPart(const CScore* pScore);

    BOOL OnInitDialog() override;
    // Validates, raises the system spacing to the staff spacing, keeps the
    // custom settings and ends with 1; a value outside its range keeps the
    // dialog open with the range message.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    virtual void OnSystemTypeChanged();
    virtual void OnPageSetup();
    virtual void OnTempo();
    // Fills the system setup and the settings from the template (for the
    // custom template only with bForce), and enables the settings only for
    // the custom template.
    void ApplyPreset(int nTemplate, bool bForce);
    // The template a list position stands for in the dialog's mode.
    int TemplateOfPosition(int nPosition) const;

    Ui::CNewEmfDlg* Form() const;

    SystemTemplateTable m_templates;
    CNewScoreInfo m_settings;
    StaffSetup m_system;
    CPageTemplate m_pageTemplate;
    CPageTemplates m_pageTemplates;
    // New-part mode: only "Solo / Part", "Piano" and "Custom" are offered.
    bool m_bPartMode = false;
    // Entries coded with "+"; index k belongs to coded entry k.
    std::array<bool, kCodedEntryCount> m_marks{};

protected:
    void EnableSettings(bool bEnable);
    // The custom settings kept in the application properties.
    void ReadCustomSettings();

    CSpinButtonCtrl m_spinStaves;
    CSpinButtonCtrl m_spinSystems;
    CSpinButtonCtrl m_spinMeasures;
    CSpinButtonCtrl m_spinStaffSpacing;
    CSpinButtonCtrl m_spinSystemSpacing;
    CSpinButtonCtrl m_spinLineSpacing;
};

} // namespace qv
