#include "UI/ProxyStyles.h"
#include "UI/StyleSheets.h"
#include "UI/StyledComboBox.h"
#include "UI/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

namespace qv {
namespace {

// ---------------------------------------------------------------- sheets

TEST(PictureStyleSheets, ToolButtonRulesByState)
{
    const QString up = ":/icons/task_window/Task_CloseWindow_up.svg";
    const QString down = ":/icons/task_window/Task_CloseWindow_down.svg";
    const QString over = ":/icons/task_window/Task_CloseWindow_over.svg";
    const QString rule = "QToolButton%1 { border: none; image: url(%2) top center no-repeat;}\n";
    EXPECT_EQ(BuildToolButtonStyleSheet(64245, 64246, 64247, 64247),
              rule.arg("", up) + rule.arg(":hover", over) + rule.arg(":checked", down) + rule.arg(":pressed", down) +
                  rule.arg(":disabled", over));
    EXPECT_EQ(BuildToolButtonStyleSheet(64245, 0, 64247, 0), rule.arg("", up) + rule.arg(":hover", over));
    // An id without a file gives an empty url.
    EXPECT_EQ(BuildToolButtonStyleSheet(878, 0, 0, 0), rule.arg("", ""));
}

TEST(PictureStyleSheets, CheckBoxRulesByState)
{
    const QString rule = "QCheckBox::indicator%1 { image: url(%2); subcontrol-position: center; }";
    EXPECT_EQ(BuildCheckBoxStyleSheet(20815, 20814, 64266, 64267),
              rule.arg(":unchecked", ":/icons/midiconsole/option_off.svg") +
                  rule.arg(":hover", ":/icons/midiconsole/option_over.svg") +
                  rule.arg(":checked", ":/icons/midiconsole/option_on.svg") +
                  rule.arg(":disabled", ":/icons/midiconsole/option_grey.svg"));
    EXPECT_EQ(BuildCheckBoxStyleSheet(20815, 0, 0, 0), rule.arg(":unchecked", ":/icons/midiconsole/option_off.svg"));
}

TEST(PictureStyleSheets, SliderGrooveHandleAndPages)
{
    EXPECT_EQ(BuildSliderStyleSheet(761, 0, 0, 0, false),
              "QSlider::groove:vertical { image: url(:/icons/midiconsole/faderBar.svg) top center no-repeat;  }\n"
              "QSlider::add-page:vertical { height: 0px; }\n"
              "QSlider::sub-page:vertical { height: 0px; }\n");
    // The handle rule carries the picture's own size, without a unit.
    const QString horizontal = BuildSliderStyleSheet(668, 670, 0, 669, true);
    EXPECT_TRUE(horizontal.contains("QSlider::handle:horizontal { image: url(:/icons/miniconsole/faderKnob_up.svg) "
                                    "top center no-repeat; width: 29; height: 20; }\n"))
        << horizontal.toStdString();
    EXPECT_TRUE(horizontal.contains("QSlider::add-page:horizontal { width: 0px; }\n"));
    EXPECT_TRUE(horizontal.endsWith(
        "QSlider::sub-page:horizontal { image: url(:/icons/miniconsole/faderBar.svg) top center no-repeat;  }\n"));

    EXPECT_EQ(BuildSliderHandleStyleSheet(64249, 671, 672, true),
              "QSlider::handle:horizontal::hover { border: none; image: url(:/icons/miniconsole/faderKnob_over.svg)}\n"
              "QSlider::handle:horizontal::checked { border: none; image: url(:/icons/miniconsole/faderKnob_down.svg)}\n"
              "QSlider::handle:horizontal::pressed { border: none; image: url(:/icons/miniconsole/faderKnob_down.svg)}\n"
              "QSlider::handle:horizontal::disabled { border: none; image: url(:/icons/miniconsole/faderKnob_grey.svg)}\n");
    EXPECT_EQ(BuildSliderHandleStyleSheet(0, 0, 0, false), "");
    EXPECT_EQ(BuildHorizontalSliderStyleSheet(668, 670, 64249, 671, 672),
              BuildSliderStyleSheet(668, 670, 0, 0, true) + BuildSliderHandleStyleSheet(64249, 671, 672, true));
}

// ---------------------------------------------------------------- title bars

QStyleOptionTitleBar SubWindowTitleBar(int nHeight, Qt::WindowStates states, bool bActive)
{
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 400, nHeight);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    option.titleBarState = int(states) | (bActive ? int(QStyle::State_Active) : 0);
    option.text = "Score 1";
    return option;
}

TEST(WindowStyle, TitleBarButtonsStandAtTheRightInOrder)
{
    const QVQtWindowStyle style;
    EXPECT_EQ(QVQtWindowStyle::TitleBarButtonWidth(28), 30);
    EXPECT_EQ(QVQtWindowStyle::TitleBarButtonWidth(24), 25);
    EXPECT_EQ(QVQtWindowStyle::TitleBarButtonWidth(20), 21);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_TitleBarHeight), 28);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 6);

    const QStyleOptionTitleBar normal = SubWindowTitleBar(28, Qt::WindowNoState, true);
    auto rect = [&style](const QStyleOptionTitleBar& option, QStyle::SubControl sc) {
        return style.subControlRect(QStyle::CC_TitleBar, &option, sc);
    };
    const int right = normal.rect.right();
    EXPECT_EQ(rect(normal, QStyle::SC_TitleBarMinButton), QRect(right - 90, 0, 30, 28));
    EXPECT_EQ(rect(normal, QStyle::SC_TitleBarMaxButton), QRect(right - 60, 0, 30, 28));
    EXPECT_EQ(rect(normal, QStyle::SC_TitleBarCloseButton), QRect(right - 30, 0, 30, 28));
    EXPECT_TRUE(rect(normal, QStyle::SC_TitleBarNormalButton).isNull());
    EXPECT_TRUE(rect(normal, QStyle::SC_TitleBarContextHelpButton).isNull());
    EXPECT_EQ(rect(normal, QStyle::SC_TitleBarSysMenu), QRect(2, 0, 28, 28));
    // The label starts after the system menu and ends before the buttons.
    EXPECT_EQ(rect(normal, QStyle::SC_TitleBarLabel), QRect(29 + 4, 0, 400 - 29 - 90 - 8, 28));

    const QStyleOptionTitleBar maximised = SubWindowTitleBar(28, Qt::WindowMaximized, true);
    EXPECT_EQ(rect(maximised, QStyle::SC_TitleBarMinButton), QRect(right - 90, 0, 30, 28));
    EXPECT_EQ(rect(maximised, QStyle::SC_TitleBarNormalButton), QRect(right - 60, 0, 30, 28));
    EXPECT_TRUE(rect(maximised, QStyle::SC_TitleBarMaxButton).isNull());
    EXPECT_EQ(rect(maximised, QStyle::SC_TitleBarCloseButton), QRect(right - 30, 0, 30, 28));
}

