/*
 * Shows a floating window with one page of palette buttons per symbol group, picked from a list
 * beside a page stack. The constructor registers a factory that makes empty pages and ties the
 * list's current row to the stack, and OnInitDialog then fills the pages row by row. The row
 * number is the shared key: page names, list rows, stack indexes and the AddPageTools calls must
 * keep one order. The window's place is kept in a binary property, and m_bPlaced decides which
 * moves are written to it. Lookups that find no form or page return null or -1 and their callers
 * do nothing.
 */
#include "UI/Palettes/PaletteSelectorDlg.h"

#include "Ids/CommandIds.h"
#include "Ids/PropertyIds.h"
#include "Ids/ToolIds.h"
#include "UI/QVToolBtn.h"

#include "Mac/MacMFC/Dialogs/DialogHost.h"
#include "Mac/MacMFC/Properties/Properties.h"
#include "Mac/MacMFC/Windows/QtEventBridge.h"

#include "ui_CPaletteSelectorDlg.h"
#include "ui_QVQtPaletteSelectorPage.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>

namespace qv {

namespace {

// Width and height of a button. One size holds for a whole AddTools call, so a page that mixes
// sizes, such as page 2, is filled by several calls.
const CSize kStandardTool(31, 31);
const CSize kTallTool(31, 46);
const CSize kWideTool(69, 31);
// The icon row of the palette tools.
constexpr int kSelectorIconVariant = 1;

// Both ends are included, and a first id above the last gives an empty list. The ids between the
// two must be consecutive members of one group: any id added inside a range appears on the page by
// itself.
std::vector<int> ToolRange(int nFirst, int nLast)
{
    std::vector<int> ids;
    for (int nID = nFirst; nID <= nLast; ++nID)
        ids.push_back(nID);
    return ids;
}

// Keeps the order of the parts, and with it the button order, including duplicates and the -1
// placeholder.
std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const std::vector<int>& part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

// The position in this array is the row used everywhere else. Moving a name without moving its
// list row and its AddPageTools calls would show the wrong tools under a heading.
const char* const kPageObjectNames[CPaletteSelectorDlg::kPageCount] = {
    "pageAccidentals", "pageArticulations", "pageBarlinesAndRepeats", "pageClefs",  "pageDynamics",
    "pageExpressions", "pageKeySignatures", "pageNotes",              "pageOttavas", "pageRests",
    "pageTempo",       "pageTextAndTools",  "pageTimeSignatures",     "pageTuplets",
};

} // namespace

namespace detail {

QVQtPageWidget::QVQtPageWidget(QWidget* pParent) : QWidget(pParent), m_pForm(new Ui::QVQtPaletteSelectorPage)
{
    m_pForm->setupUi(this);
}

QVQtPageWidget::~QVQtPageWidget() = default;

// Fills the grid left to right, then downwards. The next row and column are members and outlive
// the call, so a second group on the same page goes on where the first stopped.
void QVQtPageWidget::AddTools(const std::vector<int>& commandIds, const CSize& size)
{
    QGridLayout* pGrid = m_pForm->gridLayout;
    // Rounds the button size up to whole steps of cell plus spacing. If a step were 37, a width of
    // 31 would give (31 + 36) / 37 = 1 column, and a width of 69 would give (69 + 36) / 37 = 2.
    const int nColumnSpan = (size.cx + m_nCellWidth + pGrid->horizontalSpacing() - 1) /
                            (m_nCellWidth + pGrid->horizontalSpacing());
    const int nRowSpan = (size.cy + m_nCellHeight + pGrid->verticalSpacing() - 1) /
                         (m_nCellHeight + pGrid->verticalSpacing());
    for (int nID : commandIds) {
        // The id -1 makes no button, yet the position still advances below, which leaves a blank
        // in the grid.
        if (nID != -1) {
            auto* pButton = new CQVToolBtn(size, nID, m_pForm->widget, kSelectorIconVariant, true);
            pGrid->addWidget(pButton, m_nNextRow, m_nNextColumn, nRowSpan, nColumnSpan);
        }
        m_nNextColumn += nColumnSpan;
        if (m_nNextColumn >= m_nColumns) {
            m_nNextColumn = 0;
            m_nNextRow += nRowSpan;
        }
    }
}

// Collects the buttons in the order they were added. Grid items without a widget, and widgets of
// another class, fail the cast and are left out.
std::vector<CQVToolBtn*> QVQtPageWidget::Buttons() const
{
    std::vector<CQVToolBtn*> buttons;
    QGridLayout* pGrid = m_pForm->gridLayout;
    for (int i = 0; i < pGrid->count(); ++i) {
        if (auto* pButton = qobject_cast<CQVToolBtn*>(pGrid->itemAt(i)->widget()))
            buttons.push_back(pButton);
    }
    return buttons;
}

// Gives the top left cell of a button that spans several, or -1, -1 for a widget that is not in
// this grid.
std::pair<int, int> QVQtPageWidget::CellOf(const QWidget* pButton) const
{
    QGridLayout* pGrid = m_pForm->gridLayout;
    const int nIndex = pGrid->indexOf(pButton);
    if (nIndex < 0)
        return {-1, -1};
    int nRow = 0;
    int nColumn = 0;
    int nRowSpan = 0;
    int nColumnSpan = 0;
    pGrid->getItemPosition(nIndex, &nRow, &nColumn, &nRowSpan, &nColumnSpan);
    return {nRow, nColumn};
}

} // namespace detail

CPaletteSelectorDlg::CPaletteSelectorDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    RegisterFormFactory<Ui::CPaletteSelectorDlg>([](Ui::CPaletteSelectorDlg& ui, QVQtDialog* pDialog) {
        // The pages are appended in array order, so page n has stack index n only as long as the
        // form brings no pages of its own.
        for (const char* pszName : kPageObjectNames) {
            auto* pPage = new detail::QVQtPageWidget(ui.stackedWidget);
            pPage->setObjectName(QString::fromLatin1(pszName));
            ui.stackedWidget->addWidget(pPage);
        }
        ui.stackedWidget->setCurrentIndex(0);
        // Every row of the list shows.
        ui.listWidget->setMinimumHeight(ui.listWidget->sizeHintForRow(0) * ui.listWidget->count() +
                                        2 * ui.listWidget->frameWidth());
        // The list leads and the stack follows. Code that changes the page therefore sets the list
        // row, which keeps the highlighted row and the visible page in step.
        QObject::connect(ui.listWidget, &QListWidget::currentRowChanged, ui.stackedWidget,
                         &QStackedWidget::setCurrentIndex);
        // Closing only hides the window, so its pages, buttons and current row are still there at
        // the next showing.
        if (pDialog != nullptr)
            QObject::connect(ui.buttonBox, &QDialogButtonBox::rejected, pDialog, &QWidget::hide);
    });
}

