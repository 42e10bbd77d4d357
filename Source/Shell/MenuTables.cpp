/*
 * Holds the application's menus as data: the menu bars for a score, an image, a MIDI file, karaoke
 * and no document, and the pop-ups, all keyed by resource ID. Small builders turn a command ID or
 * a title into a record, and nested calls of them lay out each menu tree. The trees land in two
 * maps, each built on first use and constant from then on. GetMenuBarMenus makes new menu objects
 * from a bar's records, GetPopupMenu hands out copies of a pop-up, and InstallMenuTable registers
 * a lookup with the menu library. Texts are translated while a map is built, so translators must
 * be installed before the first lookup.
 */
#include "Shell/MenuTables.h"

#include "Ids/CommandIds.h"
#include "Ids/ResourceIds.h"
#include "Shell/Quavermill4.h"

#include <QtCore/QCoreApplication>

#include <map>
#include <mutex>

namespace qv {

namespace {

using MenuItems = std::vector<MenuItemRecord>;

// The text is looked up under the context "QObject", and translate gives back the source text when
// no translator knows it. The whole literal is the key, ampersand and tab part included:
// "Playback" and "&Playback" are two entries, and rewording a literal here parts it from its
// translation.
QString MenuText(const char* pszText)
{
    return QCoreApplication::translate("QObject", pszText);
}

// The ID goes into target as an int, the alternative GetMenuBarMenus asks for with std::get_if. A
// shortcut gets no field of its own: in "&Play\tSpace" the part after the tab simply stays in the
// text.
MenuItemRecord Item(int nID, const char* pszText)
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::command;
    record.target = nID;
    record.text = MenuText(pszText);
    return record;
}

// Only the kind is set. Text, target and children keep their defaults, so code that walks the
// records has to test the kind before it relies on them.
MenuItemRecord Separator()
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::separator;
    return record;
}

// The items are given in place and target is left at its default. That is what tells such a record
// from one made by SubFromPopup, which names a pop-up of the table instead.
MenuItemRecord Sub(const char* pszText, MenuItems children)
{
    MenuItemRecord record;
    record.kind = MenuItemRecord::popup;
    record.text = MenuText(pszText);
    // The parameter is this function's own copy, so its items can be moved on. Records written in
    // a braced list are still copied once for each list around them, a cost paid only while the
    // tables are built.
    record.children = std::move(children);
    return record;
}

// A sub-menu filled from a pop-up of the table.
MenuItemRecord SubFromPopup(const char* pszText, int nPopupID)
{
    // The children stay empty and target names the pop-up, so that the items are kept in one
    // place: the score bar's "&Zoom" refers to the IDR_POPUP_ZOOM entry this way. The ID must not
    // be 0, which GetMenuBarMenus takes to mean that no pop-up is named.
    MenuItemRecord record = Sub(pszText, {});
    record.target = nPopupID;
    return record;
}

// The About item: the product title is not translated.
MenuItemRecord AboutItem()
{
    // The lookup key is "&About " with its trailing space, and the title is appended straight
    // after the translated text. A translation therefore needs a space at its end as well, or the
    // two words run together.
    MenuItemRecord record = Item(ID_APP_ABOUT, "&About ");
    record.text += QString::fromUtf8(kProductTitle) + QStringLiteral(" ...");
    return record;
}

MenuItemRecord NewSubMenu()
{
    // All five bars open their File menu with this sub-menu, so a further kind of new document is
    // added once, here.
    return Sub("&New", {Item(ID_FILE_NEW, "New E&NF..."), Item(ID_FILE_NEW_MIDI, "New &MIDI")});
}

MenuItemRecord ScanSubMenu()
{
    // Used by the bars for no document, for a score and for an image. The MIDI and karaoke bars
    // have no scanning commands in their File menu.
    return Sub("&Scan Music", {Item(ID_SCAN, "&Acquire..."), Item(ID_SELECT_SCANNER, "&Select Scanner...")});
}

// The help window's pages: the read-me and the keyboard shortcuts.
MenuItemRecord HelpSubMenu()
{
    return Sub("Quavermill Help",
               {Item(ID_HELP_CONTENTS, "Table of Contents"), Item(ID_HELP_SEARCH, "Search by keyword"),
                Item(ID_HELP_INDEX, "Index"), Item(ID_HELP_SHORTCUTS, "Keyboard shortcuts"),
                Item(ID_HELP_GETTING_STARTED, "Getting started")});
}

// "&Help" of every menu bar but the one without a document, which says "Reset" where
// these say "Revert".
MenuItemRecord HelpMenu(const char* pszFactoryText)
{
    // All five bars end with this menu. The caller passes the complete text of the factory
    // settings item, not just the differing verb, because the whole sentence is the translation
    // key.
    return Sub("&Help", {HelpSubMenu(), Item(ID_CHECK_UPDATES, "Check for &Updates..."), Separator(),
                         Item(ID_RESET_TO_FACTORY, pszFactoryText), AboutItem()});
}

