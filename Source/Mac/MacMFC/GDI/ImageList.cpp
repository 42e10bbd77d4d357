/*
 * Gives the image-list holder run-time creation and a destructor that frees nothing.
 */
#include "Mac/MacMFC/GDI/ImageList.h"

namespace qv {

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() = default;

} // namespace qv
