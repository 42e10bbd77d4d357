// A tool button bound to a command id: it triggers the command's action from
// the command registry and shows the theme's icons of the command, one
// picture a button state, through a tool-button style of its own. The
// ribbon, the status bar, the palette bars, the task window and the consoles
// use it. GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QToolButton>

#include <memory>

namespace qv {

class QVQtToolBtnStyle;

class CQVToolBtn : public QToolButton, public CWnd {
    Q_OBJECT
public:
    // A button of fixed size for a command. nIconVariant picks the command's
    // row in the icon tables (0 ribbon, 1 palette bar, 2 task window);
    // without bKeepToolTip the button shows no tool tip.
    CQVToolBtn(const CSize& size, int nCommandId, QWidget* pParent, int nIconVariant, bool bKeepToolTip);
    // A button without command, bound later with Setup.
    explicit CQVToolBtn(QWidget* pParent);
    ~CQVToolBtn() override;

    // Binds an unbound button: fixed size, then as the first constructor.
    static BOOL Setup(CQVToolBtn* pButton, int nCommandId, const CSize& size, bool bKeepToolTip);

    // Binds the button to a command: the theme's four state icons of the
    // command (the 30 x 30 palette icons when the button is exactly that
    // size) and the command's action, whose text the button does not show.
    void SetCommand(int nCommandId);
    // Shows the icons of another command id; the button keeps its command.
    void SetIcons(int nCommandId, bool bStandardSize);
    // The same, in the size SetCommand chooses for this button.
    void ShowIconsOf(int nCommandId);
    // Takes effect at the next SetCommand or SetIcons.
    void SetIconVariant(int nVariant) { m_nIconVariant = nVariant; }

    int GetCommandId() const { return m_nCommandId; }
    int GetIconVariant() const { return m_nIconVariant; }
    // The style that paints the icons; null before a command was set.
    const QVQtToolBtnStyle* GetIconStyle() const { return m_pStyle.get(); }

private:
    void AttachToSelf(bool bKeepToolTip);

    int m_nCommandId = 0;
    bool m_bKeepToolTip = false;
    std::unique_ptr<QVQtToolBtnStyle> m_pStyle;
    int m_nIconVariant = 0;
    QMetaObject::Connection m_actionConnection;
};

} // namespace qv
