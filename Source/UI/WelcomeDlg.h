// The welcome dialog shown at start-up: a banner in the interface language
// and three buttons that open pages of the program's help window.
// Whether it shows again at the next start is its check box's answer to OK;
// closing the window leaves it showing. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <QtCore/QString>

namespace Ui {
class CWelcomeDlg;
}

namespace qv {

// ":/logo/QV64_Ballader_Welcome_Banner_" + the interface language's code +
// ".svg" (no code for a language other than English or German, so no picture).
QString GetWelcomeBannerResourceName();

class CWelcomeDlg : public CDialog, public CWelcomeDlgIds {
    Q_OBJECT
public:
    explicit CWelcomeDlg(CWnd* pParentWnd = nullptr);
    ~CWelcomeDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Each opens its page of the help window; the dialog stays.
    virtual void OnGettingStarted();
    virtual void OnTableOfContents();
    virtual void OnKeyboardShortcuts();

    BOOL GetShowAgain() const { return m_bShowAgain; }
    Ui::CWelcomeDlg* Form() const;

private:
    BOOL m_bShowAgain = TRUE;
};

} // namespace qv
