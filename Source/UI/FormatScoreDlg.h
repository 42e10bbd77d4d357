// The "Format Score" dialog: the main layout numbers of the current part in
// one step (the first system's indent, measures per system, the spacing
// over and below the staves and between systems, a scale for the whole
// score, punctuation); only the groups whose box is ticked are applied.
// "Find Optimal" puts the scale that fits the largest printable area of
// the score. The caller fills the fields, runs the dialog and applies.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CFormatScoreDlg;
}

namespace qv {

struct FormatScoreChoices;

class CFormatScoreDlg : public CDialog, public CFormatScoreDlgIds {
    Q_OBJECT
public:
    static constexpr int kResultFitToPage = 10;

    explicit CFormatScoreDlg(CWnd* pParentWnd = nullptr);
    ~CFormatScoreDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnCheckChanged();
    virtual void OnFindOptimal();
    virtual void OnOpenPageSetup();
    // Ticks "Scale entire score" and presses "Find Optimal".
    void ScaleToOptimal();

    // Fields from the choices and back (lengths in the user's unit).
    void SetChoices(const FormatScoreChoices& choices);
    void GetChoices(FormatScoreChoices& choices) const;

    Ui::CFormatScoreDlg* Form() const;

    int m_nMeasuresPerSystem = 0;
    int m_bSetMeasures = 0;
    int m_bApplyPunctuation = 0;
    int m_bSetupIndents = 0;
    int m_bSetupSpacing = 0;
    int m_bScaleScore = 0;
    CString m_strUnit = "mm";
    double m_dBetweenSystems = 0.0;
    double m_dBelowStaff = 0.0;
    double m_dOverStaff = 0.0;
    double m_dIndent = 0.0;
    int m_nScale = 100;
    int m_nOptimalScale = 100;

protected:
    void UpdateEnabling();
};

// The dialog on the choices: 1 OK (the choices read back), 2 Cancel, 10 Fit
// to page.
int PromptFormatScore(FormatScoreChoices& choices);

} // namespace qv
