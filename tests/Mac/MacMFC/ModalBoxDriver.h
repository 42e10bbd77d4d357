// Answers the next modal message box a test makes the code show, and keeps
// what the box showed.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace qv::testing {

class ModalBoxDriver {
public:
    // Presses `answer`, or ends the box without a button for NoButton.
    explicit ModalBoxDriver(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (pBox == nullptr)
                return;
            m_timer.stop();
            m_bShown = true;
            m_strTitle = pBox->windowTitle();
            m_strText = pBox->text();
            m_icon = pBox->icon();
            m_pParent = pBox->parentWidget();
            m_bWindowModal = pBox->windowModality() == Qt::WindowModal;
            for (QAbstractButton* pButton : pBox->buttons())
                m_buttons.push_back(pBox->standardButton(pButton));
            if (QAbstractButton* pButton = pBox->button(answer))
                pButton->click();
            else
                pBox->done(0);
        });
        m_timer.start();
    }

    bool HasButton(QMessageBox::StandardButton button) const
    {
        return std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end();
    }

    bool m_bShown = false;
    QString m_strTitle;
    QString m_strText;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QWidget* m_pParent = nullptr;
    bool m_bWindowModal = false;
    std::vector<QMessageBox::StandardButton> m_buttons;

private:
    QTimer m_timer;
};

} // namespace qv::testing
