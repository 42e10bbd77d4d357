// The Thresholding dialog: the grey level below which a pixel of a grey page
// becomes black, shown as a percentage, with a Preview button and, for
// documents of several pages, "Apply to all pages". The dialog only asks;
// the caller thresholds. DoModal gives 1 (OK), 2 (Cancel) or 2012 (Preview);
// OK and Preview both take the threshold and the apply-to-all choice.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

namespace qv {

inline constexpr int kThresholdPreview = 2012;

// A button wrapper that attaches to a check box of a form: the plain CButton
// attaches only to push buttons.
class CCheckBoxButton : public CButton {
public:
    CCheckBoxButton() { m_nControlKind = kKindCheckBox; }
};

class CThresholdDlg : public CDialog, public CThresholdDlgIds {
    DECLARE_DYNAMIC(CThresholdDlg)
public:
    explicit CThresholdDlg(CWnd* pParent = nullptr);
    ~CThresholdDlg() override;

    void HideDescription() { m_bShowDescription = 0; }

    BOOL OnInitDialog() override;
    // Takes the values and ends the dialog with 2012, remembering where its
    // window stood so that a new run of this object opens there.
    virtual void OnPreview();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // Writes the threshold as a percentage of 255 into the label.
    void UpdatePercent(int nValue);

    int m_nThreshold = 0;
    CSliderCtrl m_slider;
    CStatic m_description;
    CCheckBoxButton m_applyToAll;
    int m_bShowDescription = 1;
    int m_bMultiPage = 1;
    CRect m_rcSaved;
    int m_bApplyToAll = 1;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
};

// Asks for the threshold of one grey page, starting from nInitial; the
// user's choice when the dialog ends with OK, else nInitial.
int AskThreshold(int nInitial);

} // namespace qv
