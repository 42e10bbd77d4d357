// The properties of one key signature: the number and kind of its
// accidentals, chosen from the fifteen keys seven flats to seven sharps, and
// whether the change of key is announced at the end of the staff before it.
// The opener fills the two fields, runs the dialog and applies them after
// OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"

namespace Ui {
class CKeySignaturePropertiesDlg;
}

namespace qv {

class CKeySignaturePropertiesDlg : public CDialog, public CKeySignaturePropertiesDlgIds {
    Q_OBJECT
public:
    // The list item without accidentals; flats before it, sharps after.
    static constexpr int kNoAccidentalsIndex = 7;

    explicit CKeySignaturePropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CKeySignaturePropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;

    // A key signature's count and kind (flats 32, sharps 128) as a list item.
    static int IndexOfKey(int nCount, int nKind);
    // The count and kind a list item stands for ("-" is sharps without any).
    static int CountOfIndex(int nIndex);
    static int KindOfIndex(int nIndex);

    int m_bHideChange = FALSE;
    int m_nKeyIndex = kNoAccidentalsIndex;
};

} // namespace qv
