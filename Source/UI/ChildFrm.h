// The common base of the document frames inside the main window (the score
// frame and the MIDI-view frames): a document area sub-window whose caption is
// its document's title, numbered when the document has several windows.
#pragma once

#include "Mac/MacMFC/Frames/MDIFrameWnd.h"

namespace qv {

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The document's title (the frame's own without a document), cut to 515
    // bytes, then ":n" for window n when it still fits, then the suffix.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // Appended to the caption; nothing sets it yet.
    CString m_strTitleSuffix;

protected:
    DECLARE_MESSAGE_MAP()
};

} // namespace qv
