// The "System Report" after recognition: how many systems were found on how
// many pages, and the largest and smallest systems by their part counts,
// so that the user can spot systems joined or split wrongly. Its buttons
// end it with 1 (open the score), 3 (open the page images in the image
// editor) or 4 (the System Manager on the largest system); the opener acts
// on the result. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Mac/MacMFC/Strings/CString.h"

#include <climits>

namespace Ui {
class CSummaryAfterRecogDlg;
}

namespace qv {

class CSummaryAfterRecogDlg : public CDialog, public CSummaryAfterRecogDlgIds {
    Q_OBJECT
public:
    static constexpr int kResultImageEditor = 3;
    static constexpr int kResultSuperSystem = 4;

    explicit CSummaryAfterRecogDlg(CWnd* pParentWnd = nullptr);
    ~CSummaryAfterRecogDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOpenImageEditor();
    virtual void OnOpenSuperSystem();

    Ui::CSummaryAfterRecogDlg* Form() const;

    int m_nSystems = 0;
    int m_nPages = 0;
    int m_nLargestParts = 0;
    int m_nLargestCount = 0;
    int m_nLargestPage = 0;
    int m_nSmallestParts = INT_MAX;
    int m_nSmallestCount = 0;
    int m_nSmallestPage = 0;
    // Read back only after OK.
    int m_bDoNotShowAgain = 0;
    CString m_strSummary;
    CString m_strInformation;
};

} // namespace qv
