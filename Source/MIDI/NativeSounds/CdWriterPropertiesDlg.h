// The properties dialog of the audio CD writer: its settings lie on two
// pages, and the tab bar above them picks the page that shows. The pages are
// the dialog's controls 100 and 101; the writer fills them with its own
// settings. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

class QTabWidget;

namespace qv {

class CCdWriterPropertiesDlg : public CDialog, public CCdWriterPropertiesDlgIds {
    Q_OBJECT
public:
    explicit CCdWriterPropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CCdWriterPropertiesDlg() override;

    // Opens on the first page.
    BOOL OnInitDialog() override;
    // Shows the page of the tab now chosen and hides the other; with no
    // tab chosen, or one past the two pages, nothing changes.
    void OnTabSelChange();

    QTabWidget* GetTabs() const { return m_pTabs; }

private:
    QTabWidget* m_pTabs = nullptr;
};

} // namespace qv