CPaletteSelectorDlg::~CPaletteSelectorDlg() = default;

Ui::CPaletteSelectorDlg* CPaletteSelectorDlg::Form() const
{
    QVQtDialog* pWidget = GetDialogWidget();
    return pWidget != nullptr ? pWidget->GetForm<Ui::CPaletteSelectorDlg>() : nullptr;
}

// A row outside the stack gives null, as does a dialog without its widget.
detail::QVQtPageWidget* CPaletteSelectorDlg::GetPage(int nRow) const
{
    Ui::CPaletteSelectorDlg* pForm = Form();
    return pForm != nullptr ? qobject_cast<detail::QVQtPageWidget*>(pForm->stackedWidget->widget(nRow)) : nullptr;
}

// The base call comes first because the rest needs the widget and its form; without them the pages
// would silently stay empty.
BOOL CPaletteSelectorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (QWidget* pWidget = GetSafeHwnd()) {
        // Qt hides a window whose flags change, so this belongs here, before the window is shown.
        pWidget->setWindowFlag(Qt::Tool, true);
        pWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    InstallEventFilter({int(QEvent::Show), int(QEvent::Hide)});
    // A place the user gives it is kept at once, not only when it closes:
    // the program may end with the window up.
    if (QWidget* pWidget = GetSafeHwnd()) {
        auto* pMoves = new LambdaEventFilter(pWidget);
        // Moves while the window is hidden or still being restored are ignored, or they would
        // overwrite the stored place. Returning false lets the widget handle the event as well.
        pMoves->SetHandler(QEvent::Move, [this](QObject* pWatched, QEvent*) {
            auto* pWindow = static_cast<QWidget*>(pWatched);
            if (pWindow->isVisible() && m_bPlaced)
                StorePlace();
            return false;
        });
        pWidget->installEventFilter(pMoves);
    }

    AddPageTools(0, Joined({ToolRange(ID_TOOL_SHARP, ID_TOOL_NATURAL), {ID_TOOL_PARENTHESIS}}), kStandardTool);
    AddPageTools(1, Joined({{ID_TOOL_LEGATO, ID_TOOL_TURN, ID_TOOL_FERMATA, ID_TOOL_STACCATO, ID_TOOL_TENUTO,
                             ID_TOOL_ACCENT, ID_TOOL_SOFT_ACCENT, ID_TOOL_TRILL, ID_TOOL_MORDENT, ID_TOOL_INVERTED_MORDENT},
                            ToolRange(ID_TOOL_TREMOLO_1, ID_TOOL_TREMOLO_4),
                            ToolRange(ID_TOOL_TWO_CHORD_TREMOLO_1, ID_TOOL_TWO_CHORD_TREMOLO_4),
                            {ID_TOOL_ARPEGGIO, ID_TOOL_GLISSANDO}}),
                 kStandardTool);
    AddPageTools(2,
                 {ID_TOOL_BARLINE, ID_TOOL_DOUBLE_BARLINE, ID_TOOL_LEFT_REPEAT, ID_TOOL_RIGHT_REPEAT,
                  ID_TOOL_DOUBLE_REPEAT, ID_TOOL_ENDING_BARLINE, ID_TOOL_ENDING_START, ID_TOOL_ENDING_END},
                 kTallTool);
    AddPageTools(2,
                 {ID_TOOL_REPEAT_LAST_MEASURE, ID_TOOL_DA_CAPO_AL_SEGNO, ID_TOOL_DA_CAPO_AL_FINE,
                  ID_TOOL_DAL_SEGNO_AL_FINE, ID_TOOL_DA_CAPO_AL_CODA, ID_TOOL_DAL_SEGNO_AL_CODA, ID_TOOL_DA_CAPO,
                  ID_TOOL_DAL_SEGNO, ID_TOOL_SEGNO, ID_TOOL_FINE, ID_TOOL_CODA, ID_TOOL_TO_CODA},
                 kWideTool);
    AddPageTools(3,
                 {ID_TOOL_TREBLE_CLEF, ID_TOOL_TREBLE_CLEF_8VA, ID_TOOL_TREBLE_CLEF_8VB, ID_TOOL_BASS_CLEF,
                  ID_TOOL_BASS_CLEF_8VA, ID_TOOL_BASS_CLEF_8VB, ID_TOOL_SOPRANO_CLEF, ID_TOOL_MEZZOSOPRANO_CLEF,
                  ID_TOOL_ALTO_CLEF, ID_TOOL_TENOR_CLEF},
                 kTallTool);
    AddPageTools(4,
                 Joined({ToolRange(ID_TOOL_HAIRPIN_OPENING, ID_TOOL_DECRESCENDO),
                         {ID_TOOL_FFFF, ID_TOOL_FFF, ID_TOOL_FF, ID_TOOL_F, ID_TOOL_MF, ID_TOOL_FORTEPIANO, ID_TOOL_MP,
                          ID_TOOL_P, ID_TOOL_PP, ID_TOOL_PPP, ID_TOOL_PPPP, ID_TOOL_SFORZATO, ID_TOOL_SFORZANDO}}),
                 kWideTool);
    AddPageTools(5,
                 {ID_TOOL_EXPRESSION, ID_TOOL_PEDAL_LINE, ID_TOOL_PEDAL_BRACKET, ID_TOOL_PEDAL_DOWN, ID_TOOL_PEDAL_UP,
                  ID_TOOL_DOWN_BOW, ID_TOOL_UP_BOW},
                 kStandardTool);
    // The -1 stands where C major stands in the sharps series, since the flats have no such first
    // entry. It shifts the flats by one cell.
    AddPageTools(6,
                 Joined({ToolRange(ID_TOOL_KEY_C_MAJOR, ID_TOOL_KEY_7_SHARPS),
                         {-1},
                         ToolRange(ID_TOOL_KEY_1_FLAT, ID_TOOL_KEY_7_FLATS)}),
                 kTallTool);
    AddPageTools(7,
                 Joined({ToolRange(ID_TOOL_NOTE_BREVE, ID_TOOL_NOTE_128TH),
                         {ID_TOOL_CLUSTER, ID_TOOL_TIE, ID_TOOL_MULTIPLE_TIE, ID_TOOL_DOT, ID_TOOL_DOUBLE_DOT,
                          ID_TOOL_APPOGGIATURA, ID_TOOL_ACCIACCATURA},
                         ToolRange(ID_TOOL_SHARP, ID_TOOL_NATURAL),
                         {ID_TOOL_RIGHT_BEAM, ID_TOOL_LEFT_BEAM, ID_TOOL_MIDDLE_BEAM, ID_TOOL_PARENTHESIS}}),
                 kStandardTool);
    AddPageTools(8, {ID_TOOL_OTTAVA_ALTA, ID_TOOL_OTTAVA_BASSA}, kTallTool);
    AddPageTools(9, ToolRange(ID_TOOL_REST_BREVE, ID_TOOL_MULTI_MEASURE_REST), kStandardTool);
    AddPageTools(10,
                 Joined({{ID_TOOL_METRONOME_MARK},
                         ToolRange(ID_TOOL_LENTO, ID_TOOL_PRESTISSIMO),
                         {ID_TOOL_A_TEMPO, ID_TOOL_ACCELERANDO, ID_TOOL_DECELERANDO, ID_TOOL_RITARDANDO}}),
                 kWideTool);
    // ID_MODE_NUDGE is a mode command among the tools; the page treats it like any other command
    // id.
    AddPageTools(
        11, {ID_TOOL_TEXT, ID_TOOL_LYRIC, ID_TOOL_GUITAR_CHORD, ID_TOOL_REHEARSAL_MARK, ID_TOOL_BREATH, ID_MODE_NUDGE},
        kStandardTool);
    AddPageTools(12, Joined({ToolRange(ID_TOOL_TIME_COMMON, ID_TOOL_TIME_6_8), {ID_TOOL_CUSTOM_TIME}}), kTallTool);
    AddPageTools(13, Joined({ToolRange(ID_TOOL_DUPLET, ID_TOOL_SEXTUPLET), {ID_TOOL_SEPTUPLET, ID_TOOL_CUSTOM_TUPLET}}),
                 kStandardTool);
    return TRUE;
}

