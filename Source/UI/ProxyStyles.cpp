/*
 * Paints a combo box, a tool button and an MDI sub-window from picture resources and flat fills,
 * and hands every other element back to the application style. Each drawing method picks its
 * picture from the option's state flags and asks subControlRect for the place where one is needed.
 * Drawing and layout of the title bar share one visibility test, so that a button is painted
 * exactly where room was counted for it. The drawing methods keep no state between paints; only
 * the tool-button icons are cached here.
 */
#include "UI/ProxyStyles.h"

#include "UI/StyledComboBox.h"
#include "UI/Theme.h"

#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QStyleOption>

#include <map>
#include <string>
#include <vector>

namespace qv {

namespace {

// Draws the picture of an image resource id scaled into a rectangle; nothing
// for an id without a picture.
void DrawPictureScaled(QPainter* pPainter, const QRect& rect, int nPictureId)
{
    CBitmap bitmap;
    // Id 0 is turned away before a load is tried. The pixmap fills the whole rectangle, so its
    // proportions are those of the rectangle and not of the picture.
    if (nPictureId == 0 || !bitmap.LoadBitmap(nPictureId, 0) || bitmap.GetPixmap() == nullptr)
        return;
    // Saved and restored so that the smoothing hint does not leak into what the caller paints
    // next.
    pPainter->save();
    pPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    pPainter->drawPixmap(rect, *bitmap.GetPixmap());
    pPainter->restore();
}

// ---------------------------------------------------------------- tool buttons

// Icons of the command tool buttons by picture path (an id's path follows the
// interface language), made on first use and kept for the program's life.
QIcon ToolButtonIcon(int nPictureId)
{
    // The path is looked up at each call, before the cache. After a change of the interface
    // language the same id can therefore find another path and gets an entry of its own.
    const char* pPath = FindIconPath(nPictureId);
    if (pPath == nullptr)
        return QIcon();
    static std::map<std::string, QIcon> s_icons;
    const auto found = s_icons.find(pPath);
    if (found != s_icons.end())
        return found->second;
    const QIcon icon(QString::fromUtf8(pPath));
    s_icons.emplace(pPath, icon);
    return icon;
}

// ---------------------------------------------------------------- window frames

const QColor kWindowFrameColor(0xdd, 0xdd, 0xdd);
const QColor kWindowOuterLineColor(0xb3, 0xb3, 0xb3);
const QColor kInactiveTitleColor(0x8f, 0x8f, 0x8f);

// The title-bar buttons in their order from the left of the button row.
const QStyle::SubControl kTitleBarButtonOrder[] = {
    QStyle::SC_TitleBarMinButton,   QStyle::SC_TitleBarNormalButton,      QStyle::SC_TitleBarMaxButton,
    QStyle::SC_TitleBarCloseButton, QStyle::SC_TitleBarContextHelpButton, QStyle::SC_TitleBarShadeButton,
    QStyle::SC_TitleBarUnshadeButton,
};

// Picture ids of one title-bar button. There is none for an inactive window: its buttons use the
// normal picture.
struct TitleBarPictures {
    int normal;
    int over;
    int down;
};

// Buttons without an entry here, context help, shade and unshade, get no picture from
// drawTitleBarSubControl, although subControlRect still keeps a place for them in the row.
const std::map<QStyle::SubControl, TitleBarPictures>& TitleBarButtonPictures()
{
    static const std::map<QStyle::SubControl, TitleBarPictures> s_pictures = {
        {QStyle::SC_TitleBarMinButton, {64733, 64736, 64734}},
        {QStyle::SC_TitleBarMaxButton, {64737, 64740, 64738}},
        {QStyle::SC_TitleBarCloseButton, {64741, 64744, 64742}},
        {QStyle::SC_TitleBarNormalButton, {64745, 64748, 64746}},
    };
    return s_pictures;
}

// Tells the buttons of the row from the system menu and the label, which subControlRect places by
// rules of their own.
bool IsTitleBarButton(QStyle::SubControl subControl)
{
    for (const QStyle::SubControl button : kTitleBarButtonOrder) {
        if (button == subControl)
            return true;
    }
    return false;
}

// A part shows only if the option asks for it and the window's flags and state allow it. Example:
// a maximised window with minimise, maximise and system-menu hints shows minimise, normal and
// close, which makes three buttons.
bool IsTitleBarSubControlVisible(const QStyleOptionTitleBar* pOption, QStyle::SubControl subControl)
{
    if (!(pOption->subControls & subControl))
        return false;
    const Qt::WindowFlags flags = pOption->titleBarFlags;
    const int state = pOption->titleBarState;
    const bool bMinimised = (state & Qt::WindowMinimized) != 0;
    const bool bMaximised = (state & Qt::WindowMaximized) != 0;
    switch (subControl) {
    case QStyle::SC_TitleBarSysMenu:
    case QStyle::SC_TitleBarCloseButton:
        return flags.testFlag(Qt::WindowSystemMenuHint);
    case QStyle::SC_TitleBarMinButton:
        return flags.testFlag(Qt::WindowMinimizeButtonHint) && !bMinimised;
    case QStyle::SC_TitleBarMaxButton:
        return flags.testFlag(Qt::WindowMaximizeButtonHint) && !bMaximised;
    case QStyle::SC_TitleBarNormalButton:
        // The normal button takes the place of whichever button the state has hidden: minimise on
        // a minimised window, maximise on a maximised one.
        return (flags.testFlag(Qt::WindowMinimizeButtonHint) && bMinimised) ||
               (flags.testFlag(Qt::WindowMaximizeButtonHint) && bMaximised);
    case QStyle::SC_TitleBarShadeButton:
    case QStyle::SC_TitleBarUnshadeButton:
        return flags.testFlag(Qt::WindowShadeButtonHint);
    case QStyle::SC_TitleBarContextHelpButton:
        return flags.testFlag(Qt::WindowContextHelpButtonHint);
    // The label and other parts depend on no window flag; being asked for is enough.
    default:
        return true;
    }
}

} // namespace

// ---------------------------------------------------------------- QVQtComboBoxStyle

QVQtComboBoxStyle::QVQtComboBoxStyle() : QProxyStyle(static_cast<QStyle*>(nullptr))
{
    // The ids are fetched once, here, so a combo style made earlier keeps its arrow pictures when
    // the theme changes. Without a theme the static lookup supplies them.
    const CTheme* pTheme = GetTheme();
    for (int state = ICON_UP; state <= ICON_GREY; ++state) {
        m_arrowPictures[std::size_t(state)] = pTheme != nullptr
                                                   ? pTheme->GetCommandIconForState(647967, state, 0, false)
                                                   : CTheme::GetCommandIcon(647967, state, 0, false);
    }
}

QVQtComboBoxStyle::~QVQtComboBoxStyle() = default;

void QVQtComboBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                           QPainter* pPainter, const QWidget* pWidget) const
{
    if (control != CC_ComboBox) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    // Only the parts asked for are drawn, and no frame or background is painted for the combo box.
    // The label goes through the virtual drawControl, so both ways of drawing it give the same
    // text.
    if (pOption->subControls & SC_ComboBoxArrow)
        DrawArrow(pOption, pPainter, pWidget);
    if (pOption->subControls & SC_ComboBoxEditField)
        drawControl(CE_ComboBoxLabel, pOption, pPainter, pWidget);
}

