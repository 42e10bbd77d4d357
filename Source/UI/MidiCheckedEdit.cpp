/*
 * Keeps the last accepted text of a line edit beside it, so that a change the check function
 * refuses can be undone.
 */
#include "UI/MidiCheckedEdit.h"

#include "Mac/MacMFC/WinApi/WinMessageBox.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

// The beep of a refused key (MB_ICONHAND).
constexpr UINT kCheckedEditBeep = 16;

} // namespace

// Only the digits 0 to 9 pass: "007" is accepted, while "000" and an empty text are refused, and
// there is no upper limit.
bool IsMidiCountText(const QString& strText)
{
    bool bNonZero = false;
    for (const QChar c : strText) {
        if (c < u'0' || c > u'9')
            return false;
        bNonZero = bNonZero || c != u'0';
    }
    return bNonZero;
}

void CMidiCheckedEdit::Attach(QLineEdit* pEdit)
{
    m_pEdit = pEdit;
    if (pEdit != nullptr)
        m_strAccepted = pEdit->text();
}

QString CMidiCheckedEdit::GetText() const
{
    return m_pEdit != nullptr ? m_pEdit->text() : QString();
}

void CMidiCheckedEdit::SetText(const QString& strText)
{
    m_strAccepted = strText;
    if (m_pEdit == nullptr)
        return;
    const QSignalBlocker blocker(m_pEdit);
    m_pEdit->setText(strText);
}

bool CMidiCheckedEdit::CheckText()
{
    if (m_pEdit == nullptr)
        return false;
    const QString strText = m_pEdit->text();
    // An empty check function refuses every text.
    if (m_check && m_check(strText)) {
        m_strAccepted = strText;
        return true;
    }
    {
        // Without the blocker, putting the old text back would signal another change and could run
        // the check again.
        const QSignalBlocker blocker(m_pEdit);
        m_pEdit->setText(m_strAccepted);
    }
    MessageBeep(kCheckedEditBeep);
    m_pEdit->selectAll();
    return false;
}

void CMidiCheckedEdit::SelectAll()
{
    if (m_pEdit != nullptr)
        m_pEdit->selectAll();
}

} // namespace qv
