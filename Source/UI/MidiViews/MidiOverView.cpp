#include "UI/MidiViews/MidiOverView.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Commands/CmdUI.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Quavermill4Doc.h"
#include "UI/MidiViews/MidiNewView.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int kOverviewStatusNote = 144;
// The Colour settings' channel colours: one property a channel.
constexpr int kPropFirstChannelColour = 1284;

void MidiOverViewCommandTable(CommandRegistry& registry)
{
    using V = CMidiOverView;
    constexpr int L = kCommandLevelView;
    registry.AddCommand<V>(32940, L, &V::OnShowTrack0, &V::OnUpdateShowTrack0);
    registry.AddCommand<V>(32808, L, &V::OnNextPart, &V::OnUpdateNextPart);
    registry.AddCommand<V>(32807, L, &V::OnPreviousPart, &V::OnUpdatePreviousPart);
    registry.AddCommand<V>(57643, L, &V::OnUndo, &V::OnUpdateUndo);
    registry.AddCommand<V>(57644, L, &V::OnRedo, &V::OnUpdateRedo);
}

const bool s_bMidiOverViewCommandsAnnounced =
    (RegisterCommandTable(CommandTableOwner::MidiOverView, MidiOverViewCommandTable), true);

COLORREF OverviewChannelColour(const CMidiTrackEvent* pEvent)
{
    const auto* pChannelEvent = dynamic_cast<const CMidiEvent*>(pEvent);
    const int nChannel = pChannelEvent != nullptr ? pChannelEvent->GetChannel() : -1;
    CWinApp* pApp = AfxGetApp();
    const IPropertiesOwner* pOwner = pApp != nullptr ? pApp->GetAppProperties() : nullptr;
    if (nChannel < 0 || pOwner == nullptr)
        return CMidiRect::kDefaultFill;
    return pOwner->GetLocalDword(PropertyId(kPropFirstChannelColour + (nChannel & 15)));
}

// The lowest and highest pitch the track plays; -1 for both without notes.
void TrackPitchRange(const CMidiTrack* pTrack, int* pLow, int* pHigh)
{
    *pLow = *pHigh = -1;
    for (CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->GetFirstMeasure() : nullptr; pMeasure != nullptr;
         pMeasure = pMeasure->GetNext()) {
        for (const CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
            const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent);
            if (pNote == nullptr || (pEvent->GetStoredStatus() & 0xF0) != kOverviewStatusNote)
                continue;
            *pLow = *pLow < 0 ? pNote->GetPitch() : std::min(*pLow, pNote->GetPitch());
            *pHigh = std::max(*pHigh, pNote->GetPitch());
        }
    }
}

bool TrackHasNotes(const CMidiTrack* pTrack)
{
    int nLow = -1;
    int nHigh = -1;
    TrackPitchRange(pTrack, &nLow, &nHigh);
    return nHigh >= 0;
}

} // namespace

IMPLEMENT_DYNCREATE(CMidiOverView, CMidiViewBase)

CMidiOverView::CMidiOverView()
{
    // Room for a track's short name.
    m_nRulerLeft = 100;
    m_dHorzZoom = 0.25;
    m_dVertZoom = 0.25;
    m_crContentBackground = 0xFFFFFF;
}

CMidiOverView::~CMidiOverView()
{
    m_layout.clear();
}

// ---------------------------------------------------------------- geometry

OverviewRowScale CMidiOverView::ScaleForPitches(int nLow, int nHigh)
{
    OverviewRowScale scale;
    scale.nLow = (nLow / 12) * 12 - 2;
    scale.nHigh = (nHigh / 12) * 12 + 14;
    int nSpan = scale.nHigh - scale.nLow;
    if (nSpan < 1)
        nSpan = 12;
    scale.dUnitsPerSemitone = double(kRowUnits) / nSpan;
    return scale;
}

CRect CMidiOverView::NoteRect(const OverviewRowScale& scale, int nPitch, int nStart, int nDuration)
{
    const int m = kMinHalfThickness;
    int nTop = kRowUnits - int((nPitch - scale.nLow + 1) * scale.dUnitsPerSemitone);
    int nBottom = kRowUnits - int((nPitch - scale.nLow - 1) * scale.dUnitsPerSemitone);
    if (nBottom - nTop < 2 * m) {
        nTop -= m;
        if (nTop < 0) {
            nBottom -= nTop;
            nTop = 0;
        }
        nBottom += m;
        if (nBottom > kRowUnits) {
            nTop = std::max(0, nTop - (nBottom - kRowUnits));
            nBottom = kRowUnits;
        }
    }
    return CRect(nStart, nTop, nStart + nDuration, nBottom);
}

// ---------------------------------------------------------------- rows

int CMidiOverView::GetRowEnd() const
{
    return m_pPart != nullptr ? m_pPart->GetTrackCount() : 0;
}

CMidiTrack* CMidiOverView::GetRowTrack(int nRow) const
{
    return m_pPart != nullptr && nRow >= 0 && nRow < m_pPart->GetTrackCount() ? m_pPart->GetTrack(nRow) : nullptr;
}

CMidiMeasure* CMidiOverView::GetRowMeasure(CMidiSystem* pSystem, int nRow) const
{
    const CMidiTrack* pTrack = GetRowTrack(nRow);
    return pSystem != nullptr && pTrack != nullptr ? pSystem->GetTrackMeasure(pTrack) : nullptr;
}

