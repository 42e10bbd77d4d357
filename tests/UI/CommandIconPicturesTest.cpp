// The pictures of the resource bundle against the icon map and the theme's
// icon tables: every id that should have a picture has one, of the size of
// the place it is shown in, in every state of both themes.
#include "UI/Theme.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <set>

namespace qv {
namespace {

// Ids of the tables that have no file in the icon map: their buttons show
// nothing. (The 30 x 30 time signatures 64693 and 64695 to 64701 have files.)
const std::set<int> kIdsWithoutPicture = {878, 879, 880, 882, 883, 884};

// An id with no path gives a default QSize, which is invalid (-1 x -1), and so does a file the
// reader can't make out. Callers can therefore treat both as no picture by asking isValid or by
// comparing with an expected size. The reader is asked for the size alone, so the test doesn't
// hold a decoded image per id.
QSize IconPictureSize(int nId)
{
    const char* pPath = FindIconPath(nId);
    if (pPath == nullptr)
        return {};
    QImageReader reader(QString::fromUtf8(pPath));
    return reader.size();
}

TEST(CommandIconPictures, EveryFileOfTheIconMapIsAPicture)
{
    // Several ids may share a file, so the paths go through a set: the count below is of distinct
    // files, not of ids, and a file is loaded once.
    std::set<std::string> paths;
    for (const auto& [id, path] : GetResourcePathMaps().icons)
        paths.insert(path);
    // An exact count, so a picture added to the map or dropped from it fails here until the number
    // is changed too.
    EXPECT_EQ(paths.size(), 1340u);
    for (const std::string& path : paths) {
        const QString strPath = QString::fromStdString(path);
        // A missing file ends the test at once, while a file that exists but doesn't decode is
        // reported and the loop goes on.
        ASSERT_TRUE(QFile::exists(strPath)) << path;
        const QImage image(strPath);
        EXPECT_FALSE(image.isNull()) << path;
        EXPECT_GT(image.width() * image.height(), 0) << path;
    }
}

TEST(CommandIconPictures, EveryCommandHasItsPictureInEveryState)
{
    for (const bool bStandardSize : {false, true}) {
        const std::vector<int> rows = CTheme::GetIconTableCommands(bStandardSize);
        // The counts start anew for each of the two tables, since the map is declared inside the
        // loop over them.
        std::map<int, int> variants;
        for (const int command : rows) {
            // A command may stand in several rows, and its variant is the number of its rows met
            // before. A command in rows 3 and 9 gets variant 0 and then 1, because operator[]
            // starts a new entry at 0.
            const int variant = variants[command]++;
            // Invalid until a column of this row has a picture. Sizes are compared within a row,
            // so different commands may differ in size.
            QSize first;
            for (int column = 0; column < 8; ++column) {
                const int id = CTheme::GetCommandIcon(command, column, variant, bStandardSize);
                // A missing path is accepted for the listed ids alone. The column is then skipped
                // without touching the size, so a row whose column 0 has no picture is measured
                // from the next column that has one.
                if (FindIconPath(id) == nullptr) {
                    EXPECT_TRUE(kIdsWithoutPicture.count(id)) << "command " << command << " id " << id;
                    continue;
                }
                const QSize size = IconPictureSize(id);
                // The id has a path here, so an invalid size means an unreadable file.
                ASSERT_TRUE(size.isValid()) << "command " << command << " column " << column << " id " << id;
                if (!first.isValid())
                    first = size;
                EXPECT_EQ(size, first) << "command " << command << " column " << column;
            }
        }
    }
}

// One row of a table and the size its pictures must have in all eight columns.
struct IconSizeCase {
    int command;
    // Counted from 0 among the rows of the same command, as the test above counts them.
    int variant;
    // Chooses the table, as bStandardSize does above. The 30 x 30 cases are the ones that set it.
    bool standard;
    QSize size;
};

// The places the Parts fix: ribbon buttons, the undo and redo groups and the
// scroll arrows, 30 x 30 palette buttons, status-bar buttons, the mini
// console's transport buttons, and the combo box's 8 x 6 arrow.
const IconSizeCase kIconSizeCases[] = {
    {ID_FILE_OPEN, 0, false, {44, 44}}, {ID_FILE_SAVE, 0, false, {44, 44}}, {ID_SCAN, 0, false, {44, 44}},
    {ID_RECOGNITION, 0, false, {44, 44}}, {ID_PAGE_SETUP, 0, false, {44, 44}}, {ID_PRINT_PREVIEW, 0, false, {44, 44}},
    {ID_FILE_PRINT, 0, false, {44, 44}}, {ID_FILE_NEW, 0, false, {44, 44}}, {ID_PREV_PAGE, 0, false, {44, 44}},
    {ID_NEXT_PAGE, 0, false, {44, 44}}, {ID_EXPORT_MUSICXML, 0, false, {44, 44}}, {ID_EXPORT_AUDIO, 0, false, {44, 44}},
    {ID_MODE_PROPERTIES, 0, false, {44, 44}}, {ID_MODE_SELECT, 0, false, {44, 44}},
    {ID_PLAYBACK_CONSOLE, 0, false, {44, 44}}, {ID_MINI_CONSOLE, 0, false, {44, 44}},
    {ID_MODE_INSERT, 0, false, {44, 44}}, {ID_MODE_DELETE_BY_GROUP, 0, false, {44, 44}},
    {ID_TRANSPOSE, 0, false, {44, 44}}, {ID_VOICE_VISIBILITY, 0, false, {44, 44}},
    {ID_VOICE_COLOUR, 0, false, {44, 44}}, {ID_HIDDEN_SYMBOLS, 0, false, {44, 44}}, {ID_TOOL_TEXT, 0, false, {44, 44}},
    {ID_TOOL_LYRIC, 0, false, {44, 44}}, {ID_TOOL_GUITAR_CHORD, 0, false, {44, 44}}, {ID_ZOOM_TOOL, 0, false, {44, 44}},
    {ID_MODE_HAND, 0, false, {44, 44}}, {ID_SCORE_STRUCTURE, 0, false, {44, 44}},
    {ID_SYSTEM_MANAGER, 0, false, {44, 44}}, {ID_UNIFY_SIGNATURES, 0, false, {44, 44}},
    {ID_AUTO_SPACING, 0, false, {44, 44}}, {ID_AUTO_BEAMING, 0, false, {44, 44}}, {ID_KARAOKE_VIEW, 0, false, {44, 44}},
    {ID_PROGRAM_CHANGE, 0, false, {44, 44}}, {ID_AUTOMATIC_DRUM_TRACK, 0, false, {44, 44}},
    {ID_PIANO_ROLL, 0, false, {44, 44}}, {ID_MIDI_OVERVIEW, 0, false, {44, 44}}, {ID_EVENT_LIST, 0, false, {44, 44}},
    {ID_VST_EDITOR, 0, false, {44, 44}}, {ID_ROTATE_LEFT, 0, false, {44, 44}}, {ID_ROTATE_RIGHT, 0, false, {44, 44}},
    {ID_IMAGE_TOOL_SELECTION, 0, false, {44, 44}}, {ID_CROP, 0, false, {44, 44}},
    {ID_IMAGE_TOOL_DESKEW, 0, false, {44, 44}}, {ID_INVERT, 0, false, {44, 44}}, {ID_DELETE_PAGE, 0, false, {44, 44}},
    {ID_IMAGE_TOOL_BRUSH, 0, false, {44, 44}}, {ID_IMAGE_TOOL_LINE, 0, false, {44, 44}},
    {ID_LINE_WIDTH, 0, false, {44, 44}}, {ID_PEN_TOGGLE, 0, false, {44, 44}}, {ID_CONVERT_TO_BW, 0, false, {44, 44}},
    {ID_MAIN_VIEW, 0, false, {44, 44}}, {33162, 0, false, {44, 44}}, {647958, 0, false, {44, 44}},
    {647906, 0, false, {44, 44}}, {ID_EDIT_UNDO, 0, false, {33, 45}}, {ID_EDIT_REDO, 0, false, {33, 45}},
    {ID_UNDO_LIST, 0, false, {15, 45}}, {ID_REDO_LIST, 0, false, {15, 45}}, {647965, 0, false, {15, 45}},
    {647966, 0, false, {15, 45}}, {ID_TOOL_REPEAT_LAST_MEASURE, 0, true, {30, 30}},
    {ID_TOOL_TREBLE_CLEF, 0, true, {30, 30}}, {ID_TOOL_TIME_6_8, 0, true, {30, 30}},
    {ID_SYMBOL_SELECTION, 0, true, {30, 30}}, {ID_ADD_EMPTY_PAGES, 0, false, {30, 20}},
    {ID_PAGE_VIEW_LONG, 0, false, {30, 20}}, {ID_TRANSPORT_PLAY, 0, false, {29, 27}},
    {ID_TRANSPORT_REWIND, 0, false, {29, 27}}, {647967, 0, false, {8, 6}},
};

TEST(CommandIconPictures, PicturesFitTheirButtons)
{
    for (const IconSizeCase& c : kIconSizeCases) {
        // No id is excused here: a missing picture comes back as -1 x -1, which equals none of the
        // sizes in the cases.
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(IconPictureSize(CTheme::GetCommandIcon(c.command, column, c.variant, c.standard)), c.size)
                << "command " << c.command << " column " << column;
    }
}

TEST(CommandIconPictures, SliderAndTitleBarPictures)
{
    // Both themes are asked through a CTheme pointer. The casts in the loop give the braced list
    // one element type, which couldn't be deduced from two different pointer types.
    const CLightTheme light;
    const CDarkTheme dark;
    // The handles have the sizes the mini console gives its sliders.
    for (const CTheme* pTheme : {static_cast<const CTheme*>(&light), static_cast<const CTheme*>(&dark)}) {
        for (int index = 2; index <= 5; ++index) {
            EXPECT_EQ(IconPictureSize(pTheme->GetSliderImageId(kSliderMiniConsoleFader, index)), QSize(29, 20)) << index;
            EXPECT_EQ(IconPictureSize(pTheme->GetSliderImageId(kSliderMiniConsolePosition, index)), QSize(14, 14))
                << index;
            // The other console's handles have no fixed size here; a readable picture is enough.
            EXPECT_TRUE(IconPictureSize(pTheme->GetSliderImageId(kSliderConsoleScrollBar, index)).isValid()) << index;
            EXPECT_TRUE(IconPictureSize(pTheme->GetSliderImageId(kSliderConsoleChannelFader, index)).isValid()) << index;
        }
        // The groove has an index of its own outside the handle loop, so it is checked once per
        // image kind and theme.
        for (const int image : {kSliderMiniConsoleFader, kSliderMiniConsolePosition, kSliderConsoleScrollBar,
                                kSliderConsoleChannelFader})
            EXPECT_TRUE(IconPictureSize(pTheme->GetSliderImageId(image, kSliderGroove)).isValid()) << image;
    }
    // Both ends belong to the range, which makes 16 pictures. They are named by id and not through
    // a theme, hence the place outside the theme loop.
    for (int id = 64733; id <= 64748; ++id)
        EXPECT_EQ(IconPictureSize(id), QSize(30, 28)) << id;
}

// One sheet of every picture of the icon map, for a person to look at: each
// picture at its own size on a light cell, white and dark-theme pictures on a
// dark one, in the order of their paths.
TEST(CommandIconPictures, ContactSheet)
{
    // Keyed by path, so a file shared by several ids gets one cell and the walk below is in path
    // order.
    std::map<std::string, int> pictures;
    for (const auto& [id, path] : GetResourcePathMaps().icons)
        pictures.emplace(path, id);
    constexpr int kCell = 72;
    constexpr int kColumns = 40;
    // Rounded up so that a part-filled last row has room: 1340 pictures give (1340 + 39) / 40 = 34
    // rows.
    const int rows = (int(pictures.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * kCell, QImage::Format_RGB32);
    sheet.fill(QColor("#ffffff"));
    QPainter painter(&sheet);
    int index = 0;
    for (const auto& [path, id] : pictures) {
        const QString strPath = QString::fromStdString(path);
        const QImage image(strPath);
        // Cells fill row by row: index 85 is column 5 of row 2, at x 360 and y 144.
        const QRect cell((index % kColumns) * kCell, (index / kColumns) * kCell, kCell, kCell);
        const bool bOnDark = strPath.contains("_white") || strPath.contains("DM") || strPath.contains("_down");
        // One pixel is left free on each side, so neighbouring cells are parted by a white line
        // two pixels wide.
        painter.fillRect(cell.adjusted(1, 1, -1, -1), QColor(bOnDark ? "#3a3a3a" : "#ececec"));
        QImage shown = image;
        // Pictures over 68 pixels either way are shrunk with their proportions kept, 136 x 34 to
        // 68 x 17; smaller ones are not enlarged.
        if (shown.width() > kCell - 4 || shown.height() > kCell - 4)
            shown = shown.scaled(kCell - 4, kCell - 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(cell.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        ++index;
    }
    // Drawing is finished before the sheet is written out.
    painter.end();
    const QString strFolder = QCoreApplication::applicationDirPath() + "/../artefacts";
    // Makes missing parent folders too and is content with a folder that exists; a failure shows
    // in the save below.
    QDir().mkpath(strFolder);
    EXPECT_TRUE(sheet.save(strFolder + "/IconContactSheet.png"));
}

} // namespace
} // namespace qv
