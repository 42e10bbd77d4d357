// The colour theme of the interface: 28 numbered colour roles, the column of
// the command-icon tables a button state takes, the pictures of the themed
// sliders, the karaoke colour properties, the application palette and the
// style sheets of the widgets that take their colours from sheets.
//
// The application creates one theme in its constructor (CreateApplicationTheme)
// and keeps it for its whole life; nothing switches it at run time. Every
// other part reaches it through GetTheme or reads single colours through
// GetThemeColor. GUI thread only; the lazily built tables are function-local
// statics, built once and only read afterwards.
#pragma once

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtCore/QString>

#include <map>
#include <memory>
#include <vector>

namespace qv {

// The key of a theme colour, 0 to 27.
using ThemeColorRole = int;

inline constexpr ThemeColorRole TCR_BASE = 0;
inline constexpr ThemeColorRole TCR_TEXT = 1;
inline constexpr ThemeColorRole TCR_CHECKED_TEXT = 2;
inline constexpr ThemeColorRole TCR_DISABLED_TEXT = 3;
inline constexpr ThemeColorRole TCR_WINDOW = 4;
inline constexpr ThemeColorRole TCR_SHADOW = 5;
inline constexpr ThemeColorRole TCR_RIBBON = 6;
inline constexpr ThemeColorRole TCR_RIBBON_TEXT = 7;
inline constexpr ThemeColorRole TCR_RIBBON_HOVER = 8;
inline constexpr ThemeColorRole TCR_RIBBON_SELECTED_TEXT = 9;
inline constexpr ThemeColorRole TCR_RIBBON_DISABLED_TEXT = 10;
inline constexpr ThemeColorRole TCR_GRID_ROW_EVEN = 11;
inline constexpr ThemeColorRole TCR_GRID_ROW_ODD = 12;
inline constexpr ThemeColorRole TCR_BUTTON_BORDER = 13;
inline constexpr ThemeColorRole TCR_BUTTON_HOVER = 14;
inline constexpr ThemeColorRole TCR_BUTTON_HOVER_BORDER = 15;
inline constexpr ThemeColorRole TCR_BUTTON_CHECKED = 16;
inline constexpr ThemeColorRole TCR_BUTTON_CHECKED_BORDER = 17;
inline constexpr ThemeColorRole TCR_DISABLED_BASE = 18;
inline constexpr ThemeColorRole TCR_DISABLED_WINDOW = 19;
inline constexpr ThemeColorRole TCR_DISABLED_SHADOW = 20;
inline constexpr ThemeColorRole TCR_TOOLTIP_BASE = 21;
inline constexpr ThemeColorRole TCR_TOOLTIP_TEXT = 22;
inline constexpr ThemeColorRole TCR_HIGHLIGHT = 23;
inline constexpr ThemeColorRole TCR_HIGHLIGHTED_TEXT = 24;
inline constexpr ThemeColorRole TCR_GROUP_MARK_1 = 25;
inline constexpr ThemeColorRole TCR_GROUP_MARK_2 = 26;
inline constexpr ThemeColorRole TCR_GROUP_MARK_3 = 27;
inline constexpr int kThemeColorRoleCount = 28;

// Button states of command icons.
inline constexpr int ICON_UP = 0;   // normal
inline constexpr int ICON_OVER = 1; // mouse over the button
inline constexpr int ICON_DOWN = 2; // pressed or checked
inline constexpr int ICON_GREY = 3; // disabled

// Image ids of the themed sliders (GetSliderImageId) and the indices of their six pictures.
inline constexpr int kSliderMiniConsoleFader = 1175;
inline constexpr int kSliderMiniConsolePosition = 64712;
inline constexpr int kSliderConsoleScrollBar = 647969;
inline constexpr int kSliderConsoleChannelFader = 647997;
inline constexpr int kSliderGroove = 0;
inline constexpr int kSliderGroove2 = 1;
inline constexpr int kSliderHandleUp = 2;
inline constexpr int kSliderHandleOver = 3;
inline constexpr int kSliderHandleDown = 4;
inline constexpr int kSliderHandleGrey = 5;

// Karaoke colours (GetKaraokeColor, SetKaraokeColor).
inline constexpr int kKaraokeBackground = 0;
inline constexpr int kKaraokeCurrentLyric = 1;
inline constexpr int kKaraokeLyricText = 2;

class CTheme {
public:
    virtual ~CTheme();

