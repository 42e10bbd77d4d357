// The holder of an image-list handle. It has no operations of its own; it
// exists so that code written against the class library can keep one.
#pragma once

#include "Mac/MacMFC/Core/CObject.h"

namespace qv {

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;

    void* m_hImageList = nullptr;
};

} // namespace qv
