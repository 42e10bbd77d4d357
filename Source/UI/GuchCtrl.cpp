/*
 * Paints the chord held by pointer and, in the same pass, fills m_stringX and m_lineY for mouse
 * hit testing. SetChord switches between caption, placeholder and diagram and asks for a repaint;
 * OnDraw then reads the chord afresh. A caller that edits the chord in place must therefore call
 * SetChord or invalidate the control before the picture and the positions match the chord again.
 */
#include "UI/GuchCtrl.h"

#include "Ids/PropertyIds.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Score/ApplicationProperty.h"
#include "Score/GuitarChord.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"

#include <QtWidgets/QWidget>

namespace qv {

namespace {

// The diagram is drawn in pixels at twice the size of a score at 100 %,
// scaled by 0.7 of the document's chord scale: strings about 20 pixels
// apart, rows 22, at the default scale.
constexpr int kGuchCtrlZoom = 200;
constexpr double kGuchCtrlScaleFactor = 0.7;

} // namespace

CGuchCtrl::CGuchCtrl() = default;

CGuchCtrl::~CGuchCtrl() = default;

void CGuchCtrl::SetColours(COLORREF crMarks, COLORREF crGrid)
{
    m_crMarks = crMarks;
    m_crGrid = crGrid;
}

void CGuchCtrl::SetChord(CGuitarChordChunk* pChord)
{
    if (GetSafeHwnd() != nullptr) {
        // The caption is taken once, before the first chord replaces it. Later calls would read
        // the blank text set below.
        if (m_pChord == nullptr && !m_bCaptionSaved) {
            GetWindowText(m_strSavedCaption);
            m_bCaptionSaved = true;
        }
        SetWindowText(pChord != nullptr ? CString(" ") : m_strSavedCaption);
    }
    m_pChord = pChord;
    if (m_pPlaceholder != nullptr)
        m_pPlaceholder->setVisible(pChord == nullptr);
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

void CGuchCtrl::OnDraw(CDC* pDC)
{
    if (m_pChord == nullptr) {
        if (m_pPlaceholder != nullptr)
            m_pPlaceholder->show();
        return;
    }
    if (m_pPlaceholder != nullptr)
        m_pPlaceholder->hide();
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, 0xFFFFFF);

    const CGuitarChunkData& data = m_pChord->GetChordData();
    // The control prints no chord name; the document's chord-name font
    // still sizes the first-fret label.
    const IPropertiesOwner* pProperties = m_pChord->GetDocumentProperties();
    // Each setting is looked up separately and may be missing. The fallbacks below are Times New
    // Roman, not bold, not italic and size 100.
    const auto setting = [pProperties](int nId) -> const CPropertySet* { return PropertySetDeclaring(pProperties, nId); };
    const CPropertySet* pSize = setting(PROP_CHORD_NAME_SIZE);
    const CPropertySet* pItalic = setting(PROP_CHORD_ITALIC);
    const CPropertySet* pBold = setting(PROP_CHORD_BOLD);
    const CPropertySet* pFace = setting(PROP_CHORD_FONT_FACE);
    LOGFONT font{};
    SetChordFont(&font, pFace != nullptr ? pFace->GetString(PropertyId(PROP_CHORD_FONT_FACE)) : CString("Times New Roman"),
                 pBold != nullptr && pBold->GetBool(PropertyId(PROP_CHORD_BOLD)) != FALSE,
                 pItalic != nullptr && pItalic->GetBool(PropertyId(PROP_CHORD_ITALIC)) != FALSE,
                 pSize != nullptr ? pSize->GetInt(PropertyId(PROP_CHORD_NAME_SIZE)) : 100,
                 CGuitarChordChunk::APPEARANCE_NAME_AND_DIAGRAM);
    CGuitarChordChunkDrawer drawer(&data, CString(), font, m_crMarks);
    drawer.unitMode = 0;
    const double dScale = kGuchCtrlScaleFactor * m_pChord->GetDiagramScale();
    // Cleared first so that a chord with fewer strings or lines keeps no positions from a larger
    // one.
    m_stringX.fill(0);
    m_lineY.fill(0);
    const int centreY = rect.top + rect.Height() / 2;
    if (data.FirstFret() > 1) {
        // With a diagram scale of 100, dScale is 70 and the spacing is 200 * 16 / 100 * 0.7 =
        // 22.4, cut to 22 pixels.
        const int fretSpacing = int(kGuchCtrlZoom * 16 / 100.0 * dScale / 100.0);
        // DrawLeftAligned takes the lowest line, not the centre, so half the grid height is added:
        // five lines at 22 pixels put it 44 below centreY.
        const int lowestLine = centreY + fretSpacing * (data.FretLineCount() - 1) / 2;
        drawer.DrawLeftAligned(pDC, nullptr, rect.left + kLeftMargin, lowestLine, kGuchCtrlZoom, dScale,
                               m_stringX.data(), m_lineY.data(), m_crGrid, m_crMarks, 0);
    } else {
        drawer.DrawCentred(pDC, nullptr, rect.left + rect.Width() / 2, centreY, kGuchCtrlZoom, dScale,
                           m_stringX.data(), m_lineY.data(), m_crGrid, m_crMarks, 0);
    }
}

} // namespace qv
