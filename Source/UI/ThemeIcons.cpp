// The command-icon tables of the theme: for every command the icons of the
// four button states in the light theme (columns 0 to 3) and the dark theme
// (columns 4 to 7). Both themes share the tables; a theme only picks the column.
#include "UI/Theme.h"

#include "Ids/CommandIds.h"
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
    int command;
    const char* stem;
};

struct StemIconFolder {
    const char* directory;
    const char* extension;
    std::initializer_list<StemIconRow> rows;
};

struct FixedIconRow {
    int command;
    CommandIconRow icons;
};

// The icon resource id of each file of the icon map (the lowest id where
// several ids share one file).
const std::map<std::string, int>& IconIdsByPath()
{
    static const std::map<std::string, int> s_ids = [] {
        std::map<std::string, int> ids;
        for (const auto& [id, path] : GetResourcePathMaps().icons)
            ids.emplace(path, id);
        return ids;
    }();
    return s_ids;
}

int IconIdOfFile(const std::string& path)
{
    const auto& ids = IconIdsByPath();
    const auto found = ids.find(path);
    return found != ids.end() ? found->second : 0;
}

CommandIconRow StemRow(const char* directory, const char* stem, const char* extension)
{
    const std::string base = std::string(directory) + stem;
    const int c = IconIdOfFile(base + "_color" + extension);
    const int w = IconIdOfFile(base + "_white" + extension);
    const int g = IconIdOfFile(base + "_grey" + extension);
    return {c, c, w, g, w, w, w, g};
}

template <typename Table>
void AddStemFolders(Table& table, std::initializer_list<StemIconFolder> folders)
{
    for (const StemIconFolder& folder : folders) {
        for (const StemIconRow& row : folder.rows)
            table.emplace(row.command, StemRow(folder.directory, row.stem, folder.extension));
    }
}

constexpr const char* kIconSvg = ".svg";
constexpr const char* kIconPng = ".png";

// Several rows a command: the ribbon's icon first, the task window's or the
// text-tool palette's after it.
using MainIconTable = std::multimap<int, CommandIconRow>;

