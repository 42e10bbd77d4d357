/*
 * Turns numeric resource ids into resource paths for icons and cursors, and converts between
 * Windows virtual-key codes and Qt key codes. The path tables are written as rows and runs of
 * names, which are expanded once into two maps while static objects are built. Icon lookups first
 * try a separate map that SetIconLanguage fills for the interface language, then the common one;
 * cursor lookups know no language. The key maps are filled by their Build functions, which the
 * conversion functions call when they find a map empty. An unknown id gives null, an unknown key
 * 0.
 */
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include "Ids/ToolIds.h"

#include <QtCore/QFile>
#include <Qt>

#include <vector>

namespace qv {

namespace {

// One state of an image: its offset from the image's base id and the suffix
// its file name carries.
struct StateSuffix {
    // Offsets may leave gaps: Task_Help uses 0, 1 and 3, so 64305, 64306 and 64308 have paths and
    // 64307 has none.
    int offset;
    // Goes between the picture's name and the extension, so it brings its own underscore.
    const char* suffix;
};
using StateLayout = std::vector<StateSuffix>;

// Toolbar and palette images: white, colour and grey, in two orders.
const StateLayout kA = {{0, "_white"}, {1, "_color"}, {2, "_grey"}};
// The order inside a layout decides which id shows which state. Base id 500 (kA) is
// Console_white.png, while base id 856 (kB) is "Send to Notation App_color.svg". Reordering a
// layout therefore changes the pictures of every row that uses it.
const StateLayout kB = {{0, "_color"}, {1, "_white"}, {2, "_grey"}};
// Console, sub-window and task-window buttons: released, pressed, hovered and
// disabled, in four orders.
const StateLayout kC = {{0, "_down"}, {1, "_up"}, {2, "_grey"}, {3, "_over"}};
// Offset 0 is the released state here but the pressed one in kC: 64733 is minimize_window_up.svg,
// 652 is play_down.svg. Code that adds a state offset to a base id has to know the layout of that
// image.
const StateLayout kD = {{0, "_up"}, {1, "_down"}, {2, "_grey"}, {3, "_over"}};
const StateLayout kE = {{0, "_up"}, {1, "_down"}, {2, "_over"}, {3, "_grey"}};
// Differs from kE in offsets 1 and 2: the hovered picture is 40901 for NewPage (kF) but 64247 for
// Task_CloseWindow (kE).
const StateLayout kF = {{0, "_up"}, {1, "_over"}, {2, "_down"}, {3, "_grey"}};
// A single image, and two ids for one image.
const StateLayout kS = {{0, ""}};
// Both entries carry the same suffix, so the two ids get the same path; 668 and 669 share the
// faderBar picture this way.
const StateLayout kT = {{0, ""}, {1, ""}};

// Images that share a folder, a state layout and an extension: the n-th name
// has the base id first + n * step, and each of its states the base plus the
// state's offset.
struct IconRow {
    int first;
    // The distance between the base ids of neighbouring names, which need not equal the number of
    // states: play and rewind have four states each but start at 652 and 660. It has to be larger
    // than the highest offset in the layout, or the states of one name run into the ids of the
    // next. With a single name n stays 0, so the value has no effect and 0 will do.
    int step;
    StateLayout states;
    const char* directory;
    const char* extension;
    std::vector<const char*> names;
};

// Cursor files named after a run of consecutive ids.
struct CursorRun {
    int first;
    // The position of a name gives its id, first + n, without gaps. A name inserted or removed in
    // the middle shifts the id of each name behind it, so new names belong at the end, provided
    // the ids that follow are free.
    std::vector<const char*> names;
};

// A cursor file whose name is complete except for ".cur"; it gets neither the "_ins" nor the
// "_del" ending that the runs add.
struct WholeCursor {
    int id;
    const char* name;
};

// The delete cursor of a palette tool has the tool's id plus this.
constexpr int kDeleteCursorOffset = 512;
// The file name is appended directly, so the closing slash is needed.
constexpr const char* kCursorDirectory = ":/cursors/palettes/";

// Expands the rows into one map entry per id. A picture whose states lie in different folders or
// under scattered ids takes several rows: the white Undo is 564 in the tools folder, its colour
// and grey states are 565 and 566 in note_editor. No file is looked up here, so a mistyped name
// still gets an entry and shows up only when the image is loaded.
void FillIconMap(std::map<int, std::string>& icons)
{
    // The midi-console buttons live under ":icons/" (no slash after the
    // colon): a valid resource path as well, kept as the images are named.
    const std::vector<IconRow> rows = {
        {132, 0, kS, ":/icons/guch/", ".PNG", {"MOUSE"}},
        {148, 1, kS, ":/icons/", ".png", {"PBComBtU", "PBComBtM", "PBComBtD"}},
        {175, 0, kS, ":/icons/other/", ".PNG", {"BRIGHTNS"}},
        {259, 0, kS, ":/icons/other/", ".png", {"StepRec"}},
        {267, 0, kS, ":/icons/other/", ".svg", {"kara_ball"}},
        {334, 0, kS, ":/icons/other/", ".png", {"arrow"}},
        {366, 0, kS, ":/icons/other/", ".png", {"kara_ball2"}},
        {500, 0, kA, ":/icons/toolbars/", ".png", {"Console"}},
        {504, 4, kA, ":/icons/toolbars/", ".svg", {"Copy", "Cut"}},
        {512, 0, kA, ":/icons/toolbars/input_output/", ".svg", {"New"}},
        {516, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Next Page"}},
        {520, 0, kA, ":/icons/toolbars/input_output/", ".svg", {"Open"}},
        {524, 0, kA, ":/icons/toolbars/", ".svg", {"Paste"}},
        {528, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Back Page"}},
        {532, 0, kA, ":/icons/toolbars/image_editor/", ".svg", {"Print"}},
        {536, 0, kA, ":/icons/toolbars/input_output/", ".svg", {"Recognize"}},
        {540, 4, kA, ":/icons/toolbars/tools/", ".svg", {"Redo", "Reset Workspace"}},
        {548, 4, kA, ":/icons/toolbars/input_output/", ".svg", {"Save", "Scan"}},
        {556, 0, kA, ":/icons/toolbars/tools/", ".svg", {"Tile Windows"}},
        {560, 0, kA, ":/icons/toolbars/image_editor/", ".svg", {"Zoom"}},
        {564, 0, {{0, "_white"}}, ":/icons/toolbars/tools/", ".svg", {"Undo"}},
        {565, 0, {{0, "_color"}, {1, "_grey"}}, ":/icons/toolbars/note_editor/", ".svg", {"Undo"}},
        {568, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Chord Symbols"}},
        {572, 0, kA, ":/icons/toolbars/tools/", ".svg", {"Hidden Objects"}},
        {576, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Lyric Edit"}},
        {580, 0, kA, ":/icons/toolbars/", ".png", {"Tempo"}},
        {584, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Text Edit"}},
        {588, 0, kA, ":/icons/toolbars/", ".png", {"Velocity"}},
        {592, 4, kA, ":/icons/toolbars/tools/", ".svg", {"Auto Beam", "Auto Space"}},
        {600, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Delete"}},
        {604, 0, kA, ":/icons/toolbars/playback/", ".svg", {"Drum Pattern"}},
        {608, 4, kA, ":/icons/toolbars/note_editor/", ".svg", {"Reposition", "Insert"}},
        {616, 0, kA, ":/icons/toolbars/playback/", ".svg", {"Playback Console"}},
        {620, 4, kA, ":/icons/toolbars/note_editor/", ".svg", {"Properties", "Selector"}},
        {628, 4, {{0, "_down_LM"}, {1, "_up_over_LM"}, {2, "_grey_LM"}, {3, "_up_over_LM"}}, ":/icons/toolbars/tools/",
         ".svg", {
            "Voice 1 Overide", "Voice 2 Overide", "Voice 3 Overide", "Voice 4 Overide", "Show Voices"}},
        {648, 0, kA, ":/icons/toolbars/tools/", ".svg", {"All Voices Black"}},
        {652, 8, kC, ":/icons/miniconsole/", ".svg", {"play", "rewind"}},
        {664, 0, kC, ":/icons/miniconsole/", ".svg", {"stop"}},
        {668, 0, kT, ":/icons/miniconsole/", ".svg", {"faderBar"}},
        {670, 0, {{0, "_up"}, {1, "_over"}, {2, "_grey"}}, ":/icons/miniconsole/", ".svg", {"faderKnob"}},
        {673, 0, kA, ":/icons/toolbars/tools/", ".svg", {"NarrowButton"}},
        {677, 0, kA, ":/icons/toolbars/note_editor/", ".svg", {"Transpose"}},
        {681, 0, kA, ":/icons/toolbars/note_editor/", ".png", {"DeleteTrack"}},
        {685, 4, kA, ":/icons/toolbars/playback/", ".svg", {"Karaoke", "Event_List", "View MIDI", "Piano_Roll"}},
        {701, 4, kA, ":/icons/toolbars/", ".png", {"RecordDrumTrack", "RecordNewROZ", "RecordNewTrack",
            "ShuttleToggle"}},
        {717, 0, kA, ":/icons/toolbars/input_output/", ".svg", {"Burn to CD"}},
        {721, 4, kA, ":/icons/toolbars/", ".png", {"Nav_Karaoke", "Nav_MIDI", "Nav_Open", "Nav_Recognize",
            "Nav_Record", "Nav_Scan", "Nav_Score"}},
        {749, 0, kA, ":/icons/toolbars/tools/", ".svg", {"Page Setup"}},
        {753, 0, kA, ":/icons/toolbars/", ".png", {"Nav_Tile"}},
        {757, 0, kA, ":/icons/toolbars/tools/", ".svg", {"Unify Key Time"}},
        {761, 0, kS, ":/icons/midiconsole/", ".svg", {"faderBar"}},
        {765, 4, kA, ":/icons/toolbars/image_editor/", ".svg", {"Adjust Gray", "Delete Page", "Deskew", "Line Width",
            "Erase", "Free Draw", "Invert Color", "Line Draw", "Select Region", "Rotate Left", "Rotate Right",
            "Crop Region"}},
        {813, 0, kA, ":/icons/toolbars/input_output/", ".svg", {"Print Preview"}},
        {817, 4, kA, ":/icons/toolbars/", ".png", {"pp_printer", "pp_hand", "pp_zoom", "pp_pagesetup"}},
        {833, 0, kA, ":/icons/toolbars/print_preview/", ".svg", {"ClosePrintPreview"}},
        {848, 4, kA, ":/icons/toolbars/playback/", ".svg", {"VST Sounds", "Instrument Change"}},
        {856, 0, kB, ":/icons/toolbars/input_output/", ".svg", {"Send to Notation App"}},
        {860, 1, kS, ":/icons/other/", ".png", {"TIFF", "ROZ"}},
        {862, 0, {{0, "_color"}, {1, "_white"}}, ":/icons/other/", ".png", {"macclose"}},
        {866, 4, kA, ":/icons/toolbars/tools/", ".svg", {"Score Structure", "System Manager"}},
        {874, 0, kB, ":/icons/toolbars/", ".png", {"MIDIView"}},
        {886, 0, kA, ":/icons/toolbars/tools/", ".svg", {"Hidden Objects_hidden"}},
        {1024, 4, {{0, "_color"}, {1, "_white"}}, ":/icons/guch/", ".svg", {"guch_dot", "guch_x", "guch_arc",
            "guch_fret", "guch_copy", "guch_paste"}},
        {20754, 0, kS, ":/icons/other/", ".PNG", {"DARKNESS"}},
        {20814, 1, kS, ":/icons/midiconsole/", ".svg", {"option_on", "option_off"}},
        {20817, 2, kS, ":/icons/other/", ".png", {"PBScVTr", "PBScVTh"}},
        {40900, 4, kF, ":/icons/statusbar/", ".png", {"NewPage", "Horizontal", "Vertical", "FacingDouble", "Long"}},
        {41000, 4, kB, ":/icons/palettes/Notes/", ".svg", {"nuta01", "nuta02", "nuta03", "nuta04", "nuta05", "nuta06",
            "nuta07", "nuta09", "nuta10", "nuta11", "nuta13", "nuta12", "nuta14", "nuta15", "nuta16", "nuta17",
            "nuta18", "nuta19"}},
        {41072, 4, kB, ":/icons/palettes/Accidentals/", ".svg", {"nuta20", "nuta21", "nuta22", "nuta23", "nuta24"}},
        {41092, 0, kB, ":/icons/palettes/Notes/", ".svg", {"nuta25"}},
        {41096, 0, kS, ":/icons/palettes/", ".png", {"empty_small"}},
        {41097, 4, kB, ":/icons/palettes/Articulations/", ".svg", {"n01", "n02", "n03", "n04", "n05", "n06", "n07",
            "n08", "n12", "n13", "n14", "n16", "n17", "n18", "n19", "n20"}},
        {41161, 4, kB, ":/icons/palettes/Tuplets/", ".svg", {"rytm01", "rytm02", "rytm03", "rytm04", "rytm05",
            "rytm07", "rytm08"}},
        {41189, 4, kB, ":/icons/palettes/Rests/", ".svg", {"r01", "r02", "r03", "r04", "r05", "r06", "r07", "r08",
            "r09", "r10"}},
        {41229, 4, kB, ":/icons/palettes/Clefs/", ".svg", {"c01", "c02", "c03", "c04", "c05", "c06", "c07", "c08"}},
        {41261, 4, kB, ":/icons/palettes/Ottavas/", ".svg", {"c09", "c10"}},
        {41269, 4, kB, ":/icons/palettes/Clefs/", ".svg", {"c11", "c12"}},
        {41277, 4, kB, ":/icons/palettes/TimeSignatures/", ".svg", {"s01", "s02", "s03", "s04", "s05", "s06", "s07",
            "s08", "s09"}},
        {41313, 4, kB, ":/icons/palettes/KeySignatures/", ".svg", {"s10", "s11", "s12", "s13", "s14", "s15", "s16",
            "s17", "s18", "s19", "s20", "s21", "s22", "s23", "s24"}},
        {41373, 4, kB, ":/icons/palettes/BarlinesRepeats/", ".svg", {"b02", "b03", "b04", "b05", "b06", "b07", "b08",
            "b09", "b12", "b10", "b11", "b13", "b14", "b16", "b17", "b18", "b19", "b20", "b15", "b01"}},
        {41453, 4, kB, ":/icons/palettes/Tempo/", ".svg", {"t01", "t02", "t03", "t04", "t05", "t06", "t07", "t08",
            "t09", "t10", "t11", "t12"}},
        {41501, 4, kB, ":/icons/palettes/Dynamics/", ".svg", {"d01", "d02", "d03", "d04", "d05", "d06", "d07", "d08",
            "d09", "d10", "d11", "d12", "d13", "d14", "d15", "d16", "d17"}},
        {41569, 4, kB, ":/icons/palettes/TextTools/", ".svg", {"tt01", "tt02", "tt04", "tt05", "tt06", "tt07", "tt08",
            "tt09", "tt10", "tt11", "tt12", "tt15", "tt16", "tt18", "tt19", "tt20", "tt21", "tt22", "tt23", "tt24",
            "tt26", "tt27"}},
        {41657, 4, kB, ":/icons/palettes/Expressions/", ".svg", {"tt28", "tt29", "tt30"}},
        {41669, 4, kB, ":/icons/palettes/TextTools/", ".svg", {"tt31", "tt32"}},
        {41677, 0, kB, ":/icons/palettes/Expressions/", ".svg", {"tt33"}},
        {41681, 0, kB, ":/icons/palettes/TextTools/", ".svg", {"tt34"}},
        {41685, 4, kB, ":/icons/palettes/Expressions/", ".svg", {"tt35", "tt37"}},
        {41693, 0, kB, ":/icons/palettes/Tempo/", ".svg", {"t13"}},
        {41697, 3, {{0, "_color"}, {1, "_white"}}, ":/icons/task_window/", ".svg", {"Task_BrowseFiles",
            "Task_ImageEdit", "Task_ImportMidiFile", "Task_MidiScore", "Task_New", "Task_OpenRecent"}},
        {41718, 3, {{0, "_color"}, {1, "_white"}}, ":/icons/task_window/", ".svg", {"Task_Recog", "Task_Scan"}},
        {41724, 0, kB, ":/icons/palettes/Expressions/", ".svg", {"n21"}},
        {41728, 4, kB, ":/icons/palettes/Articulations/", ".svg", {"n22", "n23", "n24", "n25"}},
        {41744, 0, kS, ":/icons/palettes/", ".png", {"empty_large"}},
        {64220, 0, kB, ":/icons/toolbars/tools/", ".svg", {"Page Setup"}},
        {64237, 1, {{0, "_grey"}}, ":/icons/task_window/", ".svg", {"Task_OpenRecent", "Task_BrowseFiles",
            "Task_Recog", "Task_ImageEdit", "Task_Scan", "Task_New", "Task_MidiScore", "Task_ImportMidiFile"}},
        {64245, 0, kE, ":/icons/task_window/", ".svg", {"Task_CloseWindow"}},
        {64249, 0, {{0, "_down"}}, ":/icons/miniconsole/", ".svg", {"faderKnob"}},
        {64250, 4, kE, ":icons/midiconsole/", ".svg", {"btnDefaultTempo", "btnRestoreDefaults", "btnSettings", "arrow"
            }},
        {64266, 0, {{0, "_over"}, {1, "_grey"}}, ":/icons/midiconsole/", ".svg", {"option"}},
        {64276, 4, kC, ":/icons/midiconsole/", ".svg", {"play", "rewind", "stop"}},
        {64290, 2, {{0, "_grey"}}, ":/icons/guch/", ".svg", {"guch_fret", "guch_copy", "guch_dot", "guch_paste",
            "guch_arc", "guch_x"}},
        {64305, 0, {{0, "_color"}, {1, "_white"}, {3, "_grey"}}, ":/icons/task_window/", ".svg", {"Task_Help"}},
        {64333, 4, kA, ":/icons/toolbars/tools/", ".svg", {"NarrowButtonLeft", "NarrowButtonRight"}},
        {64341, 4, kB, ":/icons/palettes/Notes/", ".svg", {"acciaccatura", "appoggiatura"}},
        {64350, 0, kB, ":/icons/palettes/", ".svg", {"openSelector"}},
        {64354, 4, kB, ":/icons/palettes/BarlinesRepeats/", ".svg", {"b08_ls", "b09_ls", "b12_ls", "b10_ls", "b11_ls",
            "b13_ls", "b14_ls", "b15_ls", "b16_ls", "b17_ls", "b18_ls", "b19_ls"}},
        {64402, 4, kB, ":/icons/palettes/Dynamics/", ".svg", {"d01_ls", "d02_ls", "d03_ls", "d04_ls", "d05_ls",
            "d06_ls", "d07_ls", "d08_ls", "d09_ls", "d10_ls", "d11_ls", "d12_ls", "d13_ls", "d14_ls", "d15_ls",
            "d16_ls", "d17_ls"}},
        {64470, 4, kB, ":/icons/palettes/Tempo/", ".svg", {"t01_ls", "t02_ls", "t03_ls", "t04_ls", "t05_ls", "t06_ls",
            "t07_ls", "t08_ls", "t09_ls", "t10_ls", "t11_ls", "t12_ls", "t13_ls"}},
        {64522, 0, kB, ":/icons/palettes/TextTools/", ".svg", {"Rehearsal_Mark"}},
        {64527, 4, kB, ":/icons/palettes/BarlinesRepeats/", ".svg", {"b01_ls", "b02_ls", "b03_ls", "b04_ls", "b05_ls",
            "b06_ls", "b07_ls", "b20_ls"}},
        {64559, 4, kB, ":/icons/palettes/Clefs/", ".svg", {"c01_ls", "c02_ls", "c03_ls", "c04_ls", "c05_ls", "c06_ls",
            "c07_ls", "c08_ls", "c11_ls", "c12_ls"}},
        {64599, 4, kB, ":/icons/palettes/KeySignatures/", ".svg", {"s10_ls", "s11_ls", "s12_ls", "s13_ls", "s14_ls",
            "s15_ls", "s16_ls", "s17_ls", "s18_ls", "s19_ls", "s20_ls", "s21_ls", "s22_ls", "s23_ls", "s24_ls"}},
        {64659, 4, kB, ":/icons/palettes/Ottavas/", ".svg", {"c09_ls", "c10_ls"}},
        {64667, 4, kB, ":/icons/palettes/TimeSignatures/", ".svg", {"s01_ls", "s02_ls", "s03_ls", "s04_ls", "s05_ls",
            "s06_ls", "s07_ls", "s08_ls", "s09_ls"}},
        {64704, 0, kB, ":/icons/palettes/", ".svg", {"LastSelected"}},
        {64708, 0, kB, ":/icons/miniconsole/", ".svg", {"MiniConsole"}},
        {64713, 0, {{0, "_up"}, {1, "_over"}, {2, "_grey"}, {3, "_down"}}, ":/icons/miniconsole/", ".svg", {
            "roundKnob"}},
        {64717, 0, kT, ":/icons/miniconsole/", ".svg", {"faderBarMeasure"}},
        {64720, 0, kB, ":/icons/toolbars/input_output/", ".svg", {"Export to MP3"}},
        {64725, 4, kB, ":/icons/toolbars/input_output/", ".svg", {"Send to Notation App", "XML_Save"}},
        {64733, 4, kD, ":/icons/sub_window/", ".svg", {"minimize_window", "maximize_window", "close_window",
            "restore_window"}},
        {64781, 3, {{0, "_down_DM"}, {1, "_up_over_DM"}, {2, "_grey_DM"}}, ":/icons/toolbars/tools/", ".svg", {
            "Voice 1 Overide", "Voice 2 Overide", "Voice 3 Overide", "Voice 4 Overide"}},
        {64793, 0, {{0, "_down_DM"}, {1, "_up_over_DM"}}, ":/icons/toolbars/tools/", ".svg", {"Show Voices"}},
        {647895, 0, {{0, "_grey_DM"}}, ":/icons/toolbars/tools/", ".svg", {"Show Voices"}},
        {647896, 2, {{0, "_grey"}, {1, "_up_over"}}, ":/icons/statusbar/", ".svg", {"NewPage", "Horizontal",
            "Vertical", "FacingDouble", "Long"}},
        {647909, 4, kC, ":/icons/miniconsole/", ".svg", {"playDM", "rewindDM", "stopDM"}},
        {647921, 4, kC, ":/icons/midiconsole/", ".svg", {"playDM", "rewindDM", "stopDM"}},
        {647933, 4, kD, ":icons/midiconsole/", ".svg", {"btnSettingsDM", "arrowDM"}},
        {647941, 0, kS, ":/icons/midiconsole/", ".svg", {"faderBarDM"}},
        {647942, 0, kE, ":/icons/miniconsole/", ".svg", {"faderKnobDM"}},
        {647946, 0, kD, ":/icons/miniconsole/", ".svg", {"roundKnobDM"}},
        {647950, 2, kT, ":/icons/miniconsole/", ".svg", {"faderBarMeasureDM", "faderBarDM"}},
        {647954, 1, kS, ":/icons/midiconsole/", ".svg", {"option_onDM", "option_offDM", "option_overDM",
            "option_greyDM"}},
        {647974, 3, kB, ":/icons/palettes/Clefs/", ".svg", {"c13", "c13_ls"}},
        {647980, 0, kE, ":icons/midiconsole/", ".svg", {"btnLock"}},
        {647984, 0, kD, ":icons/midiconsole/", ".svg", {"btnLockDM"}},
        {647989, 4, kD, ":/icons/midiconsole/", ".svg", {"faderKnob", "faderKnobDM"}},
        {647998, 4, kD, ":/icons/midiconsole/", ".svg", {"faderKnob_ChannelSlot", "faderKnob_ChannelSlotDM"}},
    };
    // The order of the rows matters only when two of them produce the same id: emplace leaves an
    // existing entry alone, so the earlier row keeps it and the later path is dropped without
    // notice.
    for (const IconRow& row : rows) {
        for (std::size_t n = 0; n < row.names.size(); ++n) {
            // In the row that starts at 504 with step 4, "Cut" is name 1 and has base 508. Its
            // grey state has offset 2, which gives id 510 and the path
            // ":/icons/toolbars/Cut_grey.svg".
            const int base = row.first + int(n) * row.step;
            for (const StateSuffix& state : row.states)
                icons.emplace(base + state.offset,
                              std::string(row.directory) + row.names[n] + state.suffix + row.extension);
        }
    }
}

// Builds the cursor paths from four tables: tools with an insert and a delete cursor, tools with
// just one of the two, and cursors with complete names. As with the icons, the files are not
// checked here; CreateResourceCursor returns null later when the file behind a path does not open.
void FillCursorMap(std::map<int, std::string>& cursors)
{
    // Palette tools: the insert cursor under the tool id, the delete cursor
    // kDeleteCursorOffset above it.
    const std::vector<CursorRun> toolPairs = {
        {ID_TOOL_NOTE_BREVE,
         {"1NN000", "1NN001", "1NN002", "1NN004", "1NN008", "1NN016", "1NN032", "1NN064", "1NN128", "1NCLUST"}},
        {ID_TOOL_TIE, {"1NTIE", "1NTIEMU", "1NACCS", "1NACCSD", "1NACCF", "1NACCFD", "1NACCN"}},
        {ID_TOOL_REST_BREVE, {"1RR000", "1RR001", "1RR002", "1RR004", "1RR008", "1RR016", "1RR032", "1RR064", "1RR128",
            "1RCUSTM",
            "1NDOT", "1NDotDbl", "1AStacc", "1APortat", "1ALegato", "1AAccent", "1AAccInv", "1AFermat", "1ATrill",
            "1AMorden", "1AMorInv", "1ATrem1", "1ATrem2", "1ATrem3", "1ATrem4", "1CTREBL", "1CBASS", "1CMEZZO",
            "1CALTO", "1CTENOR", "1CTREBLA", "1CTREBLB", "1CBASSA", "1CBASSB", "1BSIMPL", "1BDBL", "1BEND", "1BRLEFT",
            "1BRRGHT", "1BRDBL", "1BRDC", "1BRDCAF", "1BRDS", "1BRDCAS", "1BRFine", "1BRSegno", "1BAREPB", "1BAREPE",
            "1ERdsaf", "1ERCoda", "1ERToCod", "1ERMea", "1SC", "1SCX", "1S22", "1S24", "1S34", "1S44", "1S38", "1S68",
            "1SSharp0", "1SSharp1", "1SSharp2", "1SSharp3", "1SSharp4", "1SSharp5", "1SSharp6", "1SSharp7", "1SFlat1",
            "1SFlat2", "1SFlat3", "1SFlat4", "1SFlat5", "1SFlat6", "1SFlat7", "1SCUSTM", "1G23", "1G32", "1G43",
            "1G54", "1G64", "1GMN", "1DHarLft", "1DHarRgt", "1DCresc", "1DDecres", "1Dppp", "1Dpp", "1Dp", "1Dmp",
            "1Dmf", "1Df", "1Dff", "1Dfff", "1EDsfp", "1EDsfz", "1TLento", "1TLargo", "1TAdagio", "1TAndant",
            "1TAllegr", "1TAllegt", "1TPresto", "1TPresti", "1ETRIT", "1ETACCEL", "1ETMARK", "1EText", "1ELyric",
            "1EGuch", "1EPEDP", "1EPEDA", "1EPEDV", "1EPEDN", "1ECIRC01", "1ECIRC02", "1ECIRC03", "1ECIRC04",
            "1ECIRC05", "1ECIRC06", "1ECIRC07", "1ECIRC08", "1ECIRC09", "1ECIRC10", "1EALT8A", "1EALT8B", "1EGRUPP",
            "1EBOWGUP", "1EBOWGDN", "1EBREATH", "1ETDECEL", "1ECPERC", "1Dpppp", "1Dffff", "1AArpgio", "1AGlissndo"}},
        {ID_TOOL_DA_CAPO, {"1br_dc", "1br_ds", "1G72", "1TATempo", "1AExpression", "1AaTrem1", "1AaTrem2", "1AaTrem3",
            "1AaTrem4"}},
        {ID_TOOL_REHEARSAL_MARK, {"1EText", "1CSOPRANO"}},
        {17172, {"2NN008", "2NN016", "2NN032", "2NN064", "2NN128"}},
        {17236, {"3NN008", "3NN016", "3NN032", "3NN064", "3NN128"}},
        {17300, {"4NN008", "4NN016", "4NN032", "4NN064", "4NN128"}},
    };
    // Tools that get an insert cursor and no automatic partner kDeleteCursorOffset higher. A
    // delete cursor for one of them needs its own entry, as the 20011 run has in deleteOnly.
    const std::vector<CursorRun> insertOnly = {
        {18450, {"5NN002", "5NN004", "5NN008", "5NN016", "5NN032", "5NN064", "5NN128"}},
        {19220, {"6NN008", "6NN016", "6NN032", "6NN064", "6NN128"}},
        {19284, {"7NN008", "7NN016", "7NN032", "7NN064", "7NN128"}},
        {19348, {"8NN008", "8NN016", "8NN032", "8NN064", "8NN128"}},
        {ID_TOOL_FORTEPIANO, {"id_ins1_"}},
        {16833, {"1EText"}},
        {20011, {"1ecirc_a", "1ecirc_b", "1ecirc_c", "1ecirc_d", "1ecirc_e", "1ecirc_f", "1ecirc_g", "1ecirc_h",
            "1ecirc_i", "1ecirc_j"}},
    };
    // Upper-case names, while their insert partners above are lower case.
    const std::vector<CursorRun> deleteOnly = {
        {20001, {"1ECIRC_A", "1ECIRC_B", "1ECIRC_C", "1ECIRC_D", "1ECIRC_E", "1ECIRC_F", "1ECIRC_G", "1ECIRC_H",
            "1ECIRC_I", "1ECIRC_J"}},
        {17070, {"1Dfp"}},
    };
    // Single ids outside the runs. Some sit directly behind a run: 19353 follows the five names
    // from 19348, and 20021 follows the ten from 20011. Since the runs are added first, a further
    // name in one of those runs would take the id and the entry here would be ignored.
    const std::vector<WholeCursor> whole = {
        {165, "Paste"},
        {212, "Shape"},
        {219, "PBSelect"},
        {221, "GRCT"},
        {248, "MidiShuttle"},
        {292, "cursor1"},
        {342, "hand1"},
        {343, "hand2"},
        {1024, "BUT_D"},
        {1025, "BUT_X"},
        {1026, "BUT_T1"},
        {1039, "BUT_T2"},
        {ID_TOOL_PROGRAM_CHANGE, "ProgramChange_insUP"},
        {17088, "ProgramChange_delUP"},
        {19353, "SelBmp"},
        {20021, "ProgramChange_insDOWN"},
        {20022, "ProgramChange_delDOWN"},
        {20601, "SArrows"},
        {20602, "DelAny"},
        {20603, "Zoom"},
        {20604, "SHIF"},
        {20605, "ZoomVert"},
        {20606, "ZoomHorz"},
        {20607, "HidSym"},
    };

    // Puts the directory in front and keeps the first path given for an id. The tables are added
    // in the order toolPairs, insertOnly, deleteOnly, whole, and an earlier one wins when ids
    // collide.
    auto add = [&cursors](int id, const std::string& fileName) { cursors.emplace(id, kCursorDirectory + fileName); };
    for (const CursorRun& run : toolPairs) {
        for (std::size_t n = 0; n < run.names.size(); ++n) {
            add(run.first + int(n), std::string(run.names[n]) + "_ins.cur");
            // For 17172 and "2NN008" the insert cursor is 17172 with 2NN008_ins.cur and the delete
            // cursor 17172 + 512 = 17684 with 2NN008_del.cur. Both names come from the same table
            // entry, so they have to match in spelling and case up to the ending.
            add(run.first + int(n) + kDeleteCursorOffset, std::string(run.names[n]) + "_del.cur");
        }
    }
    // Id 18452 is name 2 of the first run and becomes 5NN008_ins.cur.
    for (const CursorRun& run : insertOnly) {
        for (std::size_t n = 0; n < run.names.size(); ++n)
            add(run.first + int(n), std::string(run.names[n]) + "_ins.cur");
    }
    // Here first is already the id of the delete cursor, so no offset is added. The circled
    // letters pair up at a distance of 10, not 512: 20003 is 1ECIRC_C_del.cur and its insert
    // partner 20013 is 1ecirc_c_ins.cur.
    for (const CursorRun& run : deleteOnly) {
        for (std::size_t n = 0; n < run.names.size(); ++n)
            add(run.first + int(n), std::string(run.names[n]) + "_del.cur");
    }
    // These names may contain "_ins" or "_del" themselves, as ProgramChange_insUP does; they are
    // taken as written, so 17088 becomes ProgramChange_delUP.cur.
    for (const WholeCursor& cursor : whole)
        add(cursor.id, std::string(cursor.name) + ".cur");
}

ResourcePathMaps& PathMaps()
{
    // A static inside the function is constructed at the first call. That matters because the maps
    // are filled during static initialisation, when an ordinary static object defined further down
    // would not exist yet.
    static ResourcePathMaps maps;
    return maps;
}

// Filled while static objects are built, so the maps are complete before the
// first window asks for an image.
const bool s_bPathMapsBuilt = (BuildResourcePathMaps(), true);

// Windows virtual-key code to Qt key. Starts empty; BuildVirtualKeyMap fills it, either called
// directly or through the first VirtualKeyToQtKey.
std::map<BYTE, int>& VirtualKeyMap()
{
    static std::map<BYTE, int> map;
    return map;
}

// Qt key to Windows virtual-key code, filled by BuildQtKeyMap in the same way. It is a table of
// its own and not the reverse of VirtualKeyMap, because several keys share a code in each
// direction.
std::map<int, BYTE>& QtKeyMap()
{
    static std::map<int, BYTE> map;
    return map;
}

} // namespace

// Fills each map only while it is empty, so repeated calls cost two checks and leave paths already
// handed out valid. FillIconMap copies the shared layouts kA to kT, which are static objects
// themselves. They have to be constructed before the first call, so s_bPathMapsBuilt must stay
// below them in this file.
void BuildResourcePathMaps()
{
    ResourcePathMaps& maps = PathMaps();
    if (maps.icons.empty())
        FillIconMap(maps.icons);
    if (maps.cursors.empty())
        FillCursorMap(maps.cursors);
}

// Builds the maps if that has not happened yet, so callers need no call order. Icons and cursors
// have separate number ranges: 1024 is guch_dot_color.svg as an icon and BUT_D.cur as a cursor.
const ResourcePathMaps& GetResourcePathMaps()
{
    BuildResourcePathMaps();
    return PathMaps();
}

// The icons of the interface language that have a picture of their own.
std::map<int, std::string>& LanguageIconPaths()
{
    // Holds just the ids whose picture exists for the current language; it stays empty for English
    // and until SetIconLanguage is called.
    static std::map<int, std::string> paths;
    return paths;
}

// Replaces the language's own icon paths by those for strCode, which is the name of a folder
// directly below ":/icons/". It tests for one file per icon id, so it belongs in a change of
// language and not in a drawing path.
void SetIconLanguage(const std::string& strCode)
{
    std::map<int, std::string>& paths = LanguageIconPaths();
    // Clearing first removes the previous language even when the function returns early below. It
    // also destroys the strings behind pointers that FindIconPath returned from this map, so those
    // pointers must not be used after a change of language.
    paths.clear();
    if (strCode.empty() || strCode == "eng")
        return;
    const std::string strRoot = ":/icons/";
    for (const auto& [id, path] : GetResourcePathMaps().icons) {
        // Paths that start with ":icons/", such as those of btnSettings and btnLock, do not match
        // the root. They are skipped and keep their common picture in every language.
        if (path.compare(0, strRoot.size(), strRoot) != 0)
            continue;
        // With the code "deu", ":/icons/toolbars/Cut_grey.svg" becomes
        // ":/icons/deu/toolbars/Cut_grey.svg"; the folders below the root have to be repeated
        // under the language folder.
        std::string strOwn = strRoot + strCode + "/" + path.substr(strRoot.size());
        // An id without a picture for this language gets no entry, and FindIconPath falls back to
        // the common path. The test runs for each state, so a language may replace some states of
        // an image and leave the others.
        if (QFile::exists(QString::fromStdString(strOwn)))
            paths.emplace(id, std::move(strOwn));
    }
}

// The result points into one of the maps and is not the caller's to free. A common path stays
// valid once the maps are built, a language path until the next SetIconLanguage. The id must not
// be cut to 16 bits on its way here, because the table has ids above 65535, for example 647896.
const char* FindIconPath(int nID)
{
    const auto& own = LanguageIconPaths();
    if (const auto found = own.find(nID); found != own.end())
        return found->second.c_str();
    const auto& icons = GetResourcePathMaps().icons;
    const auto found = icons.find(nID);
    return found != icons.end() ? found->second.c_str() : nullptr;
}

// Null for an id without an entry, which CreateResourceCursor takes as "no such cursor". The
// pointer belongs to the cursor map, which is not changed after it has been filled.
const char* FindCursorPath(int nID)
{
    const auto& cursors = GetResourcePathMaps().cursors;
    const auto found = cursors.find(nID);
    return found != cursors.end() ? found->second.c_str() : nullptr;
}

// Fills the map from virtual-key codes to Qt keys. emplace skips codes that are present, so a
// second call changes nothing.
BOOL BuildVirtualKeyMap()
{
    std::map<BYTE, int>& map = VirtualKeyMap();
    for (int i = 0; i < 10; ++i) {
        // The digit row and the keypad end at the same Qt key: 49 and 97 both give Qt::Key_1. The
        // way back through QtKeyToVirtualKey gives 49 for either, so the keypad origin is lost.
        map.emplace(BYTE(48 + i), Qt::Key_0 + i); // digits
        map.emplace(BYTE(96 + i), Qt::Key_0 + i); // numeric keypad: the digit keys
    }
    for (int i = 0; i < 26; ++i)
        map.emplace(BYTE(65 + i), Qt::Key_A + i);
    // Codes 112 to 126 become F1 to F15; this works because both sides number the function keys
    // consecutively.
    for (int i = 0; i < 15; ++i)
        map.emplace(BYTE(112 + i), Qt::Key_F1 + i);
    for (int i = 0; i < 4; ++i)
        map.emplace(BYTE(37 + i), Qt::Key_Left + i); // left, up, right, down
    // Keys without a regular numbering. Code 13 can have only one target and gives Qt::Key_Enter,
    // so a caller that tests the result against Qt::Key_Return finds no match.
    const std::pair<BYTE, int> others[] = {
        {8, Qt::Key_Backspace}, {9, Qt::Key_Tab},          {13, Qt::Key_Enter},       {16, Qt::Key_Shift},
        {17, Qt::Key_Control},  {20, Qt::Key_CapsLock},    {27, Qt::Key_Escape},      {32, Qt::Key_Space},
        {33, Qt::Key_PageUp},   {34, Qt::Key_PageDown},    {35, Qt::Key_End},         {36, Qt::Key_Home},
        {45, Qt::Key_Insert},   {46, Qt::Key_Delete},      {107, Qt::Key_Plus},       {109, Qt::Key_Minus},
        {144, Qt::Key_NumLock}, {186, Qt::Key_Semicolon},  {188, Qt::Key_Comma},      {190, Qt::Key_Period},
        {191, Qt::Key_Slash},   {219, Qt::Key_BracketLeft}, {220, Qt::Key_Backslash}, {221, Qt::Key_BracketRight},
        {222, Qt::Key_QuoteLeft},
    };
    for (const auto& [virtualKey, qtKey] : others)
        map.emplace(virtualKey, qtKey);
    return TRUE;
}

// Fills the map from Qt keys to virtual-key codes, with emplace again making repeated calls
// harmless. Asterisk (106) and Equal (146) are known in this direction only; VirtualKeyToQtKey
// returns 0 for both codes.
BOOL BuildQtKeyMap()
{
    std::map<int, BYTE>& map = QtKeyMap();
    // Digits always get the codes of the digit row, 48 to 57, never the keypad codes 96 to 105.
    for (int i = 0; i < 10; ++i)
        map.emplace(Qt::Key_0 + i, BYTE(48 + i));
    for (int i = 0; i < 26; ++i)
        map.emplace(Qt::Key_A + i, BYTE(65 + i));
    for (int i = 0; i < 15; ++i)
        map.emplace(Qt::Key_F1 + i, BYTE(112 + i));
    // Relies on Qt numbering Left, Up, Right and Down in a row, in the order of the codes 37 to
    // 40.
    for (int i = 0; i < 4; ++i)
        map.emplace(Qt::Key_Left + i, BYTE(37 + i));
    // Braces, not brackets, give the bracket keys; Return and Enter are both 13.
    const std::pair<int, BYTE> others[] = {
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},         {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},     {Qt::Key_Control, 17},    {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},
        {Qt::Key_Space, 32},     {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},
        {Qt::Key_Home, 36},      {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},    {Qt::Key_Asterisk, 106},
        {Qt::Key_Plus, 107},     {Qt::Key_Minus, 109},     {Qt::Key_NumLock, 144},  {Qt::Key_Equal, 146},
        {Qt::Key_Semicolon, 186}, {Qt::Key_Comma, 188},    {Qt::Key_Period, 190},   {Qt::Key_Slash, 191},
        {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BraceRight, 221}, {Qt::Key_QuoteLeft, 222},
    };
    for (const auto& [qtKey, virtualKey] : others)
        map.emplace(qtKey, virtualKey);
    return TRUE;
}

// Returns the map as it stands, without filling it: it is empty until BuildVirtualKeyMap or a
// first VirtualKeyToQtKey has run.
const std::map<BYTE, int>& GetVirtualKeyMap()
{
    return VirtualKeyMap();
}

// Likewise empty until BuildQtKeyMap or a first QtKeyToVirtualKey has run.
const std::map<int, BYTE>& GetQtKeyMap()
{
    return QtKeyMap();
}

int VirtualKeyToQtKey(UINT nVirtualKey)
{
    // 222 is the highest code in the map. The limit has to come before the cast to BYTE below,
    // which would turn 321 into 65 and report the A key. A new entry with a higher code needs a
    // higher limit too.
    if (nVirtualKey > 222)
        return 0;
    if (VirtualKeyMap().empty())
        BuildVirtualKeyMap();
    // 0 stands for "no Qt key", since no entry has 0 as its target.
    const auto found = VirtualKeyMap().find(BYTE(nVirtualKey));
    return found != VirtualKeyMap().end() ? found->second : 0;
}

BYTE QtKeyToVirtualKey(int nQtKey)
{
    // The cast to unsigned makes negative values huge, so they fail the test as well. Qt's
    // modifier bits start just above this limit: Shift (0x2000000) combined with Key_A is
    // rejected, so callers have to pass the bare key without modifiers.
    if (unsigned(nQtKey) > 0x1FFFFFFu)
        return 0;
    // Filled on the first valid request, so callers need not call BuildQtKeyMap themselves.
    if (QtKeyMap().empty())
        BuildQtKeyMap();
    const auto found = QtKeyMap().find(nQtKey);
    // 0 also covers Qt keys within the limit that have no entry, so a caller has to check for it
    // before using the result as a key code.
    return found != QtKeyMap().end() ? found->second : 0;
}

} // namespace qv
