// "Advanced Library Management", reached by "File..." of the guitar-chord
// dialog: exports the library to a file, imports one, resets it to the
// built-in library or clears it. Each operation ends the dialog at once with
// its own result, from which the guitar-chord dialog learns whether its
// library changed; this dialog never writes the user's library file.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CGuchAdvancedDlg;
}

namespace qv {

class CGuchLibrary;

class CGuchAdvancedDlg : public CDialog, public CGuchAdvancedDlgIds {
    Q_OBJECT
public:
    // Results.
    static constexpr int kNothing = 0;
    static constexpr int kExported = 1;
    static constexpr int kImported = 2;
    static constexpr int kReset = 3;
    static constexpr int kCleared = 4;

    CGuchAdvancedDlg(CGuchLibrary* pLibrary, CWnd* pParentWnd = nullptr);
    ~CGuchAdvancedDlg() override;

    // Both end the dialog with the current result.
    void OnOK() override;
    void OnCancel() override;

    // A file chooser left without a file keeps the dialog open.
    void OnExport();
    void OnImport();
    void OnResetToDefault();
    void OnClearAll();

    Ui::CGuchAdvancedDlg* Form() const;

private:
    CGuchLibrary* m_pLibrary;
    int m_nResult = kNothing;
};

} // namespace qv
