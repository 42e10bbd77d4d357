/*
 * Ties the MIDI form to two runs of consecutive property ids, one for the instrument lists and one
 * for the channel colours. Both ids are computed from a position in a local array, so the order of
 * the array rows decides which property a widget edits.
 */
#include "UI/Properties/PropertiesMidiPage.h"

#include "UI/Properties/DialogPropertiesManager.h"

#include "ui_PropertiesMidiPage.h"

namespace qv {

namespace {

// The colour of channel n (from 1) is property 1283 + n.
constexpr PropertyId kMidiPageChannelColourBase = 1283;

} // namespace

QVQtPropertiesMidiPage::QVQtPropertiesMidiPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QVQtPropertiesFormPage(pDialog, pParent)
{
    Ui::PropertiesMidiPage& ui = *Form();
    // The instrument of staff k of a part with n staves per system, row by row.
    QComboBox* instruments[] = {ui.cb1part1staff, ui.cb2part1staff, ui.cb2part2staff, ui.cb3part1staff,
                                ui.cb3part2staff, ui.cb3part3staff, ui.cb4part1staff, ui.cb4part2staff,
                                ui.cb4part3staff, ui.cb4part4staff};
    // Staff k of a part with n staves has index n(n-1)/2 + k-1. Staff 2 of 3 gives 3 + 1 = 4,
    // hence id 1876; the ten lists cover 1872 to 1881.
    for (int i = 0; i < int(std::size(instruments)); ++i)
        Tag(instruments[i], 1872 + i);
    const struct {
        QPushButton* pButton;
        QVQtStaticColor* pSwatch;
    } channels[] = {
        {ui.btnChannel1, ui.colorChannel1},   {ui.btnChannel2, ui.colorChannel2},   {ui.btnChannel3, ui.colorChannel3},
        {ui.btnChannel4, ui.colorChannel4},   {ui.btnChannel5, ui.colorChannel5},   {ui.btnChannel6, ui.colorChannel6},
        {ui.btnChannel7, ui.colorChannel7},   {ui.btnChannel8, ui.colorChannel8},   {ui.btnChannel9, ui.colorChannel9},
        {ui.btnChannel10, ui.colorChannel10}, {ui.btnChannel11, ui.colorChannel11}, {ui.btnChannel12, ui.colorChannel12},
        {ui.btnChannel13, ui.colorChannel13}, {ui.btnChannel14, ui.colorChannel14}, {ui.btnChannel15, ui.colorChannel15},
        {ui.btnChannel16, ui.colorChannel16},
    };
    // Counts from 1 because the base lies one below the first colour: channel 1 gets 1284 and
    // channel 16 gets 1299.
    for (int n = 1; n <= 16; ++n)
        TagColour(channels[n - 1].pButton, channels[n - 1].pSwatch, kMidiPageChannelColourBase + PropertyId(n));
}

QVQtPropertiesMidiPage::~QVQtPropertiesMidiPage() = default;

} // namespace qv
