#include "UI/Palettes/PaletteSelectorDlg.h"

#include "Ids/CommandIds.h"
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

constexpr UINT kPropSelectorGeometry = 8378;
const CSize kStandardTool(31, 31);
const CSize kTallTool(31, 46);
const CSize kWideTool(69, 31);
// The icon row of the palette tools.
constexpr int kSelectorIconVariant = 1;

std::vector<int> ToolRange(int nFirst, int nLast)
{
    std::vector<int> ids;
    for (int nID = nFirst; nID <= nLast; ++nID)
        ids.push_back(nID);
    return ids;
}

std::vector<int> Joined(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const std::vector<int>& part : parts)
        ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}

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

void QVQtPageWidget::AddTools(const std::vector<int>& commandIds, const CSize& size)
{
    QGridLayout* pGrid = m_pForm->gridLayout;
    const int nColumnSpan = (size.cx + m_nCellWidth + pGrid->horizontalSpacing() - 1) /
                            (m_nCellWidth + pGrid->horizontalSpacing());
    const int nRowSpan = (size.cy + m_nCellHeight + pGrid->verticalSpacing() - 1) /
                         (m_nCellHeight + pGrid->verticalSpacing());
    for (int nID : commandIds) {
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
        for (const char* pszName : kPageObjectNames) {
            auto* pPage = new detail::QVQtPageWidget(ui.stackedWidget);
            pPage->setObjectName(QString::fromLatin1(pszName));
            ui.stackedWidget->addWidget(pPage);
        }
        ui.stackedWidget->setCurrentIndex(0);
        // Every row of the list shows.
        ui.listWidget->setMinimumHeight(ui.listWidget->sizeHintForRow(0) * ui.listWidget->count() +
                                        2 * ui.listWidget->frameWidth());
        QObject::connect(ui.listWidget, &QListWidget::currentRowChanged, ui.stackedWidget,
                         &QStackedWidget::setCurrentIndex);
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

detail::QVQtPageWidget* CPaletteSelectorDlg::GetPage(int nRow) const
{
    Ui::CPaletteSelectorDlg* pForm = Form();
    return pForm != nullptr ? qobject_cast<detail::QVQtPageWidget*>(pForm->stackedWidget->widget(nRow)) : nullptr;
}

BOOL CPaletteSelectorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (QWidget* pWidget = GetSafeHwnd()) {
        pWidget->setWindowFlag(Qt::Tool, true);
        pWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    InstallEventFilter({int(QEvent::Show), int(QEvent::Hide)});
    // A place the user gives it is kept at once, not only when it closes:
    // the program may end with the window up.
    if (QWidget* pWidget = GetSafeHwnd()) {
        auto* pMoves = new LambdaEventFilter(pWidget);
        pMoves->SetHandler(QEvent::Move, [this](QObject* pWatched, QEvent*) {
            auto* pWindow = static_cast<QWidget*>(pWatched);
            if (pWindow->isVisible() && m_bPlaced)
                StorePlace();
            return false;
        });
        pWidget->installEventFilter(pMoves);
    }

    AddPageTools(0, Joined({ToolRange(16416, 16420), {16421}}), kStandardTool);
    AddPageTools(1, Joined({{16436, 16548, 16439, 16434, 16435, 16437, 16438, 16440, 16441, 16442},
                            ToolRange(16443, 16446), ToolRange(16564, 16567), {16556, 16557}}),
                 kStandardTool);
    AddPageTools(2, {16456, 16457, 16459, 16460, 16461, 16458, 16468, 16469}, kTallTool);
    AddPageTools(2, {16473, 16465, 16463, 16470, 16462, 16464, 16559, 16560, 16467, 16466, 16471, 16472}, kWideTool);
    AddPageTools(3, {16447, 16452, 16453, 16448, 16454, 16455, 16578, 16449, 16450, 16451}, kTallTool);
    AddPageTools(4, Joined({ToolRange(16504, 16507),
                            {16555, 16515, 16514, 16513, 16512, 16558, 16511, 16510, 16509, 16508, 16554, 16516, 16517}}),
                 kWideTool);
    AddPageTools(5, {16563, 16534, 16535, 16532, 16533, 16549, 16550}, kStandardTool);
    AddPageTools(6, Joined({ToolRange(16482, 16489), {-1}, ToolRange(16490, 16496)}), kTallTool);
    AddPageTools(7, Joined({ToolRange(16400, 16408), {16409, 16414, 16415, 16432, 16433, 16575, 16574},
                            ToolRange(16416, 16420), {16410, 16412, 16411, 16421}}),
                 kStandardTool);
    AddPageTools(8, {16546, 16547}, kTallTool);
    AddPageTools(9, ToolRange(16422, 16431), kStandardTool);
    AddPageTools(10, Joined({{16528}, ToolRange(16518, 16525), {16562, 16527, 16552, 16526}}), kWideTool);
    AddPageTools(11, {16529, 16530, 16531, 16577, 16551, ID_MODE_NUDGE}, kStandardTool);
    AddPageTools(12, Joined({ToolRange(16474, 16481), {16497}}), kTallTool);
    AddPageTools(13, Joined({ToolRange(16498, 16502), {16561, 16503}}), kStandardTool);
    return TRUE;
}

void CPaletteSelectorDlg::AddPageTools(int nRow, const std::vector<int>& commandIds, const CSize& size)
{
    if (detail::QVQtPageWidget* pPage = GetPage(nRow))
        pPage->AddTools(commandIds, size);
}

void CPaletteSelectorDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    QWidget* pWidget = GetSafeHwnd();
    if (pProperties == nullptr || pWidget == nullptr)
        return;
    if (bShow) {
        const std::vector<BYTE>& stored = pProperties->GetBinary(kPropSelectorGeometry);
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

bool CPaletteSelectorDlg::HasStoredPlace() const
{
    const IPropertiesOwner* pProperties = GetAppPointerSlot();
    return pProperties != nullptr && !pProperties->GetBinary(kPropSelectorGeometry).empty();
}

void CPaletteSelectorDlg::StorePlace()
{
    IPropertiesOwner* pProperties = GetAppPointerSlot();
    QWidget* pWidget = GetSafeHwnd();
    if (pProperties == nullptr || pWidget == nullptr)
        return;
    const QByteArray geometry = pWidget->saveGeometry();
    pProperties->SetBinary(kPropSelectorGeometry, std::vector<BYTE>(geometry.begin(), geometry.end()));
}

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
