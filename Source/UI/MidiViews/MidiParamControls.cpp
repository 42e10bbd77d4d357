#include "UI/MidiViews/MidiParamControls.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrackEvent.h"
#include "Score/InstrumentNames.h"

#include <QtGui/QValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace qv {

namespace {

// Lets through only the characters of the parameter's set (any character
// when the set is empty); a refused character beeps and changes nothing.
class CMidiParamCharFilter : public QValidator {
public:
    CMidiParamCharFilter(const QString& strValid, QObject* pParent) : QValidator(pParent), m_strValid(strValid) {}
    State validate(QString& strInput, int&) const override
    {
        if (m_strValid.isEmpty())
            return Acceptable;
        for (const QChar ch : strInput) {
            if (ch.isPrint() && !m_strValid.contains(ch)) {
                QApplication::beep();
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    QString m_strValid;
};

// The items of a list parameter and the item its value selects; false for
// a parameter that is edited as text.
bool ListItemsOf(CMidiParam* pParam, QStringList* pItems, int* pnSelected)
{
    if (auto* pPitch = dynamic_cast<CMidiPitchParam*>(pParam)) {
        for (int nPitch = 127; nPitch >= 0; --nPitch)
            pItems->append(CMidiNote::GetNoteName(nPitch).ToQString());
        *pnSelected = 127 - pPitch->GetIntValue();
        return true;
    }
    if (auto* pChannel = dynamic_cast<CMidiChannelParam*>(pParam)) {
        for (int i = pChannel->GetMinimum(); i <= pChannel->GetMaximum(); ++i)
            pItems->append(QString::asprintf(" %2d", i + 1));
        *pnSelected = pChannel->GetIntValue() - pChannel->GetMinimum();
        return true;
    }
    if (auto* pInstrument = dynamic_cast<CMidiInstrumentParam*>(pParam)) {
        for (int nProgram = pInstrument->GetMinimum(); nProgram <= pInstrument->GetMaximum(); ++nProgram)
            pItems->append(GetInstrumentName(nProgram, BANK_GENERAL_MIDI).ToQString());
        *pnSelected = pInstrument->GetIntValue() - pInstrument->GetMinimum();
        return true;
    }
    return false;
}

} // namespace

CWnd* CreateMidiParamEditor(CMidiParam* pParam, QWidget* pParent, UINT nID)
{
    if (pParam == nullptr || pParent == nullptr)
        return nullptr;
    QStringList items;
    int nSelected = -1;
    if (ListItemsOf(pParam, &items, &nSelected)) {
        auto* pWidget = new QComboBox(pParent);
        pWidget->addItems(items);
        pWidget->setMaxVisibleItems(12);
        pWidget->setCurrentIndex(nSelected >= 0 && nSelected < items.size() ? nSelected : -1);
        CWnd::SetControlID(pWidget, int(nID), kKindComboBox);
        auto* pCombo = new CMidiParamCombo(pParam);
        pCombo->Attach(pWidget);
        return pCombo;
    }
    auto* pWidget = new QLineEdit(pParent);
    pWidget->setText(pParam->GetText().ToQString());
    pWidget->setValidator(new CMidiParamCharFilter(pParam->GetValidChars().ToQString(), pWidget));
    CWnd::SetControlID(pWidget, int(nID), kKindEdit);
    auto* pEdit = new CMidiParamEdit(pParam);
    pEdit->Attach(pWidget);
    return pEdit;
}

bool ReadMidiParamEditor(CMidiParam* pParam, CWnd* pEditor)
{
    if (pParam == nullptr || pEditor == nullptr)
        return false;
    if (auto* pWidget = qobject_cast<QComboBox*>(pEditor->GetSafeHwnd())) {
        auto* pBound = dynamic_cast<CMidiNumericBoundParam*>(pParam);
        const int nIndex = pWidget->currentIndex();
        if (pBound == nullptr || nIndex < 0)
            return false;
        pBound->SelectItem(nIndex);
        return true;
    }
    if (auto* pWidget = qobject_cast<QLineEdit*>(pEditor->GetSafeHwnd())) {
        const CString strText(pWidget->text());
        return pParam->IsValidText(strText) && pParam->SetText(strText);
    }
    return false;
}

bool ApplyParamEditors(CMidiTrackEvent* pEvent, const std::vector<CMidiParam*>& params,
                       const std::vector<CWnd*>& editors, CTransaction* pTransaction, bool* pbChanged,
                       int* pnRefused)
{
    if (pbChanged != nullptr)
        *pbChanged = false;
    if (pEvent == nullptr)
        return false;
    // Every value is read before any is applied: a refused one changes nothing.
    for (size_t i = 0; i < params.size(); ++i) {
        CWnd* pEditor = i < editors.size() ? editors[i] : nullptr;
        if (params[i] == nullptr || pEditor == nullptr)
            continue;
        if (!ReadMidiParamEditor(params[i], pEditor)) {
            if (pnRefused != nullptr)
                *pnRefused = int(i);
            return false;
        }
    }
    bool bChanged = false;
    for (size_t i = 0; i < params.size(); ++i) {
        CWnd* pEditor = i < editors.size() ? editors[i] : nullptr;
        if (params[i] != nullptr && pEditor != nullptr && params[i]->Apply(pTransaction))
            bChanged = true;
    }
    if (pbChanged != nullptr)
        *pbChanged = bChanged;
    return true;
}

} // namespace qv
