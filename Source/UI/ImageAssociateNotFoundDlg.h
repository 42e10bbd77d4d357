// The question what to do when a score's associated page images are
// missing: search the computer for them (0), open the image-association
// dialog (1) or ignore them and open the score alone (2, the choice it
// starts with).
#pragma once

#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace qv {

class CImageAssociateNotFoundDlg : public CDialog {
    Q_OBJECT
public:
    enum Choice : int { kSearch = 0, kOpenAssociation = 1, kIgnore = 2 };

    explicit CImageAssociateNotFoundDlg(CWnd* pParentWnd = nullptr);
    ~CImageAssociateNotFoundDlg() override;

    // The keyboard starts on the checked choice, so that Space or Enter
    // keeps it.
    BOOL OnInitDialog() override;
    // The checked button's choice (unchanged when none is), then OK.
    void OnOK() override;
    int GetChoice() const { return m_nChoice; }

private:
    int m_nChoice = kIgnore;
};

} // namespace qv
