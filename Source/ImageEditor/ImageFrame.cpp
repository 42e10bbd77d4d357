/*
 * Lets the framework create the frame by its run-time class; all else is CMDIChildWnd's.
 */
#include "ImageEditor/ImageFrame.h"

namespace qv {

IMPLEMENT_DYNCREATE(CImageFrame, CMDIChildWnd)

CImageFrame::CImageFrame() = default;

CImageFrame::~CImageFrame() = default;

} // namespace qv
