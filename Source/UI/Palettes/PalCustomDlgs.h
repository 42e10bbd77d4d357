// The custom palette dialogs: small tool windows with spin boxes for the
// values of the three palette tools whose symbol the user sizes (the
// multiple-measure rest, the custom time signature and the custom rhythmic
// group). Each is shown exactly while its tool is selected and writes the
// palette manager's custom values as the user changes a spin box.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

class QSpinBox;

namespace qv {

class CPalCustomRestDlg : public CDialog, public CPalCustomRestDlgIds {
    Q_OBJECT
public:
    explicit CPalCustomRestDlg(CWnd* pParent = nullptr);
    ~CPalCustomRestDlg() override;
    BOOL OnInitDialog() override;

    CSpinButtonCtrl m_spin;
    int m_nMeasures = 0;
    // Set before DoModal: the dialog edits the count of one multi-measure
    // rest of the score. It gains OK and Cancel and leaves the palette's
    // count alone.
    bool m_bEditsScoreRest = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSpinChanged();
    void AddButtons();
    QSpinBox* m_pFirstBox = nullptr;
};

class CPalCustomTimeSignatureDlg : public CDialog, public CPalCustomTimeSignatureDlgIds {
    Q_OBJECT
public:
    explicit CPalCustomTimeSignatureDlg(CWnd* pParent = nullptr);
    ~CPalCustomTimeSignatureDlg() override;
    BOOL OnInitDialog() override;

    CSpinButtonCtrl m_spinNumerator;
    CSpinButtonCtrl m_spinDenominator;
    int m_nNumerator = 0;
    int m_nDenominator = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnNumeratorChanged();
    // The denominator takes 1 or even values only: an odd step goes on to
    // the next even value in its direction.
    void OnDenominatorChanged(int nValue);
    void CopyToCustomValues();
    QSpinBox* m_pFirstBox = nullptr;
    QSpinBox* m_pDenominatorBox = nullptr;
};

class CPalCustomRhytmicGroupDlg : public CDialog, public CPalCustomRhytmicGroupDlgIds {
    Q_OBJECT
public:
    explicit CPalCustomRhytmicGroupDlg(CWnd* pParent = nullptr);
    ~CPalCustomRhytmicGroupDlg() override;
    BOOL OnInitDialog() override;

    CSpinButtonCtrl m_spinDivisions;
    CSpinButtonCtrl m_spinValue;
    int m_nDivisions = 0;
    int m_nValue = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSpinChanged();
    QSpinBox* m_pFirstBox = nullptr;
    QSpinBox* m_pSecondBox = nullptr;
};

} // namespace qv