int CountStylePixels(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    }
    return count;
}

QImage PaintTitleBar(const QStyleOptionTitleBar& option)
{
    const QVQtWindowStyle style;
    QImage image(option.rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    style.drawComplexControl(QStyle::CC_TitleBar, &option, &painter);
    return image;
}

TEST(WindowStyle, TitleColourFollowsTheActiveState)
{
    QStyleOptionTitleBar option = SubWindowTitleBar(28, Qt::WindowNoState, false);
    option.text = "HHHHHHHH";
    const QImage inactive = PaintTitleBar(option);
    EXPECT_EQ(inactive.pixel(200, 1), qRgb(0xdd, 0xdd, 0xdd)) << "the bar is grey";
    EXPECT_GT(CountStylePixels(inactive, qRgb(0x8f, 0x8f, 0x8f)), 20);
    EXPECT_EQ(CountStylePixels(inactive, qRgb(0, 0, 0)), 0);
    option.titleBarState |= QStyle::State_Active;
    const QImage active = PaintTitleBar(option);
    EXPECT_GT(CountStylePixels(active, qRgb(0, 0, 0)), 20);
    EXPECT_EQ(CountStylePixels(active, qRgb(0x8f, 0x8f, 0x8f)), 0);
}

// ---------------------------------------------------------------- tool buttons

class ToolButtonStyleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedPalette = QApplication::palette();
        m_pTheme = CreateApplicationTheme();
    }
    void TearDown() override
    {
        m_pTheme.reset();
        QApplication::setPalette(m_savedPalette);
    }

    static QImage Paint(QStyle::State state)
    {
        const QVQtToolBtnStyle style(521, 521, 520, 522);
        QStyleOptionToolButton option;
        option.rect = QRect(0, 0, 44, 44);
        option.state = state;
        QImage image(44, 44, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style.drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
        return image;
    }

private:
    QPalette m_savedPalette;
    std::unique_ptr<CTheme> m_pTheme;
};

