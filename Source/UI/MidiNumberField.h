// CMidiNumberField: the number field of the MIDI dialogs (a tempo, a
// percentage): a line edit with a horizontal scroll bar beside it. The edit
// takes digits only: anything else, or zeros only, is taken back at once
// with a beep and the text selected for retyping; leaving the edit reads
// its leading digits, and a number beyond either end of the bar widens the
// bar to hold it (it is never cut to the bar). The bar's arrows step by
// one, its pages by ten, within its range. Values are at least 1.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtCore/QString>

#include <functional>

class QLineEdit;
class QObject;

namespace qv {

class CEdit;
class CScrollBar;

class CMidiNumberField {
public:
    // The store receives every value the field takes on.
    CMidiNumberField(CEdit* pEdit, CScrollBar* pScroll, std::function<void(int)> store);

    // Once the controls exist: the bar's range and the opening value.
    void Init(int nMin, int nMax, int nValue);
    int GetValue() const { return m_nValue; }
    CScrollBar* GetScrollBar() const { return m_pScroll; }

    // The value shown in the edit and on the bar (below 1 becomes 1).
    void Update(int nValue);
    // Each change of the text: a refused text comes back as the last one
    // accepted, with a beep.
    void CheckText();
    // Leaving the edit: false, with the last number back and a beep, for a
    // text without leading digits.
    bool Read();
    // A scroll code of the bar (above SB_BOTTOM nothing).
    void Scroll(UINT nCode, UINT nPos);
    void SelectAll();

    // Runs the two handlers when the edit gains and loses the focus, while
    // the receiver lives: the form may outlive its dialog a little and lose
    // the focus as it goes.
    static void WatchFocus(QLineEdit* pEdit, QObject* pReceiver, std::function<void()> onFocusIn,
                           std::function<void()> onFocusOut);

private:
    QLineEdit* LineEdit() const;
    void Refuse();

    CEdit* m_pEdit;
    CScrollBar* m_pScroll;
    std::function<void(int)> m_store;
    int m_nValue = 1;
    QString m_strAccepted;
};

} // namespace qv
