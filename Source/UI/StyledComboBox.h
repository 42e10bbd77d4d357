// A combo box drawn by the program's combo style: its current text centred,
// a small arrow picture at the right unless the arrow is switched off, and
// no frame. GUI thread only.
#pragma once

#include <QtWidgets/QComboBox>

#include <memory>

namespace qv {

class QVQtComboBoxStyle;

class QVQtStyledComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit QVQtStyledComboBox(QWidget* pParent = nullptr);
    ~QVQtStyledComboBox() override;

    // Whether the drop-down arrow is drawn (true after construction); without
    // it the text takes the whole widget.
    bool ShowsArrow() const { return m_bShowArrow; }
    void SetShowArrow(bool bShow);

    // An editable box's line edit gets a transparent background.
    void setEditable(bool bEditable);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::unique_ptr<QVQtComboBoxStyle> m_pStyle;
    bool m_bShowArrow = true;
};

} // namespace qv
