/*
 * Draws the horizontal or vertical ruler of a score view and lets the user drag its markers.
 * Marker positions are layout units; Paint turns them into pixels by zoom / 100, the document
 * origin and the scroll position, and the mouse handlers apply the reverse. ReadGeometry asks the
 * view for these values on each paint and mouse event, so nothing goes stale between them. A press
 * stores a marker id in m_nDragId, moves change the position of the markers with that id, and the
 * release clears it and reports to the view. Both directions share the code by swapping the
 * coordinates along and across the ruler.
 */
#include "Score/Pagging/Ruler.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "Mac/MacMFC/WinApi/Resources.h"
#include "Score/ApplicationProperty.h"
#include "Score/Pagging/ScoreEditView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

// Application property 48: the unit of lengths shown (1 cm, 0 inches).
constexpr int kRulerPropUnit = 48;
// Layout units per centimetre and per inch, so the labels count in the same units as the marker
// positions.
constexpr int kRulerCentimetre = 3600;
constexpr int kRulerInch = 9144;
// Labels stand at least this far apart.
constexpr int kRulerMinLabelGap = 30;
// The half of the strip a press falls in, and the grip of a marker.
constexpr int kRulerHalf = 10;
// Reach to either side of a marker, in screen pixels at any zoom.
constexpr int kRulerGripPixels = 5;
constexpr BYTE kRulerSwissFamily = 0x20;

} // namespace

CRuler::CRuler(bool bVertical)
    : m_bVertical(bVertical)
{
}

CRuler::~CRuler() = default;

void CRuler::AddMarker(int nPosition, int nId, bool bOuterHalf, bool bPlain)
{
    RulerMarker marker;
    marker.outerHalf = bOuterHalf ? 1 : 0;
    marker.plain = bPlain ? 1 : 0;
    // Id 0 stands for no drag in m_nDragId, so a marker added with it is drawn but cannot be
    // dragged.
    marker.id = nId;
    marker.position = std::max(0, nPosition);
    m_markers.push_back(marker);
}

void CRuler::AddColoredMarker(int nPosition, int nId, bool bOuterHalf, bool bPlain, COLORREF fill, COLORREF dark,
                              COLORREF light)
{
    AddMarker(nPosition, nId, bOuterHalf, bPlain);
    // AddMarker has just appended the marker, so the last element is the one to colour. Plain
    // markers on a vertical ruler are drawn without these colours.
    RulerMarker& marker = m_markers.back();
    marker.fill = fill;
    marker.dark = dark;
    marker.light = light;
}

CRuler::Geometry CRuler::ReadGeometry() const
{
    Geometry geometry;
    if (m_pView == nullptr)
        return geometry;
    const CPoint scroll = m_pView->GetScrollPosition();
    const CPoint origin = m_pView->GetDocOrigin(TRUE);
    const CSize size = m_pView->GetDocSize();
    const CRect client = m_pView->GetClientArea();
    geometry.nScroll = m_bVertical ? scroll.y : scroll.x;
    geometry.nOrigin = m_bVertical ? origin.y : origin.x;
    geometry.nDocLength = m_bVertical ? size.cy : size.cx;
    // A zoom of 0 or less is replaced by 1.0 because the mouse handlers divide by it.
    geometry.dZoom = m_pView->GetZoom() > 0.0 ? m_pView->GetZoom() : 1.0;
    geometry.nClientLength = int(m_bVertical ? client.bottom : client.right);
    return geometry;
}

// ---------------------------------------------------------------- painting

