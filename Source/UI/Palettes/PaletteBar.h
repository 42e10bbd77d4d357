// The palette bars: tool bars of palette tool buttons in the main window's
// left tool-bar area, and the functions that fill them. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"

#include <QtWidgets/QToolBar>

#include <vector>

namespace qv {

class CQVToolBtn;

class CPaletteBar : public QToolBar {
    Q_OBJECT
public:
    // Fixed in the left tool-bar area, in the theme's colours.
    explicit CPaletteBar(QWidget* pParent);
    ~CPaletteBar() override;
};

// A new button of the size for the command (-1: a button without command)
// at the end of the bar.
CQVToolBtn* AddToolButton(CPaletteBar* pBar, int nCommandId, const CSize& size);
void AddToolButtons(CPaletteBar* pBar, const std::vector<int>& commandIds, const CSize& size);
// The button that shows the bar's action number nIndex; null out of range or
// for a widget that is no tool button.
CQVToolBtn* GetToolButton(CPaletteBar* pBar, int nIndex);
// Gives the first button of the command a drop-down list of the commands;
// nothing when the bar has no such button.
void SetToolButtonMenu(CPaletteBar* pBar, int nCommandId, const std::vector<int>& commandIds);

} // namespace qv