TEST_F(ToolButtonStyleFixture, BackgroundAndPictureByState)
{
    const QImage hovered = Paint(QStyle::State_Enabled | QStyle::State_MouseOver);
    EXPECT_EQ(hovered.pixel(1, 22), qRgb(0xd4, 0xd4, 0xd4));
    EXPECT_GT(CountStylePixels(hovered, qRgb(0x0b, 0x74, 0xc3)), 10) << "the colour picture";
    const QImage checked = Paint(QStyle::State_Enabled | QStyle::State_On | QStyle::State_MouseOver);
    EXPECT_EQ(checked.pixel(1, 22), qRgb(0x0b, 0x74, 0xc3));
    EXPECT_GT(CountStylePixels(checked, qRgb(0xff, 0xff, 0xff)), 10) << "the white picture";
    EXPECT_NE(checked.pixel(0, 0), qRgb(0x0b, 0x74, 0xc3)) << "rounded corners";
    const QImage disabled = Paint(QStyle::State_MouseOver);
    EXPECT_EQ(disabled.pixel(1, 22), qRgb(0xff, 0xff, 0xff)) << "no background";
    EXPECT_GT(CountStylePixels(disabled, qRgb(0x93, 0x93, 0x93)), 10) << "the grey picture";
    EXPECT_EQ(CountStylePixels(disabled, qRgb(0x0b, 0x74, 0xc3)), 0);
    const QImage normal = Paint(QStyle::State_Enabled);
    EXPECT_EQ(normal.pixel(1, 22), qRgb(0xff, 0xff, 0xff));
}

TEST_F(ToolButtonStyleFixture, NothingWithoutAToolButtonOption)
{
    const QVQtToolBtnStyle style(521, 521, 520, 522);
    QStyleOptionComplex option;
    option.rect = QRect(0, 0, 44, 44);
    option.state = QStyle::State_Enabled | QStyle::State_On;
    QImage image(44, 44, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawComplexControl(QStyle::CC_ToolButton, &option, &painter);
    painter.end();
    EXPECT_EQ(CountStylePixels(image, qRgb(0xff, 0xff, 0xff)), 44 * 44);
}

// ---------------------------------------------------------------- combo boxes

TEST(ComboBoxStyle, ArrowOffGivesTheTextTheWholeBox)
{
    QVQtStyledComboBox combo;
    combo.addItem("Channel 10");
    combo.resize(120, 24);
    const auto* pStyle = qobject_cast<const QVQtComboBoxStyle*>(combo.style());
    ASSERT_NE(pStyle, nullptr);
    EXPECT_EQ(pStyle->GetArrowPictures(), (std::array<int, 4>{64262, 64264, 64263, 64265}));
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.rect = QRect(0, 0, 120, 24);
    option.subControls = QStyle::SC_All;
    EXPECT_NE(pStyle->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo), option.rect);
    combo.SetShowArrow(false);
    EXPECT_EQ(pStyle->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo), option.rect);
    EXPECT_EQ(pStyle->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo),
              option.rect);
    EXPECT_EQ(pStyle->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo), QRect(0, 0, 0, 0));
}

} // namespace
} // namespace qv
