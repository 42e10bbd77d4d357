#include "Shell/MenuTables.h"

#include "Shell/Quavermill4.h"

#include <QtCore/QCoreApplication>

#include <map>
#include <mutex>

namespace qv {

namespace {

using MenuItems = std::vector<MenuItemRecord>;

QString MenuText(const char* pszText)
{
    return QCoreApplication::translate("QObject", pszText);
}

MenuItemRecord Item(int nID, const char* pszText)
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::command;
    record.target = nID;
    record.text = MenuText(pszText);
    return record;
}

MenuItemRecord Separator()
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::separator;
    return record;
}

MenuItemRecord Sub(const char* pszText, MenuItems children)
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::popup;
    record.text = MenuText(pszText);
    record.children = std::move(children);
    return record;
}

// A sub-menu filled from a pop-up of the table.
MenuItemRecord SubFromPopup(const char* pszText, int nPopupID)
{
    MenuItemRecord record = Sub(pszText, {});
    record.target = nPopupID;
    return record;
}

// The About item: the product title is not translated.
MenuItemRecord AboutItem()
{
    MenuItemRecord record = Item(57664, "&About ");
    record.text += QString::fromUtf8(kProductTitle) + QStringLiteral(" ...");
    return record;
}

MenuItemRecord NewSubMenu()
{
    return Sub("&New", {Item(57600, "New E&NF..."), Item(32923, "New &MIDI")});
}

MenuItemRecord ScanSubMenu()
{
    return Sub("&Scan Music", {Item(32867, "&Acquire..."), Item(32868, "&Select Scanner...")});
}

// The help window's pages: the read-me and the keyboard shortcuts.
MenuItemRecord HelpSubMenu()
{
    return Sub("Quavermill Help", {Item(648007, "Table of Contents"), Item(648008, "Search by keyword"),
                                   Item(648009, "Index"), Item(648010, "Keyboard shortcuts"),
                                   Item(648011, "Getting started")});
}

// "&Help" of every menu bar but 128, which says "Reset" where these say "Revert".
MenuItemRecord HelpMenu(const char* pszFactoryText)
{
    return Sub("&Help", {HelpSubMenu(), Item(336, "Check for &Updates..."), Separator(),
                         Item(64526, pszFactoryText), AboutItem()});
}

MenuItemRecord PlainPlaybackMenu()
{
    return Sub("Playback",
               {Item(22433, "Playback &Setup..."), Item(22444, "MIDI Panic"), Separator(), Item(22445, "Jukebox...")});
}

MenuItemRecord TileSubMenu()
{
    return Sub("&Tile", {Item(57651, "&Horizontally"), Item(57652, "&Vertically"), Item(57649, "&Smart")});
}

MenuItemRecord PlainWindowMenu()
{
    return Sub("&Window", {Item(32899, "Task Window..."), Separator(), Item(57650, "&Cascade"), TileSubMenu(),
                           Item(64309, "Tabbed View")});
}

MenuItemRecord MidiViewMenu(MenuItems items)
{
    for (MenuItemRecord& item : MenuItems{Item(33133, "&Overview"), Item(33134, "&Karaoke View"),
                                          Item(33131, "&Piano Roll"), Item(33132, "&Event List")})
        items.push_back(std::move(item));
    return Sub("&View", std::move(items));
}

// "Playback" of the MIDI and karaoke bars.
MenuItemRecord MidiPlaybackMenu(const char* pszTitle)
{
    return Sub(pszTitle, {Item(32881, "Set Play &Range..."), Separator(), Item(32869, "&Play\tSpace"),
                          Item(32870, "&Stop"), Item(32871, "&Rewind\t,"), Separator(),
                          Item(32872, "&Playback console..."), Item(32935, "Floating &Mini-Console..."),
                          Item(22433, "Playback &Setup..."), Item(22444, "MIDI Panic"), Separator(),
                          Item(22445, "Jukebox...")});
}

MenuItems MenuBarNoDocument()
{
    return {
        Sub("&File", {NewSubMenu(), Item(57601, "&Open..."), Item(32899, "Task Window..."), Separator(),
                      ScanSubMenu(), Item(32863, "&Recognize..."), Separator(), Item(57616, "Recent ROZ Files"),
                      Separator(), Item(57665, "Quit Quavermill 64")}),
        Sub("&Edit", {Item(35023, "Program Preferences...")}),
        PlainPlaybackMenu(),
        HelpMenu("Reset to Factory Settings..."),
    };
}

