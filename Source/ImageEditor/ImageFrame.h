// CImageFrame: the image editor's window inside the main window, a document
// frame holding one image view. Activating it installs menu bar 130; the
// view brings the Image Editor page of the ribbon forward.
#pragma once

#include "Mac/MacMFC/Frames/MDIFrameWnd.h"

namespace qv {

class CImageFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CImageFrame)
public:
    CImageFrame();
    ~CImageFrame() override;
};

} // namespace qv
