// The command-icon tables of the theme: for every command the icons of the
// four button states in the light theme (columns 0 to 3) and the dark theme
// (columns 4 to 7). Both themes share the tables; a theme only picks the column.
#include "UI/Theme.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv {

namespace {

using CommandIconRow = std::array<int, 8>;

// A row whose three pictures are files of one folder named stem + "_color",
// "_white" and "_grey": colour for up and over in the light theme, white for
// pressed and for the dark theme, grey for disabled.
struct StemIconRow {
    // May occur more than once, even within one folder. Each occurrence becomes a further variant
    // in the main table, while the palette table keeps only the first.
    int command;
    // The file name without its directory, colour suffix and extension. The pointer is not owned;
    // the tables here pass string literals.
    const char* stem;
};

// Groups the rows that share a directory and an extension. A directory whose pictures come in two
// formats needs two entries, as ":/icons/toolbars/" has one for SVG and one for PNG files.
struct StemIconFolder {
    // Must end with a slash, because StemRow joins it to the stem with nothing in between.
    const char* directory;
    // Includes the dot, since it is appended directly after the colour suffix.
    const char* extension;
    // An initializer_list only refers to its elements. They are temporaries that last for the
    // AddStemFolders call, so a folder must be used up there and not stored for later.
    std::initializer_list<StemIconRow> rows;
};

// A row with its ids written out, for commands that StemRow cannot describe. The order is up,
// over, down and grey for the light theme, then the same four for the dark theme. The ids are
// taken as they stand and are not looked up in the icon map.
struct FixedIconRow {
    int command;
    CommandIconRow icons;
};

// The icon resource id of each file of the icon map (the lowest id where
// several ids share one file).
const std::map<std::string, int>& IconIdsByPath()
{
    // Turns the id-to-path map around once, on first use, so that each stem can be resolved by
    // path without scanning all icons. Entries added to the resource map after that would not be
    // seen here.
    static const std::map<std::string, int> s_ids = [] {
        std::map<std::string, int> ids;
        // emplace leaves an existing key alone, so the first id met for a path is the one kept. If
        // ids 5 and 9 named the same file and 5 came first, the path would stay with 5.
        for (const auto& [id, path] : GetResourcePathMaps().icons)
            ids.emplace(path, id);
        return ids;
    }();
    return s_ids;
}

// The path must match exactly, including case and extension. An unknown path gives 0, the same
// value GetCommandIcon returns for a command without an icon, so a mistyped stem raises no error
// and shows up only as a 0 in the finished row.
int IconIdOfFile(const std::string& path)
{
    const auto& ids = IconIdsByPath();
    const auto found = ids.find(path);
    return found != ids.end() ? found->second : 0;
}

// Expands one stem into the eight columns. For ":/icons/toolbars/", "Cut" and ".svg" it looks up
// ":/icons/toolbars/Cut_color.svg", then the "_white" and "_grey" files beside it, and spreads the
// three ids over the states of both themes.
CommandIconRow StemRow(const char* directory, const char* stem, const char* extension)
{
    // The conversion to std::string is what makes the + work, as two plain character pointers
    // cannot be added.
    const std::string base = std::string(directory) + stem;
    // Each file is looked up separately, so a missing one zeroes only its own columns: without the
    // grey file, columns 3 and 7 are 0 and the other six still have their icons.
    const int c = IconIdOfFile(base + "_color" + extension);
    const int w = IconIdOfFile(base + "_white" + extension);
    const int g = IconIdOfFile(base + "_grey" + extension);
    // Columns 0 to 3 are the light theme and 4 to 7 the dark one. Up and over share a picture in
    // both, so hovering does not change the icon, and in the dark theme pressing does not change
    // it either. Only grey sits at the same place in both halves.
    return {c, c, w, g, w, w, w, g};
}

// Serves both table types, and emplace behaves differently in each. The multimap puts a repeated
// command after its earlier rows, so the order of the lists becomes the variant order. The map
// ignores a repeated command, so its first row stays.
template <typename Table>
void AddStemFolders(Table& table, std::initializer_list<StemIconFolder> folders)
{
    for (const StemIconFolder& folder : folders) {
        // Rows go in as written, folder by folder. ID_SCAN is listed under input_output and again
        // under task_window, so "Scan" becomes variant 0 and "Task_Scan" variant 1.
        for (const StemIconRow& row : folder.rows)
            table.emplace(row.command, StemRow(folder.directory, row.stem, folder.extension));
    }
}

// The extension is part of the key that IconIdOfFile searches for, so a folder listed with the
// wrong one would get 0 for all its pictures.
constexpr const char* kIconSvg = ".svg";
constexpr const char* kIconPng = ".png";

// Several rows a command: the ribbon's icon first, the task window's or the
// text-tool palette's after it.
using MainIconTable = std::multimap<int, CommandIconRow>;

// Builds the table on the first call and returns the same object from then on. GetCommandIcon uses
// it for every request that the palette table does not answer, and GetIconTableCommands lists its
// keys.
const MainIconTable& MainCommandIcons()
{
    // The lambda runs at once and its result initialises the static, which lets the table be
    // filled step by step and still be const afterwards.
    static const MainIconTable s_table = [] {
        MainIconTable table;
        // The order of folders matters wherever a command appears in several of them. Moving
        // task_window ahead of input_output would make variant 0 of ID_FILE_NEW the "Task_New"
        // picture in place of "New". Repeats within a folder matter too: ID_TOOL_TREBLE_CLEF is
        // listed twice with "c01", so its variants 0 and 1 show the same picture, and removing one
        // entry would change how many rows the command has.
        AddStemFolders(table, {
            {":/icons/toolbars/input_output/", kIconSvg, {
                {ID_FILE_OPEN, "Open"}, {ID_FILE_SAVE, "Save"}, {ID_SCAN, "Scan"}, {ID_RECOGNITION, "Recognize"},
                {ID_FILE_NEW, "New"}, {ID_PRINT_PREVIEW, "Print Preview"}, {ID_EXPORT_MUSICXML, "XML_Save"},
                {ID_BURN_TO_CD, "Burn to CD"}, {ID_EXPORT_AUDIO, "Export to MP3"}}},
            {":/icons/toolbars/tools/", kIconSvg, {
                {ID_PAGE_SETUP, "Page Setup"}, {ID_UNDO_LIST, "NarrowButton"}, {ID_EDIT_REDO, "Redo"},
                {ID_REDO_LIST, "NarrowButton"}, {ID_RESET_WORKSPACE, "Reset Workspace"},
                {ID_WINDOW_TILE_HORZ, "Tile Windows"}, {647958, "All Voices Black"},
                {ID_SYSTEM_MANAGER, "System Manager"}, {ID_SCORE_STRUCTURE, "Score Structure"},
                {33162, "Hidden Objects_hidden"}, {ID_UNIFY_SIGNATURES, "Unify Key Time"},
                {ID_AUTO_SPACING, "Auto Space"}, {ID_AUTO_BEAMING, "Auto Beam"}, {647965, "NarrowButtonLeft"},
                {647966, "NarrowButtonRight"}}},
            {":/icons/toolbars/image_editor/", kIconSvg, {
                {ID_FILE_PRINT, "Print"}, {ID_ZOOM_TOOL, "Zoom"}, {ID_CROP, "Crop Region"},
                {ID_IMAGE_TOOL_DESKEW, "Deskew"}, {ID_IMAGE_TOOL_SELECTION, "Select Region"},
                {ID_INVERT, "Invert Color"}, {ID_DELETE_PAGE, "Delete Page"}, {ID_IMAGE_TOOL_BRUSH, "Free Draw"},
                {ID_IMAGE_TOOL_LINE, "Line Draw"}, {ID_LINE_WIDTH, "Line Width"}, {ID_PEN_TOGGLE, "Erase"},
                {ID_ROTATE_LEFT, "Rotate Left"}, {ID_ROTATE_RIGHT, "Rotate Right"}, {ID_CONVERT_TO_BW, "Adjust Gray"}}},
            {":/icons/toolbars/", kIconSvg, {{ID_EDIT_CUT, "Cut"}, {ID_EDIT_COPY, "Copy"}, {ID_EDIT_PASTE, "Paste"}}},
            {":/icons/toolbars/", kIconPng, {
                {ID_VELOCITY_CURVE, "Velocity"}, {ID_RUBATO_CURVE, "Tempo"}, {ID_MIDI_VIEWS, "MIDIView"},
                {ID_SHUTTLE, "ShuttleToggle"}, {ID_RECORD, "RecordNewROZ"}, {ID_RECORD_NEW_TRACK, "RecordNewTrack"}}},
            {":/icons/toolbars/note_editor/", kIconSvg, {
                {ID_MODE_HAND, "Reposition"}, {ID_MODE_SELECT, "Selector"}, {ID_PREV_PAGE, "Back Page"},
                {ID_NEXT_PAGE, "Next Page"}, {ID_MODE_PROPERTIES, "Properties"}, {ID_MODE_INSERT, "Insert"},
                {ID_MODE_DELETE_BY_GROUP, "Delete"}, {ID_TRANSPOSE, "Transpose"}, {ID_TOOL_TEXT, "Text Edit"},
                {ID_TOOL_LYRIC, "Lyric Edit"}, {ID_TOOL_GUITAR_CHORD, "Chord Symbols"}}},
            {":/icons/toolbars/note_editor/", kIconPng, {{ID_DELETE_TRACK, "DeleteTrack"}}},
            {":/icons/toolbars/playback/", kIconSvg, {
                {ID_AUTOMATIC_DRUM_TRACK, "Drum Pattern"}, {ID_PLAYBACK_CONSOLE, "Playback Console"},
                {ID_VST_EDITOR, "VST Sounds"}, {ID_KARAOKE_VIEW, "Karaoke"}, {ID_PROGRAM_CHANGE, "Instrument Change"},
                {ID_MIDI_OVERVIEW, "View MIDI"}, {ID_PIANO_ROLL, "Piano_Roll"}, {ID_EVENT_LIST, "Event_List"}}},
            {":/icons/toolbars/print_preview/", kIconSvg, {{ID_MAIN_VIEW, "ClosePrintPreview"}}},
            {":/icons/miniconsole/", kIconSvg, {{ID_MINI_CONSOLE, "MiniConsole"}}},
            {":/icons/guch/", kIconSvg, {
                {647959, "guch_dot"}, {647960, "guch_x"}, {647961, "guch_arc"}, {647962, "guch_fret"},
                {647963, "guch_copy"}, {647964, "guch_paste"}}},
            {":/icons/palettes/", kIconSvg, {
                {ID_LAST_USED_SYMBOLS, "LastSelected"}, {ID_SYMBOL_SELECTION, "openSelector"}}},
            {":/icons/palettes/Clefs/", kIconSvg, {
                {ID_TOOL_TREBLE_CLEF, "c01"}, {ID_TOOL_TREBLE_CLEF, "c01"}, {ID_TOOL_TREBLE_CLEF_8VA, "c05"},
                {ID_TOOL_TREBLE_CLEF_8VB, "c06"}, {ID_TOOL_BASS_CLEF, "c02"}, {ID_TOOL_BASS_CLEF_8VA, "c07"},
                {ID_TOOL_BASS_CLEF_8VB, "c08"}, {ID_TOOL_ALTO_CLEF, "c03"}, {ID_TOOL_TENOR_CLEF, "c11"},
                {ID_TOOL_MEZZOSOPRANO_CLEF, "c12"}, {ID_TOOL_SOPRANO_CLEF, "c13"}}},
            {":/icons/palettes/Ottavas/", kIconSvg, {
                {ID_TOOL_OTTAVA_ALTA, "c09"}, {ID_TOOL_OTTAVA_ALTA, "c09"}, {ID_TOOL_OTTAVA_BASSA, "c10"}}},
            {":/icons/palettes/TimeSignatures/", kIconSvg, {
                {ID_TOOL_TIME_4_4, "s06"}, {ID_TOOL_TIME_COMMON, "s01"}, {ID_TOOL_TIME_CUT, "s02"},
                {ID_TOOL_TIME_2_2, "s03"}, {ID_TOOL_TIME_2_4, "s04"}, {ID_TOOL_TIME_3_4, "s05"},
                {ID_TOOL_TIME_4_4, "s06"}, {ID_TOOL_TIME_3_8, "s07"}, {ID_TOOL_TIME_6_8, "s08"},
                {ID_TOOL_CUSTOM_TIME, "s09"}}},
            {":/icons/palettes/KeySignatures/", kIconSvg, {
                {ID_TOOL_KEY_1_FLAT, "s11"}, {ID_TOOL_KEY_C_MAJOR, "s10"}, {ID_TOOL_KEY_1_SHARP, "s12"},
                {ID_TOOL_KEY_2_SHARPS, "s14"}, {ID_TOOL_KEY_3_SHARPS, "s16"}, {ID_TOOL_KEY_4_SHARPS, "s18"},
                {ID_TOOL_KEY_5_SHARPS, "s20"}, {ID_TOOL_KEY_6_SHARPS, "s22"}, {ID_TOOL_KEY_7_SHARPS, "s24"},
                {ID_TOOL_KEY_1_FLAT, "s11"}, {ID_TOOL_KEY_2_FLATS, "s13"}, {ID_TOOL_KEY_3_FLATS, "s15"},
                {ID_TOOL_KEY_4_FLATS, "s17"}, {ID_TOOL_KEY_5_FLATS, "s19"}, {ID_TOOL_KEY_6_FLATS, "s21"},
                {ID_TOOL_KEY_7_FLATS, "s23"}}},
            {":/icons/palettes/BarlinesRepeats/", kIconSvg, {
                {ID_TOOL_BARLINE, "b20"}, {ID_TOOL_DOUBLE_BARLINE, "b01"}, {ID_TOOL_LEFT_REPEAT, "b02"},
                {ID_TOOL_RIGHT_REPEAT, "b03"}, {ID_TOOL_DOUBLE_REPEAT, "b04"}, {ID_TOOL_ENDING_BARLINE, "b05"},
                {ID_TOOL_ENDING_START, "b06"}, {ID_TOOL_ENDING_END, "b07"}, {ID_TOOL_REPEAT_LAST_MEASURE, "b08"},
                {ID_TOOL_SEGNO, "b16"}, {ID_TOOL_DA_CAPO_AL_SEGNO, "b09"}, {ID_TOOL_DA_CAPO_AL_FINE, "b10"},
                {ID_TOOL_DAL_SEGNO_AL_FINE, "b11"}, {ID_TOOL_DA_CAPO_AL_CODA, "b12"},
                {ID_TOOL_DAL_SEGNO_AL_CODA, "b13"}, {ID_TOOL_DA_CAPO, "b14"}, {ID_TOOL_DAL_SEGNO, "b15"},
                {ID_TOOL_SEGNO, "b16"},
                {ID_TOOL_FINE, "b17"}, {ID_TOOL_CODA, "b18"}, {ID_TOOL_TO_CODA, "b19"}}},
            {":/icons/palettes/Notes/", kIconSvg, {
                {ID_TOOL_NOTE_QUARTER, "nuta04"}, {ID_TOOL_NOTE_BREVE, "nuta01"}, {ID_TOOL_NOTE_WHOLE, "nuta02"},
                {ID_TOOL_NOTE_HALF, "nuta03"}, {ID_TOOL_NOTE_QUARTER, "nuta04"},
                {ID_TOOL_NOTE_8TH, "nuta05"}, {ID_TOOL_NOTE_16TH, "nuta06"}, {ID_TOOL_NOTE_32ND, "nuta07"},
                {ID_TOOL_NOTE_64TH, "nuta09"}, {ID_TOOL_NOTE_128TH, "nuta10"},
                {ID_TOOL_CLUSTER, "nuta11"}, {ID_TOOL_RIGHT_BEAM, "nuta12"}, {ID_TOOL_RIGHT_BEAM, "nuta12"},
                {ID_TOOL_LEFT_BEAM, "nuta13"}, {ID_TOOL_MIDDLE_BEAM, "nuta14"},
                {ID_TOOL_GRACE_NOTE, "nuta15"}, {ID_TOOL_ACCIACCATURA, "acciaccatura"},
                {ID_TOOL_APPOGGIATURA, "appoggiatura"}, {ID_TOOL_DOT, "nuta16"},
                {ID_TOOL_DOT, "nuta16"}, {ID_TOOL_DOUBLE_DOT, "nuta17"}, {ID_TOOL_MULTIPLE_TIE, "nuta19"},
                {ID_TOOL_TIE, "nuta18"}, {ID_TOOL_MULTIPLE_TIE, "nuta19"},
                {ID_TOOL_PARENTHESIS, "nuta25"}}},
            {":/icons/palettes/Rests/", kIconSvg, {
                {ID_TOOL_REST_QUARTER, "r05"}, {ID_TOOL_MULTI_MEASURE_REST, "r01"}, {ID_TOOL_REST_BREVE, "r02"},
                {ID_TOOL_REST_WHOLE, "r03"}, {ID_TOOL_REST_HALF, "r04"}, {ID_TOOL_REST_QUARTER, "r05"},
                {ID_TOOL_REST_8TH, "r06"}, {ID_TOOL_REST_16TH, "r07"}, {ID_TOOL_REST_32ND, "r08"},
                {ID_TOOL_REST_64TH, "r09"}, {ID_TOOL_REST_128TH, "r10"}}},
            {":/icons/palettes/Tuplets/", kIconSvg, {
                {ID_TOOL_TRIPLET, "rytm02"}, {ID_TOOL_DUPLET, "rytm01"}, {ID_TOOL_TRIPLET, "rytm02"},
                {ID_TOOL_QUADRUPLET, "rytm03"}, {ID_TOOL_QUINTUPLET, "rytm04"},
                {ID_TOOL_SEXTUPLET, "rytm05"}, {ID_TOOL_SEPTUPLET, "rytm07"}, {ID_TOOL_CUSTOM_TUPLET, "rytm08"}}},
            {":/icons/palettes/Accidentals/", kIconSvg, {
                {ID_TOOL_SHARP, "nuta20"}, {ID_TOOL_SHARP, "nuta20"}, {ID_TOOL_DOUBLE_SHARP, "nuta21"},
                {ID_TOOL_FLAT, "nuta22"}, {ID_TOOL_DOUBLE_FLAT, "nuta23"},
                {ID_TOOL_NATURAL, "nuta24"}, {ID_TOOL_SHARP, "nuta20"}, {ID_TOOL_FLAT, "nuta22"},
                {ID_TOOL_NATURAL, "nuta24"}}},
            {":/icons/palettes/Articulations/", kIconSvg, {
                {ID_TOOL_LEGATO, "n01"}, {ID_TOOL_TURN, "n02"}, {ID_TOOL_FERMATA, "n03"}, {ID_TOOL_STACCATO, "n04"},
                {ID_TOOL_TENUTO, "n05"}, {ID_TOOL_ACCENT, "n06"},
                {ID_TOOL_SOFT_ACCENT, "n07"}, {ID_TOOL_TRILL, "n08"}, {ID_TOOL_MORDENT, "n12"},
                {ID_TOOL_MORDENT, "n12"}, {ID_TOOL_INVERTED_MORDENT, "n13"}, {ID_TOOL_TREMOLO_1, "n14"},
                {ID_TOOL_TREMOLO_1, "n14"}, {ID_TOOL_TREMOLO_2, "n16"}, {ID_TOOL_TREMOLO_3, "n17"},
                {ID_TOOL_TREMOLO_4, "n18"}, {ID_TOOL_TWO_CHORD_TREMOLO_1, "n22"}, {ID_TOOL_TWO_CHORD_TREMOLO_2, "n23"},
                {ID_TOOL_TWO_CHORD_TREMOLO_3, "n24"}, {ID_TOOL_TWO_CHORD_TREMOLO_4, "n25"}, {ID_TOOL_ARPEGGIO, "n19"},
                {ID_TOOL_GLISSANDO, "n20"}}},
            {":/icons/palettes/Expressions/", kIconSvg, {
                {ID_TOOL_EXPRESSION, "n21"}, {ID_TOOL_PEDAL_LINE, "tt28"}, {ID_TOOL_PEDAL_BRACKET, "tt37"},
                {ID_TOOL_PEDAL_DOWN, "tt35"}, {ID_TOOL_PEDAL_UP, "tt33"},
                {ID_TOOL_DOWN_BOW, "tt29"}, {ID_TOOL_UP_BOW, "tt30"}}},
            {":/icons/palettes/Tempo/", kIconSvg, {
                {ID_TOOL_METRONOME_MARK, "t12"}, {ID_TOOL_ALLEGRO, "t05"}, {ID_TOOL_LENTO, "t01"},
                {ID_TOOL_LARGO, "t02"}, {ID_TOOL_ADAGIO, "t03"}, {ID_TOOL_ANDANTE, "t04"},
                {ID_TOOL_ALLEGRO, "t05"}, {ID_TOOL_ALLEGRETTO, "t06"}, {ID_TOOL_PRESTO, "t07"},
                {ID_TOOL_PRESTISSIMO, "t08"}, {ID_TOOL_A_TEMPO, "t13"}, {ID_TOOL_ACCELERANDO, "t10"},
                {ID_TOOL_ACCELERANDO, "t10"}, {ID_TOOL_DECELERANDO, "t11"}, {ID_TOOL_RITARDANDO, "t09"}}},
            {":/icons/palettes/Dynamics/", kIconSvg, {
                {ID_TOOL_HAIRPIN_OPENING, "d16"}, {ID_TOOL_HAIRPIN_CLOSING, "d17"}, {ID_TOOL_CRESCENDO, "d01"},
                {ID_TOOL_DECRESCENDO, "d02"}, {ID_TOOL_F, "d10"}, {ID_TOOL_FFFF, "d13"},
                {ID_TOOL_FFF, "d12"}, {ID_TOOL_FF, "d11"}, {ID_TOOL_F, "d10"}, {ID_TOOL_MF, "d09"},
                {ID_TOOL_FORTEPIANO, "d08"}, {ID_TOOL_MP, "d07"},
                {ID_TOOL_P, "d06"}, {ID_TOOL_PP, "d05"}, {ID_TOOL_PPP, "d04"}, {ID_TOOL_PPPP, "d03"},
                {ID_TOOL_SFORZATO, "d14"}, {ID_TOOL_SFORZANDO, "d15"}}},
            {":/icons/palettes/TextTools/", kIconSvg, {
                {ID_TOOL_TEXT, "tt01"}, {ID_TOOL_LYRIC, "tt02"}, {ID_TOOL_GUITAR_CHORD, "tt31"},
                {ID_MODE_NUDGE, "tt32"}, {ID_TOOL_REHEARSAL_MARK, "Rehearsal_Mark"},
                {ID_TOOL_REHEARSAL_MARK_1, "tt04"}, {ID_TOOL_REHEARSAL_MARK_1, "tt04"},
                {ID_TOOL_REHEARSAL_MARK_2, "tt06"}, {ID_TOOL_REHEARSAL_MARK_3, "tt08"},
                {ID_TOOL_REHEARSAL_MARK_4, "tt10"},
                {ID_TOOL_REHEARSAL_MARK_5, "tt12"}, {ID_TOOL_REHEARSAL_MARK_6, "tt16"},
                {ID_TOOL_REHEARSAL_MARK_7, "tt19"}, {ID_TOOL_REHEARSAL_MARK_8, "tt21"},
                {ID_TOOL_REHEARSAL_MARK_9, "tt23"},
                {ID_TOOL_REHEARSAL_MARK_10, "tt26"}, {ID_TOOL_BREATH, "tt34"}}},
            {":/icons/task_window/", kIconSvg, {
                {ID_TASK_OPEN_RECENT, "Task_OpenRecent"}, {ID_SCAN, "Task_Scan"},
                {ID_TASK_BROWSE_FILES, "Task_BrowseFiles"}, {ID_RECOGNITION, "Task_Recog"},
                {ID_TASK_IMAGE_EDITOR, "Task_ImageEdit"}, {ID_FILE_NEW, "Task_New"}, {ID_HELP_CONTENTS, "Task_Help"},
                {ID_TASK_IMPORT_MIDI, "Task_ImportMidiFile"}}},
        });
        // Rows whose pictures do not follow the colour, white and grey naming.
        const FixedIconRow fixedRows[] = {
            {ID_EDIT_UNDO, {565, 565, 564, 566, 564, 564, 564, 566}},
            {ID_HIDDEN_SYMBOLS, {573, 573, 572, 574, 572, 572, 572, 574}},
            {ID_VOICE_VISIBILITY, {645, 647, 644, 646, 64794, 64794, 64793, 647895}},
            {ID_VOICE_COLOUR, {629, 631, 628, 630, 64782, 64782, 64781, 64783}},
            {647906, {633, 635, 632, 634, 64785, 64785, 64784, 64786}},
            {647907, {637, 639, 636, 638, 64788, 64788, 64787, 64789}},
            {647908, {641, 643, 640, 642, 64791, 64791, 64790, 64792}},
            {ID_TRANSPORT_PLAY, {653, 655, 652, 654, 647910, 647912, 647909, 647911}},
            {ID_TRANSPORT_STOP, {665, 667, 664, 666, 647918, 647920, 647917, 647919}},
            {ID_TRANSPORT_REWIND, {661, 663, 660, 662, 647914, 647916, 647913, 647915}},
            {647967, {64262, 64264, 64263, 64265, 647937, 647940, 647938, 647939}},
            {647970, {64258, 64260, 64259, 64261, 647933, 647936, 647934, 647935}},
            {647988, {647980, 647982, 647981, 647983, 647984, 647987, 647985, 647986}},
            {647971, {64281, 64283, 64280, 64282, 647926, 647928, 647925, 647927}},
            {647972, {64285, 64287, 64284, 64286, 647930, 647932, 647929, 647931}},
            {647973, {64277, 64279, 64276, 64278, 647922, 647924, 647921, 647923}},
            {647968, {20815, 64266, 20814, 64267, 647955, 64266, 647954, 64267}},
            {ID_PAGE_VIEW_HORIZONTAL, {40904, 40905, 40906, 40907, 647899, 647899, 647899, 647898}},
            {ID_ADD_EMPTY_PAGES, {40900, 40901, 40902, 40903, 647897, 647897, 647897, 647896}},
            {ID_PAGE_VIEW_VERTICAL, {40908, 40909, 40910, 40911, 647901, 647901, 647901, 647900}},
            {ID_PAGE_VIEW_FACING, {40912, 40913, 40914, 40915, 647903, 647903, 647903, 647902}},
            {ID_PAGE_VIEW_LONG, {40916, 40917, 40918, 40919, 647905, 647905, 647905, 647904}},
            {41744, {41744, 41744, 41744, 41744, 41744, 41744, 41744, 41744}},
            {41096, {41096, 41096, 41096, 41096, 41096, 41096, 41096, 41096}},
            {64271, {878, 878, 879, 880, 879, 879, 879, 880}},
            {64275, {882, 882, 883, 884, 883, 883, 883, 884}},
        };
        // Fixed rows are added after all the stem rows, so a command present in both groups would
        // get its fixed row as the last variant. ID_TRANSPORT_PLAY shows why such rows are written
        // out: it has a different id in each of the eight columns, such as 655 for over in the
        // light theme and 647909 for pressed in the dark one. A row that repeats one id, as 41744
        // does, looks the same in every state and both themes.
        for (const FixedIconRow& row : fixedRows)
            table.emplace(row.command, row.icons);
        return table;
    }();
    return s_table;
}

// One row a command (the first row of a command counts): the icons of the
// 30 x 30 palette buttons, whose files carry "_ls".
using PaletteIconTable = std::map<int, CommandIconRow>;

// GetCommandIcon asks this table first when bStandardSize is set. Commands that are not in it, for
// instance those of the Notes and Rests folders, are then answered from the main table.
const PaletteIconTable& PaletteCommandIcons()
{
    static const PaletteIconTable s_table = [] {
        // A map and not a multimap, so there are no variants here. The repeated entries for
        // ID_TOOL_SEGNO, ID_TOOL_F, ID_TOOL_ALLEGRO and ID_TOOL_ACCELERANDO have no effect, as
        // each names the same stem as the first.
        PaletteIconTable table;
        // The "_ls" belongs to the stem and so comes before the colour suffix: "b08_ls" leads to
        // ":/icons/palettes/BarlinesRepeats/b08_ls_color.svg".
        AddStemFolders(table, {
            {":/icons/palettes/BarlinesRepeats/", kIconSvg, {
                {ID_TOOL_REPEAT_LAST_MEASURE, "b08_ls"}, {ID_TOOL_SEGNO, "b16_ls"},
                {ID_TOOL_DA_CAPO_AL_SEGNO, "b09_ls"}, {ID_TOOL_DA_CAPO_AL_FINE, "b10_ls"},
                {ID_TOOL_DAL_SEGNO_AL_FINE, "b11_ls"},
                {ID_TOOL_DA_CAPO_AL_CODA, "b12_ls"}, {ID_TOOL_DAL_SEGNO_AL_CODA, "b13_ls"}, {ID_TOOL_DA_CAPO, "b14_ls"},
                {ID_TOOL_DAL_SEGNO, "b15_ls"}, {ID_TOOL_SEGNO, "b16_ls"},
                {ID_TOOL_FINE, "b17_ls"}, {ID_TOOL_CODA, "b18_ls"}, {ID_TOOL_TO_CODA, "b19_ls"},
                {ID_TOOL_BARLINE, "b20_ls"}, {ID_TOOL_DOUBLE_BARLINE, "b01_ls"},
                {ID_TOOL_LEFT_REPEAT, "b02_ls"}, {ID_TOOL_RIGHT_REPEAT, "b03_ls"}, {ID_TOOL_DOUBLE_REPEAT, "b04_ls"},
                {ID_TOOL_ENDING_BARLINE, "b05_ls"}, {ID_TOOL_ENDING_START, "b06_ls"},
                {ID_TOOL_ENDING_END, "b07_ls"}}},
            {":/icons/palettes/Dynamics/", kIconSvg, {
                {ID_TOOL_HAIRPIN_OPENING, "d16_ls"}, {ID_TOOL_HAIRPIN_CLOSING, "d17_ls"}, {ID_TOOL_CRESCENDO, "d01_ls"},
                {ID_TOOL_DECRESCENDO, "d02_ls"}, {ID_TOOL_F, "d10_ls"},
                {ID_TOOL_FFFF, "d13_ls"}, {ID_TOOL_FFF, "d12_ls"}, {ID_TOOL_FF, "d11_ls"}, {ID_TOOL_F, "d10_ls"},
                {ID_TOOL_MF, "d09_ls"},
                {ID_TOOL_FORTEPIANO, "d08_ls"}, {ID_TOOL_MP, "d07_ls"}, {ID_TOOL_P, "d06_ls"}, {ID_TOOL_PP, "d05_ls"},
                {ID_TOOL_PPP, "d04_ls"},
                {ID_TOOL_PPPP, "d03_ls"}, {ID_TOOL_SFORZATO, "d14_ls"}, {ID_TOOL_SFORZANDO, "d15_ls"}}},
            {":/icons/palettes/Tempo/", kIconSvg, {
                {ID_TOOL_METRONOME_MARK, "t12_ls"}, {ID_TOOL_ALLEGRO, "t05_ls"}, {ID_TOOL_LENTO, "t01_ls"},
                {ID_TOOL_LARGO, "t02_ls"}, {ID_TOOL_ADAGIO, "t03_ls"},
                {ID_TOOL_ANDANTE, "t04_ls"}, {ID_TOOL_ALLEGRO, "t05_ls"}, {ID_TOOL_ALLEGRETTO, "t06_ls"},
                {ID_TOOL_PRESTO, "t07_ls"}, {ID_TOOL_PRESTISSIMO, "t08_ls"},
                {ID_TOOL_A_TEMPO, "t13_ls"}, {ID_TOOL_ACCELERANDO, "t10_ls"}, {ID_TOOL_ACCELERANDO, "t10_ls"},
                {ID_TOOL_DECELERANDO, "t11_ls"}, {ID_TOOL_RITARDANDO, "t09_ls"}}},
            {":/icons/palettes/Clefs/", kIconSvg, {
                {ID_TOOL_TREBLE_CLEF, "c01_ls"}, {ID_TOOL_TREBLE_CLEF_8VA, "c05_ls"},
                {ID_TOOL_TREBLE_CLEF_8VB, "c06_ls"}, {ID_TOOL_BASS_CLEF, "c02_ls"}, {ID_TOOL_BASS_CLEF_8VA, "c07_ls"},
                {ID_TOOL_BASS_CLEF_8VB, "c08_ls"}, {ID_TOOL_ALTO_CLEF, "c03_ls"}, {ID_TOOL_TENOR_CLEF, "c11_ls"},
                {ID_TOOL_MEZZOSOPRANO_CLEF, "c12_ls"}, {ID_TOOL_SOPRANO_CLEF, "c13_ls"}}},
            {":/icons/palettes/Ottavas/", kIconSvg, {
                {ID_TOOL_OTTAVA_ALTA, "c09_ls"}, {ID_TOOL_OTTAVA_BASSA, "c10_ls"}}},
            {":/icons/palettes/TimeSignatures/", kIconSvg, {
                {ID_TOOL_TIME_COMMON, "s01_ls"}, {ID_TOOL_TIME_CUT, "s02_ls"}, {ID_TOOL_TIME_2_2, "s03_ls"},
                {ID_TOOL_TIME_2_4, "s04_ls"}, {ID_TOOL_TIME_3_4, "s05_ls"},
                {ID_TOOL_TIME_4_4, "s06_ls"}}},
        });
        // Three time signatures whose grey (and, for two, all) ids have no file.
        table.emplace(ID_TOOL_TIME_3_8, CommandIconRow{64691, 64691, 64692, 64693, 64692, 64692, 64692, 64693});
        // Written by id because StemRow would put 0 wherever the icon map has no path. The layout
        // is the one StemRow produces, with 64691 as colour, 64692 as white and 64693 as grey, so
        // column 2 gives 64692 and column 7 gives 64693. Having a row here also means the command
        // no longer falls through to its main-table icon.
        table.emplace(ID_TOOL_TIME_6_8, CommandIconRow{64695, 64695, 64696, 64697, 64696, 64696, 64696, 64697});
        table.emplace(ID_TOOL_CUSTOM_TIME, CommandIconRow{64699, 64699, 64700, 64701, 64700, 64700, 64700, 64701});
        // A second call only adds more rows. The map sorts by command id, so the split into
        // several calls changes neither the lookups nor the order in which the commands are
        // listed.
        AddStemFolders(table, {
            {":/icons/palettes/KeySignatures/", kIconSvg, {
                {ID_TOOL_KEY_C_MAJOR, "s10_ls"}, {ID_TOOL_KEY_1_SHARP, "s12_ls"}, {ID_TOOL_KEY_2_SHARPS, "s14_ls"},
                {ID_TOOL_KEY_3_SHARPS, "s16_ls"}, {ID_TOOL_KEY_4_SHARPS, "s18_ls"},
                {ID_TOOL_KEY_5_SHARPS, "s20_ls"}, {ID_TOOL_KEY_6_SHARPS, "s22_ls"}, {ID_TOOL_KEY_7_SHARPS, "s24_ls"},
                {ID_TOOL_KEY_1_FLAT, "s11_ls"}, {ID_TOOL_KEY_2_FLATS, "s13_ls"},
                {ID_TOOL_KEY_3_FLATS, "s15_ls"}, {ID_TOOL_KEY_4_FLATS, "s17_ls"}, {ID_TOOL_KEY_5_FLATS, "s19_ls"},
                {ID_TOOL_KEY_6_FLATS, "s21_ls"}, {ID_TOOL_KEY_7_FLATS, "s23_ls"}}},
        });
        return table;
    }();
    return s_table;
}

} // namespace

