/*
 * Turns the console controls' states into Qt style sheets and passes value changes on to an
 * attached scroll bar. The picture buttons keep a table of image numbers by row and state; their
 * setters fill it and call the virtual ApplyState, which rebuilds the sheet once a window is
 * attached. The channel box builds its sheet from a colour in the same way. The scroll bridges
 * need Attach before their values count, and a new position also recomputes where the thumb
 * starts.
 */
#include "UI/Consoles/ConsoleControls.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "UI/StyleSheets.h"

#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Owner-drawn, as the console's picture buttons were made.
constexpr UINT kPictureButtonStyle = 0x0B;

// Red sits in the lowest byte of a COLORREF, so 0x0000FF gives "rgb(255, 0, 0);".
QString FormatRgb(COLORREF color)
{
    return QString("rgb(%1, %2, %3);").arg(color & 0xFF).arg(color >> 8 & 0xFF).arg(color >> 16 & 0xFF);
}

} // namespace

// ================================================================ CMCButton

BOOL CMCButton::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!CWnd::SubclassDlgItem(nID, pParent))
        return 0;
    SetButtonStyle(GetButtonStyle() | kPictureButtonStyle, FALSE);
    return 1;
}

// The arguments come in pairs by state while the table is laid out by row, so they are regrouped
// here. A normal picture of 0 marks a state without pictures.
void CMCButton::SetNormalAndPressedImages(int nNormal0, int nPressed0, int nNormal1, int nPressed1, int nNormal2,
                                          int nPressed2)
{
    const int normal[] = {nNormal0, nNormal1, nNormal2};
    const int pressed[] = {nPressed0, nPressed1, nPressed2};
    std::copy(std::begin(normal), std::end(normal), m_images[kNormal]);
    std::copy(std::begin(pressed), std::end(pressed), m_images[kPressed]);
    ApplyState(m_nState);
}

void CMCButton::SetHoverImages(int nHover0, int nHover1, int nHover2)
{
    m_images[kHover][0] = nHover0;
    m_images[kHover][1] = nHover1;
    m_images[kHover][2] = nHover2;
    ApplyState(m_nState);
}

void CMCButton::SetState(int nState)
{
    if (nState < 0 || nState >= kStateCount || nState == m_nState)
        return;
    // Kept even when ApplyState can draw nothing yet; a later picture setter then shows this
    // state.
    m_nState = nState;
    ApplyState(nState);
}

void CMCButton::ApplyState(int nState)
{
    if (nState < 0 || nState >= kStateCount || m_images[kNormal][nState] == 0 || m_hWnd == nullptr)
        return;
    m_hWnd->setStyleSheet(BuildToolButtonStyleSheet(m_images[kNormal][nState], m_images[kPressed][nState],
                                                    m_images[kHover][nState], m_images[kDisabled][nState]));
}

void CMCCheckBox::SetDisabledImages(int nDisabled0, int nDisabled1, int nDisabled2)
{
    m_images[kDisabled][0] = nDisabled0;
    m_images[kDisabled][1] = nDisabled1;
    m_images[kDisabled][2] = nDisabled2;
    ApplyState(m_nState);
}

// The setters inherited from CMCButton reach this version through the virtual call.
void CMCCheckBox::ApplyState(int nState)
{
    if (nState < 0 || nState >= kStateCount || m_images[kNormal][nState] == 0 || m_hWnd == nullptr)
        return;
    m_hWnd->setStyleSheet(BuildCheckBoxStyleSheet(m_images[kNormal][nState], m_images[kPressed][nState],
                                                  m_images[kHover][nState], m_images[kDisabled][nState]));
}

// ================================================================= CChanBox

void CChanBox::SetChannel(int nChannel)
{
    m_nChannel = nChannel;
    // Channels count from 0 and are shown from 1: 0 gives " 1", 9 gives "10".
    if (auto* pButton = qobject_cast<QPushButton*>(m_hWnd))
        pButton->setText(nChannel < 0 ? QString() : QString::asprintf("%2d", nChannel + 1));
}

