// Finding a palette tool by typing part of its name: the table, the matches
// the field lists (any case, in table order) and what choosing one does.
#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/MDITestKit.h"
#include "UI/Palettes/ToolSearch.h"
#include "UI/Palettes/ToolSearchWidget.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCompleter>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

namespace qv {
namespace {

// The keys of the field's present matches, in the popup's order.
QStringList ToolSearchMatches(CToolSearchWidget& widget, const QString& strTyped)
{
    widget.GetLineEdit()->setText(strTyped);
    QStringList keys;
    QCompleter* pCompleter = widget.GetCompleter();
    for (int i = 0; pCompleter->setCurrentRow(i); ++i)
        keys << pCompleter->currentIndex().data(CToolSearchItem::kKeyRole).toString();
    return keys;
}

TEST(ToolSearch, TheTableIsOneArrayOfPaletteToolsInItsOrderThenMidiToRoz)
{
    const std::vector<ToolSearchEntry>& entries = GetToolSearchEntries();
    ASSERT_EQ(entries.size(), 167u);
    EXPECT_EQ(&entries, &GetToolSearchEntries());
    EXPECT_EQ(entries.front().strKey, QString("palette accidental sharp"));
    EXPECT_EQ(entries.front().nCommand, ID_TOOL_SHARP);
    EXPECT_EQ(entries[165].strKey, QString("palette rhytmic group custom n/m"));
    EXPECT_EQ(entries[165].nCommand, ID_TOOL_CUSTOM_TUPLET);
    EXPECT_EQ(entries.back().strKey, QString("convert midi to roz score"));
    EXPECT_EQ(entries.back().nCommand, ID_CONVERT_MIDI_TO_ROZ);
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        EXPECT_GE(entries[i].nCommand, ID_TOOL_NOTE_BREVE) << entries[i].strKey.toStdString();
}

TEST(ToolSearch, MatchesIgnoreCaseAndKeepTheTableOrder)
{
    test::CMainWindowScope shared(test::SharedMainWindow());
    GetCommandRegistry();
    CToolSearchModel model;
    ASSERT_EQ(model.rowCount(), 167);
    CToolSearchWidget widget;
    widget.SetModel(&model);
    EXPECT_EQ(ToolSearchMatches(widget, "key flat 3"), QStringList({"palette signature key flat 3"}));
    EXPECT_EQ(ToolSearchMatches(widget, "MIDI to ROZ"), QStringList({"convert midi to roz score"}));
    const QStringList sharps = ToolSearchMatches(widget, "sharp");
    EXPECT_EQ(ToolSearchMatches(widget, "SHARP"), sharps);
    EXPECT_EQ(ToolSearchMatches(widget, "ShArP"), sharps);
    // The sharp and double sharp as accidentals, the seven sharp keys, then
    // the sharp as a note accidental and the double sharp's key again.
    ASSERT_EQ(sharps.size(), 2 + 7 + 2);
    EXPECT_EQ(sharps[10], QString("palette accidental sharp double"));
    EXPECT_EQ(sharps[0], QString("palette accidental sharp"));
    EXPECT_EQ(sharps[2], QString("palette signature key sharp 1"));
    // The row shows the command's prompt and keeps its id.
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data(CToolSearchItem::kCommandRole).toInt(), ID_TOOL_SHARP);
    EXPECT_FALSE(first.data(Qt::DisplayRole).toString().isEmpty());
}

TEST(ToolSearch, ChoosingAMatchTriggersTheToolAndLetsTheFocusGo)
{
    test::CMainWindowScope shared(test::SharedMainWindow());
    QVQtAction* pAction = GetCommandRegistry().FindAction(ID_TOOL_KEY_3_FLATS);
    ASSERT_NE(pAction, nullptr);
    // Tests before this one may leave the shared window in a state where the
    // tool is disabled, and a disabled action does not trigger.
    pAction->setEnabled(true);
    int nTriggered = 0;
    const QMetaObject::Connection counting =
        QObject::connect(pAction, &QAction::triggered, [&nTriggered] { ++nTriggered; });
    CToolSearchModel model;
    CToolSearchWidget widget;
    widget.SetModel(&model);
    int nActivated = 0;
    QObject::connect(&widget, &CToolSearchWidget::Activated, [&nActivated] { ++nActivated; });
    ASSERT_EQ(ToolSearchMatches(widget, "key flat 3").size(), 1);
    widget.GetCompleter()->setCurrentRow(0);
    widget.OnCompleterActivated(widget.GetCompleter()->currentIndex());
    QObject::disconnect(counting);
    EXPECT_EQ(nTriggered, 1);
    EXPECT_EQ(nActivated, 1);
    EXPECT_FALSE(widget.GetLineEdit()->hasFocus());
    // An index without a command does nothing.
    widget.OnCompleterActivated(QModelIndex());
    EXPECT_EQ(nActivated, 1);
}

} // namespace
} // namespace qv
