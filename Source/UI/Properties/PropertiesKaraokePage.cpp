/*
 * Builds the karaoke form and ties its widgets to property ids. The six colour rows also get a
 * click handler, so this page needs the dialog pointer that it hands to its base. The dark-theme
 * widgets are tagged like the others and only then hidden.
 */
#include "UI/Properties/PropertiesKaraokePage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesKaraokePage.h"

namespace qv {

namespace {

constexpr PropertyId kKaraokeShowDashes = 1448;
// Two radio buttons share this property, so it also uses up 1450, and the next property starts at
// 1451.
constexpr PropertyId kKaraokeScrolling = 1449;  // 0 lyrics (1449), 1 ball (1450)
constexpr PropertyId kKaraokeBallFrequency = 1451;
constexpr PropertyId kKaraokeTextSize = 1452;

} // namespace

QVQtPropertiesKaraokePage::QVQtPropertiesKaraokePage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesKaraokePage& ui = *Form();
    // The swatch id is derived from the button's: 1445 for the button gives 1445 + 0x4000 = 17829
    // for the swatch.
    TagColour(ui.btnBackgroundLight, ui.colorBackgroundLight, 1445);
    TagColour(ui.btnCurrentLyricsLight, ui.colorCurrentLyricsLight, 1446);
    TagColour(ui.btnLyricTextLight, ui.colorLyricTextLight, 1447);
    TagColour(ui.btnBackgroundDark, ui.colorBackgroundDark, 8385);
    TagColour(ui.btnCurrentLyricsDark, ui.colorCurrentLyricsDark, 8386);
    TagColour(ui.btnLyricTextDark, ui.colorLyricTextDark, 8387);
    Tag(ui.chBoxShowDashes, int(kKaraokeShowDashes));
    Tag(ui.radioBtnScrollLyrics, int(kKaraokeScrolling));
    Tag(ui.radioBtnScrollBall, int(kKaraokeScrolling) + 1);
    Tag(ui.cbBallFrequency, int(kKaraokeBallFrequency));
    Tag(ui.cbTextSize, int(kKaraokeTextSize));
    // The program draws in the light theme only: its column alone shows.
    for (QWidget* pDark : std::initializer_list<QWidget*>{ui.labelLightMode, ui.labelDarkMode, ui.btnBackgroundDark,
                                                          ui.btnCurrentLyricsDark, ui.btnLyricTextDark,
                                                          ui.colorBackgroundDark, ui.colorCurrentLyricsDark,
                                                          ui.colorLyricTextDark})
        pDark->hide();
    // A spacer is a layout item, not a widget, so it cannot be hidden and is shrunk to nothing
    // instead. An empty cell, or one that holds something else, is left alone.
    if (QLayoutItem* pItem = ui.gridLayout_2->itemAtPosition(1, 4); pItem != nullptr && pItem->spacerItem() != nullptr)
        pItem->spacerItem()->changeSize(0, 0, QSizePolicy::Ignored, QSizePolicy::Ignored);
}

QVQtPropertiesKaraokePage::~QVQtPropertiesKaraokePage() = default;

} // namespace qv