void CChanBox::SetColor(COLORREF color)
{
    const int r = int(color & 0xFF);
    const int g = int(color >> 8 & 0xFF);
    const int b = int(color >> 16 & 0xFF);
    // Green counts double: pure green adds up to 510 and gets black text, pure red to 255 and gets
    // white.
    m_textColor = r + 2 * g + b <= 384 ? 0xFFFFFF : 0;
    if (auto* pButton = qobject_cast<QPushButton*>(m_hWnd))
        pButton->setStyleSheet(QString("QPushButton { border: none; background: %1; color: %2; width: 30}\n")
                                   .arg(FormatRgb(color), FormatRgb(m_textColor)));
}

void CChanBox::SetChannelAndColor(int nChannel, COLORREF color)
{
    SetChannel(nChannel);
    SetColor(color);
}

// ============================================================= CMCScrollBar

void CMCScrollBar::Attach(CScrollBar* pBar)
{
    m_pBar = pBar;
    if (pBar == nullptr)
        return;
    // Attach a bar once: a second call would double the id again.
    pBar->SetDlgCtrlID(pBar->GetDlgCtrlID() * 2);
    m_bHorizontal = (pBar->GetStyle() & SBS_VERT) == 0;
    if (QWidget* pWidget = pBar->GetSafeHwnd()) {
        // The real slider's orientation overrides the one read from the style.
        if (auto* pSlider = qobject_cast<QAbstractSlider*>(pWidget))
            m_bHorizontal = pSlider->orientation() == Qt::Horizontal;
        m_nTrackLength = m_bHorizontal ? pWidget->width() : pWidget->height();
        // The thumb is taken to be as long as the bar is thick.
        m_nThumbLength = m_bHorizontal ? pWidget->height() : pWidget->width();
    }
    m_nThumbStart = 0;
}

int CMCScrollBar::GetScrollPos() const
{
    return m_pBar != nullptr ? m_pBar->GetScrollPos() : 0;
}

void CMCScrollBar::GetScrollRange(int* pMin, int* pMax) const
{
    if (m_pBar != nullptr)
        m_pBar->GetScrollRange(pMin, pMax);
}

void CMCScrollBar::SetScrollRange(int nMin, int nMax)
{
    if (m_pBar != nullptr)
        m_pBar->SetScrollRange(nMin, nMax);
}

int CMCScrollBar::SetScrollPos(int nPos)
{
    if (m_pBar == nullptr)
        return 0;
    const int nResult = m_pBar->SetScrollPos(nPos);
    int nMin = 0;
    int nMax = 0;
    m_pBar->GetScrollRange(&nMin, &nMax);
    // The thumb runs along the track between its two ends.
    const int c = 0;
    const int d = m_nTrackLength;
    const int t = m_nThumbLength;
    // Track 200 and thumb 20 leave 180 to travel, so position 50 of 0..100 starts at 90. An empty
    // range centres the thumb.
    const int nRoom = d - t - c;
    int nStart = nMax > nMin ? c + int(std::lround(double(nPos - nMin) * nRoom / (nMax - nMin))) : nRoom / 2;
    // The inner max keeps the bounds in order when the thumb is longer than the track.
    m_nThumbStart = std::clamp(nStart, c, std::max(c, d - t));
    return nResult;
}

void CMCScrollBar::SetPageStep(int nStep)
{
    if (m_pBar == nullptr)
        return;
    SCROLLINFO info;
    // The mask limits the call to the page size.
    info.fMask = SIF_PAGE;
    info.nPage = UINT(nStep);
    m_pBar->SetScrollInfo(&info);
}

void CMCScrollBar::SetSingleStep(int nStep)
{
    if (m_pBar == nullptr)
        return;
    SCROLLINFO info;
    info.fMask = SIF_LINESTEP;
    info.nLineStep = nStep;
    m_pBar->SetScrollInfo(&info);
}

void CLScroll::SetStyle(int a, int b, int c, int d, int e)
{
    if (m_pBar != nullptr)
        m_pBar->SetSliderStyle(a, b, c, d, e);
}

} // namespace qv