void QVQtComboBoxStyle::DrawArrow(const QStyleOptionComplex* pOption, QPainter* pPainter, const QWidget* pWidget) const
{
    const QRect arrowRect = subControlRect(CC_ComboBox, pOption, SC_ComboBoxArrow, pWidget);
    // A hidden arrow comes back from subControlRect as a rectangle of size 0 x 0, which is not
    // valid, and the drawing ends here.
    if (!arrowRect.isValid())
        return;
    constexpr int kArrowWidth = 8;
    constexpr int kArrowHeight = 6;
    // Centres the 8 x 6 picture. In an arrow field at left 100, 20 wide and 26 high, it starts at
    // 100 + 6 = 106 and 10 pixels below the top.
    const QRect pictureRect(arrowRect.left() + (arrowRect.width() - kArrowWidth) / 2,
                            arrowRect.top() + (arrowRect.height() - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
    if (!pictureRect.isValid())
        return;
    // The order of the tests is the priority: disabled wins over pressed, and pressed over
    // hovered, since several of these flags can be set at once.
    int nState = ICON_UP;
    if (!(pOption->state & State_Enabled))
        nState = ICON_GREY;
    else if (pOption->state & State_Sunken)
        nState = ICON_DOWN;
    else if (pOption->state & State_MouseOver)
        nState = ICON_OVER;
    DrawPictureScaled(pPainter, pictureRect, m_arrowPictures[std::size_t(nState)]);
}

void QVQtComboBoxStyle::drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                                    const QWidget* pWidget) const
{
    const auto* pCombo = qstyleoption_cast<const QStyleOptionComboBox*>(pOption);
    // An editable combo box shows its text in a line edit, so its label is left to the base style,
    // as are options of another type.
    if (element != CE_ComboBoxLabel || pCombo == nullptr || pCombo->version < 1 || pCombo->editable) {
        QProxyStyle::drawControl(element, pOption, pPainter, pWidget);
        return;
    }
    // The field is asked for again rather than taken from the option, so the text is centred over
    // the full width when the arrow is hidden. One pixel stays free on each side.
    const QRect editRect =
        subControlRect(CC_ComboBox, pCombo, SC_ComboBoxEditField, pWidget).adjusted(1, 0, -1, 0);
    drawItemText(pPainter, editRect, Qt::AlignCenter, pCombo->palette, (pCombo->state & State_Enabled) != 0,
                 pCombo->currentText, QPalette::ButtonText);
}

// The arrow can be missing for two reasons: the option does not ask for it, or the styled combo
// box says it shows none. In both cases the edit field and the popup get the whole rectangle;
// otherwise the base style decides.
QRect QVQtComboBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* pOption,
                                        SubControl subControl, const QWidget* pWidget) const
{
    if (control == CC_ComboBox && pOption != nullptr) {
        const auto* pStyledCombo = qobject_cast<const QVQtStyledComboBox*>(pWidget);
        const bool bNoArrow =
            !(pOption->subControls & SC_ComboBoxArrow) || (pStyledCombo != nullptr && !pStyledCombo->ShowsArrow());
        if (bNoArrow) {
            if (subControl == SC_ComboBoxEditField || subControl == SC_ComboBoxListBoxPopup)
                return pOption->rect;
            if (subControl == SC_ComboBoxArrow)
                return QRect(0, 0, 0, 0);
        }
    }
    return QProxyStyle::subControlRect(control, pOption, subControl, pWidget);
}

