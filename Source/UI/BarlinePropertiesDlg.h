// The properties of one barline and of the measure column it closes:
// whether the barline is drawn, where page and system breaks may fall, how
// often the repeated section before it plays, whether playback gives the
// measure the beats of the time signature or of what is written, and
// whether the printed line is split there. The opener fills the fields
// (and which choices can be used), runs the dialog and applies the result
// after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"

namespace Ui {
class CBarlinePropertiesDlg;
}

namespace qv {

class CBarlinePropertiesDlg : public CDialog, public CBarlinePropertiesDlgIds, public BarlineFields {
    Q_OBJECT
public:
    explicit CBarlinePropertiesDlg(CWnd* pParentWnd = nullptr);
    ~CBarlinePropertiesDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

} // namespace qv
