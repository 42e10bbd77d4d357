// The score view: shows a score document in the score frame.
#pragma once

#include "Mac/MacMFC/Document/ScrollView.h"

namespace qv {

class CQuavermill4View : public CScrollView {
    DECLARE_DYNCREATE(CQuavermill4View)
public:
    CQuavermill4View();
    ~CQuavermill4View() override;

    void OnInitialUpdate() override;
    // Nothing is drawn until scores are laid out.
    void OnDraw(CDC* pDC) override;
};

} // namespace qv