void CPaletteSelectorDlg::AddPageTools(int nRow, const std::vector<int>& commandIds, const CSize& size)
{
    if (detail::QVQtPageWidget* pPage = GetPage(nRow))
        pPage->AddTools(commandIds, size);
}

// Restores the place on showing and stores it on hiding. Without a property store or widget it
// returns early, and m_bPlaced keeps its value.
void CPaletteSelectorDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    QWidget* pWidget = GetSafeHwnd();
    if (pProperties == nullptr || pWidget == nullptr)
        return;
    if (bShow) {
        // The restore must come before m_bPlaced is set, because restoring moves the window and
        // the move handler would otherwise store that position.
        const std::vector<BYTE>& stored = pProperties->GetBinary(PROP_SELECTOR_GEOMETRY);
        if (!stored.empty())
            pWidget->restoreGeometry(QByteArray(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size())));
        // Moves from here on are the user's (or the first placing beside
        // the palette, which is kept as well).
        m_bPlaced = true;
    } else {
        StorePlace();
        m_bPlaced = false;
    }
}

// An empty property counts as no place, the same test OnShowWindow uses before it restores.
bool CPaletteSelectorDlg::HasStoredPlace() const
{
    const IPropertiesOwner* pProperties = GetAppPointerSlot();
    return pProperties != nullptr && !pProperties->GetBinary(PROP_SELECTOR_GEOMETRY).empty();
}

