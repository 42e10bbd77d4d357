// The chooser in the top-left corner of the controllers view: what its lane
// shows, note velocities (index 0, item data 255), the tempo (index 1, data
// 254) or one of the controllers 1 to 127 (index n + 1, data n).
#pragma once

#include "Mac/MacMFC/Controls/ComboBox.h"

namespace qv {

class CView;

class CGrCtControllerCmb : public CComboBox {
public:
    static constexpr UINT kControlId = 32972;
    static constexpr DWORD_PTR kVelocityData = 255;
    static constexpr DWORD_PTR kTempoData = 254;

    CGrCtControllerCmb();
    ~CGrCtControllerCmb() override;

    // A child of the view in its corner, filled with the 129 entries.
    BOOL Create(CView* pView, int nWidth, int nHeaderHeight);
    // The selection field's height follows the header's (15, 17 or 20
    // pixels); the chooser keeps its left edge and ends at the left column's
    // right edge and on the header's bottom line.
    void Reposition(int nWidth, int nHeaderHeight);
    static int FieldHeightForHeader(int nHeaderHeight);
    CView* GetView() const { return m_pView; }

    using CComboBox::Create;

private:
    void Fill();

    CView* m_pView = nullptr;
};

} // namespace qv