void CMidiOverView::RebuildLayout()
{
    m_rowScales.assign(size_t(std::max(0, GetRowEnd())), OverviewRowScale{});
    for (int nRow = GetFirstRow(); nRow < GetRowEnd(); ++nRow) {
        int nLow = -1;
        int nHigh = -1;
        TrackPitchRange(GetRowTrack(nRow), &nLow, &nHigh);
        m_rowScales[size_t(nRow)] = ScaleForPitches(nLow, nHigh);
    }
    CMidiViewBase::RebuildLayout();
}

void CMidiOverView::FillMeasureRect(CMidiMeasureRect* pCell, CMidiMeasure* pMeasure, int nRow)
{
    pCell->Clear();
    const CMidiSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr || nRow < 0 || size_t(nRow) >= m_rowScales.size())
        return;
    const OverviewRowScale& scale = m_rowScales[size_t(nRow)];
    // A column repeated n times shows its notes in the pass it stands for.
    const int nOffset = pCell->left - pSystem->GetStart();
    const int nLength = pSystem->GetLength();
    const int nMode = m_nTimeMode == kTimeModeNotated ? MIDI_MODE_NOMINAL : MIDI_MODE_PERFORMED;
    for (CMidiTrackEvent* pEvent : pMeasure->GetEvents()) {
        auto* pNote = dynamic_cast<CMidiNote*>(pEvent);
        if (pNote == nullptr || (pEvent->GetStoredStatus() & 0xF0) != kOverviewStatusNote || !IsEventShown(pNote))
            continue;
        const int t = (nMode == MIDI_MODE_NOMINAL ? pNote->GetNominalTimeOffset() : pNote->GetTimeOffset()) - nOffset;
        const int d = pNote->GetDurationByMode(nMode);
        if (t < 0)
            continue;
        if (t >= nLength || d < 1)
            break;
        auto pRect = std::make_unique<CMidiRect>(pNote);
        static_cast<CRect&>(*pRect) = NoteRect(scale, pNote->GetPitch(), t, d);
        pRect->m_crFill = OverviewChannelColour(pNote);
        LinkTieChainItem(pCell->AddRect(std::move(pRect)), pNote);
    }
}

void CMidiOverView::DrawRowHeader(CDC* pDC, int y0, int y1, int nRow)
{
    const int nWidth = m_nRulerLeft;
    CPen pen(PS_SOLID, 1, 0x000000);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->MoveTo(1, y1);
    pDC->LineTo(nWidth - 1, y1);
    pDC->SelectObject(pOldPen);
    const CMidiTrack* pTrack = GetRowTrack(nRow);
    if (pTrack == nullptr)
        return;
    CRect text(0, y0, nWidth, y1);
    text.DeflateRect(3, 3);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(pTrack->GetTitle(true), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    pDC->SetBkMode(nOldMode);
}

void CMidiOverView::UpdateTitle()
{
    SetMidiFrameTitleSuffix(this, m_pPart != nullptr ? m_pPart->GetTitle(false) : CString());
}

void CMidiOverView::SetPart(CMidiPart* pPart)
{
    CMidiViewBase::SetPart(pPart);
    // Notes that were never split off into tracks of their own are shown
    // where they are.
    if (pPart != nullptr && !m_bShowTrack0 && TrackHasNotes(pPart->GetTrack(0))) {
        m_bShowTrack0 = true;
        OnUpdate(nullptr, kMidiHintRebuild, nullptr);
    }
}

// ---------------------------------------------------------------- commands

void CMidiOverView::OnShowTrack0()
{
    m_bShowTrack0 = !m_bShowTrack0;
    OnUpdate(this, kMidiHintRebuild, nullptr);
}

void CMidiOverView::OnUpdateShowTrack0(CCmdUI* pCmdUI)
{
    // While every note sits in the control track it stays in sight.
    const bool bSplit = m_pPart != nullptr && !TrackHasNotes(m_pPart->GetTrack(0));
    pCmdUI->Enable(bSplit ? TRUE : FALSE);
    pCmdUI->SetCheck(m_bShowTrack0 ? 1 : 0);
}

void CMidiOverView::TurnPart(int nBy)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || m_pPart == nullptr)
        return;
    CMidiPart* pPart = pMidi->GetPart(m_pPart->GetPartIndex() + nBy);
    if (pPart == nullptr)
        return;
    SetPart(pPart);
    OnUpdate(nullptr, kMidiHintRebuild, nullptr);
}

void CMidiOverView::OnNextPart()
{
    TurnPart(1);
}

void CMidiOverView::OnPreviousPart()
{
    TurnPart(-1);
}

void CMidiOverView::OnUpdateNextPart(CCmdUI* pCmdUI)
{
    const CMidi* pMidi = GetMidi();
    pCmdUI->Enable(pMidi != nullptr && m_pPart != nullptr && m_pPart->GetPartIndex() + 1 < pMidi->GetPartCount()
                       ? TRUE
                       : FALSE);
}

void CMidiOverView::OnUpdatePreviousPart(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetMidi() != nullptr && m_pPart != nullptr && m_pPart->GetPartIndex() > 0 ? TRUE : FALSE);
}

// ---------------------------------------------------------------- window

void CMidiOverView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    if (m_pPart != nullptr)
        CMidiViewBase::OnUpdate(pSender, lHint, pHint);
}

void CMidiOverView::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!IsTracking() && m_pPart != nullptr && point.x < m_nRulerLeft && point.y > m_nRulerTop) {
        CMidiTrack* pTrack = GetRowTrack(GetRowAtY(point.y));
        auto* pDocument = dynamic_cast<CQuavermill4Doc*>(GetDocument());
        if (pTrack != nullptr && pDocument != nullptr) {
            pDocument->OpenChosenMidiView(CMidiNewView::kPianoRoll, pTrack);
            return;
        }
    }
    CMidiViewBase::OnLButtonDblClk(nFlags, point);
}

} // namespace qv
