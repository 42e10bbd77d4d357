// Control bars: the dockable bars a frame keeps in its list and shows or
// hides by command. On this platform bars never dock or float by themselves;
// what is kept is what a frame asks of a bar: where it docks, whether it
// floats, and the show state a frame gave it.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

class CDockBar;
class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    // The frame around the bar, else the frame it docks in.
    CFrameWnd* GetDockingFrame() const;
    // A dock bar answers for itself; any other bar floats exactly when the
    // dock bar holding it floats.
    BOOL IsFloating() const;
    virtual BOOL IsDockBar() const;

    // The size a frame gives the bar when it shows it; (0, 0) when the bar
    // has no layout of its own.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Records a show command to apply on the frame's next idle refresh.
    void DelayShow(BOOL bShow);

    CFrameWnd* m_pDockSite = nullptr; // not owned
    CDockBar* m_pDockBar = nullptr;   // not owned; null when no dock bar holds the bar
    int m_nDelayedShow = -1;          // -1 none, else 0 hide or 1 show
    BOOL m_bVisible = FALSE;          // the state the frame last gave it
};

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar();
    ~CDialogBar() override;
};

class CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
public:
    CDockBar();
    ~CDockBar() override;

    BOOL IsDockBar() const override;

    BOOL m_bFloating = FALSE; // TRUE for a dock bar in a window of its own
};

} // namespace qv
