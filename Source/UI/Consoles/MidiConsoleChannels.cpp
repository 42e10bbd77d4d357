/*
 * Builds the console's channel strips and lays them out as rows of a grid under a fixed header.
 * CTrPlDlg walks the model's parts, tracks and instruments and owns the strip objects, while
 * QVQtMidiConsoleChannelsWidget keeps the grid, its row count and the spacer below the last row.
 * The two point at each other, and whichever is destroyed first destroys the strips and breaks the
 * link. The scrolled widget reads the same row count through a pointer to size itself and paint
 * its stripes. Strips have to be deleted before the grid's rows are cleared, which is the order
 * DestroyStrips keeps.
 */
#include "UI/Consoles/MidiConsoleChannels.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiChannelMap.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "UI/Consoles/TrackStrip.h"
#include "UI/StyleSheets.h"
#include "UI/Theme.h"

#include "ui_MidiConsoleChannels.h"
#include "ui_TrackStrip.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

namespace qv {

namespace {

constexpr int kNameButtonIcon = 647970;
constexpr int kLockButtonIcon = 647988;
constexpr ThemeColorRole kEvenRowColor = 11;
constexpr ThemeColorRole kOddRowColor = 12;

QString HeaderButtonSheet(int nCommand)
{
    CTheme* pTheme = GetTheme();
    if (pTheme == nullptr)
        return {};
    auto icon = [&](int nState) { return pTheme->GetCommandIconForState(nCommand, nState, 0, false); };
    return BuildToolButtonStyleSheet(icon(0), icon(2), icon(1), icon(3));
}

} // namespace

// ============================================== the grid's painted rows

QVQtMidiConsoleChannelsScrollAreaWidget::QVQtMidiConsoleChannelsScrollAreaWidget(QWidget* pParent) : QWidget(pParent)
{
    if (CTheme* pTheme = GetTheme()) {
        m_even = pTheme->GetColor(kEvenRowColor);
        m_odd = pTheme->GetColor(kOddRowColor);
    }
}

QSize QVQtMidiConsoleChannelsScrollAreaWidget::sizeHint() const
{
    // Without rows the height is forced to 0, so the empty grid takes up no room; the width stays
    // as computed.
    QSize size = QWidget::sizeHint();
    if (m_pRowCount != nullptr && *m_pRowCount == 0)
        size.setHeight(0);
    return size;
}

void QVQtMidiConsoleChannelsScrollAreaWidget::paintEvent(QPaintEvent* pEvent)
{
    auto* pGrid = qobject_cast<QGridLayout*>(layout());
    if (pGrid != nullptr && m_pRowCount != nullptr) {
        QPainter painter(this);
        // Each cell grows by half the spacing plus one on every side, so that neighbouring fills
        // meet across the gap: a spacing of 6 gives 4 per side, 8 in all, and an odd spacing of 5
        // gives 3, 6 in all.
        const int dx = pGrid->horizontalSpacing() / 2 + 1;
        const int dy = pGrid->verticalSpacing() / 2 + 1;
        for (int nRow = 0; nRow < *m_pRowCount; ++nRow)
            for (int nColumn = 0; nColumn < QVQtMidiConsoleChannelsWidget::kColumnCount; ++nColumn)
                painter.fillRect(pGrid->cellRect(nRow, nColumn).adjusted(-dx, -dy, dx, dy),
                                 nRow % 2 == 0 ? m_even : m_odd);
    }
    QWidget::paintEvent(pEvent);
}

// ============================================== the channels widget

QVQtMidiConsoleChannelsWidget::QVQtMidiConsoleChannelsWidget(QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
    , m_pUi(std::make_unique<Ui::QVQtMidiConsoleChannelsWidget>())
{
    m_pUi->setupUi(this);
    m_pUi->btnPartName->setStyleSheet(HeaderButtonSheet(kNameButtonIcon));
    m_pUi->btnPort->setStyleSheet(HeaderButtonSheet(kNameButtonIcon));
    m_pUi->btnLock->setStyleSheet(HeaderButtonSheet(kLockButtonIcon));
    SetLockColumnVisible(true);
    m_pUi->scrollAreaWidgetContents->SetRowCount(&m_nRowCount);
}

QVQtMidiConsoleChannelsWidget::~QVQtMidiConsoleChannelsWidget()
{
    // This has to happen in the destructor's body, while m_pUi still exists, because DestroyStrips
    // calls back into ClearRows. AttachWidget(nullptr) then clears the pointers on both sides.
    if (m_pOwner != nullptr) {
        m_pOwner->DestroyStrips();
        m_pOwner->AttachWidget(nullptr);
    }
}

QGridLayout* QVQtMidiConsoleChannelsWidget::GetGrid() const
{
    return m_pUi->scrollLayout;
}

QWidget* QVQtMidiConsoleChannelsWidget::HeaderItem(int nColumn) const
{
    QLayoutItem* pItem = m_pUi->headerLayout->itemAt(nColumn);
    return pItem != nullptr ? pItem->widget() : nullptr;
}

void QVQtMidiConsoleChannelsWidget::ClearRows()
{
    QGridLayout* pGrid = GetGrid();
    for (int nRow = 0; nRow < m_nRowCount; ++nRow)
        for (int nColumn = 0; nColumn < kColumnCount; ++nColumn)
            if (QLayoutItem* pItem = pGrid->itemAtPosition(nRow, nColumn)) {
                // The item leaves the layout before its widget is deleted; otherwise the layout
                // would drop the item together with the widget, and pItem would dangle.
                pGrid->removeItem(pItem);
                delete pItem->widget();
                delete pItem;
            }
    // QGridLayout keeps a row's minimum height even after the row is emptied, so the old rows
    // would go on taking space.
    for (int nRow = 0; nRow < m_nRowCount; ++nRow)
        pGrid->setRowMinimumHeight(nRow, 0);
    m_nRowCount = 0;
    pGrid->removeItem(m_pUi->rowSpacer);
    pGrid->addItem(m_pUi->rowSpacer, 0, 0);
    m_pUi->scrollAreaWidgetContents->updateGeometry();
}

void QVQtMidiConsoleChannelsWidget::InsertRow(int nRow)
{
    if (nRow < 0 || nRow > m_nRowCount)
        return;
    QGridLayout* pGrid = GetGrid();
    pGrid->removeItem(m_pUi->rowSpacer);
    // Rows move from the bottom up so that each target row is already free: with 3 rows and nRow
    // 1, row 2 goes to 3, then row 1 to 2. Deleting a layout item leaves its widget alive, and the
    // widget gets a new item with the old alignment.
    for (int r = m_nRowCount - 1; r >= nRow; --r)
        for (int c = 0; c < kColumnCount; ++c)
            if (QLayoutItem* pItem = pGrid->itemAtPosition(r, c)) {
                const Qt::Alignment alignment = pItem->alignment();
                QWidget* pWidget = pItem->widget();
                pGrid->removeItem(pItem);
                delete pItem;
                if (pWidget != nullptr)
                    pGrid->addWidget(pWidget, r + 1, c, alignment);
            }
    pGrid->setRowMinimumHeight(m_nRowCount, kRowHeight);
    ++m_nRowCount;
    pGrid->addItem(m_pUi->rowSpacer, m_nRowCount, 0);
}

void QVQtMidiConsoleChannelsWidget::AddCell(QWidget* pWidget, int nRow, int nColumn, Qt::Alignment alignment)
{
    if (pWidget == nullptr || nRow < 0 || nRow >= m_nRowCount || nColumn < 0 || nColumn >= kColumnCount)
        return;
    GetGrid()->addWidget(pWidget, nRow, nColumn, alignment);
    // A child added to a parent that is already visible stays hidden until it is shown.
    pWidget->show();
}

void QVQtMidiConsoleChannelsWidget::SetLockColumnVisible(bool bVisible)
{
    QGridLayout* pGrid = GetGrid();
    for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
        QWidget* pHeader = HeaderItem(nColumn);
        const int nWidth = pHeader != nullptr ? pHeader->sizeHint().width() : 0;
        pGrid->setColumnMinimumWidth(nColumn, nColumn == kLockColumn && !bVisible ? 0 : nWidth);
    }
    m_pUi->frameLock->setVisible(bVisible);
}

void QVQtMidiConsoleChannelsWidget::AlignHeader()
{
    if (m_nRowCount < 1)
        return;
    QGridLayout* pGrid = GetGrid();
    for (int nColumn = 0; nColumn < kColumnCount; ++nColumn) {
        QWidget* pHeader = HeaderItem(nColumn);
        if (pHeader == nullptr || pGrid->itemAtPosition(0, nColumn) == nullptr)
            continue;
        // The header width takes in the gap after its column, except for the last: a cell 40 wide
        // with a spacing of 6 makes a header of 46.
        const int nSpacing = nColumn + 1 < kColumnCount ? pGrid->horizontalSpacing() : 0;
        pHeader->setFixedWidth(pGrid->cellRect(0, nColumn).width() + nSpacing);
    }
}

void QVQtMidiConsoleChannelsWidget::showEvent(QShowEvent* pEvent)
{
    QWidget::showEvent(pEvent);
    AlignHeader();
}

void QVQtMidiConsoleChannelsWidget::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    AlignHeader();
}