const MainIconTable& MainCommandIcons()
{
    static const MainIconTable s_table = [] {
        MainIconTable table;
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
                {ID_MODE_DELETE_BY_GROUP, "Delete"}, {ID_TRANSPOSE, "Transpose"}, {16529, "Text Edit"},
                {16530, "Lyric Edit"}, {16531, "Chord Symbols"}}},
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
                {16447, "c01"}, {16447, "c01"}, {16452, "c05"}, {16453, "c06"}, {16448, "c02"}, {16454, "c07"},
                {16455, "c08"}, {16450, "c03"}, {16451, "c11"}, {16449, "c12"}, {16578, "c13"}}},
            {":/icons/palettes/Ottavas/", kIconSvg, {{16546, "c09"}, {16546, "c09"}, {16547, "c10"}}},
            {":/icons/palettes/TimeSignatures/", kIconSvg, {
                {16479, "s06"}, {16474, "s01"}, {16475, "s02"}, {16476, "s03"}, {16477, "s04"}, {16478, "s05"},
                {16479, "s06"}, {16480, "s07"}, {16481, "s08"}, {16497, "s09"}}},
            {":/icons/palettes/KeySignatures/", kIconSvg, {
                {16490, "s11"}, {16482, "s10"}, {16483, "s12"}, {16484, "s14"}, {16485, "s16"}, {16486, "s18"},
                {16487, "s20"}, {16488, "s22"}, {16489, "s24"}, {16490, "s11"}, {16491, "s13"}, {16492, "s15"},
                {16493, "s17"}, {16494, "s19"}, {16495, "s21"}, {16496, "s23"}}},
            {":/icons/palettes/BarlinesRepeats/", kIconSvg, {
                {16456, "b20"}, {16457, "b01"}, {16459, "b02"}, {16460, "b03"}, {16461, "b04"}, {16458, "b05"},
                {16468, "b06"}, {16469, "b07"}, {16473, "b08"}, {16467, "b16"}, {16465, "b09"}, {16463, "b10"},
                {16470, "b11"}, {16462, "b12"}, {16464, "b13"}, {16559, "b14"}, {16560, "b15"}, {16467, "b16"},
                {16466, "b17"}, {16471, "b18"}, {16472, "b19"}}},
            {":/icons/palettes/Notes/", kIconSvg, {
                {16403, "nuta04"}, {16400, "nuta01"}, {16401, "nuta02"}, {16402, "nuta03"}, {16403, "nuta04"},
                {16404, "nuta05"}, {16405, "nuta06"}, {16406, "nuta07"}, {16407, "nuta09"}, {16408, "nuta10"},
                {16409, "nuta11"}, {16410, "nuta12"}, {16410, "nuta12"}, {16412, "nuta13"}, {16411, "nuta14"},
                {16413, "nuta15"}, {16574, "acciaccatura"}, {16575, "appoggiatura"}, {16432, "nuta16"},
                {16432, "nuta16"}, {16433, "nuta17"}, {16415, "nuta19"}, {16414, "nuta18"}, {16415, "nuta19"},
                {16421, "nuta25"}}},
            {":/icons/palettes/Rests/", kIconSvg, {
                {16425, "r05"}, {16431, "r01"}, {16422, "r02"}, {16423, "r03"}, {16424, "r04"}, {16425, "r05"},
                {16426, "r06"}, {16427, "r07"}, {16428, "r08"}, {16429, "r09"}, {16430, "r10"}}},
            {":/icons/palettes/Tuplets/", kIconSvg, {
                {16499, "rytm02"}, {16498, "rytm01"}, {16499, "rytm02"}, {16500, "rytm03"}, {16501, "rytm04"},
                {16502, "rytm05"}, {16561, "rytm07"}, {16503, "rytm08"}}},
            {":/icons/palettes/Accidentals/", kIconSvg, {
                {16416, "nuta20"}, {16416, "nuta20"}, {16417, "nuta21"}, {16418, "nuta22"}, {16419, "nuta23"},
                {16420, "nuta24"}, {16416, "nuta20"}, {16418, "nuta22"}, {16420, "nuta24"}}},
            {":/icons/palettes/Articulations/", kIconSvg, {
                {16436, "n01"}, {16548, "n02"}, {16439, "n03"}, {16434, "n04"}, {16435, "n05"}, {16437, "n06"},
                {16438, "n07"}, {16440, "n08"}, {16441, "n12"}, {16441, "n12"}, {16442, "n13"}, {16443, "n14"},
                {16443, "n14"}, {16444, "n16"}, {16445, "n17"}, {16446, "n18"}, {16564, "n22"}, {16565, "n23"},
                {16566, "n24"}, {16567, "n25"}, {16556, "n19"}, {16557, "n20"}}},
            {":/icons/palettes/Expressions/", kIconSvg, {
                {16563, "n21"}, {16534, "tt28"}, {16535, "tt37"}, {16532, "tt35"}, {16533, "tt33"},
                {16549, "tt29"}, {16550, "tt30"}}},
            {":/icons/palettes/Tempo/", kIconSvg, {
                {16528, "t12"}, {16522, "t05"}, {16518, "t01"}, {16519, "t02"}, {16520, "t03"}, {16521, "t04"},
                {16522, "t05"}, {16523, "t06"}, {16524, "t07"}, {16525, "t08"}, {16562, "t13"}, {16527, "t10"},
                {16527, "t10"}, {16552, "t11"}, {16526, "t09"}}},
            {":/icons/palettes/Dynamics/", kIconSvg, {
                {16504, "d16"}, {16505, "d17"}, {16506, "d01"}, {16507, "d02"}, {16513, "d10"}, {16555, "d13"},
                {16515, "d12"}, {16514, "d11"}, {16513, "d10"}, {16512, "d09"}, {16558, "d08"}, {16511, "d07"},
                {16510, "d06"}, {16509, "d05"}, {16508, "d04"}, {16554, "d03"}, {16516, "d14"}, {16517, "d15"}}},
            {":/icons/palettes/TextTools/", kIconSvg, {
                {16529, "tt01"}, {16530, "tt02"}, {16531, "tt31"}, {ID_MODE_NUDGE, "tt32"}, {16577, "Rehearsal_Mark"},
                {16536, "tt04"}, {16536, "tt04"}, {16537, "tt06"}, {16538, "tt08"}, {16539, "tt10"},
                {16540, "tt12"}, {16541, "tt16"}, {16542, "tt19"}, {16543, "tt21"}, {16544, "tt23"},
                {16545, "tt26"}, {16551, "tt34"}}},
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
        for (const FixedIconRow& row : fixedRows)
            table.emplace(row.command, row.icons);
        return table;
    }();
    return s_table;
}

// One row a command (the first row of a command counts): the icons of the
// 30 x 30 palette buttons, whose files carry "_ls".
using PaletteIconTable = std::map<int, CommandIconRow>;