// For the bars without a transport of their own, those for no document and for an image. Its three
// commands are registered by the main frame at main-window level, so they do not depend on an open
// document.
MenuItemRecord PlainPlaybackMenu()
{
    return Sub("Playback",
               {Item(ID_PLAYBACK_SETUP, "Playback &Setup..."), Item(ID_MIDI_PANIC, "MIDI Panic"), Separator(),
                Item(ID_JUKEBOX, "Jukebox...")});
}

// Shared by PlainWindowMenu and the score bar, which writes out the rest of its Window menu
// itself.
MenuItemRecord TileSubMenu()
{
    return Sub("&Tile",
               {Item(ID_WINDOW_TILE_HORZ, "&Horizontally"), Item(ID_WINDOW_TILE_VERT, "&Vertically"),
                Item(ID_WINDOW_ARRANGE, "&Smart")});
}

// The Window menu of the image, MIDI and karaoke bars. The score bar has its own version with the
// scan view, pane and split sub-menus added, so a window command meant for every document has to
// be entered there too.
MenuItemRecord PlainWindowMenu()
{
    return Sub("&Window",
               {Item(ID_TASK_WINDOW, "Task Window..."), Separator(), Item(ID_WINDOW_CASCADE, "&Cascade"), TileSubMenu(),
                Item(ID_TABBED_VIEW, "Tabbed View")});
}

// Puts the caller's own items first and the four MIDI views after them. No separator is added
// between the two groups, so the caller ends its list with one. The karaoke bar passes Synchronize
// and a separator, which makes a menu of six records; the MIDI bar passes six and gets ten.
MenuItemRecord MidiViewMenu(MenuItems items)
{
    // The temporary vector lives until the loop ends, and its elements, unlike those of a bare
    // braced list, are not const, so they can be moved out. The score bar repeats these four items
    // at the end of its own View menu; a new view has to be added in both places.
    for (MenuItemRecord& item : MenuItems{Item(ID_MIDI_OVERVIEW, "&Overview"), Item(ID_KARAOKE_VIEW, "&Karaoke View"),
                                          Item(ID_PIANO_ROLL, "&Piano Roll"), Item(ID_EVENT_LIST, "&Event List")})
        items.push_back(std::move(item));
    return Sub("&View", std::move(items));
}

// "Playback" of the MIDI and karaoke bars.
MenuItemRecord MidiPlaybackMenu(const char* pszTitle)
{
    // The title is a parameter because the MIDI bar passes "&Playback", with a mnemonic, and the
    // karaoke bar "Playback" without one. The two are translated separately.
    return Sub(pszTitle,
               {Item(ID_SET_PLAY_RANGE, "Set Play &Range..."), Separator(), Item(ID_PLAY_PAUSE, "&Play\tSpace"),
                Item(ID_STOP, "&Stop"), Item(ID_REWIND, "&Rewind\t,"), Separator(),
                Item(ID_PLAYBACK_CONSOLE, "&Playback console..."), Item(ID_MINI_CONSOLE, "Floating &Mini-Console..."),
                Item(ID_PLAYBACK_SETUP, "Playback &Setup..."), Item(ID_MIDI_PANIC, "MIDI Panic"), Separator(),
                Item(ID_JUKEBOX, "Jukebox...")});
}

// The order of the records is the order of the menus on the bar. This bar has no Window menu, so
// the task window is reached from File, where the other bars offer it as well.
MenuItems MenuBarNoDocument()
{
    // The Quit item spells the program's name out in its literal, unlike the About item, which
    // takes it from kProductTitle. A change of name therefore has to be made in the File menu of
    // each bar too.
    return {
        Sub("&File",
            {NewSubMenu(), Item(ID_FILE_OPEN, "&Open..."), Item(ID_TASK_WINDOW, "Task Window..."), Separator(),
             ScanSubMenu(), Item(ID_RECOGNITION, "&Recognize..."), Separator(),
             Item(ID_FILE_MRU_FILE1, "Recent ROZ Files"), Separator(), Item(ID_APP_EXIT, "Quit Quavermill 64")}),
        Sub("&Edit", {Item(ID_PROGRAM_PREFERENCES, "Program Preferences...")}),
        PlainPlaybackMenu(),
        HelpMenu("Reset to Factory Settings..."),
    };
}

