/*
 * Runs the dialog that picks a kind of MIDI view and its track, and points a newly opened view at
 * the choice. The widgets and the members hold the same choice: ReadSelection copies widgets to
 * members, FillList rebuilds the rows from the members. A change of kind runs both, with a fresh
 * default track set in between. A row carries its track as a raw pointer, so it is good only while
 * the model keeps that track.
 */
#include "UI/MidiViews/MidiNewView.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "UI/ScoreWindowDoc.h"
#include "UI/MidiViews/MidiView.h"

#include "ui_MidiNewView.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QListWidget>

#include <algorithm>

namespace qv {

namespace {

constexpr int kTrackRole = Qt::UserRole;

CMidiTrack* RowTrack(const QListWidgetItem* pItem)
{
    return pItem != nullptr ? static_cast<CMidiTrack*>(pItem->data(kTrackRole).value<void*>()) : nullptr;
}

} // namespace

CMidiNewView::CMidiNewView(CScoreWindowDoc* pDocument, CWnd* pParentWnd)
    : CDialog(IDD, pParentWnd)
    , m_pDocument(pDocument)
{
    RegisterFormFactory<Ui::CMidiNewView>([this](Ui::CMidiNewView& ui, QVQtDialog*) {
        m_pUi = &ui;
        SetControlID(ui.comboBox, IDC_KIND, 0);
        SetControlID(ui.listWidget, IDC_TRACKS, 0);
        QObject::connect(ui.comboBox, &QComboBox::currentIndexChanged, this, [this] { OnKindChanged(); });
    });
}

CMidiNewView::~CMidiNewView()
{
    m_pUi = nullptr;
}

BOOL CMidiNewView::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pUi != nullptr) {
        // Blocked so that the signal does not run OnKindChanged as well; the direct call below
        // fills the list once, even if the index does not change. A preset outside 0 to 3 becomes
        // the piano roll.
        const QSignalBlocker blocker(m_pUi->comboBox);
        m_pUi->comboBox->setCurrentIndex(m_nKind >= 0 && m_nKind < kKindCount ? m_nKind : kPianoRoll);
    }
    OnKindChanged();
    return TRUE;
}

void CMidiNewView::ReadSelection()
{
    if (m_pUi == nullptr)
        return;
    m_nKind = std::max(0, m_pUi->comboBox->currentIndex());
    m_nSelectedRow = m_pUi->listWidget->currentRow();
    // Without a current row the previous track is kept.
    if (m_nSelectedRow >= 0)
        m_pSelectedTrack = RowTrack(m_pUi->listWidget->item(m_nSelectedRow));
}

void CMidiNewView::OnKindChanged()
{
    ReadSelection();
    // Each kind starts from its own default track.
    CMidi* pMidi = m_pDocument != nullptr ? m_pDocument->GetMidi() : nullptr;
    m_pSelectedTrack = pMidi != nullptr ? pMidi->GetNextTrack(nullptr) : nullptr;
    // If the tracks run out here, the null left behind matches no row and FillList takes row 0.
    if (m_nKind == kPianoRoll)
        while (m_pSelectedTrack != nullptr && m_pSelectedTrack->IsControlTrack())
            m_pSelectedTrack = pMidi->GetNextTrack(m_pSelectedTrack);
    FillList();
}

void CMidiNewView::FillList()
{
    if (m_pUi == nullptr)
        return;
    QListWidget* pList = m_pUi->listWidget;
    const QSignalBlocker blocker(pList);
    pList->clear();
    m_nSelectedRow = -1;
    CMidi* pMidi = m_pDocument != nullptr ? m_pDocument->GetMidi() : nullptr;
    auto addRow = [&](const CString& strTitle, CMidiTrack* pTrack) {
        auto* pItem = new QListWidgetItem(QString::fromUtf8(strTitle.GetString()), pList);
        pItem->setData(kTrackRole, QVariant::fromValue(static_cast<void*>(pTrack)));
        // The item's constructor has already appended it to the list, so its row is count() - 1.
        if (pTrack == m_pSelectedTrack && m_nSelectedRow < 0)
            m_nSelectedRow = pList->count() - 1;
    };
    for (int p = 0; pMidi != nullptr && p < pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = pMidi->GetPart(p);
        if (m_nKind == kOverview) {
            // The part's first track stands for the part, so parts with 3 and 2 tracks give two
            // rows; a part without tracks gives none.
            if (pPart->GetTrackCount() > 0)
                addRow(pPart->GetTitle(false), pPart->GetTrack(0));
            continue;
        }
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            CMidiTrack* pTrack = pPart->GetTrack(t);
            // The control tracks of later parts say nothing new.
            if (pTrack->IsControlTrack() && p > 0)
                continue;
            addRow(pTrack->GetTitle(false), pTrack);
        }
    }
    if (m_nSelectedRow < 0 && pList->count() > 0)
        m_nSelectedRow = 0;
    pList->setCurrentRow(m_nSelectedRow);
    {
        const QSignalBlocker kindBlocker(m_pUi->comboBox);
        // Blocked above, since a change of index would call OnKindChanged and with it this method
        // again.
        m_pUi->comboBox->setCurrentIndex(m_nKind);
    }
    // Read back from the row, so that the member agrees with the highlighted row after the
    // fallback too.
    m_pSelectedTrack = m_nSelectedRow >= 0 ? RowTrack(pList->item(m_nSelectedRow)) : nullptr;
    // The karaoke view shows every track.
    pList->setEnabled(m_nKind != kKaraoke);
}

void CMidiNewView::OnOK()
{
    // The members must hold the final choice before the dialog ends, as the caller reads them
    // afterwards.
    ReadSelection();
    CDialog::OnOK();
}

void SetMidiViewPartAndTrack(CView* pView, CMidiPart* pPart, CMidiTrack* pTrack)
{
    if (auto* pPartView = dynamic_cast<CMidiPerPartView*>(pView)) {
        CMidiPart* pShown = pPart != nullptr ? pPart : (pTrack != nullptr ? pTrack->GetPart() : nullptr);
        if (pShown == nullptr)
            if (auto* pMidiView = dynamic_cast<CMidiView*>(pView); pMidiView != nullptr && pMidiView->GetMidi() != nullptr)
                pShown = pMidiView->GetMidi()->GetPart(0);
        pPartView->SetPart(pShown);
    }
    if (auto* pTrackView = dynamic_cast<CMidiPerTrackView*>(pView); pTrackView != nullptr && pTrack != nullptr)
        pTrackView->SetTrack(pTrack);
    // Comes last, so that the view refreshes with both part and track in place.
    if (auto* pMidiView = dynamic_cast<CMidiView*>(pView))
        pMidiView->OnMidiUpdate(nullptr, 0, nullptr);
}

} // namespace qv
