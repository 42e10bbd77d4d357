#include "UI/Quavermill4View.h"

#include "Mac/MacMFC/GDI/DC.h"

namespace qv {

IMPLEMENT_DYNCREATE(CQuavermill4View, CScrollView)

CQuavermill4View::CQuavermill4View() = default;

CQuavermill4View::~CQuavermill4View() = default;

void CQuavermill4View::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CScrollView::OnInitialUpdate();
}

void CQuavermill4View::OnDraw(CDC*)
{
}

} // namespace qv
