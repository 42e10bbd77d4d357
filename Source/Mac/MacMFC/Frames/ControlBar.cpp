/*
 * Answers what a frame asks of a bar: which frame it belongs to, whether it floats, its fixed
 * size, and a show state that DelayShow stores without touching the widget.
 */
#include "Mac/MacMFC/Frames/ControlBar.h"

#include "Mac/MacMFC/Frames/FrameWnd.h"

namespace qv {

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

CControlBar::CControlBar() = default;
CControlBar::~CControlBar() = default;

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // The parent frame wins; m_pDockSite answers only for a bar with no frame above it, and can be
    // null.
    if (CFrameWnd* pFrame = GetParentFrame())
        return pFrame;
    return m_pDockSite;
}

BOOL CControlBar::IsFloating() const
{
    if (IsDockBar())
        return static_cast<const CDockBar*>(this)->m_bFloating;
    return m_pDockBar != nullptr && m_pDockBar->m_bFloating ? TRUE : FALSE;
}

BOOL CControlBar::IsDockBar() const
{
    return FALSE;
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, 0);
}

void CControlBar::DelayShow(BOOL bShow)
{
    m_nDelayedShow = bShow ? 1 : 0;
}

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

CDockBar::CDockBar() = default;
CDockBar::~CDockBar() = default;

BOOL CDockBar::IsDockBar() const
{
    return TRUE;
}

} // namespace qv
