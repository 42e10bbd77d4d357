/*
 * Feeds the palette's custom tool values from three spin-box forms. Each constructor registers a
 * factory that runs when the form is built; it tags the boxes with control ids, keeps pointers to
 * them and connects their change signals. A change then runs a handler that reads the boxes into
 * the members through UpdateData(TRUE) and copies the members to the g_nCustom values, unless the
 * palette manager is in quiet mode. DoDataExchange moves numbers both ways with the box signals
 * blocked, so filling a box does not run the handlers.
 */
#include "UI/Palettes/PalCustomDlgs.h"

#include "UI/Palettes/PaletteManager.h"

#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/Dialogs/DialogHost.h"

#include "ui_CPalCustomRestDlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include "ui_CPalCustomRhytmicGroupDlg.h"
#include "ui_CPalCustomTimeSignatureDlg.h"

namespace qv {

namespace {

// Upper end of the measure count, used both for the clamp and for the spin range, which have to
// agree.
constexpr int kMaxRestMeasures = 127;
constexpr int kMaxCustomValue = 64;

// A spin box carries the spin control's id, its mirrored text the edit's id.
void TagPaletteSpinBox(QVQtSpinBox* pSpinBox, int nSpinId, int nEditId)
{
    // DoDataExchange looks the controls up by these ids: DDX_Control by the spin id, DDX_TextInt
    // by the edit id. Without the tags neither finds its box.
    CWnd::SetControlID(pSpinBox, nSpinId, 0);
    CWnd::SetControlID(pSpinBox->GetBuddyEdit(), nEditId, 0);
}

// The dialog's spin boxes, whose signals stay quiet while the controls are
// filled or read.
std::vector<QObject*> SpinBoxesOf(QSpinBox* pFirst, QSpinBox* pSecond)
{
    std::vector<QObject*> boxes;
    for (QSpinBox* pBox : {pFirst, pSecond}) {
        // A null entry is left out: the rest dialog passes one box, and the box pointers are null
        // until the form factory has run.
        if (pBox != nullptr)
            boxes.push_back(pBox);
    }
    return boxes;
}

// Quiet mode is on while the manager puts a remembered symbol back. The custom values must not
// follow the dialogs during that time.
bool IsPaletteQuiet()
{
    return (GetPaletteManager().GetMode() & PM_QUIET) != 0;
}

// A tool window that keeps the size of its form.
void MakeToolWindow(CDialog& dialog)
{
    // Qt hides a visible widget when its window flags change, so this is called from OnInitDialog,
    // before the manager shows the dialog.
    if (QWidget* pWidget = dialog.GetSafeHwnd())
        pWidget->setWindowFlag(Qt::Tool, true);
}

} // namespace

// ---------------------------------------------------------------- rest

CPalCustomRestDlg::CPalCustomRestDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // The box pointer stays null until this factory runs, and DoDataExchange allows for that.
    RegisterFormFactory<Ui::CPalCustomRestDlg>([this](Ui::CPalCustomRestDlg& ui, QVQtDialog*) {
        TagPaletteSpinBox(ui.scrollBar1, IDC_PAL_CUSTOM_SPIN1, IDC_PAL_CUSTOM_EDIT1);
        m_pFirstBox = ui.scrollBar1;
        QObject::connect(ui.scrollBar1, &QSpinBox::valueChanged, this, [this] { OnSpinChanged(); });
    });
}

CPalCustomRestDlg::~CPalCustomRestDlg() = default;

