/*
 * Keeps a line edit, a scroll bar and a stored number in agreement. Changes of value from the bar,
 * from leaving the edit or from the caller end in Update, which sets the bar, the member, the
 * caller's store and the text in one go. Typing alone only passes through CheckText, which
 * remembers the last good text or puts it back; the value itself waits for Read. Init must run
 * before the bar is used, as it sets the range.
 */
#include "UI/MidiNumberField.h"

#include "UI/MidiCheckedEdit.h"

#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/WinApi/WinMessageBox.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

// The beep of a refused key (MB_ICONHAND).
constexpr UINT kRefusedTextBeep = 16;

// Empty, or digits of which one at least is not 0.
bool IsAcceptedNumberText(const QString& strText)
{
    return strText.isEmpty() || IsMidiCountText(strText);
}

// The value of the leading digits, held below INT_MAX; -1 without any.
int LeadingNumber(const QString& strText)
{
    long long nValue = -1;
    for (const QChar c : strText) {
        if (c < u'0' || c > u'9')
            break;
        // The first digit turns the -1 into 0 before it is added: "12a" runs through 1 and 12 and
        // stops at the letter.
        nValue = std::min<long long>(INT_MAX, std::max(0LL, nValue) * 10 + (c.unicode() - u'0'));
    }
    return int(nValue);
}

} // namespace

CMidiNumberField::CMidiNumberField(CEdit* pEdit, CScrollBar* pScroll, std::function<void(int)> store)
    : m_pEdit(pEdit), m_pScroll(pScroll), m_store(std::move(store))
{
}

void CMidiNumberField::WatchFocus(QLineEdit* pEdit, QObject* pReceiver, std::function<void()> onFocusIn,
                                  std::function<void()> onFocusOut)
{
    auto* pFilter = new LambdaEventFilter(pEdit);
    // Becomes null when the receiver is destroyed, so a late focus event does not call into a dead
    // dialog.
    const QPointer<QObject> pAlive(pReceiver);
    pFilter->SetHandler(QEvent::FocusIn, [pAlive, onFocusIn](QObject*, QEvent*) {
        if (pAlive != nullptr)
            onFocusIn();
        return false;
    });
    pFilter->SetHandler(QEvent::FocusOut, [pAlive, onFocusOut](QObject*, QEvent*) {
        if (pAlive != nullptr)
            onFocusOut();
        return false;
    });
    pEdit->installEventFilter(pFilter);
}

QLineEdit* CMidiNumberField::LineEdit() const
{
    return m_pEdit != nullptr ? qobject_cast<QLineEdit*>(m_pEdit->GetSafeHwnd()) : nullptr;
}

void CMidiNumberField::Init(int nMin, int nMax, int nValue)
{
    m_pScroll->SetScrollRange(nMin, nMax);
    Update(nValue);
}

void CMidiNumberField::Update(int nValue)
{
    nValue = std::max(nValue, 1);
    int nMin = 0;
    int nMax = 0;
    m_pScroll->GetScrollRange(&nMin, &nMax);
    // The range is widened before the position is set, as a bar holds its position within its
    // range: with 10 to 400, a value of 500 makes it 10 to 500.
    if (nValue < nMin || nValue > nMax)
        m_pScroll->SetScrollRange(std::min(nMin, nValue), std::max(nMax, nValue));
    m_pScroll->SetScrollPos(nValue);
    m_nValue = nValue;
    if (m_store)
        m_store(nValue);
    m_strAccepted = QString::number(nValue);
    if (QLineEdit* pEdit = LineEdit()) {
        // Without the block, setting the text would send it back through the edit's change signal.
        const QSignalBlocker blocker(pEdit);
        pEdit->setText(m_strAccepted);
    }
}

void CMidiNumberField::Scroll(UINT nCode, UINT nPos)
{
    if (nCode > SB_BOTTOM)
        return;
    int nMin = 0;
    int nMax = 0;
    m_pScroll->GetScrollRange(&nMin, &nMax);
    // Computed in long long so that a step from a value near INT_MAX cannot overflow before the
    // clamp. In a range of 1 to 400, a page up from 5 gives -5 and ends at 1.
    const long long nValue = m_nValue;
    long long nNew = nValue;
    switch (nCode) {
    case SB_LINEUP:
        nNew = nValue - 1;
        break;
    case SB_LINEDOWN:
        nNew = nValue + 1;
        break;
    case SB_PAGEUP:
        nNew = nValue - 10;
        break;
    case SB_PAGEDOWN:
        nNew = nValue + 10;
        break;
    case SB_TOP:
        nNew = nMin;
        break;
    case SB_BOTTOM:
        nNew = nMax;
        break;
    default: // the thumb
        nNew = int(nPos);
        break;
    }
    Update(int(std::clamp<long long>(nNew, nMin, nMax)));
}

void CMidiNumberField::SelectAll()
{
    if (QLineEdit* pEdit = LineEdit())
        pEdit->selectAll();
}

void CMidiNumberField::Refuse()
{
    QLineEdit* pEdit = LineEdit();
    if (pEdit == nullptr)
        return;
    {
        const QSignalBlocker blocker(pEdit);
        pEdit->setText(m_strAccepted);
    }
    MessageBeep(kRefusedTextBeep);
    // Selecting comes after setText, which drops any selection.
    pEdit->selectAll();
}

bool CMidiNumberField::Read()
{
    QLineEdit* pEdit = LineEdit();
    if (pEdit == nullptr)
        return false;
    const int nValue = LeadingNumber(pEdit->text());
    if (nValue < 0) {
        Refuse();
        return false;
    }
    // A text such as "0" passes the test above, and Update raises it to 1.
    Update(nValue);
    return true;
}

void CMidiNumberField::CheckText()
{
    QLineEdit* pEdit = LineEdit();
    if (pEdit == nullptr)
        return;
    const QString strText = pEdit->text();
    if (!IsAcceptedNumberText(strText)) {
        Refuse();
        return;
    }
    // An empty text is allowed while typing but not remembered, so a later refusal brings back the
    // last number rather than an empty edit.
    if (!strText.isEmpty())
        m_strAccepted = strText;
}

} // namespace qv
