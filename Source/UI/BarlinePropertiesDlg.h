// The properties of one barline and of the measure column it closes:
// whether the barline is drawn, where page and system breaks may fall, how
// often the repeated section before it plays, whether playback gives the
// measure the beats of the time signature or of what is written, and
// whether the printed line is split there. The opener fills the fields
// (and which choices can be used), runs the dialog and applies the result
// after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CBarlinePropertiesDlg;
}

namespace qv {

class CBarlinePropertiesDlg : public CDialog, public CBarlinePropertiesDlgIds {
    Q_OBJECT
public:
    // The repeat list starts at two passes.
    static constexpr int kFirstRepeatCount = 2;

    explicit CBarlinePropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CBarlinePropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    // 0 the beats of the current time signature, 1 as written.
    int m_nPlayback = 0;
    // 0 default, 1 break the page here, 2 never break the system here.
    int m_nPageLayout = 0;
    int m_bInvisible = FALSE;
    int m_bSplitSystems = FALSE;
    int m_bSplitEnabled = TRUE;
    int m_bRepeatEnabled = FALSE;
    int m_bPlaybackEnabled = TRUE;
    // The repeat count less two.
    int m_nRepeat = 0;
};

} // namespace qv