void CRuler::Paint(CDC* pDC)
{
    if (pDC == nullptr)
        return;
    const Geometry g = ReadGeometry();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_3DLIGHT);
    // Points along and across the ruler.
    const auto line = [this, pDC](int a1, int c1, int a2, int c2) {
        pDC->MoveTo(m_bVertical ? c1 : a1, m_bVertical ? a1 : c1);
        pDC->LineTo(m_bVertical ? c2 : a2, m_bVertical ? a2 : c2);
    };

    CPen facePen(PS_SOLID, 1, face);
    CBrush faceBrush(face);
    // This is the DC's own pen, kept through all later selections. It goes back in at the end,
    // before the local pens and brushes are destroyed.
    CPen* pOldPen = pDC->SelectObject(&facePen);
    CBrush* pOldBrush = pDC->SelectObject(&faceBrush);
    if (m_bVertical)
        pDC->FillSolidRect(0, 0, kSize, g.nClientLength, face);
    else
        pDC->FillSolidRect(0, 0, g.nClientLength, kSize, face);
    CPen lightPen(PS_SOLID, 1, light);
    CPen shadowPen(PS_SOLID, 1, shadow);
    pDC->SelectObject(&lightPen);
    line(0, 0, g.nClientLength, 0);
    pDC->SelectObject(&shadowPen);
    line(0, kSize - 1, g.nClientLength, kSize - 1);

    // The ruler's axis lines up with the score behind the corner square.
    const CPoint oldOrigin = pDC->SetViewportOrg(m_bVertical ? 0 : kSize, m_bVertical ? kSize : 0);
    // Pixel at which the document starts, negative once it has scrolled under the corner: with
    // origin 40 and scroll 100 it is -60.
    const int nDocStart = g.nOrigin - g.nScroll;
    const int nDocPixels = int(double(g.nDocLength) * g.dZoom / 100.0);
    CBrush whiteBrush(RGB(255, 255, 255));
    CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0));
    pDC->SelectObject(&whiteBrush);
    pDC->SelectObject(&blackPen);
    if (m_bVertical)
        pDC->Rectangle(3, nDocStart, 17, nDocStart + nDocPixels);
    else
        pDC->Rectangle(nDocStart, 3, nDocStart + nDocPixels, 17);

    const int nUnit = ApplicationIntProperty(kRulerPropUnit, 1);
    // Pixels per labelled unit. At a zoom value of 1.0 a centimetre is 36 pixels and an inch
    // 91.44; any other unit setting gives one pixel per unit.
    const double dStep = nUnit == 1   ? g.dZoom * kRulerCentimetre / 100.0
                         : nUnit == 0 ? g.dZoom * kRulerInch / 100.0
                                      : 1.0;
    if (m_bVertical)
        PaintVerticalScale(pDC, 0, double(nDocStart), g.nClientLength, dStep);
    else
        PaintHorizontalScale(pDC, 0, double(nDocStart), g.nClientLength, dStep);

    for (const RulerMarker& marker : m_markers)
        PaintMarker(pDC, marker, int(double(marker.position) * g.dZoom / 100.0) + nDocStart);

    // The corner square is painted last, with the old origin back, to cover whatever part of the
    // page, scale or markers has scrolled into it.
    pDC->SetViewportOrg(oldOrigin.x, oldOrigin.y);
    pDC->SelectObject(&faceBrush);
    pDC->SelectObject(&lightPen);
    pDC->FillSolidRect(0, 0, kSize, kSize, face);
    pDC->SelectObject(&shadowPen);
    pDC->MoveTo(18, 0);
    pDC->LineTo(18, 18);
    pDC->LineTo(0, 18);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

