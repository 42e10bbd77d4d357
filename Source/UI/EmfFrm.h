// The score frame: the document-area window of a score.
#pragma once

#include "ChildFrm.h"

namespace qv {

class CEMFFrame : public CChildFrame {
    DECLARE_DYNCREATE(CEMFFrame)
public:
    CEMFFrame();
    ~CEMFFrame() override;
};

} // namespace qv
