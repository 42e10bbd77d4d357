/*
 * Keeps one tempo in step between a text field, a slider, a beat-unit list and a drawn preview.
 * The text field is the hub: the slider and the beat-unit list write their number into it, and
 * OnTempoChanged then reads it back, clamps it, moves the slider and refreshes the preview. The
 * beat unit and dots travel packed in the list's item data. Until m_bInitialised is set, the
 * handlers for the field and the list return at once, so filling the controls can't overwrite the
 * values the caller put in.
 */
#include "UI/TempoDlg.h"

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialogs/DataExchange.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Qt/QtWidgets.h"
#include "Mac/MacMFC/WinApi/IntegerFunctions.h"
#include "Score/Pagging/DrawContext.h"
#include "Score/TempoMark.h"

#include "ui_TempoDlg.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>

#include <algorithm>
#include <cstdlib>

namespace qv {

namespace {

// Item data of the beat-unit list: (dots << 8) | duration code.
constexpr DWORD_PTR kTempoBeatItems[] = {5, 4, (1 << 8) | 4, 3};
// Index in kTempoBeatItems of the quarter without dots, the fallback of SelectBaseNote.
constexpr int kTempoQuarterItem = 1;
// The slider shows tens of beats per minute.
constexpr int kTempoSliderMin = 3;
// Times ten, positions 3 to 20 span exactly kMinTempo to kMaxTempo, so a slider move is never
// clamped.
constexpr int kTempoSliderMax = 20;
// The preview's music font: a staff space of 12 pixels at zoom 100.
constexpr int kTempoPreviewStaffSpace = 12;
constexpr int kTempoPreviewX = 20;
constexpr int kTempoPreviewBaselineBelowMiddle = 24;

int ClampTempo(int nTempo)
{
    return std::clamp(nTempo, CTempoDlg::kMinTempo, CTempoDlg::kMaxTempo);
}

} // namespace

// ---------------------------------------------------------------- preview

CTempoCtrl::CTempoCtrl() = default;

CTempoCtrl::~CTempoCtrl() = default;

// The mark is placed from the frame's middle: in a client area 100 pixels high the deflated
// rectangle starts at 1 and is 98 high, so the baseline lies at 1 + 49 + 24 = 74.
void CTempoCtrl::OnDraw(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    rect.DeflateRect(1, 1);
    CDrawContext context(nullptr);
    context.PrepareFonts(pDC, kTempoPreviewStaffSpace, kTempoPreviewStaffSpace, 100.0);
    context.GlyphTempoMark(rect.left + kTempoPreviewX, rect.top + rect.Height() / 2 + kTempoPreviewBaselineBelowMiddle,
                           m_nBeatUnit, m_nDots, m_nTempo);
    context.DropFonts();
}

// ---------------------------------------------------------------- dialog

CTempoDlg::CTempoDlg(CWnd* pParentWnd) : CDialog(IDD, pParentWnd)
{
    RegisterFormFactory<Ui::CTempoDlg>([this](Ui::CTempoDlg& ui, QVQtDialog*) {
        SetControlID(ui.paintFrame, IDC_PREVIEW, 0);
        SetControlID(ui.spinBox, IDC_TEMPO_SPIN, 0);
        SetControlID(ui.spinBox->GetBuddyEdit(), IDC_TEMPO_EDIT, 0);
        SetControlID(ui.slider, IDC_SLIDER, 0);
        SetControlID(ui.comboBox, IDC_BASE_NOTE, 0);
        SetControlID(ui.checkBox, IDC_VISIBILITY, 0);
        // Typing into the spin box reaches the hidden field only through the
        // spin value; text put into the field itself changes it too.
        QObject::connect(ui.spinBox->GetBuddyEdit(), &QLineEdit::textChanged, this, [this] { OnTempoChanged(); });
        QObject::connect(ui.spinBox, &QSpinBox::textChanged, this, [this] { OnTempoChanged(); });
        // A drag, a click beside the handle or a key; the position set by
        // the dialog itself triggers nothing.
        QSlider* pSlider = ui.slider;
        // While actionTriggered runs, the slider's value() is still the old one; only
        // sliderPosition() already holds the new place.
        QObject::connect(pSlider, &QAbstractSlider::actionTriggered, this,
                         [this, pSlider] { OnSliderMoved(pSlider->sliderPosition()); });
        QObject::connect(ui.comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
                         [this] { OnBaseNoteChanged(); });
        QObject::connect(ui.checkBox, &QCheckBox::clicked, this, [this] { OnVisibilityClicked(); });
    });
}

CTempoDlg::~CTempoDlg()
{
    // The spin's edit wrapper hangs below the members: it goes while they exist.
    DestroyWindow();
}

Ui::CTempoDlg* CTempoDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CTempoDlg>() : nullptr;
}

// Only attaches the control members; the tempo itself passes through the text field, not through
// this exchange.
void CTempoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PREVIEW, m_preview);
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_TEMPO_SPIN, m_spin);
}

