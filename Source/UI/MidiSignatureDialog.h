// CMidiSignatureDialog: what the file settings and the measure properties
// of a MIDI model share: a time signature (numerator 1 to 32 over 1, 2, 4
// ... 64), a key signature from seven flats to seven sharps with its mode,
// and a tempo in beats per minute typed or set with a scroll bar from 20 to
// 300 (CMidiNumberField). The dialogs change nothing themselves: after OK
// the caller reads the values and changes the model in one undo step.
// GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "UI/MidiNumberField.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;

namespace qv {

class CMidi;
class CMidiSystem;

class CMidiSignatureDialog : public CDialog, public CMidiSignatureDialogIds {
    Q_OBJECT
public:
    // Key combo index of "No Key Signature".
    static constexpr int kNoKeyIndex = 7;

    CMidiSignatureDialog(UINT nIDTemplate, CWnd* pParentWnd);
    ~CMidiSignatureDialog() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // An empty tempo keeps the dialog open with the last tempo back and a
    // beep.
    void OnOK() override;
    void OnTempoSetFocus();
    void OnTempoKillFocus();
    void OnTempoUpdate();

    // Results after OK. 0 for a time signature whose numerator or
    // denominator is not offered (the caller then keeps the time signature).
    int GetNumerator() const;
    int GetDenominator() const;
    // Whether a key was chosen; the key in sharps (positive) or flats.
    bool HasKey() const { return m_nKey >= 0 && m_nKey <= 2 * kNoKeyIndex; }
    int GetKey() const { return m_nKey - kNoKeyIndex; }
    // 0 major, 1 minor (-1 while none is chosen).
    int GetMode() const { return m_nMode; }
    int GetTempo() const { return m_nTempo; }

    CEdit m_editTempo;
    CComboBox m_comboNumerator;
    CComboBox m_comboDenominator;
    CComboBox m_comboKey;
    CScrollBar m_scrollTempo;
    // Values until the dialog opens, then the indexes of the combos (-1
    // for none).
    int m_nNumerator = -1;
    int m_nDenominator = -1;
    // Key combo index (key + 7), -1 for none.
    int m_nKey = -1;
    int m_nTempo = 0;
    int m_nMode = -1;

protected:
    // The tempo field's number; false (beep, last tempo back) when empty.
    bool ReadTempoField() { return m_tempo.Read(); }
    // Time signature, key and mode of the column (C major without a key
    // signature); a null column leaves them unset.
    void ReadSignature(const CMidiSystem* pSystem);
    // The tempo in force at the tick (the default tempo without any).
    void ReadTempo(const CMidi* pMidi, int nTick);
    // Gives the shared controls their ids and connects them; each dialog's
    // form factory calls it with its form.
    template <typename TForm>
    void TagSignatureControls(TForm& ui)
    {
        TagSignatureWidgets(ui.lineEdit, ui.scrollBar, ui.comboBoxTimeSignNum, ui.comboBoxTimeSignDen,
                            ui.comboBoxKeySign, ui.radioButtonMajor, ui.radioButtonMinor);
    }

private:
    void TagSignatureWidgets(QLineEdit* pTempo, QScrollBar* pScroll, QComboBox* pNumerator, QComboBox* pDenominator,
                             QComboBox* pKey, QRadioButton* pMajor, QRadioButton* pMinor);
    // Selects the text once the focus has settled (a click into the edit
    // would place the caret over a selection made at once); nothing when
    // the dialog is gone by then.
    void SelectTempoLater();

    CMidiNumberField m_tempo{&m_editTempo, &m_scrollTempo, [this](int n) { m_nTempo = n; }};
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

} // namespace qv
