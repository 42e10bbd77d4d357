// The About box: the product's banner in the interface language, its version
// and the maker's notice. Opened at start-up it closes itself after 15 seconds.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CAboutDlg;
}

namespace qv {

inline constexpr char kProgramVersion[] = "11.6.113";

class CAboutDlg : public CDialog, public CAboutDlgIds {
    Q_OBJECT
public:
    static constexpr UINT_PTR kAutoCloseTimer = 19;
    static constexpr UINT kAutoCloseMilliseconds = 15000;

    CAboutDlg(bool bAutoClose, CWnd* pParentWnd = nullptr);
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnOK() override;
    void OnCancel() override;

    Ui::CAboutDlg* Form() const;
    bool IsAutoClose() const { return m_bAutoClose; }

private:
    bool m_bAutoClose;
};

// ":/logo/QV64_Ballader_banner_" + the language code + ".png".
QString GetAboutBannerResourceName();

} // namespace qv
