// The header of a part's first page: the score's title and composer, the
// part's name, whether title and composer are shown, and the fonts and
// colours of the title and the composer. The opener fills the fields and
// reads them back after OK. GUI thread only.
#pragma once

#include "Ids/DialogIds.h"
#include "Mac/MacMFC/Dialogs/Dialog.h"
#include "Score/Pagging/CommandPromptFields.h"
#include "Mac/MacMFC/GDI/Font.h"

namespace Ui {
class CFirstPageDlg;
}

namespace qv {

class CFirstPageDlg : public CDialog, public CFirstPageDlgIds, public FirstPageFields {
    Q_OBJECT
public:
    explicit CFirstPageDlg(CWnd* pParentWnd = nullptr);
    ~CFirstPageDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;

    // Typing the first character into an empty field ticks its box.
    virtual void OnTextChanged(int nId);
    virtual void OnComposerFont();
    virtual void OnTitleFont();
    virtual void OnComposerColor();
    virtual void OnTitleColor();

private:
    // The font dialog on the font, handed the colour; Cancel keeps both.
    static void ChooseFont(LOGFONT* pFont, COLORREF* pColor);
    static void ChooseColor(COLORREF* pColor);
};

} // namespace qv
