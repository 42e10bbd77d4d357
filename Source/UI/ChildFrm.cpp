/*
 * Keeps the base frame's window set-up and adds one thing: after the base has written the caption,
 * a suffix is appended to it.
 */
#include "UI/ChildFrm.h"

#include "Mac/MacMFC/Windows/MsgDispatch.h"

namespace qv {

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

CChildFrame::~CChildFrame() = default;

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs) ? TRUE : FALSE;
}

int CChildFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CMDIChildWnd::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The base call comes first because the suffix goes on the end of the caption it writes.
    CMDIChildWnd::OnUpdateFrameTitle(bAddToTitle);
    if (!bAddToTitle || m_hWnd == nullptr || m_strTitleSuffix.IsEmpty())
        return;
    CString strCaption;
    GetWindowText(strCaption);
    SetWindowText(strCaption + m_strTitleSuffix);
}

} // namespace qv