void CRuler::PaintMarker(CDC* pDC, const RulerMarker& marker, int p)
{
    // Takes a point along and across the ruler, so that one set of numbers serves both directions.
    const auto at = [this](int a, int c) { return m_bVertical ? CPoint(c, a) : CPoint(a, c); };
    CPen blackPen(PS_SOLID, 1, RGB(0, 0, 0));
    // Only the vertical ruler has this flat T shape; on the horizontal one a plain marker is drawn
    // as a pentagon like the others.
    if (m_bVertical && marker.plain != 0) {
        CBrush faceBrush(GetSysColor(COLOR_BTNFACE));
        CPen* pOldPen = pDC->SelectObject(&blackPen);
        CBrush* pOldBrush = pDC->SelectObject(&faceBrush);
        if (marker.outerHalf != 0) {
            pDC->Rectangle(2, p - 5, 4, p + 5);
            pDC->Rectangle(2, p - 1, 7, p + 1);
        } else {
            pDC->Rectangle(16, p - 5, 18, p + 5);
            pDC->Rectangle(13, p - 1, 18, p + 1);
        }
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
        return;
    }
    // A pentagon pointing at the scale: down from the outer half, up from
    // the inner one.
    const bool bOuter = marker.outerHalf != 0;
    const int tip = bOuter ? 9 : 10;
    const int shoulder = bOuter ? 4 : 15;
    const int base = bOuter ? 2 : 17;
    const POINT outline[5] = {at(p, tip), at(p - 5, shoulder), at(p - 5, base), at(p + 5, base), at(p + 5, shoulder)};
    CBrush fillBrush(marker.fill);
    CPen* pOldPen = pDC->SelectObject(&blackPen);
    CBrush* pOldBrush = pDC->SelectObject(&fillBrush);
    pDC->Polygon(outline, 5);
    // One pixel in, the edges again as a bevel: three light, two dark.
    const int in = bOuter ? 1 : -1;
    const POINT bevel[5] = {at(p, tip - in), at(p - 4, shoulder), at(p - 4, base + in), at(p + 4, base + in),
                            at(p + 4, shoulder)};
    CPen lightPen(PS_SOLID, 1, marker.light);
    CPen darkPen(PS_SOLID, 1, marker.dark);
    pDC->SelectObject(&lightPen);
    pDC->MoveTo(bevel[0]);
    pDC->LineTo(bevel[1]);
    pDC->LineTo(bevel[2]);
    pDC->LineTo(bevel[3]);
    // The dark edges go on from bevel[3], where the light ones stopped, so no MoveTo is needed.
    pDC->SelectObject(&darkPen);
    pDC->LineTo(bevel[4]);
    pDC->LineTo(bevel[0]);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

void CRuler::PaintHorizontalScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep)
{
    PaintScale(pDC, nStart, dOrigin, nLength, dStep);
}

void CRuler::PaintVerticalScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep)
{
    PaintScale(pDC, nStart, dOrigin, nLength, dStep);
}

