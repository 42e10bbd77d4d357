// The properties dialog of the marks whose playback is one value or a range
// of two: tempo changes, crescendos and hairpins, dynamic marks, slurs and
// tempo words. The opener configures it (title, labels and question by
// string id, the range, the defaults) and fills the present values, runs it
// and, after OK, reads the values, the uncommon name and the three choices:
// apply to every mark of the kind, keep as the default for future files,
// and whether "Reset Defaults" was pressed. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CDynaChunkPropDlg;
}

namespace qv {

class CDynaChunkPropDlg : public CDialog, public CDynaChunkPropDlgIds {
    Q_OBJECT
public:
    explicit CDynaChunkPropDlg(CWnd* pParentWnd = nullptr);
    ~CDynaChunkPropDlg() override;

    BOOL OnInitDialog() override;
    // The uncommon name loses the white space around it.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    Ui::CDynaChunkPropDlg* Form() const;

    // ---- configuration, set by the opener before DoModal
    CString m_strTitle;
    CString m_strStartLabel;
    CString m_strEndLabel;
    CString m_strApplyToAllText;
    CString m_strNoneText;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    // What "Back to default" shows and what "Reset Defaults" makes the defaults.
    int m_nDefaultStart = 0;
    int m_nDefaultEnd = 0;
    int m_nFactoryStart = 0;
    int m_nFactoryEnd = 0;
    // The none box's state that "Back to default" and "Reset Defaults" give.
    int m_bDefaultNone = FALSE;
    int m_bFactoryNone = FALSE;
    // A range whose end may not fall below (rise above) its start: moving
    // one value past the other takes the other with it.
    bool m_bEndAtLeastStart = false;
    bool m_bEndAtMostStart = false;
    bool m_bHideStartRow = false;
    bool m_bHideEndRow = false;
    bool m_bNoNoneBox = true;
    bool m_bShowUncommonName = false;
    bool m_bShowPercent = false;
    bool m_bShowApplyToAll = true;
    bool m_bShowFutureFiles = true;
    bool m_bShowReset = true;
    // Set by "Reset Defaults"; read by the opener.
    bool m_bResetRequested = false;

    // ---- exchanged values
    int m_bApplyToAll = FALSE;
    int m_bFutureFiles = FALSE;
    int m_bNone = FALSE;
    int m_nStart = 0;
    int m_nEnd = 0;
    CString m_strUncommonName;

private:
    void OnBackToDefault();
    void OnResetDefaults();
    // The value of one row moved: the other row follows when the range
    // would turn the wrong way.
    void KeepRangeOrder(bool bStartMoved);
};

} // namespace qv
