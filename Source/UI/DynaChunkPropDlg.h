// The properties dialog of the marks whose playback is one value or a range
// of two: tempo changes, crescendos and hairpins, dynamic marks, slurs and
// tempo words. The opener configures it (title, labels and question by
// string id, the range, the defaults) and fills the present values, runs it
// and, after OK, reads the values, the uncommon name and the three choices:
// apply to every mark of the kind, keep as the default for future files,
// and whether "Reset Defaults" was pressed. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/ObjectPromptFields.h"
#include "Mac/MacMFC/Strings/CString.h"

namespace Ui {
class CDynaChunkPropDlg;
}

namespace qv {

class CDynaChunkPropDlg : public CDialog, public CDynaChunkPropDlgIds, public DynaChunkFields {
    Q_OBJECT
public:
    explicit CDynaChunkPropDlg(CWnd* pParentWnd = nullptr);
    ~CDynaChunkPropDlg() override;

    BOOL OnInitDialog() override;
    // The uncommon name loses the white space around it.
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    Ui::CDynaChunkPropDlg* Form() const;


private:
    void OnBackToDefault();
    void OnResetDefaults();
    // The value of one row moved: the other row follows when the range
    // would turn the wrong way.
    void KeepRangeOrder(bool bStartMoved);
};

} // namespace qv
