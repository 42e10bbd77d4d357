// Style sheets of the widgets that take their colours from sheets rather
// than from the palette. Placeholder sheets are filled with QString::arg;
// replacement sheets hold the light colours as literal text and have each
// literal replaced, in a fixed order, by a role's colour.
#include "UI/Theme.h"

namespace qv {

QString CTheme::BuildRibbonSeparatorStyleSheet(int nWidth, int nHeight) const
{
    // The width marker %2 stands twice and %3 twice, so one arg call fills both the minimum and
    // the maximum and the separator cannot stretch. A width of 3 and a height of 40 pin it to 3 by
    // 40 pixels.
    return QStringLiteral("QFrame[frameShape=\"5\"] {    border: none;    background: %1;    min-width: %2px;    "
                          "max-width: %2px;    min-height: %3px;    max-height: %3px; }")
        .arg(ColorName(TCR_SHADOW))
        .arg(nWidth)
        .arg(nHeight);
}

QString CTheme::BuildRibbonBackgroundStyleSheet() const
{
    return QStringLiteral("QWidget {background: %1;}").arg(ColorName(TCR_RIBBON));
}

QString CTheme::BuildRibbonPageStyleSheet() const
{
    return QStringLiteral("QWidget {background: %1;}").arg(ColorName(TCR_WINDOW));
}

QString CTheme::BuildMenuTitleStyleSheet() const
{
    return QStringLiteral("QLabel { qproperty-alignment: AlignCenter; background: %1; center; font: bold; color: %2; }")
        .arg(ColorName(TCR_RIBBON))
        .arg(ColorName(TCR_RIBBON_TEXT));
}

QString CTheme::BuildRibbonTabsStyleSheet() const
{
    // The six colour literals act as keys for the table below. A new literal that gets no row
    // there stays in the sheet as written and does not follow the theme.
    QString sheet = QStringLiteral(
        "QTabWidget:pane { background: #0b74c3;}\n"
        "QTabWidget::tab-bar { height: 38px; left: 58px;}\n"
        "QTabBar::tab { background: #0b74c3; color: #00ff40; border-top-left-radius: 5px; "
        "border-top-right-radius: 5px;\tmin-width: 144px; min-height: 38px;}\n"
        "QTabBar::tab:selected { background: #ececec; color: #ff0505; }\n"
        "QTabBar::tab:hover:!selected { background: #1f5074;}\n"
        "QTabBar::tab:disabled { background: #0b74c3; color: #78a5d6;}");
    const std::pair<const char*, ThemeColorRole> replacements[] = {
        {"#ececec", TCR_WINDOW},      {"#0b74c3", TCR_RIBBON},
        {"#1f5074", TCR_RIBBON_HOVER}, {"#00ff40", TCR_RIBBON_TEXT},
        {"#ff0505", TCR_RIBBON_SELECTED_TEXT}, {"#78a5d6", TCR_RIBBON_DISABLED_TEXT},
    };
    // Each pass searches the text left by the passes before it, so the order of the rows is part
    // of the result. Matching is by exact text, so a literal must be written in the same letter
    // case in the sheet and in the table.
    for (const auto& [literal, role] : replacements)
        sheet.replace(QLatin1String(literal), ColorName(role), Qt::CaseSensitive);
    return sheet;
}

QString CTheme::BuildPaletteBarStyleSheet() const
{
    return QStringLiteral("QToolBar { border:none; background: #ececec; spacing: 2px; padding: 2px; }")
        .replace(QLatin1String("#ececec"), ColorName(TCR_WINDOW), Qt::CaseSensitive);
}

QString CTheme::BuildStatusBarStyleSheet() const
{
    return QStringLiteral("QStatusBar { background-color: #ececec; }")
        .replace(QLatin1String("#ececec"), ColorName(TCR_WINDOW), Qt::CaseSensitive);
}

QString CTheme::BuildColoredToolButtonStyleSheet() const
{
    // One rule of the sheet: the pseudo-state added to the selector, and the roles of its three
    // colours.
    struct ColoredButtonBlock {
        const char* state;
        ThemeColorRole text;
        ThemeColorRole border;
        ThemeColorRole background;
    };
    // Among rules of equal weight Qt lets the last one win. A button that is both hovered and
    // checked therefore takes the checked colours, and moving the rows changes such combinations.
    const ColoredButtonBlock blocks[] = {
        {"", TCR_TEXT, TCR_BUTTON_BORDER, TCR_WINDOW},
        {":hover", TCR_TEXT, TCR_BUTTON_HOVER_BORDER, TCR_BUTTON_HOVER},
        {":checked", TCR_CHECKED_TEXT, TCR_BUTTON_CHECKED_BORDER, TCR_BUTTON_CHECKED},
        {":pressed", TCR_CHECKED_TEXT, TCR_BUTTON_CHECKED_BORDER, TCR_BUTTON_CHECKED},
        {":disabled", TCR_DISABLED_TEXT, TCR_BUTTON_BORDER, TCR_WINDOW},
    };
    QString sheet;
    for (const ColoredButtonBlock& block : blocks) {
        // The four-argument arg fills the markers in one pass, so inserted text is not searched
        // for markers again. The empty state yields the plain selector "QToolButton", and ":hover"
        // yields "QToolButton:hover".
        sheet += QStringLiteral("QToolButton%1 { color: %2; border: 1px solid %3; background-color: %4;}\n")
                     .arg(QLatin1String(block.state), ColorName(block.text), ColorName(block.border),
                          ColorName(block.background));
    }
    return sheet;
}

} // namespace qv
