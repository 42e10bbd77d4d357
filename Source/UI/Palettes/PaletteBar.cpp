#include "UI/Palettes/PaletteBar.h"

#include "UI/QVToolBtn.h"
#include "UI/Theme.h"

#include <QtGui/QAction>

namespace qv {

namespace {

// The icon row of palette-bar buttons.
constexpr int kPaletteBarIconVariant = 1;

} // namespace

CPaletteBar::CPaletteBar(QWidget* pParent) : QToolBar(pParent)
{
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::LeftToolBarArea);
    if (const CTheme* pTheme = GetTheme())
        setStyleSheet(pTheme->BuildPaletteBarStyleSheet());
    else
        setStyleSheet(QStringLiteral("QToolBar { border:none; background: #ececec; spacing: 2px; padding: 2px; }"));
}

CPaletteBar::~CPaletteBar() = default;

CQVToolBtn* AddToolButton(CPaletteBar* pBar, int nCommandId, const CSize& size)
{
    auto* pButton = new CQVToolBtn(size, nCommandId, pBar, kPaletteBarIconVariant, true);
    pBar->addWidget(pButton);
    return pButton;
}

void AddToolButtons(CPaletteBar* pBar, const std::vector<int>& commandIds, const CSize& size)
{
    for (int nCommandId : commandIds)
        AddToolButton(pBar, nCommandId, size);
}

CQVToolBtn* GetToolButton(CPaletteBar* pBar, int nIndex)
{
    const QList<QAction*> actions = pBar->actions();
    if (nIndex < 0 || nIndex >= actions.size())
        return nullptr;
    return qobject_cast<CQVToolBtn*>(pBar->widgetForAction(actions.at(nIndex)));
}

void SetToolButtonMenu(CPaletteBar* pBar, int nCommandId, const std::vector<int>& commandIds)
{
    for (QAction* pAction : pBar->actions()) {
        auto* pButton = qobject_cast<CQVToolBtn*>(pBar->widgetForAction(pAction));
        if (pButton != nullptr && pButton->GetCommandId() == nCommandId) {
            // The list opens once tool buttons carry drop-down menus; until
            // then the button keeps its own command and the other commands
            // are reached from the symbol selection.
            pButton->setProperty("qvDropDownCommands", QVariant::fromValue(QList<int>(commandIds.begin(), commandIds.end())));
            return;
        }
    }
}

} // namespace qv
