// A small horizontal slider drawn from the theme's pictures of a command: a
// track stretched over the widget and a handle placed by the value. Bound
// to a command it triggers the command's action whenever its value changes
// and once more when the mouse lets go. The value moves only by dragging
// (a press does not make it jump). GUI thread only.
#pragma once

#include "Mac/MacMFC/Core/Geometry.h"
#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QAction;

namespace qv {

class CQVToolBoxSlider : public QWidget, public CWnd {
    Q_OBJECT
public:
    explicit CQVToolBoxSlider(QWidget* pParent = nullptr);
    ~CQVToolBoxSlider() override;

    // Binds the command (its action and its pictures), the handle's size
    // and the widget's fixed size. TRUE.
    BOOL Setup(int nCommandId, const CSize& handleSize, const CSize& fixedSize);
    // Clamped to the range; a changed value is shown, announced unless
    // silent, and triggers the bound action. Nothing while a change runs.
    void SetValue(int nValue, bool bSilent);
    int GetValue() const { return m_nValue; }
    virtual int GetCommandId() const { return m_nCommandId; }
    // Set directly; neither clamps the value nor repaints.
    int m_nMinimum = 0;
    int m_nMaximum = 100;

    bool IsPressed() const { return m_bPressed; }
    // Where the handle's left edge stands for the value.
    int HandleLeft() const;

    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

signals:
    void ValueChanged(int nOldValue, int nNewValue);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    // The value that a drag to x stands for.
    int ValueAt(int x) const;
    bool ChangeValue(int nValue, bool bSilent);

private:
    CSize m_handleSize{29, 20};
    QPixmap m_handle[4]; // normal, hover, disabled, pressed
    QPixmap m_track[2];  // enabled, disabled
    bool m_bBusy = false;
    int m_nCommandId = 0;
    bool m_bPressed = false;
    bool m_bHovering = false;
    int m_nValue = 50;
    QAction* m_pAction = nullptr;
};

} // namespace qv