const PaletteIconTable& PaletteCommandIcons()
{
    static const PaletteIconTable s_table = [] {
        PaletteIconTable table;
        AddStemFolders(table, {
            {":/icons/palettes/BarlinesRepeats/", kIconSvg, {
                {16473, "b08_ls"}, {16467, "b16_ls"}, {16465, "b09_ls"}, {16463, "b10_ls"}, {16470, "b11_ls"},
                {16462, "b12_ls"}, {16464, "b13_ls"}, {16559, "b14_ls"}, {16560, "b15_ls"}, {16467, "b16_ls"},
                {16466, "b17_ls"}, {16471, "b18_ls"}, {16472, "b19_ls"}, {16456, "b20_ls"}, {16457, "b01_ls"},
                {16459, "b02_ls"}, {16460, "b03_ls"}, {16461, "b04_ls"}, {16458, "b05_ls"}, {16468, "b06_ls"},
                {16469, "b07_ls"}}},
            {":/icons/palettes/Dynamics/", kIconSvg, {
                {16504, "d16_ls"}, {16505, "d17_ls"}, {16506, "d01_ls"}, {16507, "d02_ls"}, {16513, "d10_ls"},
                {16555, "d13_ls"}, {16515, "d12_ls"}, {16514, "d11_ls"}, {16513, "d10_ls"}, {16512, "d09_ls"},
                {16558, "d08_ls"}, {16511, "d07_ls"}, {16510, "d06_ls"}, {16509, "d05_ls"}, {16508, "d04_ls"},
                {16554, "d03_ls"}, {16516, "d14_ls"}, {16517, "d15_ls"}}},
            {":/icons/palettes/Tempo/", kIconSvg, {
                {16528, "t12_ls"}, {16522, "t05_ls"}, {16518, "t01_ls"}, {16519, "t02_ls"}, {16520, "t03_ls"},
                {16521, "t04_ls"}, {16522, "t05_ls"}, {16523, "t06_ls"}, {16524, "t07_ls"}, {16525, "t08_ls"},
                {16562, "t13_ls"}, {16527, "t10_ls"}, {16527, "t10_ls"}, {16552, "t11_ls"}, {16526, "t09_ls"}}},
            {":/icons/palettes/Clefs/", kIconSvg, {
                {16447, "c01_ls"}, {16452, "c05_ls"}, {16453, "c06_ls"}, {16448, "c02_ls"}, {16454, "c07_ls"},
                {16455, "c08_ls"}, {16450, "c03_ls"}, {16451, "c11_ls"}, {16449, "c12_ls"}, {16578, "c13_ls"}}},
            {":/icons/palettes/Ottavas/", kIconSvg, {{16546, "c09_ls"}, {16547, "c10_ls"}}},
            {":/icons/palettes/TimeSignatures/", kIconSvg, {
                {16474, "s01_ls"}, {16475, "s02_ls"}, {16476, "s03_ls"}, {16477, "s04_ls"}, {16478, "s05_ls"},
                {16479, "s06_ls"}}},
        });
        // Three time signatures whose grey (and, for two, all) ids have no file.
        table.emplace(16480, CommandIconRow{64691, 64691, 64692, 64693, 64692, 64692, 64692, 64693});
        table.emplace(16481, CommandIconRow{64695, 64695, 64696, 64697, 64696, 64696, 64696, 64697});
        table.emplace(16497, CommandIconRow{64699, 64699, 64700, 64701, 64700, 64700, 64700, 64701});
        AddStemFolders(table, {
            {":/icons/palettes/KeySignatures/", kIconSvg, {
                {16482, "s10_ls"}, {16483, "s12_ls"}, {16484, "s14_ls"}, {16485, "s16_ls"}, {16486, "s18_ls"},
                {16487, "s20_ls"}, {16488, "s22_ls"}, {16489, "s24_ls"}, {16490, "s11_ls"}, {16491, "s13_ls"},
                {16492, "s15_ls"}, {16493, "s17_ls"}, {16494, "s19_ls"}, {16495, "s21_ls"}, {16496, "s23_ls"}}},
        });
        return table;
    }();
    return s_table;
}

} // namespace

int CTheme::GetCommandIcon(int nCommandId, int nColumn, int nVariant, bool bStandardSize)
{
    if (nColumn < 0 || nColumn >= 8)
        return 0;
    if (bStandardSize) {
        const PaletteIconTable& palette = PaletteCommandIcons();
        const auto found = palette.find(nCommandId);
        if (found != palette.end())
            return found->second[std::size_t(nColumn)];
    }
    const MainIconTable& table = MainCommandIcons();
    const auto [first, last] = table.equal_range(nCommandId);
    if (first == last)
        return 0;
    const auto count = std::distance(first, last);
    auto row = first;
    std::advance(row, std::clamp<std::ptrdiff_t>(nVariant, 0, count - 1));
    return row->second[std::size_t(nColumn)];
}

std::vector<int> CTheme::GetIconTableCommands(bool bStandardSize)
{
    std::vector<int> commands;
    if (bStandardSize) {
        for (const auto& entry : PaletteCommandIcons())
            commands.push_back(entry.first);
    } else {
        for (const auto& entry : MainCommandIcons())
            commands.push_back(entry.first);
    }
    return commands;
}

} // namespace qv
