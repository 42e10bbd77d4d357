// Qt widget classes of the window layer, each adding one behaviour to its Qt
// base: the content widget of MDI sub-windows, the scroll area of views,
// frames and swatches that forms paint into, grouped radio buttons, and the
// form classes that the control tagging recognises.
// GUI thread only.
#pragma once

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QWidget>

#include <memory>

namespace qv {

class CWnd;

// The window a widget draws through, held weakly: null once the window
// object is destroyed, even while the widget lives on.
class QVQtDrawnWindow {
public:
    QVQtDrawnWindow() = default;
    explicit QVQtDrawnWindow(CWnd* pWnd) { Set(pWnd); }

    void Set(CWnd* pWnd);
    CWnd* Get() const { return m_lifetime.expired() ? nullptr : m_pWnd; }

private:
    CWnd* m_pWnd = nullptr; // not owned
    std::weak_ptr<const void> m_lifetime;
};

// The content widget of an MDI sub-window: it asks for a share of the MDI
// area, and the pointer entering it activates its window while the program
// is in the foreground.
class QVQtMdiWidget : public QWidget {
    Q_OBJECT
public:
    explicit QVQtMdiWidget(QWidget* pParent = nullptr);

    void SetFractions(double fWidth, double fHeight);
    double GetWidthFraction() const { return m_fWidth; }
    double GetHeightFraction() const { return m_fHeight; }

    // Per dimension the larger of the plain hint and the fraction of the
    // MDI area holding the sub-window; the plain hint outside an MDI area.
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* pEvent) override;

private:
    double m_fWidth = 0.8;
    double m_fHeight = 0.8;
};

// The window of a scrolling view. The view draws the viewport in its OnDraw
// and gets the viewport's events through its event filter; the area itself
// neither scrolls by wheel nor by keys.
class QVQtScrollArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    QVQtScrollArea(QWidget* pParent, CWnd* pView);

    CWnd* GetView() const { return m_view.Get(); }
    // The view is going away: paint nothing from now on.
    void ClearView() { m_view.Set(nullptr); }

    // Replaces the area's scroll bars by the view's scroll-bar controls and
    // sends their scroll actions to pTarget (the view when null).
    static void InstallScrollBars(QVQtScrollArea* pArea, CWnd* pTarget);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    QVQtDrawnWindow m_view;
};

// A form frame that a window paints into: its owner's OnDraw runs under the
// frame's own border.
class QVQtPaintFrame : public QFrame {
    Q_OBJECT
public:
    explicit QVQtPaintFrame(QWidget* pParent = nullptr);

    void SetOwner(CWnd* pOwner) { m_owner.Set(pOwner); }
    CWnd* GetOwner() const { return m_owner.Get(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QVQtDrawnWindow m_owner;
};

// A list whose size hint covers its rows up to a limit (8 unless set), so a
// pop-up list grows with its content and scrolls beyond the limit.
class QVQtAutoSizeListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit QVQtAutoSizeListWidget(QWidget* pParent = nullptr);

    void SetMaxRows(int nRows) { m_nMaxRows = nRows; }
    int GetMaxRows() const { return m_nMaxRows; }

    // Width: column 0's hint and the frame; height: the hints of the first
    // min(count, limit) rows and the frame, 0 without rows.
    QSize sizeHint() const override;
    // The list's minimum width, height 0.
    QSize minimumSizeHint() const override;

private:
    int m_nMaxRows = 8;
};

// A colour swatch of a form.
class QVQtStaticColor : public QFrame {
    Q_OBJECT
public:
    explicit QVQtStaticColor(QWidget* pParent = nullptr);
};

// A radio button of a button group; enabling or disabling one button does the
// same to its whole group.
class QVQtRadioButtonG : public QRadioButton {
    Q_OBJECT
public:
    explicit QVQtRadioButtonG(QWidget* pParent = nullptr);

protected:
    void changeEvent(QEvent* pEvent) override;
};

// The editable combo box of forms.
class QVQtEditComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit QVQtEditComboBox(QWidget* pParent = nullptr);
};

// The scroll bar of forms and scroll-bar controls.
class QVQtScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit QVQtScrollBar(QWidget* pParent = nullptr);
    QVQtScrollBar(Qt::Orientation orientation, QWidget* pParent = nullptr);
};

// The splitter of the splitter windows.
class QVQtSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit QVQtSplitter(QWidget* pParent = nullptr);
    QVQtSplitter(Qt::Orientation orientation, QWidget* pParent = nullptr);
};

} // namespace qv