// The largest bar, and the only one that refers to pop-ups of the table: Zoom under View and the
// scan view under Window. Both sit below the top level, so GetMenuBarMenus does not load them
// itself; their IDs travel inside the parent record that it passes to FillFromRecord.
MenuItems MenuBarScore()
{
    // An item's text belongs to this menu and not to the command. ID_STAFF_SPACING reads "Staff
    // Spacing..." here and "Line/Staff Spacing..." in the score's context menu, so a rewording in
    // one place leaves the other as it was.
    return {
        Sub("&File",
            {NewSubMenu(), Item(ID_FILE_OPEN, "&Open..."), Item(ID_FILE_CLOSE, "&Close"), Item(ID_FILE_SAVE, "&Save"),
             Item(ID_FILE_SAVE_AS, "Save &As..."), Item(ID_EXPORT_MUSICXML, "Save as MusicXML..."),
             Item(ID_EXPORT_PDF, "Save as PDF..."), Item(ID_EXPORT_PNG, "Save as PNG..."),
             Item(ID_EXPORT_SVG, "Save as SVG..."), Item(ID_EXPORT_AUDIO, "Save as Audio (MP3, WAV, FLAC)..."),
             Item(ID_TASK_WINDOW, "Task Window..."), Separator(), ScanSubMenu(), Item(ID_RECOGNITION, "&Recognize..."),
             Separator(), Item(ID_PAGE_SETUP, "&Page Setup..."), Item(ID_FILE_PRINT, "&Print..."),
             Item(ID_PRINT_PREVIEW, "Print Preview"), Separator(), Item(ID_FILE_MRU_FILE1, "Recent ROZ Files"),
             Separator(), Item(ID_APP_EXIT, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(ID_EDIT_UNDO, "&Undo"), Item(ID_EDIT_REDO, "&Redo"), Separator(), Item(ID_EDIT_CUT, "Cu&t"),
             Item(ID_EDIT_COPY, "&Copy"), Item(ID_EDIT_PASTE, "&Paste"), Item(ID_EDIT_PASTE_REPLACE, "Paste &Replace"),
             Item(ID_EDIT_DELETE, "&Delete"), Item(ID_EDIT_SELECT_ALL, "Select &All"), Separator(),
             Item(ID_SYSTEM_MANAGER, "&System Manager..."), Item(ID_SCORE_PROPERTIES, "Score Properties..."),
             Item(ID_SCORE_STRUCTURE, "Score Structure..."), Item(ID_FORMAT_SCORE, "&Format Score..."),
             Item(ID_STAFF_SPACING, "Staff Spacing..."), Item(ID_TEXT_STYLES, "Text Styles..."),
             Item(ID_PART_LINKING, "Part &Linking..."), Separator(),
             Item(ID_INSTRUMENT_TEMPLATES, "&Instrument Templates..."), Item(ID_BRACKETING, "&Bracketing..."),
             Item(ID_ADD_EMPTY_PAGES, "Add empty pages..."), Item(ID_UNIFY_SIGNATURES, "&Unify Signatures...\tU"),
             Separator(), Item(ID_RESTORE_DEFAULT_VOICES, "Restore Defa&ult Voices"),
             Item(ID_SCORE_HEADER, "Score &Header..."), Item(ID_DEFAULT_TEMPO, "Default &Tempo..."),
             Item(ID_AUTOMATIC_DRUM_TRACK, "Automatic Drum Track..."),
             Item(ID_GUITAR_CHORD_LIBRARY, "&Guitar Chord Library..."), Separator(),
             Item(ID_TRANSPOSE, "&Transpose..."),
             Sub("Edit &Mode",
                 {Item(ID_ZOOM_TOOL, "&Zoom"), Item(ID_MODE_SELECT, "S&elect\tO"), Item(ID_MODE_INSERT, "&Insert\tC"),
                  Item(ID_MODE_DELETE_BY_GROUP, "Delete by &Group\tX"), Item(ID_MODE_PROPERTIES, "&Properties\tEsc"),
                  Item(ID_MODE_HAND, "&Hand\tShift+H"), Item(ID_MODE_NUDGE, "Nudge mode\tShift"), Separator(),
                  Item(ID_AUTO_SPACING, "Auto-Spacing"), Item(ID_AUTO_BEAMING, "Auto-Beaming")}),
             Sub("&Special",
                 {Item(ID_APPLY_AUTO_SPACING, "Apply Auto-Spacing\tShift+A"),
                  Item(ID_APPLY_AUTO_BEAMING, "Apply Auto-Beaming"), Separator(), Item(ID_BEAM_NOTES, "&Beam Notes\tB"),
                  Item(ID_HALF_BEAM_DIRECTION, "Change Half-beam Direction\tF"),
                  Item(ID_VERTICAL_ALIGNMENT, "&Vertical Alignment\tY"), Item(ID_SPLIT_VOICES, "Split Voices\tH"),
                  Item(ID_FLIP_STEM, "&Flip Stem\tS"),
                  Item(ID_DELETE_ARTICULATIONS, "&Delete Selected Articulations\tG"),
                  Item(ID_SWAP_STEMS, "&Swap Stems\tL")}),
             Separator(), Item(ID_DOCUMENT_PREFERENCES, "Document Preferences..."),
             Item(ID_PROGRAM_PREFERENCES, "Program Preferences...")}),
        Sub("&View",
            {Sub("Show",
                 {Item(ID_ACTIVE_STAFF, "Active Staff"), Item(ID_ERROR_MEASURES, "Error Measures"),
                  Sub("Part Names",
                      {Item(ID_PART_SHORT_NAMES_FIRST_SYSTEM, "1st System Abbreviations"),
                       Item(ID_PART_NAMES_AND_SHORT, "Part Names and Abbreviations"),
                       Item(ID_PART_NAMES_ONLY, "Part Names Only"),
                       Item(ID_PART_SHORT_NAMES_ONLY, "Part Abbreviations Only"), Item(ID_PART_NUMBERS, "Part Numbers"),
                       Item(ID_PART_NAMES_HIDDEN, "Do Not Show")}),
                  Item(ID_MEASURE_NUMBERS, "Measure Numbers"), Item(ID_MARGINS, "Margins"),
                  Sub("Chord Symbols",
                      {Item(ID_CHORDS_NAME_AND_FRETS, "Show chord name and frets"),
                       Item(ID_CHORDS_NAME_ONLY, "Show chord name only"), Item(ID_CHORDS_HIDDEN, "None"), Separator(),
                       Item(ID_CHORDS_ALIGN, "Align to selected")}),
                  Item(ID_HIDDEN_SYMBOLS, "&Hidden Symbols"),
                  Sub("Lyric", {Item(ID_LYRICS_SHOWN, "Show"), Item(ID_LYRICS_HIDDEN, "Don't show or print")})}),
             Separator(), Item(ID_ASSOCIATE_IMAGES, "&Associate Image Files..."),
             Item(ID_IMAGE_INFO, "Image &Information..."),
             Sub("View Mode",
                 {Item(ID_PAGE_VIEW_HORIZONTAL, "Horizontal"), Item(ID_PAGE_VIEW_VERTICAL, "Vertical"),
                  Item(ID_PAGE_VIEW_FACING, "Facing"), Item(ID_PAGE_VIEW_LONG, "Long View")}),
             Separator(), Item(ID_NEXT_PAGE, "&Next Page"), Item(ID_PREV_PAGE, "&Previous Page"),
             Item(ID_GO_TO, "&Go To..."), Separator(), SubFromPopup("&Zoom", IDR_POPUP_ZOOM), Separator(),
             Item(ID_MIDI_OVERVIEW, "&Overview"), Item(ID_KARAOKE_VIEW, "&Karaoke View"),
             Item(ID_PIANO_ROLL, "&Piano Roll"), Item(ID_EVENT_LIST, "&Event List")}),
        Sub("&Playback",
            {Item(ID_SET_PLAY_RANGE, "Set Play &Range..."), Separator(), Item(ID_PLAY_PAUSE, "Play-Pause\tSpace"),
             Item(ID_STOP, "Stop"), Item(ID_REWIND, "Rewind\t,"), Separator(),
             Item(ID_PLAYBACK_CONSOLE, "Playback Console..."), Item(ID_MINI_CONSOLE, "Floating &Mini-Console..."),
             Separator(), Item(ID_PLAYBACK_SETUP, "Playback &Setup..."), Item(ID_PERCUSSION_MAP, "Percussion Map..."),
             Item(ID_MIDI_PANIC, "MIDI Panic"), Separator(), Item(ID_JUKEBOX, "Jukebox..."), Separator(),
             Item(ID_RANDOMIZER, "Ra&ndomizer"), Item(ID_SWING, "S&wing"), Item(ID_PLAY_AS_WRITTEN, "Play as written"),
             Separator(), Item(ID_VELOCITY_CURVE, "&Velocity"), Item(ID_RESET_VELOCITY, "&Reset Velocity"),
             Sub("&Normalize Velocity",
                 {Item(ID_NORMALIZE_VELOCITY_20, "&20%"), Item(ID_NORMALIZE_VELOCITY_40, "&40%"),
                  Item(ID_NORMALIZE_VELOCITY_60, "&60%"), Item(ID_NORMALIZE_VELOCITY_80, "&80%")}),
             Item(ID_RUBATO_CURVE, "Ru&bato"), Item(ID_RESET_RUBATO, "R&eset Rubato")}),
        Sub("&Window",
            {Item(ID_TASK_WINDOW, "Task Window..."), Separator(),
             SubFromPopup("Scan View Window", IDR_POPUP_SCAN_VIEW),
             Sub("View Panes",
                 {Item(ID_VIEW_BOTH_PANES, "View TIFF and ROZ"), Item(ID_VIEW_SCORE_ONLY, "View ROZ only"),
                  Item(ID_VIEW_IMAGE_ONLY, "View TIFF only")}),
             Sub("Split screen", {Item(ID_SPLIT_HORIZONTAL, "Horizontal"), Item(ID_SPLIT_VERTICAL, "Vertical")}),
             Separator(), Item(ID_WINDOW_CASCADE, "&Cascade"), TileSubMenu(), Item(ID_TABBED_VIEW, "Tabbed View")}),
        HelpMenu("Revert to Factory Settings..."),
    };
}

// Unlike the score bar, this one writes its zoom list out instead of using IDR_POPUP_ZOOM. It
// stops at 400% and leaves out 800%, 1600% and the two fit commands that the pop-up has, so a
// level wanted in both menus has to be entered twice. Window also comes before Playback here, the
// reverse of the score, MIDI and karaoke bars.
MenuItems MenuBarImage()
{
    return {
        Sub("&File",
            {NewSubMenu(), Item(ID_FILE_OPEN, "&Open..."), Item(ID_FILE_CLOSE, "&Close"), Item(ID_FILE_SAVE, "&Save"),
             Item(ID_FILE_SAVE_AS, "Save &As..."), Item(ID_EXPORT_PDF, "Save as PDF..."),
             Item(ID_TASK_WINDOW, "Task Window..."), Separator(), ScanSubMenu(), Item(ID_RECOGNITION, "&Recognize..."),
             Separator(), Item(ID_FILE_PRINT, "&Print..."), Separator(), Item(ID_FILE_MRU_FILE1, "Recent ROZ Files"),
             Separator(), Item(ID_APP_EXIT, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(ID_EDIT_UNDO, "&Undo"), Item(ID_EDIT_REDO, "&Redo"), Separator(), Item(ID_EDIT_CUT, "Cu&t"),
             Item(ID_EDIT_COPY, "&Copy"), Item(ID_EDIT_PASTE, "&Paste"), Item(ID_EDIT_DELETE, "&Delete"),
             Item(ID_EDIT_SELECT_ALL, "Select &All"), Separator(), Item(ID_CROP, "&Crop"), Item(ID_INVERT, "&Invert"),
             Sub("&Rotate",
                 {Item(ID_ROTATE_LEFT, "&Left"), Item(ID_ROTATE_RIGHT, "&Right"), Item(ID_ROTATE_ANY, "&Any...")}),
             Item(ID_DELETE_PAGE, "Delete Pa&ge"), Separator(), Item(ID_IMAGE_TOOL_SELECTION, "&Selection"),
             Item(ID_IMAGE_TOOL_LINE, "&Line"), Item(ID_IMAGE_TOOL_BRUSH, "&Brush"),
             Item(ID_IMAGE_TOOL_DESKEW, "&Deskew"), Separator(),
             Sub("Selection &Mode", {Item(ID_OPAQUE, "&Opaque"), Item(ID_TRANSPARENT, "&Transparent")}),
             Sub("&Pen Color", {Item(ID_BLACK_PEN, "&Black"), Item(ID_WHITE_PEN, "&White")}), Separator(),
             Item(ID_CONVERT_TO_BW, "Convert To B/W")}),
        Sub("&View",
            {Item(ID_IMAGE_INFO, "Image &Information..."), Separator(), Item(ID_NEXT_PAGE, "&Next Page"),
             Item(ID_PREV_PAGE, "&Previous Page"), Separator(),
             Sub("&Zoom",
                 {Item(ID_ZOOM_8, "8%"), Item(ID_ZOOM_10, "10%"), Item(ID_ZOOM_12, "12%"), Item(ID_ZOOM_14, "14%"),
                  Item(ID_ZOOM_16, "16%"), Item(ID_ZOOM_20, "20%"), Item(ID_ZOOM_25, "25%"), Item(ID_ZOOM_33, "33%"),
                  Item(ID_ZOOM_50, "50%"), Item(ID_ZOOM_100, "100%"), Item(ID_ZOOM_200, "200%"),
                  Item(ID_ZOOM_400, "400%")})}),
        PlainWindowMenu(),
        PlainPlaybackMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

// ID_CONVERT_MIDI_TO_ROZ stands in both File and Edit. These are two separate records for one
// command, so a change to the text or the ID must be made in both.
MenuItems MenuBarMidi()
{
    return {
        Sub("&File",
            {NewSubMenu(), Item(ID_FILE_OPEN, "&Open..."), Item(ID_FILE_CLOSE, "&Close"), Item(ID_FILE_SAVE, "&Save"),
             Item(ID_FILE_SAVE_AS, "Save &As..."), Item(ID_CONVERT_MIDI_TO_ROZ, "Convert MIDI to &ROZ..."),
             Item(ID_TASK_WINDOW, "Task Window..."), Separator(), Item(ID_FILE_MRU_FILE1, "Recent ROZ Files"),
             Separator(), Item(ID_APP_EXIT, "Quit Quavermill 64")}),
        Sub("&Edit",
            {Item(ID_EDIT_UNDO, "&Undo"), Item(ID_EDIT_REDO, "&Redo"), Separator(), Item(ID_MIDI_SELECT, "S&elect..."),
             Item(ID_EDIT_SELECT_ALL, "Select A&ll"), Item(ID_EDIT_CUT, "Cu&t"), Item(ID_EDIT_COPY, "&Copy"),
             Item(ID_EDIT_PASTE, "&Paste"), Item(ID_MIDI_PASTE_SPECIAL, "Paste &Special..."),
             Item(ID_EDIT_DELETE, "&Delete"), Item(ID_DELETE_TRACK, "Delete &Track"), Separator(),
             Item(ID_VELOCITY_DURATION, "&Velocity/Duration..."),
             Sub("Durations",
                 {Item(ID_MIDI_TIME_AS_TICKS, "Tick Number"), Item(ID_MIDI_TIME_AS_MEASURES, "Measure:Beat:Tick")}),
             Sub("Velocities",
                 {Item(ID_MIDI_VELOCITY_AS_VALUE, "Value 0-127"), Item(ID_MIDI_VELOCITY_AS_PERCENT, "Percent")}),
             Separator(), Item(ID_PROGRAM_CHANGE, "Pro&gram Change..."),
             Item(ID_DRUM_TRACK_PATTERN, "Create &Automatic Drum Track Pattern"), Separator(),
             Item(ID_CONVERT_MIDI_TO_ROZ, "Convert MIDI to &ROZ...")}),
        MidiViewMenu({Item(ID_SHOW_TRACK_0, "Show &Track 0"), Item(ID_MIDI_SYNCHRONIZE, "Sync&hronize"),
                      Item(ID_SHOW_ACTUAL_PLAYBACK, "Show Actual Playback"), Separator(), Item(ID_ROZ_VIEW, "ROZ View"),
                      Separator()}),
        Sub("&Options",
            {Sub("&Snap to",
                 {Item(ID_SNAP_NOTHING, "Nothing"), Item(ID_SNAP_WHOLE, "Whole"), Item(ID_SNAP_HALF, "Half"),
                  Item(ID_SNAP_QUARTER, "Quarter"), Item(ID_SNAP_EIGHTH, "Eighth"),
                  Item(ID_SNAP_EIGHTH_TRIPLET, "Eighth Triplet"), Item(ID_SNAP_SIXTEENTH, "Sixteenth"),
                  Item(ID_SNAP_SIXTEENTH_TRIPLET, "Sixteenth Triplet"), Item(ID_SNAP_32ND, "32nd"),
                  Item(ID_SNAP_32ND_TRIPLET, "32nd Triplet")}),
             Item(ID_MIDI_FILE_SETTINGS, "&File Settings..."), Item(ID_SHUTTLE, "S&huttle on")}),
        MidiPlaybackMenu("&Playback"),
        PlainWindowMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

// There is no Edit menu on this bar. The View and Playback menus come from the same builders as
// the MIDI bar's, so a change made in those shows up in both.
MenuItems MenuBarKaraoke()
{
    return {
        Sub("&File",
            {NewSubMenu(), Item(ID_FILE_OPEN, "&Open..."), Item(ID_FILE_CLOSE, "&Close"), Item(ID_FILE_SAVE, "&Save"),
             Item(ID_FILE_SAVE_AS, "Save &As..."), Item(ID_EXPORT_AUDIO, "Save as Audio (MP3, WAV, FLAC)..."),
             Item(ID_TASK_WINDOW, "Task Window..."), Separator(), Item(ID_FILE_MRU_FILE1, "Recent ROZ Files"),
             Separator(), Item(ID_APP_EXIT, "Quit Quavermill 64")}),
        MidiViewMenu({Item(ID_MIDI_SYNCHRONIZE, "Sync&hronize"), Separator()}),
        Sub("&Options",
            {Sub("&Colors",
                 {Item(ID_KARAOKE_COLOR_BACKGROUND, "&Background..."),
                  Item(ID_KARAOKE_COLOR_CURRENT, "&Current lyric..."),
                  Item(ID_KARAOKE_COLOR_LYRICS, "&Lyric text...")}),
             Sub("&Text size",
                 {Item(ID_KARAOKE_TEXT_LARGEST, "Lar&gest"), Item(ID_KARAOKE_TEXT_LARGER, "&Larger"),
                  Item(ID_KARAOKE_TEXT_MEDIUM, "&Medium"), Item(ID_KARAOKE_TEXT_SMALLER, "&Smaller"),
                  Item(ID_KARAOKE_TEXT_SMALLEST, "Sm&allest")}),
             Sub("&Ball frequency",
                 {Item(ID_KARAOKE_BALL_QUARTER, "Quarter"), Item(ID_KARAOKE_BALL_EIGHTH, "Eighth"),
                  Item(ID_KARAOKE_BALL_SIXTEENTH, "Sixteenth")}),
             Sub("&Scrolling", {Item(ID_KARAOKE_SCROLL_LYRICS, "&Lyrics..."), Item(ID_KARAOKE_SCROLL_BALL, "&Ball")}),
             Item(ID_KARAOKE_SHOW_DASHES, "Show &dashes")}),
        MidiPlaybackMenu("Playback"),
        PlainWindowMenu(),
        HelpMenu("Revert to Factory Settings..."),
    };
}

// Each entry is a whole sub-menu record: the items are in children, and the record's own text is
// the pop-up's title. The map keeps one record per key, so two pop-ups given the same ID would
// leave only the one assigned last.
std::map<UINT, MenuItemRecord> BuildPopupTable()
{
    std::map<UINT, MenuItemRecord> table;
    // The title "001" passes through the translation lookup like any other text. Several items
    // repeat commands of the score bar's Edit menu under their own wording, so the two lists have
    // to be kept in step by hand.
    table[IDR_POPUP_SCORE_CONTEXT] = Sub("001",
                                         {Item(ID_STAFF_SPACING, "Line/Staff Spacing..."),
                                          Item(ID_STAFF_PROPERTIES, "Staff Properties"),
                                          Item(ID_BRACKETING, "&Bracketing..."),
                                          Item(ID_SYSTEM_MANAGER, "System Manager..."),
                                          Item(ID_PART_LINKING, "Part &Linking..."), Separator(),
                                          Item(ID_ADD_EMPTY_PAGES, "Add empty pages..."),
                                          Sub("System",
                                              {Item(ID_INSERT_SYSTEM_ABOVE, "Insert above"),
                                               Item(ID_INSERT_SYSTEM_BELOW, "Insert below"),
                                               Item(ID_REMOVE_SYSTEM, "Remove")}),
                                          Sub("Staff / Part",
                                              {Item(ID_INSERT_STAFF, "Insert..."), Item(ID_REMOVE_STAFF, "Remove")}),
                                          Sub("Score Part",
                                              {Item(ID_INSERT_PART_BEFORE, "Insert before"),
                                               Item(ID_INSERT_PART_AFTER, "Insert after"),
                                               Item(ID_REMOVE_PART, "Remove")}),
                                          Sub("Ossia",
                                              {Item(ID_INSERT_OSSIA_ABOVE, "Insert above"),
                                               Item(ID_INSERT_OSSIA_BELOW, "Insert below"),
                                               Item(ID_REMOVE_OSSIA, "Remove")}),
                                          Separator(), Item(ID_TAB_STAFF, "TAB..."), Separator(),
                                          Item(ID_GO_TO, "Go To...")});
    // The title is written again in the score bar's SubFromPopup call, as is that of the scan view
    // pop-up below. Changing one of the pair does not change the other.
    table[IDR_POPUP_ZOOM] = Sub("&Zoom",
                                {Item(ID_ZOOM_8, "8%"), Item(ID_ZOOM_10, "10%"), Item(ID_ZOOM_12, "12%"),
                                 Item(ID_ZOOM_14, "14%"), Item(ID_ZOOM_16, "16%"), Item(ID_ZOOM_20, "20%"),
                                 Item(ID_ZOOM_25, "25%"), Item(ID_ZOOM_33, "33%"), Item(ID_ZOOM_50, "50%"),
                                 Item(ID_ZOOM_100, "100%"), Item(ID_ZOOM_200, "200%"), Item(ID_ZOOM_400, "400%"),
                                 Item(ID_ZOOM_800, "800%"), Item(ID_ZOOM_1600, "1600%"),
                                 Item(ID_ZOOM_FIT_WIDTH, "Fit page width"),
                                 Item(ID_ZOOM_FIT_HEIGHT, "Fit page height")});
    table[IDR_POPUP_SET_VOICE] = Sub("&Set Voice", {Item(ID_SET_VOICE_1, "Voice 1"), Item(ID_SET_VOICE_2, "Voice 2"),
                                                    Item(ID_SET_VOICE_3, "Voice 3"), Item(ID_SET_VOICE_4, "Voice 4")});
    // The offset from ID_PEN_WIDTH_FIRST is the place in the list, not the width: offset 4 is
    // labelled "5", but offset 5 is "7" and offset 8 is "20". Inserting a width in the middle
    // shifts the meaning of every later ID. The eleventh and last entry uses ID_PEN_WIDTH_LAST, so
    // the list and the ID range have to grow together.
    table[IDR_POPUP_LINE_WIDTH] = Sub("&Line Width",
                                      {Item(ID_PEN_WIDTH_FIRST, "1"), Item(ID_PEN_WIDTH_FIRST + 1, "2"),
                                       Item(ID_PEN_WIDTH_FIRST + 2, "3"), Item(ID_PEN_WIDTH_FIRST + 3, "4"),
                                       Item(ID_PEN_WIDTH_FIRST + 4, "5"), Item(ID_PEN_WIDTH_FIRST + 5, "7"),
                                       Item(ID_PEN_WIDTH_FIRST + 6, "10"), Item(ID_PEN_WIDTH_FIRST + 7, "15"),
                                       Item(ID_PEN_WIDTH_FIRST + 8, "20"), Item(ID_PEN_WIDTH_FIRST + 9, "30"),
                                       Item(ID_PEN_WIDTH_LAST, "50")});
    table[IDR_POPUP_SCAN_VIEW] = Sub("Scan View Window",
                                     {Item(ID_SCAN_VIEW_SHOW, "&Show"), Separator(),
                                      Item(ID_SCAN_VIEW_IMAGE, "&Image View"), Item(ID_SCAN_VIEW_SCORE, "&Roz View"),
                                      Separator(), Item(ID_SCAN_VIEW_ZOOM_NORMAL, "Zoom &Normal"),
                                      Item(ID_SCAN_VIEW_ZOOM_50, "Zoom &50%"),
                                      Item(ID_SCAN_VIEW_ZOOM_25, "Zoom &25%")});
    return table;
}

// Each bar is a plain list of top-level records with no record around it, as a bar has no title. A
// bar that is not entered here is unknown to GetMenuBarMenus, which then returns an empty list,
// and is missing from GetMenuBarIds.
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
    // The language initialises a local static once, even when several threads arrive together. The
    // texts are fixed at that moment, so a translator installed later does not change them.
    static const std::map<UINT, MenuItemRecord> s_table = BuildPopupTable();
    return s_table;
}

// Kept apart from the pop-ups, so asking for a pop-up does not build the bars. The map lives until
// the program ends, and references into it stay good for that long because nothing changes it
// after it is built.
const std::map<UINT, MenuItems>& MenuBarTable()
{
    static const std::map<UINT, MenuItems> s_table = BuildMenuBarTable();
    return s_table;
}

// Fits GetPopupMenu to the form SetMenuTable takes, a plain function with a BOOL result and an
// output parameter. For an unknown ID it returns FALSE and leaves rRecord as the caller had it.
BOOL LookUpPopupForLibrary(UINT nMenuID, MenuItemRecord& rRecord)
{
    auto [record, bFound] = GetPopupMenu(nMenuID);
    if (!bFound)
        return FALSE;
    // What is moved from here is the local copy that GetPopupMenu returned. The shared table keeps
    // its record, and the next lookup of the same ID finds it whole.
    rRecord = std::move(record);
    return TRUE;
}

// A template because the two tables hold different values, one record against a list of records;
// only the key is read. std::map keeps its keys sorted, so the IDs come out in ascending order and
// without duplicates, not in the order of the assignments.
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

// Makes one new CMenu for each top-level record, in bar order. The pointers are raw and nothing
// here keeps or deletes them, so the caller takes them over, and a second call for the same ID
// makes a fresh set. An unknown ID gives an empty vector.
std::vector<CMenu*> GetMenuBarMenus(UINT nMenuID)
{
    std::vector<CMenu*> menus;
    const auto& table = MenuBarTable();
    const auto it = table.find(nMenuID);
    if (it == table.end())
        return menus;
    for (const MenuItemRecord& entry : it->second) {
        auto* pMenu = new CMenu;
        // get_if gives null when target holds something other than an int, and 0 stands for no
        // pop-up; both cases build the menu from the record itself. The kind is not tested, so
        // each top-level entry has to be a sub-menu: a plain command placed there would have its
        // command ID taken for a pop-up ID.
        const int* pPopupID = std::get_if<int>(&entry.target);
        if (pPopupID != nullptr && *pPopupID != 0)
            pMenu->LoadMenu(UINT(*pPopupID));
        else
            pMenu->FillFromRecord(entry);
        menus.push_back(pMenu);
    }
    return menus;
}

// The flag tells an unknown ID from a pop-up that happens to be empty, as the record is
// default-made when nothing is found. Callers have to test it before they use the record.
std::pair<MenuItemRecord, bool> GetPopupMenu(UINT nPopupID)
{
    const auto& table = PopupTable();
    const auto it = table.find(nPopupID);
    if (it == table.end())
        return {MenuItemRecord{}, false};
    // Copies the whole tree, children included, so the caller may change or move from it without
    // touching the shared table.
    return {it->second, true};
}

// Asking for the IDs builds the complete bar table if it does not exist yet, so the rule about
// translators holds for this call as well, and for GetPopupMenuIds with its own table.
std::vector<UINT> GetMenuBarIds()
{
    return KeysOf(MenuBarTable());
}

std::vector<UINT> GetPopupMenuIds()
{
    return KeysOf(PopupTable());
}

// Hands over only the function's address. The pop-up table is not built here but at the first
// lookup, so this may run before the translators are installed, provided no menu is looked up in
// between. Calling it again passes the same address.
void InstallMenuTable()
{
    SetMenuTable(&LookUpPopupForLibrary);
}

} // namespace qv