void CRuler::PaintScale(CDC* pDC, int nStart, double dOrigin, int nLength, double dStep)
{
    // A step of 0 or less would keep the label loop below from ever reaching its gap.
    if (pDC == nullptr || dStep <= 0.0)
        return;
    const auto line = [this, pDC](double a, int c1, int c2) {
        const int n = int(a);
        pDC->MoveTo(m_bVertical ? c1 : n, m_bVertical ? n : c1);
        pDC->LineTo(m_bVertical ? c2 : n, m_bVertical ? n : c2);
    };
    CFont font;
    // Font angles are in tenths of a degree, so 900 turns the labels by 90 degrees to run along
    // the vertical ruler.
    const int nTurn = m_bVertical ? 900 : 0;
    font.CreateFont(-10, 0, nTurn, nTurn, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, kRulerSwissFamily, "Arial");
    CFont* pOldFont = pDC->SelectObject(&font);
    const UINT nOldAlign = pDC->SetTextAlign(TA_BASELINE | TA_CENTER);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = pDC->SetTextColor(RGB(0, 0, 0));

    // Labels stand a whole number of units apart, at least 30 pixels.
    int i = 1;
    // A step of 36 pixels keeps i at 1; a step of 10 gives i = 3 and labels 30 pixels apart.
    while (double(i) * dStep < kRulerMinLabelGap)
        ++i;
    const double g = double(i) * dStep;
    const double f = g / 2.0;
    // Start of the scale: the document origin less its whole units. With origin 50 and step 36 it
    // is 14, where the label reads |14 - 50| / 36 = 1, and the next one, at 50, reads 0. Labels
    // before the document start thus count upward too.
    const double h = double(int(nStart + (dOrigin - double(int(dOrigin / dStep)) * dStep)));
    const double end = double(nStart) + nLength;
    // Kept at 1 or more because the label text divides by it.
    const int nUnit = std::max(1, int(dStep));
    // Runs half a gap past the end so that a label centred just outside still shows its near half.
    for (double l = h; l < end + f; l += g) {
        char text[16];
        std::snprintf(text, sizeof(text), "%i", std::abs((int(l) - int(dOrigin) - nStart) / nUnit));
        if (m_bVertical)
            pDC->TextOut(13, int(l), text, int(std::strlen(text)));
        else
            pDC->TextOut(int(l), 13, text, int(std::strlen(text)));
    }
    // Ticks are drawn only while each unit has its own label, so they mark halves and quarters of
    // a unit. With h = 14 and g = 36 the long ones fall at -4, 32 and 68, the short ones at 5, 23,
    // 41 and so on.
    if (i == 1) {
        for (double t = h - f; t < end; t += g)
            line(t, 8, 12);
        for (double t = h - g / 4.0; t < end; t += g) {
            line(t, 9, 11);
            if (t + f < end)
                line(t + f, 9, 11);
        }
    }
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextAlign(nOldAlign);
    pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------- dragging

bool CRuler::OnLButtonDown(int x, int y, UINT)
{
    m_nDragId = 0;
    const Geometry g = ReadGeometry();
    const int nAlong = m_bVertical ? y : x;
    const int nAcross = m_bVertical ? x : y;
    // Undoes the mapping in Paint: kSize removes the corner square, scroll and origin lead back to
    // the document start, and 100 / zoom gives layout units.
    const double e = double(g.nScroll + nAlong - g.nOrigin - kSize) * 100.0 / g.dZoom;
    // The grip in layout units, so it shrinks as the zoom grows: 500 units at a zoom value of 1.0,
    // 250 at 2.0.
    const double dGrip = double(kRulerGripPixels) * 100.0 / g.dZoom;
    const BYTE nHalf = nAcross < kRulerHalf ? 1 : 0;
    // The loop does not stop at the first hit, so of overlapping markers the last one wins, which
    // is also the one Paint draws on top.
    for (const RulerMarker& marker : m_markers) {
        if (marker.outerHalf == nHalf && std::fabs(double(marker.position) - e) <= dGrip)
            m_nDragId = marker.id;
    }
    return m_nDragId != 0;
}

void CRuler::OnMouseMove(int nCoordinate)
{
    if (m_nDragId == 0)
        return;
    const Geometry g = ReadGeometry();
    // The marker moves to the pointer itself; its distance from the pointer at the press is not
    // kept. The position stops at 0, as in AddMarker, but has no upper limit here.
    const int nPosition =
        std::max(0, int(double(g.nScroll - g.nOrigin + nCoordinate - kSize) * 100.0 / g.dZoom));
    for (RulerMarker& marker : m_markers) {
        if (marker.id == m_nDragId)
            marker.position = nPosition;
    }
    if (m_pView != nullptr)
        m_pView->Repaint(FALSE);
}

void CRuler::OnLButtonUp()
{
    const int nId = m_nDragId;
    // Cleared before the view is told, so no drag is in progress during that call.
    m_nDragId = 0;
    if (nId == 0)
        return;
    const RulerMarker* pLast = nullptr;
    for (const RulerMarker& marker : m_markers) {
        if (marker.id == nId)
            pLast = &marker;
    }
    // A press and release without a move is reported as well, with the position unchanged. Nothing
    // is reported if no marker has the id any more.
    if (pLast != nullptr && m_pView != nullptr)
        m_pView->OnRulerDragEnded(nId, pLast->position);
}

} // namespace qv
