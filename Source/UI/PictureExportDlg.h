// Asks how to save a score's pages as pictures (PNG or SVG, one file a
// page): the resolution in dots per inch and the first and last page, or,
// when the window has a selection, only the selection as one picture. The
// caller presets the page count, the numbers and whether there is a
// selection, runs the dialog and, after OK, reads the numbers and the
// choice back (the last page never before the first). GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ProgressSliderSpin.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CPictureExportDlg : public CDialog, public CPictureExportDlgIds {
    Q_OBJECT
public:
    static constexpr int kMinDpi = 10;
    static constexpr int kMaxDpi = 2400;

    explicit CPictureExportDlg(CWnd* pParentWnd = nullptr);
    ~CPictureExportDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The numbers within their ranges, the last page not before the first.
    void OnOK() override;

    int m_nPageCount = 1;
    int m_nDpi = 150;
    int m_nFirstPage = 1;
    int m_nLastPage = 1;
    // Whether the window has a selection to offer; whether it was chosen.
    bool m_bHasSelection = false;
    int m_bOnlySelection = FALSE;
    CSpinButtonCtrl m_spinResolution;
    CSpinButtonCtrl m_spinFirst;
    CSpinButtonCtrl m_spinLast;
};

} // namespace qv