MenuItems MenuBarScore()
{
    return {
        Sub("&File",
            {NewSubMenu(), Item(57601, "&Open..."), Item(57602, "&Close"), Item(57603, "&Save"),
             Item(57604, "Save &As..."), Item(32925, "Save as MusicXML..."), Item(34106, "Save as PDF..."),
             Item(34112, "Save as PNG..."), Item(34113, "Save as SVG..."),
             Item(64719, "Save as Audio (MP3, WAV, FLAC)..."), Item(32899, "Task Window..."), Separator(), ScanSubMenu(),
             Item(32863, "&Recognize..."), Separator(), Item(32818, "&Page Setup..."), Item(57607, "&Print..."),
             Item(34109, "Print Preview"), Separator(), Item(57616, "Recent ROZ Files"), Separator(),
             Item(57665, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(57643, "&Undo"), Item(57644, "&Redo"), Separator(), Item(57635, "Cu&t"), Item(57634, "&Copy"),
             Item(57637, "&Paste"), Item(57639, "Paste &Replace"), Item(57632, "&Delete"),
             Item(57642, "Select &All"), Separator(), Item(32819, "&System Manager..."),
             Item(32821, "Score Properties..."), Item(32820, "Score Structure..."), Item(32947, "&Format Score..."),
             Item(35025, "Staff Spacing..."), Item(33212, "Text Styles..."), Item(32939, "Part &Linking..."),
             Separator(), Item(32816, "&Instrument Templates..."), Item(32945, "&Bracketing..."),
             Item(906, "Add empty pages..."), Item(32853, "&Unify Signatures...\tU"), Separator(),
             Item(32892, "Restore Defa&ult Voices"), Item(32888, "Score &Header..."),
             Item(32889, "Default &Tempo..."), Item(33174, "Automatic Drum Track..."),
             Item(149, "&Guitar Chord Library..."), Separator(), Item(32851, "&Transpose..."),
             Sub("Edit &Mode",
                 {Item(375, "&Zoom"), Item(32855, "S&elect\tO"), Item(32834, "&Insert\tC"),
                  Item(32836, "Delete by &Group\tX"), Item(33186, "&Properties\tEsc"), Item(33207, "&Hand\tShift+H"),
                  Item(32957, "Nudge mode\tShift"), Separator(), Item(63505, "Auto-Spacing"),
                  Item(63506, "Auto-Beaming")}),
             Sub("&Special",
                 {Item(63545, "Apply Auto-Spacing\tShift+A"), Item(63546, "Apply Auto-Beaming"), Separator(),
                  Item(32776, "&Beam Notes\tB"), Item(63547, "Change Half-beam Direction\tF"),
                  Item(32901, "&Vertical Alignment\tY"), Item(32936, "Split Voices\tH"),
                  Item(32837, "&Flip Stem\tS"), Item(32900, "&Delete Selected Articulations\tG"),
                  Item(63502, "&Swap Stems\tL")}),
             Separator(), Item(35024, "Document Preferences..."), Item(35023, "Program Preferences...")}),
        Sub("&View",
            {Sub("Show",
                 {Item(32918, "Active Staff"), Item(32960, "Error Measures"),
                  Sub("Part Names",
                      {Item(63585, "1st System Abbreviations"), Item(63580, "Part Names and Abbreviations"),
                       Item(63581, "Part Names Only"), Item(63582, "Part Abbreviations Only"),
                       Item(63583, "Part Numbers"), Item(63584, "Do Not Show")}),
                  Item(63591, "Measure Numbers"), Item(64310, "Margins"),
                  Sub("Chord Symbols",
                      {Item(63592, "Show chord name and frets"), Item(63593, "Show chord name only"),
                       Item(63595, "None"), Separator(), Item(63594, "Align to selected")}),
                  Item(33159, "&Hidden Symbols"),
                  Sub("Lyric", {Item(63543, "Show"), Item(63544, "Don't show or print")})}),
             Separator(), Item(32814, "&Associate Image Files..."), Item(32815, "Image &Information..."),
             Sub("View Mode",
                 {Item(904, "Horizontal"), Item(905, "Vertical"), Item(903, "Facing"), Item(902, "Long View")}),
             Separator(), Item(32808, "&Next Page"), Item(32807, "&Previous Page"), Item(32876, "&Go To..."),
             Separator(), SubFromPopup("&Zoom", int(IDR_POPUP_ZOOM)), Separator(), Item(33133, "&Overview"),
             Item(33134, "&Karaoke View"), Item(33131, "&Piano Roll"), Item(33132, "&Event List")}),
        Sub("&Playback",
            {Item(32881, "Set Play &Range..."), Separator(), Item(32869, "Play-Pause\tSpace"), Item(32870, "Stop"),
             Item(32871, "Rewind\t,"), Separator(), Item(32872, "Playback Console..."),
             Item(32935, "Floating &Mini-Console..."), Separator(), Item(22433, "Playback &Setup..."),
             Item(22446, "Percussion Map..."), Item(22444, "MIDI Panic"), Separator(), Item(22445, "Jukebox..."),
             Separator(), Item(32800, "Ra&ndomizer"), Item(32794, "S&wing"), Item(32770, "Play as written"),
             Separator(), Item(32988, "&Velocity"), Item(32991, "&Reset Velocity"),
             Sub("&Normalize Velocity",
                 {Item(33140, "&20%"), Item(33141, "&40%"), Item(33142, "&60%"), Item(33143, "&80%")}),
             Item(32989, "Ru&bato"), Item(32992, "R&eset Rubato")}),
        Sub("&Window",
            {Item(32899, "Task Window..."), Separator(), SubFromPopup("Scan View Window", int(IDR_POPUP_SCAN_VIEW)),
             Sub("View Panes",
                 {Item(33218, "View TIFF and ROZ"), Item(33219, "View ROZ only"), Item(33220, "View TIFF only")}),
             Sub("Split screen", {Item(852, "Horizontal"), Item(853, "Vertical")}), Separator(),
             Item(57650, "&Cascade"), TileSubMenu(), Item(64309, "Tabbed View")}),
        HelpMenu("Revert to Factory Settings..."),
    };
}

MenuItems MenuBarImage()
{
    return {
        Sub("&File",
            {NewSubMenu(), Item(57601, "&Open..."), Item(57602, "&Close"), Item(57603, "&Save"),
             Item(57604, "Save &As..."), Item(34106, "Save as PDF..."), Item(32899, "Task Window..."), Separator(),
             ScanSubMenu(), Item(32863, "&Recognize..."), Separator(), Item(57607, "&Print..."), Separator(),
             Item(57616, "Recent ROZ Files"), Separator(), Item(57665, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(57643, "&Undo"), Item(57644, "&Redo"), Separator(), Item(57635, "Cu&t"), Item(57634, "&Copy"),
             Item(57637, "&Paste"), Item(57632, "&Delete"), Item(57642, "Select &All"), Separator(),
             Item(32805, "&Crop"), Item(32771, "&Invert"),
             Sub("&Rotate", {Item(142, "&Left"), Item(143, "&Right"), Item(141, "&Any...")}),
             Item(365, "Delete Pa&ge"), Separator(), Item(371, "&Selection"), Item(372, "&Line"),
             Item(373, "&Brush"), Item(374, "&Deskew"), Separator(),
             Sub("Selection &Mode", {Item(32801, "&Opaque"), Item(32797, "&Transparent")}),
             Sub("&Pen Color", {Item(32798, "&Black"), Item(32802, "&White")}), Separator(),
             Item(34107, "Convert To B/W")}),
        Sub("&View",
            {Item(32815, "Image &Information..."), Separator(), Item(32808, "&Next Page"),
             Item(32807, "&Previous Page"), Separator(),
             Sub("&Zoom", {Item(40270, "8%"), Item(40271, "10%"), Item(40272, "12%"), Item(40273, "14%"),
                           Item(40274, "16%"), Item(40275, "20%"), Item(40276, "25%"), Item(40277, "33%"),
                           Item(40278, "50%"), Item(40279, "100%"), Item(40280, "200%"), Item(40281, "400%")})}),
        PlainWindowMenu(),
        PlainPlaybackMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

MenuItems MenuBarMidi()
{
    return {
        Sub("&File", {NewSubMenu(), Item(57601, "&Open..."), Item(57602, "&Close"), Item(57603, "&Save"),
                      Item(57604, "Save &As..."), Item(32890, "Convert MIDI to &ROZ..."),
                      Item(32899, "Task Window..."), Separator(), Item(57616, "Recent ROZ Files"), Separator(),
                      Item(57665, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(57643, "&Undo"), Item(57644, "&Redo"), Separator(), Item(22458, "S&elect..."),
             Item(57642, "Select A&ll"), Item(57635, "Cu&t"), Item(57634, "&Copy"), Item(57637, "&Paste"),
             Item(22457, "Paste &Special..."), Item(57632, "&Delete"), Item(22460, "Delete &Track"), Separator(),
             Item(22465, "&Velocity/Duration..."),
             Sub("Durations", {Item(22416, "Tick Number"), Item(22417, "Measure:Beat:Tick")}),
             Sub("Velocities", {Item(22414, "Value 0-127"), Item(22415, "Percent")}), Separator(),
             Item(22464, "Pro&gram Change..."), Item(22466, "Create &Automatic Drum Track Pattern"), Separator(),
             Item(32890, "Convert MIDI to &ROZ...")}),
        MidiViewMenu({Item(32940, "Show &Track 0"), Item(22400, "Sync&hronize"),
                            Item(33216, "Show Actual Playback"), Separator(), Item(33224, "ROZ View"), Separator()}),
        Sub("&Options",
            {Sub("&Snap to", {Item(22401, "Nothing"), Item(22402, "Whole"), Item(22403, "Half"),
                              Item(22406, "Quarter"), Item(22404, "Eighth"), Item(22405, "Eighth Triplet"),
                              Item(22407, "Sixteenth"), Item(22408, "Sixteenth Triplet"), Item(22409, "32nd"),
                              Item(22410, "32nd Triplet")}),
             Item(22418, "&File Settings..."), Item(32924, "S&huttle on")}),
        MidiPlaybackMenu("&Playback"),
        PlainWindowMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

MenuItems MenuBarKaraoke()
{
    return {
        Sub("&File", {NewSubMenu(), Item(57601, "&Open..."), Item(57602, "&Close"), Item(57603, "&Save"),
                      Item(57604, "Save &As..."), Item(64719, "Save as Audio (MP3, WAV, FLAC)..."),
                      Item(32899, "Task Window..."),
                      Separator(), Item(57616, "Recent ROZ Files"), Separator(),
                      Item(57665, "Quit Quavermill 64")}),
        MidiViewMenu({Item(22400, "Sync&hronize"), Separator()}),
        Sub("&Options",
            {Sub("&Colors", {Item(57406, "&Background..."), Item(57407, "&Current lyric..."),
                             Item(57408, "&Lyric text...")}),
             Sub("&Text size", {Item(57394, "Lar&gest"), Item(57395, "&Larger"), Item(57396, "&Medium"),
                                Item(57397, "&Smaller"), Item(57398, "Sm&allest")}),
             Sub("&Ball frequency", {Item(57399, "Quarter"), Item(57400, "Eighth"), Item(57401, "Sixteenth")}),
             Sub("&Scrolling", {Item(57403, "&Lyrics..."), Item(57404, "&Ball")}), Item(57402, "Show &dashes")}),
        MidiPlaybackMenu("Playback"),
        PlainWindowMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

std::map<UINT, MenuItemRecord> BuildPopupTable()
{
    std::map<UINT, MenuItemRecord> table;
    table[IDR_POPUP_SCORE_CONTEXT] = Sub(
        "001", {Item(35025, "Line/Staff Spacing..."), Item(35027, "Staff Properties"), Item(32945, "&Bracketing..."),
                Item(32819, "System Manager..."), Item(32939, "Part &Linking..."), Separator(),
                Item(906, "Add empty pages..."),
                Sub("System", {Item(32827, "Insert above"), Item(32830, "Insert below"), Item(32833, "Remove")}),
                Sub("Staff / Part", {Item(32917, "Insert..."), Item(32921, "Remove")}),
                Sub("Score Part", {Item(32828, "Insert before"), Item(32829, "Insert after"), Item(32831, "Remove")}),
                Sub("Ossia", {Item(33213, "Insert above"), Item(33214, "Insert below"), Item(33215, "Remove")}),
                Separator(), Item(33225, "TAB..."), Separator(), Item(32876, "Go To...")});
    table[IDR_POPUP_ZOOM] = Sub(
        "&Zoom", {Item(40270, "8%"), Item(40271, "10%"), Item(40272, "12%"), Item(40273, "14%"), Item(40274, "16%"),
                  Item(40275, "20%"), Item(40276, "25%"), Item(40277, "33%"), Item(40278, "50%"), Item(40279, "100%"),
                  Item(40280, "200%"), Item(40281, "400%"), Item(40282, "800%"), Item(40283, "1600%"),
                  Item(40284, "Fit page width"), Item(40285, "Fit page height")});
    table[IDR_POPUP_SET_VOICE] = Sub("&Set Voice", {Item(64754, "Voice 1"), Item(64755, "Voice 2"),
                                                    Item(64756, "Voice 3"), Item(64757, "Voice 4")});
    table[IDR_POPUP_LINE_WIDTH] =
        Sub("&Line Width", {Item(950, "1"), Item(951, "2"), Item(952, "3"), Item(953, "4"), Item(954, "5"),
                            Item(955, "7"), Item(956, "10"), Item(957, "15"), Item(958, "20"), Item(959, "30"),
                            Item(960, "50")});
    table[IDR_POPUP_SCAN_VIEW] =
        Sub("Scan View Window", {Item(288, "&Show"), Separator(), Item(64776, "&Image View"),
                                 Item(64777, "&Roz View"), Separator(), Item(285, "Zoom &Normal"),
                                 Item(286, "Zoom &50%"), Item(287, "Zoom &25%")});
    return table;
}

std::map<UINT, MenuItems> BuildMenuBarTable()
{
    std::map<UINT, MenuItems> table;
    table[IDR_MENU_NO_DOCUMENT] = MenuBarNoDocument();
    table[IDR_MENU_SCORE] = MenuBarScore();
    table[IDR_MENU_IMAGE] = MenuBarImage();
    table[IDR_MENU_MIDI] = MenuBarMidi();
    table[IDR_MENU_KARAOKE] = MenuBarKaraoke();
    return table;
}

// Built once, by whichever thread asks first; read-only afterwards.
const std::map<UINT, MenuItemRecord>& PopupTable()
{
    static const std::map<UINT, MenuItemRecord> s_table = BuildPopupTable();
    return s_table;
}

const std::map<UINT, MenuItems>& MenuBarTable()
{
    static const std::map<UINT, MenuItems> s_table = BuildMenuBarTable();
    return s_table;
}

BOOL LookUpPopupForLibrary(UINT nMenuID, MenuItemRecord& rRecord)
{
    auto [record, bFound] = GetPopupMenu(nMenuID);
    if (!bFound)
        return FALSE;
    rRecord = std::move(record);
    return TRUE;
}

template <typename Table>
std::vector<UINT> KeysOf(const Table& table)
{
    std::vector<UINT> ids;
    ids.reserve(table.size());
    for (const auto& entry : table)
        ids.push_back(entry.first);
    return ids;
}

} // namespace

std::vector<CMenu*> GetMenuBarMenus(UINT nMenuID)
{
    std::vector<CMenu*> menus;
    const auto& table = MenuBarTable();
    const auto it = table.find(nMenuID);
    if (it == table.end())
        return menus;
    for (const MenuItemRecord& entry : it->second) {
        auto* pMenu = new CMenu;
        const int* pPopupID = std::get_if<int>(&entry.target);
        if (pPopupID != nullptr && *pPopupID != 0)
            pMenu->LoadMenu(UINT(*pPopupID));
        else
            pMenu->FillFromRecord(entry);
        menus.push_back(pMenu);
    }
    return menus;
}

std::pair<MenuItemRecord, bool> GetPopupMenu(UINT nPopupID)
{
    const auto& table = PopupTable();
    const auto it = table.find(nPopupID);
    if (it == table.end())
        return {MenuItemRecord{}, false};
    return {it->second, true};
}

std::vector<UINT> GetMenuBarIds()
{
    return KeysOf(MenuBarTable());
}

std::vector<UINT> GetPopupMenuIds()
{
    return KeysOf(PopupTable());
}

void InstallMenuTable()
{
    SetMenuTable(&LookUpPopupForLibrary);
}

} // namespace qv