// Checks the column, tries the palette table if asked to, then picks one of the command's rows in
// the main table. It uses no theme object; GetCommandIconForState is the member that works out the
// column from the current theme and a button state.
int CTheme::GetCommandIcon(int nCommandId, int nColumn, int nVariant, bool bStandardSize)
{
    // Protects both array accesses below, because operator[] of std::array does not check its
    // index. It also returns before either table has to be built.
    if (nColumn < 0 || nColumn >= 8)
        return 0;
    if (bStandardSize) {
        const PaletteIconTable& palette = PaletteCommandIcons();
        const auto found = palette.find(nCommandId);
        // A hit ends the search: nVariant is ignored, and the stored id is returned even when it
        // is 0, without trying the main table.
        if (found != palette.end())
            return found->second[std::size_t(nColumn)];
    }
    const MainIconTable& table = MainCommandIcons();
    // Yields all rows of the command as a range, in the order they were inserted, which is what
    // gives nVariant its meaning.
    const auto [first, last] = table.equal_range(nCommandId);
    // Besides answering for unknown commands, this keeps count at 1 or more below. With no rows
    // the upper bound of the clamp would be -1, under its lower bound of 0, which std::clamp does
    // not allow.
    if (first == last)
        return 0;
    // Multimap iterators cannot be subtracted, so std::distance walks the range. That stays cheap
    // because a command has only a few rows.
    const auto count = std::distance(first, last);
    auto row = first;
    // ID_FILE_NEW has two rows, so variant 0 gives "New" and 1 gives "Task_New", while 5 is cut to
    // 1 and -1 is raised to 0. The explicit std::ptrdiff_t is needed because nVariant, 0 and count
    // - 1 are not all of one type and std::clamp could not deduce it.
    std::advance(row, std::clamp<std::ptrdiff_t>(nVariant, 0, count - 1));
    return row->second[std::size_t(nColumn)];
}

// Returns a fresh vector, so a caller may sort it or drop repeats without touching the tables.
// With bStandardSize it lists just the palette table's own commands, not those that GetCommandIcon
// would answer from the main table as a fallback.
std::vector<int> CTheme::GetIconTableCommands(bool bStandardSize)
{
    std::vector<int> commands;
    if (bStandardSize) {
        // Map iteration gives ascending ids, whatever the order of the folder lists above.
        for (const auto& entry : PaletteCommandIcons())
            commands.push_back(entry.first);
    } else {
        // Repeats are kept on purpose of the row count: a command that occurs n times here has the
        // variants 0 to n - 1, so ID_FILE_NEW appears twice in a row.
        for (const auto& entry : MainCommandIcons())
            commands.push_back(entry.first);
    }
    return commands;
}

} // namespace qv