void CPaletteSelectorDlg::StorePlace()
{
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    QWidget* pWidget = GetSafeHwnd();
    if (pProperties == nullptr || pWidget == nullptr)
        return;
    const QByteArray geometry = pWidget->saveGeometry();
    pProperties->SetBinary(PROP_SELECTOR_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
}

// Reads the list and not the stack, so -1 means either no form or no row selected, even while the
// stack shows a page.
int CPaletteSelectorDlg::GetCurrentPage() const
{
    Ui::CPaletteSelectorDlg* pForm = Form();
    return pForm != nullptr ? pForm->listWidget->currentRow() : -1;
}

void CPaletteSelectorDlg::SetCurrentPage(int nRow)
{
    if (Ui::CPaletteSelectorDlg* pForm = Form())
        pForm->listWidget->setCurrentRow(nRow);
}

// Takes the first page in row order that has the command. The sharp is on pages 0 and 7, so it
// opens page 0. A command found on no page leaves the current page as it is.
void CPaletteSelectorDlg::ShowPageOfTool(int nCommandId)
{
    for (int nRow = 0; nRow < kPageCount; ++nRow) {
        detail::QVQtPageWidget* pPage = GetPage(nRow);
        if (pPage == nullptr)
            continue;
        for (CQVToolBtn* pButton : pPage->Buttons()) {
            if (pButton->GetCommandId() == nCommandId) {
                SetCurrentPage(nRow);
                return;
            }
        }
    }
}

} // namespace qv
