// CMidiCheckedEdit: a line edit of the MIDI dialogs whose every change of
// the text is checked as it is typed. A text the check refuses is taken
// back to the last one it accepted, with the system beep, and selected for
// retyping. Text set by the dialog itself is accepted as it is.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QLineEdit>

#include <functional>

namespace qv {

class CMidiCheckedEdit {
public:
    using Check = std::function<bool(const QString&)>;

    explicit CMidiCheckedEdit(Check check) : m_check(std::move(check)) {}

    // The edit to watch, once the form exists.
    void Attach(QLineEdit* pEdit);
    QLineEdit* GetEdit() const { return m_pEdit; }
    QString GetText() const;
    // Shows the text without a check and takes it as the last accepted one.
    void SetText(const QString& strText);
    // A change of the text: false when it was refused and taken back.
    bool CheckText();
    void SelectAll();

private:
    Check m_check;
    QPointer<QLineEdit> m_pEdit;
    QString m_strAccepted;
};

// Digits only, one of them at least not 0 (a count of 1 or more).
bool IsMidiCountText(const QString& strText);

} // namespace qv