// ============================================================ CTrPlDlg

CTrPlDlg::CTrPlDlg(CMidi* pMidi) : m_pMidi(pMidi) {}

CTrPlDlg::~CTrPlDlg()
{
    DestroyStrips();
    AttachWidget(nullptr);
}

void CTrPlDlg::AttachWidget(QVQtMidiConsoleChannelsWidget* pWidget)
{
    // The widget being replaced forgets this wrapper, so its destructor no longer calls back into
    // it.
    if (m_pChannels != nullptr && m_pChannels != pWidget)
        m_pChannels->SetOwner(nullptr);
    m_pChannels = pWidget;
    if (pWidget != nullptr)
        pWidget->SetOwner(this);
}

void CTrPlDlg::DestroyStrips()
{
    for (CTrPlayCtrls* pStrip : m_strips)
        delete pStrip;
    m_strips.clear();
    if (m_pChannels != nullptr)
        m_pChannels->ClearRows();
}

void CTrPlDlg::ForgetModel()
{
    // The strips stay in the list and in the grid until DestroyStrips; with m_pMidi null,
    // BuildStrips only clears and makes none.
    for (CTrPlayCtrls* pStrip : m_strips)
        pStrip->Forget();
    m_pMidi = nullptr;
}

void CTrPlDlg::BuildStrips()
{
    DestroyStrips();
    if (m_pMidi == nullptr || m_pChannels == nullptr)
        return;
    int nRow = 0;
    int nIdBase = CTrPlayCtrls::kFirstControlId;
    for (int p = 0; p < m_pMidi->GetPartCount(); ++p) {
        CMidiPart* pPart = m_pMidi->GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(); ++t) {
            CMidiTrack* pTrack = pPart->GetTrack(t);
            std::vector<CMidiInstrument*> instruments;
            // An instrument gets a strip only if the track counts at least one use of it.
            for (const auto& [pInstrument, nCount] : pTrack->GetUseCounts())
                if (pInstrument != nullptr && nCount > 0)
                    instruments.push_back(pInstrument);
            std::sort(instruments.begin(), instruments.end(), CompareInstruments);
            for (CMidiInstrument* pInstrument : instruments) {
                auto* pStrip = new CTrPlayCtrls(nRow, m_pChannels);
                pStrip->Create(nIdBase, this, pTrack, pInstrument);
                pStrip->ConnectSignals();
                m_strips.push_back(pStrip);
                ++nRow;
                // Each strip has its own block of control ids: the one in row 2 starts at
                // kFirstControlId + 2 * kItemCount.
                nIdBase += CTrPlayCtrls::kItemCount;
            }
        }
    }
}

void CTrPlDlg::SetRecording(int nRecording)
{
    if (nRecording == m_nRecording)
        return;
    m_nRecording = nRecording;
    for (CTrPlayCtrls* pStrip : m_strips)
        pStrip->Form()->cbTransp->setEnabled(nRecording == 0);
}

void RefreshMidiConsoleStrips(const CMidiInstrument* pInstrument, int nFirst, int nLast)
{
    RefreshTrackStrips(nullptr, pInstrument, nFirst, nLast);
}

void RefreshTrackStrips(const CMidiTrack* pTrack, const CMidiInstrument* pInstrument, int nFirst, int nLast)
{
    // A null track or instrument matches everything, but a strip without an instrument is skipped
    // first, because it has no channel to compare.
    for (CTrPlayCtrls* pStrip : CTrPlayCtrls::AllStrips()) {
        if (pStrip->GetInstrument() == nullptr || (pTrack != nullptr && pStrip->GetTrack() != pTrack))
            continue;
        if (pInstrument == nullptr || pStrip->GetInstrument()->IsSameChannel(pInstrument))
            pStrip->Refresh(nFirst, nLast);
    }
}

} // namespace qv