// ---------------------------------------------------------------- QVQtToolBtnStyle

QVQtToolBtnStyle::QVQtToolBtnStyle(int nUp, int nOver, int nDown, int nGrey)
    : QProxyStyle(static_cast<QStyle*>(nullptr)), m_pictures{nUp, nOver, nDown, nGrey}
{
}

// The constructor stores its pictures in the order up, over, down, grey, and drawing reads them by
// the ICON_ constants, so both orders must stay the same.
QVQtToolBtnStyle::~QVQtToolBtnStyle() = default;

void QVQtToolBtnStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                          QPainter* pPainter, const QWidget* pWidget) const
{
    if (control != CC_ToolButton) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    const auto* pButton = qstyleoption_cast<const QStyleOptionToolButton*>(pOption);
    if (pButton == nullptr || pButton->version < 1)
        return;
    const QRect rect = pButton->rect;
    int nPicture = m_pictures[ICON_UP];
    // Fills the button with a theme colour, with corners of a 6-pixel radius whatever the button's
    // size. Without a theme nothing is filled and the picture stands alone.
    auto fillBackground = [pPainter, &rect](ThemeColorRole nRole) {
        const CTheme* pTheme = GetTheme();
        if (pTheme == nullptr)
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(rect), 6, 6, Qt::AbsoluteSize);
        pPainter->save();
        pPainter->setRenderHint(QPainter::Antialiasing, true);
        pPainter->fillPath(path, QBrush(pTheme->GetColor(nRole), Qt::SolidPattern));
        pPainter->restore();
    };
    // Disabled is tested first, so a button that is both checked and disabled shows the grey
    // picture without a background. A checked button looks like a pressed one, also under the
    // mouse.
    if (!(pButton->state & State_Enabled)) {
        nPicture = m_pictures[ICON_GREY];
    } else if (pButton->state & (State_Sunken | State_On)) {
        fillBackground(TCR_BUTTON_CHECKED);
        nPicture = m_pictures[ICON_DOWN];
    } else if (pButton->state & State_MouseOver) {
        fillBackground(TCR_BUTTON_HOVER);
        nPicture = m_pictures[ICON_OVER];
    }
    // Taken after the background was filled, so the picture lies on top. The icon is painted in
    // normal mode even for a disabled button, because the grey picture already carries that look.
    const QIcon icon = ToolButtonIcon(nPicture);
    if (!icon.isNull())
        icon.paint(pPainter, rect, Qt::AlignLeft, QIcon::Normal, QIcon::Off);
}

