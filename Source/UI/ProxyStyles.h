// Three proxy styles that give single widgets the program's own look on top
// of the application style: a combo box drawn as a centred label with a
// small arrow picture, a command tool button drawn as one of four pictures
// on a rounded, theme-coloured background, and the frame and title bar of
// the MDI sub-windows. Pictures are image resource ids, turned into files of
// the resource bundle through the icon map. GUI thread only.
#pragma once

#include <QtWidgets/QProxyStyle>

#include <array>

class QStyleOptionTitleBar;

namespace qv {

class QVQtComboBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes the four arrow pictures of command 647967 from the theme.
    QVQtComboBoxStyle();
    ~QVQtComboBoxStyle() override;

    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* pOption, SubControl subControl,
                         const QWidget* pWidget = nullptr) const override;

    // The arrow's picture ids by button state (up, over, down, grey).
    const std::array<int, 4>& GetArrowPictures() const { return m_arrowPictures; }

private:
    void DrawArrow(const QStyleOptionComplex* pOption, QPainter* pPainter, const QWidget* pWidget) const;

    std::array<int, 4> m_arrowPictures{};
};

class QVQtToolBtnStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The pictures of the four button states: up, over, down (pressed or
    // checked) and grey (disabled).
    QVQtToolBtnStyle(int nUp, int nOver, int nDown, int nGrey);
    ~QVQtToolBtnStyle() override;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;

    const std::array<int, 4>& GetPictures() const { return m_pictures; }

private:
    std::array<int, 4> m_pictures;
};

class QVQtWindowStyle : public QProxyStyle {
    Q_OBJECT
public:
    QVQtWindowStyle();
    ~QVQtWindowStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                       const QWidget* pWidget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* pOption, SubControl subControl,
                         const QWidget* pWidget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* pOption = nullptr,
                    const QWidget* pWidget = nullptr) const override;

    virtual void drawTitleBarBackground(const QStyleOptionTitleBar* pOption, QPainter* pPainter) const;
    virtual void drawTitleBarSubControl(SubControl subControl, const QStyleOptionTitleBar* pOption,
                                        QPainter* pPainter, const QWidget* pWidget) const;

    // Title-bar metrics: the bar's height and the frame's width.
    static constexpr int kTitleBarHeight = 28;
    static constexpr int kFrameWidth = 6;
    // The width of one title-bar button for a bar of height nHeight.
    static int TitleBarButtonWidth(int nHeight);
};

} // namespace qv
