/*
 * Lets the user pick an arpeggio spread on a slider and choose where it applies. The data exchange
 * carries the position and both check boxes between members and controls, while the two default
 * buttons act at once: one loads the application's stored spread into the slider, the other sets
 * that stored spread to the factory value.
 */
#include "UI/ArpeggioPropDlg.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/Windows/WndHandles.h"
#include "Score/ApplicationProperty.h"
#include "Score/Arpeggio.h"

#include "ui_ArpeggioPropDlg.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

namespace qv {

CArpeggioPropDlg::CArpeggioPropDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CArpeggioPropDlg>([this](Ui::CArpeggioPropDlg& ui, QVQtDialog*) {
        SetControlID(ui.slider1, IDC_SLIDER, 0);
        SetControlID(ui.check1, IDC_APPLY_TO_ALL, 0);
        SetControlID(ui.applyToLib, IDC_FUTURE_FILES, 0);
        SetControlID(ui.btnDefault, IDC_BACK_TO_DEFAULT, 0);
        SetControlID(ui.btnResetDefaults, IDC_RESET_DEFAULTS, 0);
        QObject::connect(ui.btnDefault, &QPushButton::clicked, this, [this] { OnBackToDefault(); });
        // Changes only the application property; the slider stays put until the other button reads
        // the property.
        QObject::connect(ui.btnResetDefaults, &QPushButton::clicked, this,
                         [] { SetApplicationIntProperty(PROP_ARPEGGIO_SPREAD, kFactoryValue); });
    });
}

CArpeggioPropDlg::~CArpeggioPropDlg() = default;

void CArpeggioPropDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Slider(pDX, IDC_SLIDER, m_nPosition);
    DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
    DDX_Check(pDX, IDC_FUTURE_FILES, m_bFutureFiles);
}

BOOL CArpeggioPropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* pSlider = qobject_cast<QSlider*>(GetDlgItem(IDC_SLIDER) != nullptr ? GetDlgItem(IDC_SLIDER)->m_hWnd : nullptr)) {
        // Signals are held back so that setting up the slider does not look like a user's move.
        // The range comes first because QSlider clamps a value to its current range.
        const QSignalBlocker blocker(pSlider);
        pSlider->setRange(0, kPositions - 1);
        pSlider->setValue(m_nPosition);
    }
    return TRUE;
}

void CArpeggioPropDlg::OnBackToDefault()
{
    // Reads the controls first, since UpdateData(FALSE) rewrites all three and would otherwise
    // undo ticks the user has just made.
    UpdateData(TRUE);
    m_nPosition = PositionOfValue(ApplicationIntProperty(PROP_ARPEGGIO_SPREAD, kFactoryValue));
    UpdateData(FALSE);
}

} // namespace qv