// ---------------------------------------------------------------- QVQtWindowStyle

QVQtWindowStyle::QVQtWindowStyle() : QProxyStyle(static_cast<QStyle*>(nullptr)) {}

QVQtWindowStyle::~QVQtWindowStyle() = default;

int QVQtWindowStyle::TitleBarButtonWidth(int nHeight)
{
    // Single precision on purpose: 28 x 1.0714285 rounds to exactly 30.
    const float fWidth = float(nHeight) * 1.0714285f;
    // The cast cuts off the fraction, so a product even slightly below 30 would make every button
    // 29 pixels wide and shift the row.
    return int(fWidth);
}

// These two metrics replace those of the application style, so that the space reserved for bar and
// frame agrees with what drawPrimitive and the title-bar methods paint.
int QVQtWindowStyle::pixelMetric(PixelMetric metric, const QStyleOption* pOption, const QWidget* pWidget) const
{
    if (metric == PM_TitleBarHeight)
        return kTitleBarHeight;
    if (metric == PM_MdiSubWindowFrameWidth)
        return kFrameWidth;
    return QProxyStyle::pixelMetric(metric, pOption, pWidget);
}

void QVQtWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* pOption, QPainter* pPainter,
                                    const QWidget* pWidget) const
{
    if (element != PE_FrameWindow) {
        QProxyStyle::drawPrimitive(element, pOption, pPainter, pWidget);
        return;
    }
    const QRect r = pOption->rect;
    if (!r.isValid())
        return;
    // Asked through pixelMetric rather than read from the constant, so a subclass that changes the
    // metric also changes the painted frame.
    const int fw = pixelMetric(PM_MdiSubWindowFrameWidth, pOption, pWidget);
    pPainter->fillRect(QRect(r.left(), r.top(), fw, r.height()), kWindowFrameColor);
    // QRect::right() is the last pixel inside, hence the + 1: for a width of 200 at left 0 the
    // strip starts at 199 - 6 + 1 = 194 and ends at 199. The bottom strip follows the same rule.
    pPainter->fillRect(QRect(r.right() - fw + 1, r.top(), fw, r.height()), kWindowFrameColor);
    pPainter->fillRect(QRect(r.left(), r.bottom() - fw + 1, r.width(), fw), kWindowFrameColor);
    pPainter->save();
    // Drawn after the strips, since the lines lie on their outermost pixels. The top edge gets
    // neither strip nor line.
    pPainter->setPen(kWindowOuterLineColor);
    pPainter->drawLine(r.topLeft(), r.bottomLeft());
    pPainter->drawLine(r.topRight(), r.bottomRight());
    pPainter->drawLine(r.bottomLeft(), r.bottomRight());
    pPainter->restore();
}

void QVQtWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption,
                                         QPainter* pPainter, const QWidget* pWidget) const
{
    const auto* pTitleBar = qstyleoption_cast<const QStyleOptionTitleBar*>(pOption);
    if (control != CC_TitleBar || pTitleBar == nullptr || pTitleBar->version < 1) {
        QProxyStyle::drawComplexControl(control, pOption, pPainter, pWidget);
        return;
    }
    // The background covers the whole bar and must come first; the menu icon, the title and the
    // buttons are then painted over it.
    drawTitleBarBackground(pTitleBar, pPainter);
    if (IsTitleBarSubControlVisible(pTitleBar, SC_TitleBarSysMenu))
        drawTitleBarSubControl(SC_TitleBarSysMenu, pTitleBar, pPainter, pWidget);
    if (pTitleBar->subControls & SC_TitleBarLabel)
        drawTitleBarSubControl(SC_TitleBarLabel, pTitleBar, pPainter, pWidget);
    for (const SubControl button : kTitleBarButtonOrder) {
        if (IsTitleBarSubControlVisible(pTitleBar, button))
            drawTitleBarSubControl(button, pTitleBar, pPainter, pWidget);
    }
}

