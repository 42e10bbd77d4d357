// The percussion map dialog: which MIDI drum key each staff position of a
// percussion staff stands for, for each of the five staff types (1 to 5
// lines), one tab per line count. The label names the drum-set template
// equal to the map; the buttons load a template, save the map as one, or
// restore the default map.
//
// The caller copies the staff's map into m_resultMap and its line count
// into m_nLineCount (clamped to 1..5 when the dialog opens, the tab shown
// first), runs the dialog and after IDOK takes m_resultMap back; the dialog
// changes no score itself. Rows the user leaves by changing tab, and the
// row shown at OK, are written back into the result. After Default or Load
// template the control shows rows of the shown map, so the result gets such
// a row only for the line counts shown from then on; the other rows keep
// the caller's values. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Mac/MacMFC/Strings/CString.h"
#include "Score/DrumSetMap.h"
#include "Score/StaffTemplates.h"
#include "UI/DrumStatic.h"

namespace Ui {
class CDrumSetDlg;
}

namespace qv {

class CDrumSetDlg : public CDialog, public CDrumSetDlgIds, public DrumSetFields {
    Q_OBJECT
public:
    explicit CDrumSetDlg(CWnd* pParentWnd = nullptr);
    ~CDrumSetDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    virtual void OnDefault();
    virtual void OnLoadTemplate();
    virtual void OnSaveTemplate();
    virtual void OnTabChanged();
    virtual void OnLinksChanged();

    Ui::CDrumSetDlg* Form() const;
    CDrumStatic& GetMapControl() { return m_drumStatic; }

private:
    // The map the template buttons work on: the default map at first.
    CDrumSetMap m_shownMap;
    DrumSetTemplates m_templates;
    CString m_strTemplateName;
    CDrumStatic m_drumStatic;
};

} // namespace qv
