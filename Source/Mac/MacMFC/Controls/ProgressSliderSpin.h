// Progress bars, sliders and spin controls.
// - CProgressCtrl works on a QProgressBar of a form (it builds none).
// - CSliderCtrl builds a vertical QSlider (Create) or wraps one of a form; it
//   reports the user's slider actions in Win32 terms through its
//   sliderActionTriggered signal, after the value has followed the handle.
// - CSpinButtonCtrl builds a QSpinBox (Create) or wraps one of a form; with a
//   buddy window, the buddy's text and the spin value are kept in step by
//   GetPos and SetPos.
// - QVQtSpinBox is the spin box of forms whose value has a buddy edit, and
//   whose stepping can run downwards (a Win32 range whose minimum lies above
//   its maximum).
// Programmatic changes block the widgets' signals where noted.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtWidgets/QSpinBox>

class QLineEdit;
class QSlider;

namespace qv {

class CScrollBar;

// WM_COMMAND ids that ask a slider to report its position and a spin control
// to step.
inline constexpr UINT kIdSpinStepUp = 11024;
inline constexpr UINT kIdSpinStepDown = 11025;
inline constexpr UINT kIdSliderReportPosition = 11028;

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    ~CProgressCtrl() override;

    // Both fail: a progress control builds no widget.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Not blocked. 1.
    int SetPos(int nPos);
    void SetRange(int nLower, int nUpper);

    using CWnd::Create;
    using CWnd::CreateEx;
};

class CSliderCtrl : public QObject, public CWnd {
    Q_OBJECT
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl();
    ~CSliderCtrl() override;

    // A vertical slider from 0 to 100 showing 50, whatever the style.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetPos() const;
    void SetPos(int nPos);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    int SetPageSize(int nSize);

    void PreSubclassControl() override;
    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;
    using CWnd::CreateEx;

signals:
    void sliderActionTriggered(UINT nSBCode, UINT nPos, CSliderCtrl* pSliderCtrl);

public slots:
    void sliderActionHandler(int nAction);

protected:
    DECLARE_MESSAGE_MAP()
    // Tells the parent window the position, as a scroll of the slider's
    // orientation (the slider stands in for the scroll bar).
    void OnReportPosition();

    QSlider* GetSliderWidget() const;
    void ConnectWidget(QSlider* pSlider);

    QMetaObject::Connection m_connection;
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    ~CSpinButtonCtrl() override;

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    CWnd* GetBuddy() const { return m_pBuddy; }
    // The buddy is only remembered (not owned); returns the previous one.
    CWnd* SetBuddy(CWnd* pWndBuddy);
    // With a buddy: the number its text starts with (0 for none), which the
    // spin box takes over; without one the spin value.
    int GetPos() const;
    // Sets the value (and the buddy's text); the value before the call.
    int SetPos(int nPos);
    void GetRange(int& lower, int& upper) const;
    // A range whose upper bound lies below the lower one steps downwards
    // (on a QVQtSpinBox).
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);

    BOOL CreateWidget(QWidget* pParentWidget, const CRect& rect, DWORD dwStyle, LPCSTR lpszWindowName,
                      UINT nID) override;

    using CWnd::Create;
    using CWnd::CreateEx;

protected:
    DECLARE_MESSAGE_MAP()
    void OnStepUp();
    void OnStepDown();

    QSpinBox* GetSpinWidget() const;

    CWnd* m_pBuddy = nullptr; // not owned
};

class QVQtSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit QVQtSpinBox(QWidget* pParent = nullptr);
    ~QVQtSpinBox() override;

    // The hidden line edit that mirrors the value as text; forms tag it with
    // the id of the value's edit so that code reading or writing that edit
    // works on the spin value.
    QLineEdit* GetBuddyEdit() const { return m_pBuddy; }
    void SetInverted(bool bInverted) { m_bInverted = bInverted; }
    bool IsInverted() const { return m_bInverted; }

    void stepBy(int nSteps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    QLineEdit* m_pBuddy;
    bool m_bInverted = false;
};

} // namespace qv