void QVQtWindowStyle::drawTitleBarBackground(const QStyleOptionTitleBar* pOption, QPainter* pPainter) const
{
    pPainter->fillRect(pOption->rect, kWindowFrameColor);
}

void QVQtWindowStyle::drawTitleBarSubControl(SubControl subControl, const QStyleOptionTitleBar* pOption,
                                             QPainter* pPainter, const QWidget* pWidget) const
{
    const QRect r = subControlRect(CC_TitleBar, pOption, subControl, pWidget);
    if (!r.isValid())
        return;
    if (subControl == SC_TitleBarSysMenu) {
        if (pOption->icon.isNull())
            return;
        // A bar of 28 pixels leaves a 16 x 16 icon. At 12 pixels or less nothing would remain, and
        // the full square is used instead.
        const QRect shrunk = r.adjusted(6, 6, -6, -6);
        pOption->icon.paint(pPainter, shrunk.isValid() ? shrunk : r, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
        return;
    }
    if (subControl == SC_TitleBarLabel) {
        // Measured with the painter's current font, the one the title is drawn in, so a long title
        // ends in an ellipsis before the buttons.
        const QString title = pPainter->fontMetrics().elidedText(pOption->text, Qt::ElideRight, r.width());
        pPainter->save();
        pPainter->setPen((pOption->titleBarState & State_Active) ? QColor(Qt::black) : kInactiveTitleColor);
        pPainter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, title);
        pPainter->restore();
        return;
    }
    const auto& pictures = TitleBarButtonPictures();
    const auto found = pictures.find(subControl);
    if (found == pictures.end())
        return;
    // The pressed and hover flags describe the bar as a whole; activeSubControls names the part
    // they apply to. Without this test all buttons would light up together.
    const bool bActive = (pOption->activeSubControls & subControl) != 0;
    int nPicture = found->second.normal;
    if (bActive && (pOption->state & State_Sunken))
        nPicture = found->second.down;
    else if (bActive && (pOption->state & State_MouseOver))
        nPicture = found->second.over;
    DrawPictureScaled(pPainter, r, nPicture);
}

QRect QVQtWindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* pOption,
                                      SubControl subControl, const QWidget* pWidget) const
{
    const auto* pTitleBar = qstyleoption_cast<const QStyleOptionTitleBar*>(pOption);
    if (control != CC_TitleBar || pTitleBar == nullptr || pTitleBar->version < 1)
        return QProxyStyle::subControlRect(control, pOption, subControl, pWidget);

    const QRect rect = pTitleBar->rect;
    const int h = rect.height();
    const int bw = TitleBarButtonWidth(h);
    // Counted first because the row is anchored at the right edge: both the place of a button and
    // the end of the label depend on the number of visible buttons.
    int nVisibleButtons = 0;
    for (const SubControl button : kTitleBarButtonOrder) {
        if (IsTitleBarSubControlVisible(pTitleBar, button))
            ++nVisibleButtons;
    }
    if (subControl == SC_TitleBarSysMenu)
        return QRect(rect.left() + 2, 0, h, h);
    if (IsTitleBarButton(subControl)) {
        if (!IsTitleBarSubControlVisible(pTitleBar, subControl))
            return QRect();
        int nBefore = 0;
        for (const SubControl button : kTitleBarButtonOrder) {
            if (button == subControl)
                break;
            if (IsTitleBarSubControlVisible(pTitleBar, button))
                ++nBefore;
        }
        // Example for a bar 300 wide at left 0 and 28 high with three visible buttons of 30:
        // right() is 299, so they start at 209, 239 and 269. The last ends at 298, one pixel short
        // of the edge.
        return QRect(rect.right() - (nVisibleButtons - nBefore) * bw, 0, bw, h);
    }
    if (subControl == SC_TitleBarLabel) {
        QRect label = rect;
        if (IsTitleBarSubControlVisible(pTitleBar, SC_TitleBarSysMenu))
            label.setLeft(label.left() + QRect(rect.left() + 2, 0, h, h).right());
        // In that same bar the label's right end moves from 299 to 209, and the margin below
        // brings it to 205. Hidden buttons take nothing from the title.
        label.setRight(label.right() - nVisibleButtons * bw);
        return label.adjusted(4, 0, -4, 0);
    }
    return QRect();
}

} // namespace qv
