/*
 * Fills a drop-down list so that an entry's index is the lane mode of the controllers view and its
 * item data tells the entries apart, and fits it into the view's corner. Create must come before
 * Reposition, which does nothing without a window.
 */
#include "UI/MidiViews/GrCtControllerCmb.h"

#include "Mac/MacMFC/Document/View.h"

namespace qv {

namespace {

constexpr UINT kVelocityTextId = 33128;
constexpr UINT kTempoTextId = 33129;
// The texts of controllers 1 to 127 follow this id by their number.
constexpr UINT kControllerTextBase = 33000;
constexpr DWORD kChooserStyle = 0x50200013;

CString ChooserText(UINT nId)
{
    CString strText;
    strText.LoadString(nId);
    return strText;
}

} // namespace

CGrCtControllerCmb::CGrCtControllerCmb() = default;
CGrCtControllerCmb::~CGrCtControllerCmb() = default;

BOOL CGrCtControllerCmb::Create(CView* pView, int nWidth, int nHeaderHeight)
{
    if (pView == nullptr)
        return FALSE;
    // A combo box's height includes its opened list, hence the many header heights.
    if (!CComboBox::Create(kChooserStyle, CRect(0, 0, nWidth, 18 * nHeaderHeight), pView, kControlId))
        return FALSE;
    m_pView = pView;
    Fill();
    return TRUE;
}

void CGrCtControllerCmb::Fill()
{
    ResetContent();
    SetItemData(AddString(ChooserText(kVelocityTextId)), kVelocityData);
    SetItemData(AddString(ChooserText(kTempoTextId)), kTempoData);
    for (int n = 1; n <= 127; ++n)
        SetItemData(AddString(ChooserText(kControllerTextBase + UINT(n))), DWORD_PTR(n));
}

int CGrCtControllerCmb::FieldHeightForHeader(int nHeaderHeight)
{
    if (nHeaderHeight < 17)
        return 15;
    return nHeaderHeight < 20 ? 17 : 20;
}

void CGrCtControllerCmb::Reposition(int nWidth, int nHeaderHeight)
{
    if (GetSafeHwnd() == nullptr)
        return;
    const int nField = FieldHeightForHeader(nHeaderHeight);
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rect);
    // The top is chosen so that the field ends on the header's bottom line: a header of 30 gives a
    // field of 20 from 10 to 30.
    MoveWindow(rect.left, nHeaderHeight - nField, nWidth - rect.left, nField, TRUE);
}

} // namespace qv
