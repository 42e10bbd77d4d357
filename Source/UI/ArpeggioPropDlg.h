// How an arpeggio plays: not at all, or its notes spread over a quarter,
// half, three quarters or all of the chord's duration, chosen on a slider
// of five positions (the stored spread is in 128ths of the duration). The
// dialog keeps the spread new arpeggios get (application property 1062);
// the opener sets the arpeggio's spread, runs the dialog and applies it
// after OK, to this arpeggio or to every one. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CArpeggioPropDlg;
}

namespace qv {

class CArpeggioPropDlg : public CDialog, public CArpeggioPropDlgIds, public ArpeggioFields {
    Q_OBJECT
public:
    explicit CArpeggioPropDlg(CWnd* pParentWnd = nullptr);
    ~CArpeggioPropDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnBackToDefault();
};

} // namespace qv
