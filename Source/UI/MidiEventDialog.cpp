/*
 * Edits the parameters of one MIDI event, with a label and a frame for each. OnInitDialog creates
 * the parameter objects and their editors and shows the rows that got one; the dialog owns both
 * until ReleaseEditors. OnOK applies the editors inside a transaction and closes if the values
 * were accepted, while Cancel and Delete drop the editors and return different codes. m_params and
 * m_editors are indexed by parameter number, so slot 0 stays null.
 */
#include "UI/MidiEventDialog.h"

#include "Ids/StringIds.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiTrackEvent.h"
#include "UI/ScoreWindowDoc.h"
#include "Score/Operations/Transaction.h"
#include "UI/MidiViews/MidiParamControls.h"

#include "ui_MidiEventDialog.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <array>

namespace qv {

namespace {

// Control ids of the labels and frames of parameters 1 to 9.
constexpr std::array<int, 9> kEventLabelIds = {20883, 20962, 20881, 20886, 20965, 20967, 20969, 20971, 20973};
// Index 0 belongs to parameter 1, in step with kEventLabelIds and EventDialogRows; a change of
// order has to be made in all three.
constexpr std::array<int, 9> kEventFrameIds = {20960, 20961, 20963, 20964, 20966, 20968, 20970, 20972, 20974};

struct EventDialogRow {
    QLabel* pLabel;
    QFrame* pFrame;
};

std::array<EventDialogRow, 9> EventDialogRows(Ui::CMidiEventDialog& ui)
{
    return {{{ui.labelChannel, ui.frameChannel},
             {ui.labelTime, ui.frameTime},
             {ui.labelDuration, ui.frameDuration},
             {ui.labelPitch, ui.framePitch},
             {ui.labelP2, ui.frameP2},
             {ui.labelP3, ui.frameP3},
             {ui.labelP4, ui.frameP4},
             {ui.labelP5, ui.frameP5},
             {ui.labelP6, ui.frameP6}}};
}

} // namespace

CMidiEventDialog::CMidiEventDialog(CMidiTrackEvent* pEvent, CWnd* pParentWnd, bool bDeletable, int nTimeMode)
    : CDialog(IDD, pParentWnd)
    , m_pEvent(pEvent)
    , m_bDeletable(bDeletable)
    , m_nTimeMode(nTimeMode)
{
    RegisterFormFactory<Ui::CMidiEventDialog>([this](Ui::CMidiEventDialog& ui, QVQtDialog*) {
        const std::array<EventDialogRow, 9> rows = EventDialogRows(ui);
        for (size_t i = 0; i < rows.size(); ++i) {
            SetControlID(rows[i].pLabel, kEventLabelIds[i], kKindStatic);
            SetControlID(rows[i].pFrame, kEventFrameIds[i], kKindStatic);
            // Rows start hidden and are shown by OnInitDialog once they have an editor.
            rows[i].pLabel->hide();
            rows[i].pFrame->hide();
        }
        SetControlID(ui.deleteBtn, IDC_DELETE, kKindButton);
        ui.deleteBtn->hide();
        QObject::connect(ui.deleteBtn, &QPushButton::clicked, this, [this] { OnDelete(); });
    });
}

CMidiEventDialog::~CMidiEventDialog()
{
    ReleaseEditors();
}

Ui::CMidiEventDialog* CMidiEventDialog::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CMidiEventDialog>() : nullptr;
}

BOOL CMidiEventDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ReleaseEditors();
    m_params.assign(kSlots, nullptr);
    m_editors.assign(kSlots, nullptr);
    Ui::CMidiEventDialog* pForm = Form();
    if (m_pEvent == nullptr || pForm == nullptr)
        return TRUE;
    SetWindowText(m_pEvent->GetParamText(0, m_nTimeMode));
    const std::array<EventDialogRow, 9> rows = EventDialogRows(*pForm);
    // Parameter 0 is the kind: it only names the dialog.
    const int nCount = std::min(m_pEvent->GetParamCount(), kSlots);
    // Parameter i uses rows[i - 1], so with nine rows kSlots must not be above 10.
    for (int i = 1; i < nCount; ++i) {
        CMidiParam* pParam = m_pEvent->CreateParam(i);
        // Stored before the tests below, so ReleaseEditors deletes the parameter even when no
        // editor is made for it.
        m_params[size_t(i)] = pParam;
        if (pParam == nullptr)
            continue;
        pParam->SetTimeMode(m_nTimeMode);
        pParam->Reload();
        const EventDialogRow& row = rows[size_t(i - 1)];
        CWnd* pEditor = CreateMidiParamEditor(pParam, row.pFrame, UINT(i + 3));
        m_editors[size_t(i)] = pEditor;
        if (pEditor == nullptr)
            continue;
        row.pFrame->layout()->addWidget(pEditor->GetSafeHwnd());
        row.pLabel->setText(m_pEvent->GetParamName(i).ToQString());
        row.pLabel->show();
        row.pFrame->show();
        pEditor->GetSafeHwnd()->show();
    }
    pForm->deleteBtn->setVisible(m_bDeletable);
    if (QWidget* pWidget = GetSafeHwnd()) {
        // Comes after the rows are shown, so the height fits those in use; the width is not fixed.
        pWidget->adjustSize();
        pWidget->setFixedHeight(pWidget->sizeHint().height());
    }
    return TRUE;
}

void CMidiEventDialog::OnOK()
{
    CMidi* pMidi = m_pEvent != nullptr ? m_pEvent->GetMidi() : nullptr;
    CTransaction* pTransaction = pMidi != nullptr ? pMidi->GetTransaction() : nullptr;
    // Without an event, a model or a transaction, OK does nothing and the dialog stays open.
    if (pTransaction == nullptr)
        return;
    // A value the parameter refuses keeps the dialog open on its editor.
    int nRefused = -1;
    pTransaction->Begin(IDS_UNDO_CHANGE_MIDI_EVENT);
    const bool bRead = ApplyParamEditors(m_pEvent, m_params, m_editors, pTransaction, &m_bChanged, &nRefused);
    if (!bRead) {
        // The transaction is ended on this path too, and the editors are kept for another try.
        pTransaction->End();
        QApplication::beep();
        if (nRefused >= 0 && m_editors[size_t(nRefused)] != nullptr)
            m_editors[size_t(nRefused)]->GetSafeHwnd()->setFocus();
        return;
    }
    ReleaseEditors();
    pTransaction->End();
    if (IScoreDocument* pDocument = pMidi->GetDocument(); m_bChanged && pDocument != nullptr)
        pDocument->NotifyAllViews(0, nullptr);
    EndDialog(IDOK);
}

void CMidiEventDialog::OnCancel()
{
    ReleaseEditors();
    EndDialog(IDCANCEL);
}

void CMidiEventDialog::OnDelete()
{
    // Nothing is deleted from the model here: the IDC_DELETE result tells the caller what was
    // chosen.
    ReleaseEditors();
    EndDialog(IDC_DELETE);
}

// The loops take references and null the slots, so the destructor finds nothing to delete again
// after OnOK or OnCancel.
void CMidiEventDialog::ReleaseEditors()
{
    // The editors go first: they point at their parameters.
    for (CWnd*& pEditor : m_editors) {
        DestroyMidiParamEditor(pEditor);
        pEditor = nullptr;
    }
    for (CMidiParam*& pParam : m_params) {
        delete pParam;
        pParam = nullptr;
    }
}

} // namespace qv
