/*
 * Shows one row of a percussion map as lines between drum names and staff positions, and lets the
 * user relink them by dragging. BuildFields copies the row for the current line count into
 * m_workingRow and lays out the fields that painting and hit testing share. Mouse edits change
 * m_positionFields and m_workingRow together and notify the parent; they reach a map only through
 * CopyWorkingRowTo. Setup has to run first, and edits worth keeping must be copied out before the
 * fields are built again.
 */
#include "UI/DrumStatic.h"

#include "MIDI/MidiInstrument.h"
#include "MIDI/NotePreview.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"
#include "Score/InstrumentNames.h"

#include <QtCore/QEvent>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <limits>

namespace qv {

namespace {

// Half the 30 pixels between staff lines, so successive positions fall alternately on a line and
// in a space.
constexpr int kDrumFieldStep = 15;
// The middle line of the staff (position 12).
constexpr int kDrumMiddleY = 200;
// Left edges of the positions on and off the staff, and their right end.
constexpr int kDrumStaffLeft = 168;
constexpr int kDrumLedgerLeft = 208;
constexpr int kDrumPositionRight = 291;
constexpr COLORREF kDrumRailPen = 0xAAAAAA;
constexpr COLORREF kDrumRailBrush = 0xDDDDDD;
constexpr int kDrumFontHeight = 12;

// One instrument sounds the keys of every live control.
CMidiInstrument* g_pAuditionInstrument = nullptr;
int g_nAuditionUsers = 0;

bool IsUsable(CPoint point)
{
    return point.x >= 0 && point.y >= 0;
}

} // namespace

CDrumStatic::CDrumStatic()
{
    // The first control makes the instrument and later ones share it; the destructor counts down
    // and the last one deletes it. The counter has no lock, so all controls belong on one thread.
    if (g_nAuditionUsers++ == 0) {
        g_pAuditionInstrument = new CMidiInstrument();
        g_pAuditionInstrument->SetPercussion(true);
        g_pAuditionInstrument->SetProgram(0);
        g_pAuditionInstrument->SetTransposition(0);
    }
}

CDrumStatic::~CDrumStatic()
{
    // The filter's handler captures this, so it must not outlive the control.
    delete m_pFocusFilter.data();
    StopSound();
    if (--g_nAuditionUsers == 0) {
        delete g_pAuditionInstrument;
        g_pAuditionInstrument = nullptr;
    }
}

// Keeps the pointer, not a copy: the map must stay alive because BuildFields reads it again. Edits
// in the working row that were not copied out are replaced, and a drag in progress is dropped.
BOOL CDrumStatic::Setup(const CDrumSetMap* pMap, int nLineCount)
{
    m_pMap = pMap;
    m_nLineCount = nLineCount;
    for (int i = 0; i < kKeyCount; ++i)
        m_drumNames[size_t(i)] = GetDrumName(kFirstKey + i, BANK_GENERAL_MIDI_DRUMS);
    m_frame = CRect(162, 12, 297, 388);
    m_crBackground = 0xFFFFFF;
    m_crLine = 0x000000;
    m_crText = 0x000000;
    m_crHighlight = 0xFF0000;
    m_bDragging = false;
    m_bTargetValid = false;
    m_nSoundingKey = 0;
    BuildFields();
    return TRUE;
}

void CDrumStatic::BuildFields()
{
    m_keyIndex.RemoveAll();
    m_keyFields.clear();
    m_positionFields.clear();
    // Map rows count from 0, so five lines read row 4, and a count out of range takes the nearest
    // row. Without a map each cell is 0, which means no link.
    const int nRow = std::max(1, std::min(m_nLineCount, CDrumSetMap::kRows)) - 1;
    for (int p = 0; p < kPositions; ++p)
        m_workingRow[size_t(p)] = BYTE(m_pMap != nullptr ? m_pMap->GetCell(nRow, p) : 0);
    Repaint();

    const auto addKey = [this](int nKey, const CRect& rect, CPoint first) {
        CDrumField field;
        field.rect = rect;
        field.value = nKey;
        field.index = int(m_keyFields.size());
        field.kind = CDrumField::KEY;
        field.first = first;
        // The stored number is the field's place in m_keyFields: key 35 gets 0 and key 60 gets 25.
        // DrawLinks uses it to get from a cell's key to its field.
        m_keyIndex.SetAt(nKey, field.index);
        m_keyFields.push_back(field);
    };
    // Keys 35..59 on the right, from the bottom up.
    for (int i = 0; i <= 59 - kFirstKey; ++i)
        addKey(kFirstKey + i, CRect(358, 373 - kDrumFieldStep * i, 458, 386 - kDrumFieldStep * i),
               CPoint(358, 379 - kDrumFieldStep * i));
    // The positions: the 2g - 1 on the staff start further left, g being
    // the line count (3 for two lines, whose middle line is left out).
    const int g = m_nLineCount == 2 ? 3 : m_nLineCount;
    // Five lines give g = 5, so positions 8 to 16 are on the staff; two lines give g = 3 and
    // positions 10 to 14. Position 12 is centred at 380 - 15 * 12 = 200.
    for (int p = 0; p < kPositions; ++p) {
        const bool bOffStaff = p < 13 - g || p > 11 + g;
        const int nLeft = bOffStaff ? kDrumLedgerLeft : kDrumStaffLeft;
        CDrumField field;
        field.rect = CRect(nLeft, 373 - kDrumFieldStep * p, kDrumPositionRight, 387 - kDrumFieldStep * p);
        field.value = m_workingRow[size_t(p)];
        field.index = p;
        field.kind = CDrumField::POSITION;
        field.first = CPoint(nLeft, 380 - kDrumFieldStep * p);
        field.second = CPoint(kDrumPositionRight, 380 - kDrumFieldStep * p);
        m_positionFields.push_back(field);
    }
    // Keys 60..81 on the left, from the bottom up.
    for (int i = 0; i <= kLastKey - 60; ++i)
        addKey(60 + i, CRect(2, 351 - kDrumFieldStep * i, 102, 364 - kDrumFieldStep * i),
               CPoint(102, 357 - kDrumFieldStep * i));
}

// nRow counts from 0: the line count less one. Edits show up again after the next BuildFields only
// if the map given here is the one Setup received.
void CDrumStatic::CopyWorkingRowTo(CDrumSetMap& map, int nRow) const
{
    for (int p = 0; p < kPositions; ++p)
        map.SetCell(nRow, p, m_workingRow[size_t(p)]);
}

// Leaves field untouched when it returns false. Fields are 15 pixels apart but only 13 or 14 high,
// so a point in the gap between two of them hits nothing.
bool CDrumStatic::HitTest(CPoint point, CDrumField& field) const
{
    for (auto it = m_keyFields.rbegin(); it != m_keyFields.rend(); ++it) {
        if (it->rect.PtInRect(point)) {
            field = *it;
            return true;
        }
    }
    for (auto it = m_positionFields.rbegin(); it != m_positionFields.rend(); ++it) {
        if (it->rect.PtInRect(point)) {
            field = *it;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- painting

void CDrumStatic::OnDraw(CDC* pDC)
{
    // The pens keep the colours in force at this paint; a changed colour reaches them only after
    // m_bGdiMade is reset.
    if (!m_bGdiMade) {
        m_font.CreateFont(kDrumFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        m_linkPen.CreatePen(PS_SOLID, 1, m_crLine);
        m_highlightPen.CreatePen(PS_SOLID, 1, m_crHighlight);
        m_bGdiMade = true;
    }
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, m_crBackground);
    DrawStaff(pDC);
    CFont* pOldFont = pDC->SelectObject(&m_font);
    // Both ends of a drag are left out here and drawn after the links, so the highlight ends up on
    // top.
    for (auto it = m_keyFields.rbegin(); it != m_keyFields.rend(); ++it) {
        const bool bSource = m_bDragging && m_source.kind == CDrumField::KEY && m_source.index == it->index;
        const bool bTarget = m_bDragging && m_bTargetValid && m_target.kind == CDrumField::KEY &&
                             m_target.index == it->index;
        if (!bSource && !bTarget)
            DrawField(pDC, *it, false);
    }
    DrawLinks(pDC);
    if (m_bDragging) {
        DrawField(pDC, m_source, true);
        if (m_bTargetValid) {
            DrawField(pDC, m_target, true);
            CPoint from;
            CPoint to;
            if (FindClosestPoints(m_source, m_target, from, to)) {
                CPen* pOldPen = pDC->SelectObject(&m_highlightPen);
                pDC->MoveTo(from);
                pDC->LineTo(to);
                pDC->SelectObject(pOldPen);
            }
        }
    }
    pDC->SelectObject(pOldFont);
}

void CDrumStatic::DrawStaff(CDC* pDC)
{
    // Two lines are drawn as three with the middle one missing. Four lines have none on the
    // middle, so d shifts them by half a spacing: with mid = 200, d = 15 and h = 45 they lie at
    // 155, 185, 215 and 245. Five give d = 0, h = 60 and lines from 140 to 260.
    const int a = m_nLineCount == 2 ? 3 : m_nLineCount;
    const int mid = (m_frame.top + m_frame.bottom) / 2;
    const int d = a % 2 != 0 ? 0 : kDrumFieldStep;
    const int h = (a / 2) * 30 - d;

    CPen blackPen(PS_SOLID, 1, 0x000000);
    CBrush whiteBrush(0xFFFFFF);
    CPen* pOldPen = pDC->SelectObject(&blackPen);
    CBrush* pOldBrush = pDC->SelectObject(&whiteBrush);
    pDC->Rectangle(193, mid - 47, 205, mid + 47);

    // The rails where the links attach.
    CPen railPen(PS_SOLID, 1, kDrumRailPen);
    CBrush railBrush(kDrumRailBrush);
    pDC->SelectObject(&railPen);
    pDC->SelectObject(&railBrush);
    pDC->Rectangle(kDrumStaffLeft, mid - h, 181, mid + h);
    pDC->Rectangle(279, mid - d - 180, 292, mid + d + 180);
    pDC->Rectangle(kDrumLedgerLeft, mid - d - 180, 221, mid - h);
    pDC->Rectangle(kDrumLedgerLeft, mid + d + 180, 221, mid + h);

    // Staff lines and ledger lines, each a bar 6 pixels high.
    CBrush blackBrush(0x000000);
    pDC->SelectObject(&blackPen);
    pDC->SelectObject(&blackBrush);
    const int v = (a + 1) / 2;
    const int s = m_nLineCount == 2 ? 1 : 0;
    for (int k = s; k < v; ++k) {
        for (const int y : {mid - d - 30 * k, mid + d + 30 * k})
            pDC->Rectangle(kDrumStaffLeft, y - 3, 292, y + 3);
    }
    // Ledger lines go on outward to the sixth spacing: for five lines v = 3, and those above the
    // staff lie at 110, 80, 50 and 20.
    for (int k = 0; k <= 6 - v; ++k) {
        for (const int y : {mid - d - 30 * (v + k), mid + d + 30 * (v + k)})
            pDC->Rectangle(kDrumLedgerLeft, y - 3, 292, y + 3);
    }
    // The old brush and pen go back before the local ones are destroyed, as a deleted object must
    // not stay selected.
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
}

void CDrumStatic::DrawField(CDC* pDC, const CDrumField& field, bool bHighlight)
{
    if (field.kind == CDrumField::POSITION) {
        if (bHighlight) {
            CBrush frame(m_crHighlight);
            pDC->FrameRect(&field.rect, &frame);
        }
        return;
    }
    const int nName = field.value - kFirstKey;
    if (nName < 0 || nName >= kKeyCount)
        return;
    pDC->SetTextColor(bHighlight ? m_crHighlight : m_crText);
    pDC->SetBkColor(m_crBackground);
    CRect rect = field.rect;
    // Names are aligned to the side their link starts from: key 35 attaches at x 358, left of its
    // centre 408, and is set left; key 60 attaches at 102, right of its centre 52, and is set
    // right.
    const bool bLeft = field.first.x < (rect.left + rect.right) / 2;
    pDC->DrawText(m_drumNames[size_t(nName)], &rect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | (bLeft ? DT_LEFT : DT_RIGHT));
}

bool CDrumStatic::FindClosestPoints(const CDrumField& a, const CDrumField& b, CPoint& pointA, CPoint& pointB)
{
    bool bFound = false;
    int nBest = std::numeric_limits<int>::max();
    for (const CPoint& pa : {a.first, a.second}) {
        if (!IsUsable(pa))
            continue;
        for (const CPoint& pb : {b.first, b.second}) {
            if (!IsUsable(pb))
                continue;
            // Only the horizontal distance counts. From a key at x 358 the ends of an off-staff
            // position, 208 and 291, are 150 and 67 away, so the link goes to 291; a tie keeps the
            // earlier pair.
            const int nDistance = std::abs(pa.x - pb.x);
            if (nDistance < nBest) {
                nBest = nDistance;
                pointA = pa;
                pointB = pb;
                bFound = true;
            }
        }
    }
    return bFound;
}

// True for the link the drag would make, whichever end it began at; OnDraw draws that one
// highlighted, so DrawLinks leaves it out.
bool CDrumStatic::IsDragPair(const CDrumField& key, const CDrumField& position) const
{
    if (!m_bDragging || !m_bTargetValid)
        return false;
    const auto same = [](const CDrumField& x, const CDrumField& y) { return x.kind == y.kind && x.index == y.index; };
    return (same(m_source, key) && same(m_target, position)) || (same(m_source, position) && same(m_target, key));
}

void CDrumStatic::DrawLinks(CDC* pDC)
{
    CPen* pOldPen = pDC->SelectObject(&m_linkPen);
    for (auto it = m_positionFields.rbegin(); it != m_positionFields.rend(); ++it) {
        int nPlace = 0;
        // A key without a field gets no line, yet its value stays in the working row and is copied
        // out unchanged.
        if (it->value == 0 || !m_keyIndex.Lookup(it->value, nPlace))
            continue;
        const CDrumField& key = m_keyFields[size_t(nPlace)];
        if (IsDragPair(key, *it))
            continue;
        CPoint from;
        CPoint to;
        if (FindClosestPoints(key, *it, from, to)) {
            pDC->MoveTo(from);
            pDC->LineTo(to);
        }
    }
    pDC->SelectObject(pOldPen);
}

// ---------------------------------------------------------------- mouse

void CDrumStatic::InstallEventFilters()
{
    InstallEventFilter({int(QEvent::MouseButtonPress), int(QEvent::MouseButtonRelease),
                        int(QEvent::MouseButtonDblClick), int(QEvent::MouseMove)});
    // The bridge has no focus events: losing the focus ends a drag here.
    if (m_hWnd != nullptr && m_pFocusFilter == nullptr) {
        m_hWnd->setFocusPolicy(Qt::ClickFocus);
        m_hWnd->setMouseTracking(true);
        auto* pFocus = new LambdaEventFilter(m_hWnd);
        pFocus->SetHandler(QEvent::FocusOut, [this](QObject*, QEvent*) {
            OnKillFocus(nullptr);
            return false;
        });
        m_hWnd->installEventFilter(pFocus);
        m_pFocusFilter = pFocus;
    }
}

void CDrumStatic::OnDestroy()
{
    // The next paint makes the font and pens again.
    m_bGdiMade = false;
    CStatic::OnDestroy();
}

// Gives up the drag without making a link, since the button release that would end it may go
// elsewhere.
void CDrumStatic::OnKillFocus(CWnd* pNewWnd)
{
    CStatic::OnKillFocus(pNewWnd);
    if (GetCapture() == this)
        ReleaseCapture();
    if (m_bDragging)
        StopDragging();
    StopSound();
}

void CDrumStatic::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The second click of a double click starts no drag.
    CStatic::OnLButtonDown(nFlags, point);
}

void CDrumStatic::OnLButtonDown(UINT nFlags, CPoint point)
{
    // With the mouse captured, a release outside the control still arrives here and ends the drag.
    SetCapture();
    SetFocus();
    CStatic::OnLButtonDown(nFlags, point);
    if ((nFlags & MK_SHIFT) != 0)
        Audition(point);
    if (m_bDragging) {
        m_bDragging = false;
        Repaint();
    }
    // Cleared so that a release before the next move cannot link to the target of an earlier drag.
    m_bTargetValid = false;
    CDrumField field;
    if (HitTest(point, field)) {
        m_source = field;
        m_bDragging = true;
        Repaint();
    }
}

void CDrumStatic::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    if (m_bDragging) {
        CDrumField field;
        // Only a field of the other kind becomes the target, so a drag always joins one key and
        // one position, in either order; Drop relies on this.
        if (HitTest(point, field) && field.kind != m_source.kind) {
            if (!m_bTargetValid || m_target.kind != field.kind || m_target.index != field.index) {
                m_target = field;
                m_bTargetValid = true;
                Repaint();
            }
        } else if (m_bTargetValid) {
            m_bTargetValid = false;
            Repaint();
        }
    }
    if ((nFlags & MK_LBUTTON) != 0 && (nFlags & MK_SHIFT) != 0)
        Audition(point);
}

void CDrumStatic::OnLButtonUp(UINT nFlags, CPoint point)
{
    CStatic::OnLButtonUp(nFlags, point);
    Drop();
    StopSound();
    ReleaseCapture();
}

void CDrumStatic::OnRButtonDown(UINT nFlags, CPoint point)
{
    CStatic::OnRButtonDown(nFlags, point);
    // During a drag the right button only cancels it; otherwise it removes the link of the
    // position under the pointer.
    if (m_bDragging) {
        StopDragging();
        return;
    }
    CDrumField field;
    if (!HitTest(point, field) || field.kind != CDrumField::POSITION)
        return;
    // The field is what gets drawn and the working row is what the parent copies out, so both
    // change, and before NotifyParent, because the parent reads the row during that call.
    m_positionFields[size_t(field.index)].value = 0;
    m_workingRow[size_t(field.index)] = 0;
    NotifyParent();
    Repaint();
}

void CDrumStatic::Drop()
{
    if (!m_bDragging)
        return;
    if (m_bTargetValid) {
        const CDrumField& key = m_source.kind == CDrumField::KEY ? m_source : m_target;
        const CDrumField& position = m_source.kind == CDrumField::POSITION ? m_source : m_target;
        const int nKey = key.value;
        // Keeps a key on one position at most: with key 38 at position 5 dropped on 16, cell 5
        // becomes 0 and cell 16 becomes 38, replacing any key it held. Run after the assignment,
        // this loop would wipe the new link.
        for (CDrumField& field : m_positionFields) {
            if (field.value == nKey) {
                field.value = 0;
                m_workingRow[size_t(field.index)] = 0;
            }
        }
        m_positionFields[size_t(position.index)].value = nKey;
        m_workingRow[size_t(position.index)] = BYTE(nKey);
        NotifyParent();
    }
    StopDragging();
}

void CDrumStatic::StopDragging()
{
    m_bDragging = false;
    m_bTargetValid = false;
    Repaint();
}

void CDrumStatic::Audition(CPoint point)
{
    CDrumField field;
    if (HitTest(point, field)) {
        // Moving within one field does not start the note again. A linked position sounds its key.
        if (field.value != m_nSoundingKey) {
            m_nSoundingKey = field.value;
            PlayPreviewNote(field.value, 0, g_pAuditionInstrument, TRUE);
        }
    } else {
        StopSound();
    }
}

void CDrumStatic::StopSound()
{
    if (m_nSoundingKey == 0)
        return;
    StopPreviewNote();
    m_nSoundingKey = 0;
}

void CDrumStatic::NotifyParent()
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr)
        return;
    // A header on the stack is enough because SendMessage returns only after the parent has
    // handled it; a posted message would outlive it.
    NMHDR header{};
    header.hwndFrom = m_hWnd;
    header.idFrom = UINT(GetDlgCtrlID());
    header.code = kLinksChanged;
    pParent->SendMessage(WM_NOTIFY, WPARAM(header.idFrom), LPARAM(&header));
}

void CDrumStatic::Repaint()
{
    // Setup may run without a window, and then there is nothing to invalidate.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
}

} // namespace qv