// The count is settled before the base class runs, because the first data exchange already puts it
// into the box.
BOOL CPalCustomRestDlg::OnInitDialog()
{
    // Beside the palette the dialog shows the count the tool inserts, since
    // selecting the tool copies the dialog's count back: left at 0 it took
    // the palette's count of 2 away, and a click with the tool rested nothing.
    if (!m_bEditsScoreRest)
        m_nMeasures = g_nCustomRestMeasures;
    // The count is shown within the range, and OK gives back what is shown.
    m_nMeasures = std::clamp(m_nMeasures, 1, kMaxRestMeasures);
    CDialog::OnInitDialog();
    m_spin.SetRange32(1, kMaxRestMeasures);
    // Fills the box again now that its range is 1 to 127. A spin box cuts a value to the range it
    // has at that moment, so a larger count needs the new range first.
    UpdateData(FALSE);
    if (!m_bEditsScoreRest) {
        MakeToolWindow(*this);
        return TRUE;
    }
    AddButtons();
    return TRUE;
}

// Called for a score rest, after the form exists. If the form's layout is no grid, the dialog
// stays without buttons.
void CPalCustomRestDlg::AddButtons()
{
    QWidget* pWidget = GetSafeHwnd();
    auto* pGrid = pWidget != nullptr ? qobject_cast<QGridLayout*>(pWidget->layout()) : nullptr;
    if (pGrid == nullptr)
        return;
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pWidget);
    pButtons->setObjectName("buttonBox");
    // Row 1, column 0, one row high and two columns wide: the buttons lie across both columns
    // below row 0.
    pGrid->addWidget(pButtons, 1, 0, 1, 2);
    pButtons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(pButtons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

void CPalCustomRestDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Lives to the end of the function, so it covers the exchange in both directions. Without it,
    // writing the box would call OnSpinChanged in the middle of a fill.
    CSignalBlocker blocker(SpinBoxesOf(m_pFirstBox, nullptr));
    DDX_Control(pDX, IDC_PAL_CUSTOM_SPIN1, m_spin);
    DDX_TextInt(pDX, IDC_PAL_CUSTOM_EDIT1, m_nMeasures);
}

// For a score rest just the member follows the box, and the caller reads it afterwards. The cast
// loses nothing within 1 to 127.
void CPalCustomRestDlg::OnSpinChanged()
{
    UpdateData(TRUE);
    if (!IsPaletteQuiet() && !m_bEditsScoreRest)
        g_nCustomRestMeasures = std::uint16_t(m_nMeasures);
}

// ---------------------------------------------------------------- time signature

CPalCustomTimeSignatureDlg::CPalCustomTimeSignatureDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterFormFactory<Ui::CPalCustomTimeSignatureDlg>([this](Ui::CPalCustomTimeSignatureDlg& ui, QVQtDialog*) {
        TagPaletteSpinBox(ui.scrollBar1, IDC_PAL_CUSTOM_SPIN1, IDC_PAL_CUSTOM_EDIT1);
        TagPaletteSpinBox(ui.scrollBar2, IDC_PAL_CUSTOM_SPIN2, IDC_PAL_CUSTOM_EDIT2);
        m_pFirstBox = ui.scrollBar1;
        m_pDenominatorBox = ui.scrollBar2;
        QObject::connect(ui.scrollBar1, &QSpinBox::valueChanged, this, [this] { OnNumeratorChanged(); });
        QObject::connect(ui.scrollBar2, &QSpinBox::valueChanged, this, [this](int nValue) { OnDenominatorChanged(nValue); });
    });
}

CPalCustomTimeSignatureDlg::~CPalCustomTimeSignatureDlg() = default;

// The numerator and denominator members are set by the manager before it calls Create, so the base
// class call already shows them.
BOOL CPalCustomTimeSignatureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    MakeToolWindow(*this);
    m_spinNumerator.SetRange32(1, kMaxCustomValue);
    m_spinDenominator.SetRange32(1, kMaxCustomValue);
    return TRUE;
}

void CPalCustomTimeSignatureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CSignalBlocker blocker(SpinBoxesOf(m_pFirstBox, m_pDenominatorBox));
    DDX_Control(pDX, IDC_PAL_CUSTOM_SPIN1, m_spinNumerator);
    DDX_Control(pDX, IDC_PAL_CUSTOM_SPIN2, m_spinDenominator);
    DDX_TextInt(pDX, IDC_PAL_CUSTOM_EDIT1, m_nNumerator);
    DDX_TextInt(pDX, IDC_PAL_CUSTOM_EDIT2, m_nDenominator);
}