    // The image resource id of one picture of a themed slider: index 0 and 1
    // the groove, 2 to 5 the handle up, over, down and disabled. 0 for an
    // image id outside the table or an index outside 0 to 5.
    virtual int GetSliderImageId(int nImageId, int nIndex) const = 0;
    // The column of the command-icon tables for a button state (0 to 3 in
    // the light theme, 4 to 7 in the dark one); unknown states count as 0.
    virtual int GetIconStateIndex(int nState) const = 0;
    // The application property that holds karaoke colour nWhich.
    virtual int GetKaraokeColorPropertyId(int nWhich) const = 0;

    // The colour of a role. Throws std::out_of_range ("invalid map<K, T>
    // key") for a role outside 0 to 27.
    QColor GetColor(const ThemeColorRole& nRole) const;
    // The application's karaoke colour nWhich (a COLORREF); 0 without an
    // application property set. Set stores it there (nothing without one).
    COLORREF GetKaraokeColor(const int& nWhich) const;
    void SetKaraokeColor(int nWhich, COLORREF color) const;
    // Writes the theme's colours into the palette's Base, Window, Button,
    // text, Dark/Shadow, tool-tip and highlight roles of all three groups.
    void FillPalette(QPalette& palette) const;

    // ------------------------------------------------------------ command icons
    // The icon resource id of a command for a button state in this theme.
    int GetCommandIconForState(int nCommandId, int nState, int nVariant, bool bStandardSize) const;
    // The icon resource id of a command in a column (0 to 7) of the icon
    // tables; 0 when neither table has the command. With bStandardSize the
    // table of 30 x 30 palette icons answers first for the commands it
    // holds. A variant beyond the command's rows takes its last row. The
    // answer does not depend on the theme: the column carries it.
    static int GetCommandIcon(int nCommandId, int nColumn, int nVariant, bool bStandardSize);
    // The commands of the main table, one entry a row in ascending order (a
    // command with several rows comes several times), or of the palette
    // table (one entry a command).
    static std::vector<int> GetIconTableCommands(bool bStandardSize);

    // ------------------------------------------------------------ style sheets
    // The vertical line between groups on a ribbon page.
    QString BuildRibbonSeparatorStyleSheet(int nWidth, int nHeight) const;
    // The form host of the ribbon (the widget holding its tab widget).
    QString BuildRibbonBackgroundStyleSheet() const;
    // A ribbon page and the scroll contents of that page.
    QString BuildRibbonPageStyleSheet() const;
    // The ribbon's tab widget.
    QString BuildRibbonTabsStyleSheet() const;
    // The title row of a context menu.
    QString BuildMenuTitleStyleSheet() const;
    // Tool buttons drawn with text and coloured frames.
    QString BuildColoredToolButtonStyleSheet() const;
    // The palette tool bars.
    QString BuildPaletteBarStyleSheet() const;
    // The main window's status bar.
    QString BuildStatusBarStyleSheet() const;

protected:
    // Fills the roles with the defaults: the platform palette as Qt reports
    // it now, the fixed colours, and roles 2, 7, 11 and 12 copied from 1, 4,
    // 0 and 4. Roles 25 to 27 have no default.
    CTheme();
    // Sets one role (construction of the concrete themes).
    void SetColor(ThemeColorRole nRole, const QColor& color);

private:
    // A role's colour as a sheet writes it: "#" and six lower-case hex digits.
    QString ColorName(ThemeColorRole nRole) const;

    std::map<ThemeColorRole, QColor> m_colors;
};

class CLightTheme : public CTheme {
public:
    CLightTheme();
    ~CLightTheme() override;
    int GetSliderImageId(int nImageId, int nIndex) const override;
    int GetIconStateIndex(int nState) const override;
    int GetKaraokeColorPropertyId(int nWhich) const override;
};

class CDarkTheme : public CTheme {
public:
    CDarkTheme();
    ~CDarkTheme() override;
    int GetSliderImageId(int nImageId, int nIndex) const override;
    int GetIconStateIndex(int nState) const override;
    int GetKaraokeColorPropertyId(int nWhich) const override;
};

// Whether the desktop is in dark mode. This platform gives no answer, so it
// is always false and the light theme is made.
bool IsSystemDarkMode();

// The application's theme: the dark theme when bDarkMode is set, the light
// one otherwise. It becomes the theme GetTheme answers (until it is deleted)
// and its colours become the application palette of every widget class;
// context-menu titles take its sheet and document sub-windows the
// sub-window style from then on. The application owns it.
std::unique_ptr<CTheme> CreateApplicationTheme(bool bDarkMode = IsSystemDarkMode());

// The application's theme; null before the application made one.
CTheme* GetTheme();

// The colour of a role in the application's theme as a COLORREF (red in the
// low byte, 0 in the top byte for an opaque colour). Throws
// std::out_of_range for a role outside 0 to 27, and std::logic_error when
// no theme exists.
COLORREF GetThemeColor(const ThemeColorRole& nRole);

} // namespace qv
