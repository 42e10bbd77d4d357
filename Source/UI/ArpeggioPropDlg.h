// How an arpeggio plays: not at all, or its notes spread over a quarter,
// half, three quarters or all of the chord's duration, chosen on a slider
// of five positions (the stored spread is in 128ths of the duration). The
// dialog keeps the spread new arpeggios get (application property 1062);
// the opener sets the arpeggio's spread, runs the dialog and applies it
// after OK, to this arpeggio or to every one. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CArpeggioPropDlg;
}

namespace qv {

class CArpeggioPropDlg : public CDialog, public CArpeggioPropDlgIds {
    Q_OBJECT
public:
    static constexpr int kPositions = 5;
    static constexpr int kFactoryValue = 32;

    explicit CArpeggioPropDlg(CWnd* pParentWnd = nullptr);
    ~CArpeggioPropDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // A stored spread as a slider position (a spread between the steps
    // opens at the middle), and a position as the stored spread.
    static int PositionOfValue(int nValue);
    static int ValueOfPosition(int nPosition);
    void SetValue(int nValue) { m_nPosition = PositionOfValue(nValue); }
    int GetValue() const { return ValueOfPosition(m_nPosition); }

    int m_nPosition = 0;
    int m_bApplyToAll = FALSE;
    int m_bFutureFiles = FALSE;

private:
    void OnBackToDefault();
};

} // namespace qv
