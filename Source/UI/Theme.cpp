/*
 * Builds one colour theme and spreads it over the application. The base constructor fills a role
 * map from the platform palette, then a concrete constructor overwrites most roles from its table.
 * CreateApplicationTheme runs that construction first, since it reads the palette that setPalette
 * then replaces, and afterwards registers the theme, sets the palette and installs two hooks.
 * Virtual methods supply what differs besides colours: slider pictures, icon columns and karaoke
 * property ids. The one shared state is a non-owning pointer to the current theme, which the
 * destructor clears.
 */
#include "UI/Theme.h"

#include "UI/ProxyStyles.h"

#include "Mac/MacMFC/App/WinApp.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Frames/Menu.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <array>
#include <stdexcept>

namespace qv {

namespace {

// The theme GetTheme answers: the one the application made last.
CTheme*& ApplicationThemeSlot()
{
    // Null until CreateApplicationTheme fills it. It does not own the theme, and it is handed out
    // by reference so that creation and destruction can both assign to it.
    static CTheme* s_pTheme = nullptr;
    return s_pTheme;
}

struct ThemeRoleColor {
    ThemeColorRole role;
    const char* name;
};

// Roles 0 to 22 and 25 to 27; 23 and 24 keep the platform's highlight colours.
const ThemeRoleColor kLightThemeColors[] = {
    {0, "#ffffff"},  {1, "#3a393a"},  {2, "#ffffff"},  {3, "#939393"},  {4, "#ececec"},  {5, "#cccccc"},
    {6, "#0b74c3"},  {7, "#ececec"},  {8, "#1f5074"},  {9, "#0b74c3"},  {10, "#78a5d6"}, {11, "#ffffff"},
    {12, "#ececec"}, {13, "#d3d3d3"}, {14, "#d4d4d4"}, {15, "#b3b3b3"}, {16, "#0b74c3"}, {17, "#0b74c3"},
    {18, "#ececec"}, {19, "#ececec"}, {20, "#3a393a"}, {21, "#ffffc0"}, {22, "#3a3a3a"}, {25, "#ffff00"},
    {26, "#00ff00"}, {27, "#ffffff"},
};

// Lists the same roles as the light table. A role from 0 to 24 left out would keep the base
// default, while one from 25 to 27 would be missing and make GetColor throw.
const ThemeRoleColor kDarkThemeColors[] = {
    {0, "#1e1e1e"},  {1, "#dddddd"},  {2, "#dddddd"},  {3, "#777777"},  {4, "#3a3a3a"},  {5, "#757575"},
    {6, "#494949"},  {7, "#dddddd"},  {8, "#424242"},  {9, "#dddddd"},  {10, "#777777"}, {11, "#494949"},
    {12, "#3a3a3a"}, {13, "#525252"}, {14, "#000000"}, {15, "#525252"}, {16, "#0b74c3"}, {17, "#0b74c3"},
    {18, "#303030"}, {19, "#303030"}, {20, "#4f4f4f"}, {21, "#ffffc0"}, {22, "#3a3a3a"}, {25, "#909000"},
    {26, "#009900"}, {27, "#999999"},
};

using SliderImageTable = std::map<int, std::array<int, 6>>;

// With the light table, kSliderMiniConsoleFader and index 2 give 670, and index 6 gives 0.
int LookUpSliderImage(const SliderImageTable& table, int nImageId, int nIndex)
{
    const auto found = table.find(nImageId);
    // The missing-entry test must come first, because the size test dereferences the iterator.
    if (found == table.end() || nIndex < 0 || nIndex >= int(found->second.size()))
        return 0;
    return found->second[std::size_t(nIndex)];
}

// The result can be null, so both karaoke methods test it before use.
IPropertiesOwner* ApplicationPropertyOwner()
{
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetAppProperties() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- CTheme

CTheme::CTheme()
{
    const QPalette platform = QGuiApplication::palette();
    auto active = [&platform](QPalette::ColorRole role) { return platform.color(QPalette::Active, role); };
    auto disabled = [&platform](QPalette::ColorRole role) { return platform.color(QPalette::Disabled, role); };
    m_colors[TCR_BASE] = active(QPalette::Base);
    m_colors[TCR_TEXT] = active(QPalette::Text);
    // A role copied from another must come after it: operator[] on a missing key would insert an
    // invalid QColor and copy that.
    m_colors[TCR_CHECKED_TEXT] = m_colors[TCR_TEXT];
    m_colors[TCR_DISABLED_TEXT] = disabled(QPalette::Text);
    m_colors[TCR_WINDOW] = active(QPalette::Window);
    m_colors[TCR_SHADOW] = active(QPalette::Dark);
    m_colors[TCR_RIBBON] = QColor(0x0b, 0x74, 0xc3);
    m_colors[TCR_RIBBON_TEXT] = m_colors[TCR_WINDOW];
    m_colors[TCR_RIBBON_HOVER] = QColor(0x1f, 0x50, 0x74);
    m_colors[TCR_RIBBON_SELECTED_TEXT] = QColor(0x0b, 0x74, 0xc3);
    m_colors[TCR_RIBBON_DISABLED_TEXT] = QColor(0x78, 0xa5, 0xd6);
    m_colors[TCR_GRID_ROW_EVEN] = m_colors[TCR_BASE];
    m_colors[TCR_GRID_ROW_ODD] = m_colors[TCR_WINDOW];
    m_colors[TCR_BUTTON_BORDER] = QColor(0xd3, 0xd3, 0xd3);
    m_colors[TCR_BUTTON_HOVER] = QColor(0xcc, 0xcc, 0xcc);
    m_colors[TCR_BUTTON_HOVER_BORDER] = QColor(0xb3, 0xb3, 0xb3);
    m_colors[TCR_BUTTON_CHECKED] = QColor(0x0b, 0x74, 0xc3);
    m_colors[TCR_BUTTON_CHECKED_BORDER] = QColor(0x0b, 0x74, 0xc3);
    m_colors[TCR_DISABLED_BASE] = disabled(QPalette::Base);
    m_colors[TCR_DISABLED_WINDOW] = disabled(QPalette::Window);
    m_colors[TCR_DISABLED_SHADOW] = disabled(QPalette::Dark);
    m_colors[TCR_TOOLTIP_BASE] = active(QPalette::ToolTipBase);
    m_colors[TCR_TOOLTIP_TEXT] = active(QPalette::ToolTipText);
    // These two defaults outlast construction in both concrete themes, whose tables skip roles 23
    // and 24.
    m_colors[TCR_HIGHLIGHT] = active(QPalette::Highlight);
    m_colors[TCR_HIGHLIGHTED_TEXT] = active(QPalette::HighlightedText);
}

// Clears the slot only if it still points here. When theme B was made after theme A, deleting A
// leaves B registered, and deleting B leaves null.
CTheme::~CTheme()
{
    if (ApplicationThemeSlot() == this)
        ApplicationThemeSlot() = nullptr;
}

void CTheme::SetColor(ThemeColorRole nRole, const QColor& color)
{
    // Replaces a default or adds a role that had none. The number is not checked here, so an
    // unknown role would simply be stored.
    m_colors[nRole] = color;
}

QColor CTheme::GetColor(const ThemeColorRole& nRole) const
{
    const auto found = m_colors.find(nRole);
    if (found == m_colors.end())
        throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

QString CTheme::ColorName(ThemeColorRole nRole) const
{
    // QColor::name() leaves out alpha, so only red, green and blue reach a style sheet.
    return GetColor(nRole).name();
}

// The property id comes from the concrete theme, so light and dark keep separate colours:
// kKaraokeCurrentLyric reads property 1446 in the light theme and 8386 in the dark one.
COLORREF CTheme::GetKaraokeColor(const int& nWhich) const
{
    const IPropertiesOwner* pOwner = ApplicationPropertyOwner();
    return pOwner != nullptr ? pOwner->GetLocalDword(PropertyId(GetKaraokeColorPropertyId(nWhich))) : 0;
}

// Const because the colour goes to the application's properties and the theme itself does not
// change.
void CTheme::SetKaraokeColor(int nWhich, COLORREF color) const
{
    if (IPropertiesOwner* pOwner = ApplicationPropertyOwner())
        pOwner->SetLocalDword(PropertyId(GetKaraokeColorPropertyId(nWhich)), color);
}

// Roles not listed here, such as Link, keep what the palette already holds, so the caller should
// pass a filled palette. Every listed role must exist in the map, or GetColor throws halfway
// through.
void CTheme::FillPalette(QPalette& palette) const
{
    struct PaletteRoleSource {
        QPalette::ColorRole role;
        ThemeColorRole active; // the Active and Inactive groups
        ThemeColorRole disabled;
    };
    // Button, Light, Midlight and Mid all take the window colour. Tool-tip and highlight entries
    // name one role twice, so they look the same when disabled.
    const PaletteRoleSource sources[] = {
        {QPalette::Base, TCR_BASE, TCR_DISABLED_BASE},
        {QPalette::Window, TCR_WINDOW, TCR_DISABLED_WINDOW},
        {QPalette::Button, TCR_WINDOW, TCR_DISABLED_WINDOW},
        {QPalette::Light, TCR_WINDOW, TCR_DISABLED_WINDOW},
        {QPalette::Midlight, TCR_WINDOW, TCR_DISABLED_WINDOW},
        {QPalette::Mid, TCR_WINDOW, TCR_DISABLED_WINDOW},
        {QPalette::WindowText, TCR_TEXT, TCR_DISABLED_TEXT},
        {QPalette::Text, TCR_TEXT, TCR_DISABLED_TEXT},
        {QPalette::ButtonText, TCR_TEXT, TCR_DISABLED_TEXT},
        {QPalette::PlaceholderText, TCR_TEXT, TCR_DISABLED_TEXT},
        {QPalette::Dark, TCR_SHADOW, TCR_DISABLED_SHADOW},
        {QPalette::Shadow, TCR_SHADOW, TCR_DISABLED_SHADOW},
        {QPalette::ToolTipBase, TCR_TOOLTIP_BASE, TCR_TOOLTIP_BASE},
        {QPalette::ToolTipText, TCR_TOOLTIP_TEXT, TCR_TOOLTIP_TEXT},
        {QPalette::Highlight, TCR_HIGHLIGHT, TCR_HIGHLIGHT},
        {QPalette::HighlightedText, TCR_HIGHLIGHTED_TEXT, TCR_HIGHLIGHTED_TEXT},
    };
    for (const PaletteRoleSource& source : sources) {
        const QBrush brush(GetColor(source.active), Qt::SolidPattern);
        palette.setBrush(QPalette::Active, source.role, brush);
        palette.setBrush(QPalette::Inactive, source.role, brush);
        palette.setBrush(QPalette::Disabled, source.role, QBrush(GetColor(source.disabled), Qt::SolidPattern));
    }
}

// The virtual call turns the state into a column and the static lookup does the rest: ICON_DOWN
// becomes column 2 in the light theme and 6 in the dark one.
int CTheme::GetCommandIconForState(int nCommandId, int nState, int nVariant, bool bStandardSize) const
{
    return GetCommandIcon(nCommandId, GetIconStateIndex(nState), nVariant, bStandardSize);
}

// ---------------------------------------------------------------- CLightTheme

CLightTheme::CLightTheme()
{
    // Runs after the CTheme constructor, so these values win over the platform defaults.
    for (const ThemeRoleColor& entry : kLightThemeColors)
        SetColor(entry.role, QColor(QString::fromLatin1(entry.name)));
}

CLightTheme::~CLightTheme() = default;

int CLightTheme::GetSliderImageId(int nImageId, int nIndex) const
{
    static const SliderImageTable s_table = {
        {kSliderMiniConsoleFader, {668, 669, 670, 671, 64249, 672}},
        {kSliderMiniConsolePosition, {64717, 64718, 64713, 64714, 64716, 64715}},
        {kSliderConsoleScrollBar, {761, 761, 647989, 647992, 647990, 647991}},
        {kSliderConsoleChannelFader, {761, 761, 647998, 648001, 647999, 648000}},
    };
    return LookUpSliderImage(s_table, nImageId, nIndex);
}

int CLightTheme::GetIconStateIndex(int nState) const
{
    // ICON_UP itself takes the fallback branch: 3 stays 3, while 0 and 9 both give 0.
    return nState >= ICON_OVER && nState <= ICON_GREY ? nState : ICON_UP;
}

int CLightTheme::GetKaraokeColorPropertyId(int nWhich) const
{
    switch (nWhich) {
    case kKaraokeCurrentLyric:
        return 1446;
    case kKaraokeLyricText:
        return 1447;
    // Covers kKaraokeBackground and any unknown index.
    default:
        return 1445;
    }
}

// ---------------------------------------------------------------- CDarkTheme

CDarkTheme::CDarkTheme()
{
    for (const ThemeRoleColor& entry : kDarkThemeColors)
        SetColor(entry.role, QColor(QString::fromLatin1(entry.name)));
}

CDarkTheme::~CDarkTheme() = default;

int CDarkTheme::GetSliderImageId(int nImageId, int nIndex) const
{
    static const SliderImageTable s_table = {
        {kSliderMiniConsoleFader, {647952, 647953, 647942, 647944, 647943, 647945}},
        {kSliderMiniConsolePosition, {647950, 647951, 647946, 647949, 647947, 647948}},
        {kSliderConsoleScrollBar, {647941, 647941, 647993, 647996, 647994, 647995}},
        {kSliderConsoleChannelFader, {761, 761, 648002, 648005, 648003, 648004}},
    };
    return LookUpSliderImage(s_table, nImageId, nIndex);
}

int CDarkTheme::GetIconStateIndex(int nState) const
{
    // Dark columns follow the four light ones: state 3 gives 7, and 0 or an unknown state gives 4.
    return 4 + (nState >= ICON_OVER && nState <= ICON_GREY ? nState : ICON_UP);
}

int CDarkTheme::GetKaraokeColorPropertyId(int nWhich) const
{
    switch (nWhich) {
    case kKaraokeCurrentLyric:
        return 8386;
    case kKaraokeLyricText:
        return 8387;
    default:
        return 8385;
    }
}

// ---------------------------------------------------------------- the application's theme

bool IsSystemDarkMode()
{
    return false;
}

std::unique_ptr<CTheme> CreateApplicationTheme(bool bDarkMode)
{
    std::unique_ptr<CTheme> pTheme;
    if (bDarkMode)
        pTheme = std::make_unique<CDarkTheme>();
    else
        pTheme = std::make_unique<CLightTheme>();
    // Only the raw pointer is stored. Ownership leaves with the returned unique_ptr, so dropping
    // the result deletes the theme and empties the slot.
    ApplicationThemeSlot() = pTheme.get();
    // Starts from the current palette so that roles FillPalette does not write survive.
    QPalette palette = QGuiApplication::palette();
    pTheme->FillPalette(palette);
    QApplication::setPalette(palette);
    // The class library's windows that take their looks from the theme:
    // context-menu titles and the document sub-windows.
    SetMenuTitleStyleSheet([]() -> QString {
        // Looks the theme up on each call instead of capturing it, so a deleted theme gives an
        // empty sheet and not a dangling pointer.
        const CTheme* pCurrent = GetTheme();
        return pCurrent != nullptr ? pCurrent->BuildMenuTitleStyleSheet() : QString();
    });
    AfxGetDocViewHooks().pfnNewSubWindowStyle = []() -> QStyle* { return new QVQtWindowStyle; };
    return pTheme;
}

CTheme* GetTheme()
{
    return ApplicationThemeSlot();
}

COLORREF GetThemeColor(const ThemeColorRole& nRole)
{
    const CTheme* pTheme = GetTheme();
    if (pTheme == nullptr)
        throw std::logic_error("no application theme");
    // In the light theme role 6, #0b74c3, becomes 0x00c3740b.
    return ToCOLORREF(pTheme->GetColor(nRole));
}

} // namespace qv
