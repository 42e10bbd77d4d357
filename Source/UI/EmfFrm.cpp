#include "UI/EmfFrm.h"

namespace qv {

IMPLEMENT_DYNCREATE(CEMFFrame, CChildFrame)

CEMFFrame::CEMFFrame() = default;

CEMFFrame::~CEMFFrame() = default;

} // namespace qv
