/*
 * Shows the low bits of a mask as check boxes and folds the boxes back into it, one bit per box.
 */
#include "UI/AltEndRepDlg.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include "ui_AltEndRepDlg.h"

namespace qv {

CAltEndRepDlg::CAltEndRepDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CAltEndRepDlg>([](Ui::CAltEndRepDlg& ui, QVQtDialog*) {
        // The order matters: box i gets the ID IDC_FIRST_PASS + i, which the exchange ties to bit
        // i.
        QCheckBox* boxes[kPasses] = {ui.checkBox1, ui.checkBox2, ui.checkBox3, ui.checkBox4,
                                     ui.checkBox5, ui.checkBox6, ui.checkBox7, ui.checkBox8};
        for (int i = 0; i < kPasses; ++i)
            SetControlID(boxes[i], IDC_FIRST_PASS + i, 0);
    });
}

CAltEndRepDlg::~CAltEndRepDlg() = default;

void CAltEndRepDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < kPasses; ++i) {
        // Seeded from the mask, so filling the boxes leaves the mask as it was. Mask 5 ticks
        // passes 1 and 3.
        int bPass = (m_nMask & (DWORD(1) << i)) != 0 ? 1 : 0;
        DDX_Check(pDX, IDC_FIRST_PASS + i, bPass);
        if (bPass != 0)
            m_nMask |= DWORD(1) << i;
        else
            m_nMask &= ~(DWORD(1) << i);
    }
}

} // namespace qv