BOOL CTempoDlg::OnInitDialog()
{
    m_bInitialised = false;
    if (!CDialog::OnInitDialog())
        return FALSE;
    if (Ui::CTempoDlg* pForm = Form())
        pForm->paintFrame->SetOwner(&m_preview);
    auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BASE_NOTE));
    // The data is matched to the rows by position, so the form's rows must stand in the order of
    // kTempoBeatItems; with another row count none is assigned.
    if (pList != nullptr && pList->GetCount() == int(std::size(kTempoBeatItems))) {
        for (int i = 0; i < pList->GetCount(); ++i)
            pList->SetItemData(i, kTempoBeatItems[i]);
    }
    m_spin.SetRange(short(kMinTempo), short(kMaxTempo));
    m_spin.SetBuddy(GetDlgItem(IDC_TEMPO_EDIT));
    m_slider.SetRange(kTempoSliderMin, kTempoSliderMax);
    // Set only after the ranges and the buddy, whose setup may change the field's text. If a
    // control is missing it stays false, and OK then leaves the caller's fields as they were.
    m_bInitialised = pList != nullptr && GetDlgItem(IDC_VISIBILITY) != nullptr && GetDlgItem(IDC_TEMPO_EDIT) != nullptr;
    // Must come before OnTempoChanged: it writes m_nTempo into the field, which OnTempoChanged
    // reads back into m_nTempo.
    SelectBaseNote();
    OnTempoChanged();
    SetSizePolicy(kSizePolicyFixed, kSizePolicyFixed);
    ApplySizePolicy();
    return TRUE;
}

void CTempoDlg::SelectBaseNote()
{
    auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BASE_NOTE));
    if (pList == nullptr)
        return;
    // Packed as in kTempoBeatItems: a dotted quarter is (1 << 8) | 4 = 260.
    const DWORD_PTR nWanted = (DWORD_PTR(m_nDots) << 8) | DWORD_PTR(m_nBeatUnit);
    int nItem = kTempoQuarterItem;
    for (int i = 0; i < pList->GetCount(); ++i) {
        if (pList->GetItemData(i) == nWanted)
            nItem = i;
    }
    pList->SetCurSel(nItem);
    if (!m_bInitialised)
        return;
    if (int(GetDlgItemInt(IDC_TEMPO_EDIT)) != m_nTempo)
        SetDlgItemInt(IDC_TEMPO_EDIT, UINT(m_nTempo));
    UpdatePreview();
}

int CTempoDlg::ReadTempoField()
{
    CString strText;
    GetDlgItemText(IDC_TEMPO_EDIT, strText);
    // Half-typed numbers are clamped as well: on the way to 120, "1" and "12" both give 30.
    return ClampTempo(std::atoi(strText.GetString()));
}

void CTempoDlg::OnTempoChanged()
{
    if (!m_bInitialised)
        return;
    m_nTempo = ReadTempoField();
    if (m_slider.GetSafeHwnd() != nullptr) {
        // Rounds to the nearest ten, halves upwards: 124 gives 12, 125 gives 13.
        const int nPosition = (m_nTempo + 5) / 10;
        if (m_slider.GetPos() != nPosition)
            m_slider.SetPos(nPosition);
    }
    UpdatePreview();
}

void CTempoDlg::OnSliderMoved(int nPosition)
{
    SetDlgItemInt(IDC_TEMPO_EDIT, UINT(nPosition * 10));
    // Called directly too, because setting a text equal to the old one emits no textChanged.
    OnTempoChanged();
}

void CTempoDlg::OnBaseNoteChanged()
{
    if (!m_bInitialised)
        return;
    auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BASE_NOTE));
    const int nItem = pList != nullptr ? pList->GetCurSel() : -1;
    if (nItem < 0)
        return;
    const auto nData = int(pList->GetItemData(nItem));
    const int nBeatUnit = nData & 0xF;
    const int nDots = nData >> 8;
    // Needs the old unit and dots, so it runs before they are replaced. A quarter at 100 becomes a
    // dotted quarter at 67 (100 x 2 / 3, rounded); a quarter at 200 would become an eighth at 400,
    // which is then clamped to 200.
    const int nTempo =
        MulDiv(m_nTempo, DottedBeatLength(m_nBeatUnit, m_nDots), DottedBeatLength(nBeatUnit, nDots));
    // Stored before the field is written, since the text change runs OnTempoChanged and the
    // preview must show the new unit.
    m_nBeatUnit = nBeatUnit;
    m_nDots = nDots;
    SetDlgItemInt(IDC_TEMPO_EDIT, UINT(ClampTempo(nTempo)));
    OnTempoChanged();
}

void CTempoDlg::OnVisibilityClicked() {}

void CTempoDlg::UpdatePreview()
{
    if (!m_bInitialised)
        return;
    // The preview paints later from its own copies, so each change has to be copied before
    // Invalidate.
    m_preview.m_nBeatUnit = m_nBeatUnit;
    m_preview.m_nDots = m_nDots;
    m_preview.m_nTempo = m_nTempo;
    m_preview.Invalidate();
}

void CTempoDlg::OnOK()
{
    if (m_bInitialised) {
        if (auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(IDC_BASE_NOTE)); pList != nullptr && pList->GetCurSel() >= 0) {
            const auto nData = int(pList->GetItemData(pList->GetCurSel()));
            m_nBeatUnit = nData & 0xF;
            m_nDots = nData >> 8;
        }
        m_nTempo = ReadTempoField();
    }
    CDialog::OnOK();
}

} // namespace qv
