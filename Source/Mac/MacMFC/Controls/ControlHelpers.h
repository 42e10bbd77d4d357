// Small pieces the control classes share.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/Controls/OwnerDraw.h"
#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Mac/MacMFC/Strings/TextEncoding.h"
#include "Mac/MacMFC/Windows/Wnd.h"

namespace qv {

// A control's CreateEx: its Create, then, when that succeeds, the extended
// style. The result of Create.
template <typename TControl, typename TParent>
BOOL CreateControlEx(TControl& control, DWORD dwExStyle, DWORD dwStyle, const RECT& rect, TParent* pParentWnd,
                     UINT nID)
{
    const BOOL bCreated = control.Create(dwStyle, rect, pParentWnd, nID);
    if (bCreated)
        control.ModifyStyleEx(0, dwExStyle, 0);
    return bCreated;
}

// The owner-draw notifications every owner-drawn control answers alike:
// drawing, measuring, deleting (each with the record in lParam) and comparing
// (the result in *pResult). FALSE for any other message.
template <typename TControl>
BOOL HandleOwnerDrawNotify(TControl& control, UINT message, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMPAREITEM: {
        const int nResult = control.CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
        if (pResult != nullptr)
            *pResult = nResult;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace qv
