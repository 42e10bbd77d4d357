/*
 * Ties a button's size, icons and action to one command id. Both ways of binding fix the size
 * first, then set the command, then attach the window side and clear an unwanted tool tip; the
 * icon choice reads the size and the action brings a tool tip, so this order matters.
 */
#include "UI/QVToolBtn.h"

#include "UI/ProxyStyles.h"
#include "UI/Theme.h"

#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"

namespace qv {

namespace {

// Palette buttons are 30 x 30 pixels; only they take the palette icons.
constexpr int kStandardToolSize = 30;

} // namespace

CQVToolBtn::CQVToolBtn(const CSize& size, int nCommandId, QWidget* pParent, int nIconVariant, bool bKeepToolTip)
    : QToolButton(pParent), m_nIconVariant(nIconVariant)
{
    setFixedSize(size.cx, size.cy);
    m_bKeepToolTip = bKeepToolTip;
    SetCommand(nCommandId);
    AttachToSelf(bKeepToolTip);
}

CQVToolBtn::CQVToolBtn(QWidget* pParent) : QToolButton(pParent) {}

CQVToolBtn::~CQVToolBtn()
{
    // Cut first, so that a change of the action cannot call back into a button being taken down.
    QObject::disconnect(m_actionConnection);
    // The style goes after the button stops using it.
    setStyle(nullptr);
    Detach();
}

BOOL CQVToolBtn::Setup(CQVToolBtn* pButton, int nCommandId, const CSize& size, bool bKeepToolTip)
{
    pButton->setFixedSize(size.cx, size.cy);
    pButton->m_bKeepToolTip = bKeepToolTip;
    pButton->SetCommand(nCommandId);
    pButton->AttachToSelf(bKeepToolTip);
    return TRUE;
}

void CQVToolBtn::AttachToSelf(bool bKeepToolTip)
{
    m_hWnd = this;
    m_pControlWidget = this;
    m_pWindowWidget = this;
    SetHandleProperty();
    if (!bKeepToolTip)
        setToolTip(QString());
}

void CQVToolBtn::SetCommand(int nCommandId)
{
    // The old action is let go before the new one is looked up. An id without an action still
    // changes the icons but leaves the button without a default action.
    QObject::disconnect(m_actionConnection);
    if (QAction* pAction = defaultAction())
        removeAction(pAction);
    m_nCommandId = nCommandId;
    ShowIconsOf(nCommandId);
    if (QVQtAction* pAction = GetCommandRegistry().FindAction(nCommandId)) {
        setDefaultAction(pAction);
        setText(QString());
        // A changed action hands its text and tool tip to the button again, so both are cleared
        // after each change.
        m_actionConnection = connect(pAction, &QAction::changed, this, [this] {
            setText(QString());
            if (!m_bKeepToolTip)
                setToolTip(QString());
        });
    }
}

void CQVToolBtn::ShowIconsOf(int nCommandId)
{
    SetIcons(nCommandId, width() == kStandardToolSize && height() == kStandardToolSize);
}

void CQVToolBtn::SetIcons(int nCommandId, bool bStandardSize)
{
    std::array<int, 4> icons{};
    const CTheme* pTheme = GetTheme();
    for (int state = ICON_UP; state <= ICON_GREY; ++state) {
        icons[std::size_t(state)] = pTheme != nullptr
                                        ? pTheme->GetCommandIconForState(nCommandId, state, m_nIconVariant, bStandardSize)
                                        : CTheme::GetCommandIcon(nCommandId, state, m_nIconVariant, bStandardSize);
    }
    auto pStyle = std::make_unique<QVQtToolBtnStyle>(icons[0], icons[1], icons[2], icons[3]);
    // The widget does not own its style: the new one is set before the move below destroys the
    // old.
    setStyle(pStyle.get());
    m_pStyle = std::move(pStyle);
    update();
}

} // namespace qv
