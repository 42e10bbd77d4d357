// The properties of one key signature: the number and kind of its
// accidentals, chosen from the fifteen keys seven flats to seven sharps, and
// whether the change of key is announced at the end of the staff before it.
// The opener fills the two fields, runs the dialog and applies them after
// OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CKeySignaturePropertiesDlg;
}

namespace qv {

class CKeySignaturePropertiesDlg : public CDialog, public CKeySignaturePropertiesDlgIds, public KeySignatureFields {
    Q_OBJECT
public:
    explicit CKeySignaturePropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CKeySignaturePropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
};

} // namespace qv
