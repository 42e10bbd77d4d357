// The task window ("Quavermill Task Window"): one large button per common
// way to start (a recent score, scanning, a file, recognition, the image
// editor, a new score, a MIDI file) and a line that describes the button
// under the mouse. A button runs its command and closes the window; so does
// the close button, or a document or view opening while it is up
// (CloseTaskWindow). GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

#include <QtCore/QString>

namespace Ui {
class CTaskDlg;
}

namespace qv {

class CTaskDlg : public CDialog, public CTaskDlgIds {
    Q_OBJECT
public:
    explicit CTaskDlg(CWnd* pParentWnd = nullptr);
    ~CTaskDlg() override;

    BOOL OnInitDialog() override;
    // Hovering a task button shows its description; leaving it, the
    // information line again.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    // The open task window closes; nothing when none is open.
    static void CloseTaskWindow();
    static CTaskDlg* GetOpenTaskWindow() { return s_pOpen; }
    // How many task windows have come up so far; the open one closes only
    // when it was one of the first nCount (one that came up later stays).
    static unsigned OpenedCount() { return s_nOpened; }
    static void CloseTaskWindowOpenedWithin(unsigned nCount);

    Ui::CTaskDlg* Form() const;
    // "Open at any time with " and the task window's shortcut.
    QString m_strInformation;

private:
    static CTaskDlg* s_pOpen;
    static unsigned s_nOpened;
    unsigned m_nNumber = 0;
};

} // namespace qv