// Copies the members, not the boxes, so UpdateData(TRUE) has to come first.
void CPalCustomTimeSignatureDlg::CopyToCustomValues()
{
    if (IsPaletteQuiet())
        return;
    g_nCustomTimeNumerator = std::uint16_t(m_nNumerator);
    g_nCustomTimeDenominator = std::uint16_t(m_nDenominator);
}

void CPalCustomTimeSignatureDlg::OnNumeratorChanged()
{
    UpdateData(TRUE);
    CopyToCustomValues();
}

void CPalCustomTimeSignatureDlg::OnDenominatorChanged(int nValue)
{
    // m_nDenominator still holds the last accepted value here, which tells the direction. From 4,
    // a step up gives 5 and goes on to 6; a step down gives 3 and goes on to 2. From 2, a step
    // down gives 1, which is accepted.
    if (nValue % 2 != 0 && nValue != 1 && m_pDenominatorBox != nullptr) {
        // Setting the box again runs this handler with the even value.
        m_pDenominatorBox->setValue(nValue < m_nDenominator ? nValue - 1 : nValue + 1);
        // The nested call has already read the even value and copied it on.
        return;
    }
    UpdateData(TRUE);
    CopyToCustomValues();
}

// ---------------------------------------------------------------- rhythmic group

CPalCustomRhytmicGroupDlg::CPalCustomRhytmicGroupDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterFormFactory<Ui::CPalCustomRhytmicGroupDlg>([this](Ui::CPalCustomRhytmicGroupDlg& ui, QVQtDialog*) {
        TagPaletteSpinBox(ui.scrollBar1, IDC_PAL_CUSTOM_SPIN1, IDC_PAL_CUSTOM_EDIT1);
        TagPaletteSpinBox(ui.scrollBar2, IDC_PAL_CUSTOM_SPIN2, IDC_PAL_CUSTOM_EDIT2);
        m_pFirstBox = ui.scrollBar1;
        m_pSecondBox = ui.scrollBar2;
        QObject::connect(ui.scrollBar1, &QSpinBox::valueChanged, this, [this] { OnSpinChanged(); });
        QObject::connect(ui.scrollBar2, &QSpinBox::valueChanged, this, [this] { OnSpinChanged(); });
    });
}

CPalCustomRhytmicGroupDlg::~CPalCustomRhytmicGroupDlg() = default;

BOOL CPalCustomRhytmicGroupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    MakeToolWindow(*this);
    m_spinDivisions.SetRange32(1, kMaxCustomValue);
    m_spinValue.SetRange32(1, kMaxCustomValue);
    return TRUE;
}

// Each DDV_MinMaxInt follows the DDX_TextInt of the same field, since the check refers to the
// control exchanged last.
void CPalCustomRhytmicGroupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CSignalBlocker blocker(SpinBoxesOf(m_pFirstBox, m_pSecondBox));
    DDX_Control(pDX, IDC_PAL_CUSTOM_SPIN1, m_spinDivisions);
    DDX_Control(pDX, IDC_PAL_CUSTOM_SPIN2, m_spinValue);
    DDX_TextInt(pDX, IDC_PAL_CUSTOM_EDIT1, m_nDivisions);
    DDV_MinMaxInt(pDX, m_nDivisions, 1, kMaxCustomValue);
    DDX_TextInt(pDX, IDC_PAL_CUSTOM_EDIT2, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 1, kMaxCustomValue);
}

void CPalCustomRhytmicGroupDlg::OnSpinChanged()
{
    // A value outside 1 to 64 fails the exchange, and the palette's values then stay as they were.
    if (!UpdateData(TRUE))
        return;
    if (!IsPaletteQuiet()) {
        g_nCustomGroupDivisions = std::uint16_t(m_nDivisions);
        g_nCustomGroupValue = std::uint16_t(m_nValue);
    }
}

} // namespace qv
