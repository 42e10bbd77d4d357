// The floating jukebox player: a small window, at most one, that shows the
// file now playing and the one up next, pauses and resumes (the button or
// the space bar), and stops the jukebox when it is closed; the play list
// then comes back. It has no frame: it is dragged by any point of its
// surface. Showing it starts the jukebox from the list's first file.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Shell/Jukebox.h"
#include "Mac/MacMFC/Controls/Buttons.h"
#include "Mac/MacMFC/Controls/StaticTabTree.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CJukeboxFloating;
}

namespace qv {

// A player button that the space bar does not click: the space bar
// belongs to the player's Pause.
class CJukeboxButton : public CButton {
public:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};

class CJukeboxFloating : public CDialog, public CJukeboxListener, public CJukeboxFloatingIds {
    Q_OBJECT
public:
    // The command that opens the play list.

    // The player; with bCreate it is made (modeless, over pParentWnd) when
    // there is none. Null when there is none or it cannot be made.
    static CJukeboxFloating* GetInstance(bool bCreate, CWnd* pParentWnd);

    ~CJukeboxFloating() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Stops the jukebox, asks for the play list again and goes.
    void OnCancel() override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

    virtual void OnJukeboxChanged();
    virtual void OnLoadingStarted();
    virtual void OnLoadingFinished();
    // Pause, or Resume when paused.
    virtual void OnPause();

    Ui::CJukeboxFloating* Form() const;

    // ---- CJukeboxListener
    void OnJukeboxNotice(int nCode) override;

    CString m_strCurrent;
    CString m_strNext;
    CJukeboxButton m_pause;
    CJukeboxButton m_cancel;
    CStatic m_loading;

private:
    explicit CJukeboxFloating(CWnd* pParentWnd);
    void UpdateNames();

    static CJukeboxFloating* s_pInstance;
    CPoint m_dragOrigin;
    bool m_bClosing = false;
    bool m_bListening = false;
};

} // namespace qv
