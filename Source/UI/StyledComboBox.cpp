/*
 * Gives each combo box a style object of its own and paints the box wholly through it. The arrow
 * flag only changes what the next paint asks the style to draw.
 */
#include "UI/StyledComboBox.h"

#include "UI/ProxyStyles.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOption>

namespace qv {

QVQtStyledComboBox::QVQtStyledComboBox(QWidget* pParent)
    : QComboBox(pParent), m_pStyle(std::make_unique<QVQtComboBoxStyle>())
{
    // setStyle takes no ownership; m_pStyle keeps the object alive.
    setStyle(m_pStyle.get());
}

QVQtStyledComboBox::~QVQtStyledComboBox()
{
    // The style goes after the widget stops using it.
    setStyle(nullptr);
}

void QVQtStyledComboBox::SetShowArrow(bool bShow)
{
    m_bShowArrow = bShow;
    update();
}

void QVQtStyledComboBox::setEditable(bool bEditable)
{
    QComboBox::setEditable(bEditable);
    // There is a line edit only while the box is editable, hence the test.
    if (QLineEdit* pEdit = lineEdit())
        pEdit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
}

void QVQtStyledComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (!m_bShowArrow)
        option.subControls &= ~QStyle::SC_ComboBoxArrow;
    // Only the complex control is drawn, with no separate label step, so the text too must come
    // from the style.
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
}

} // namespace qv
