// The lower half of the MIDI console: a fixed header of twelve columns over
// a scrolling grid with one row, a strip, per instrument of every track of
// the shown model (QVQtMidiConsoleChannelsWidget), rows painted in two
// alternating colours (QVQtMidiConsoleChannelsScrollAreaWidget), and the
// window wrapper that builds, keeps and destroys the strips (CTrPlDlg).
// Every strip of the program is also in one list, so that an edit in one
// strip refreshes all strips that play on the same port and channel.
// GUI thread only.
#pragma once

#include "Mac/MacMFC/Windows/Wnd.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace Ui {
class QVQtMidiConsoleChannelsWidget;
}

class QGridLayout;
class QSpacerItem;

namespace qv {

class CMidi;
class CMidiInstrument;
class CMidiTrack;
class CTrPlDlg;
class CTrPlayCtrls;

class QVQtMidiConsoleChannelsScrollAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit QVQtMidiConsoleChannelsScrollAreaWidget(QWidget* pParent = nullptr);
    void SetRowCount(const int* pRowCount) { m_pRowCount = pRowCount; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    const int* m_pRowCount = nullptr;
    QColor m_even{255, 255, 255};
    QColor m_odd{236, 236, 236};
};

class QVQtMidiConsoleChannelsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 12;
    static constexpr int kLockColumn = 5;
    static constexpr int kRowHeight = 37;

    explicit QVQtMidiConsoleChannelsWidget(QWidget* pParent = nullptr, Qt::WindowFlags flags = {});
    ~QVQtMidiConsoleChannelsWidget() override;

    Ui::QVQtMidiConsoleChannelsWidget* Form() const { return m_pUi.get(); }
    int GetRowCount() const { return m_nRowCount; }
    // Takes every row's widgets out of the grid and deletes them.
    void ClearRows();
    // A new row at the position (0 .. count); the rows from there move down.
    void InsertRow(int nRow);
    void AddCell(QWidget* pWidget, int nRow, int nColumn, Qt::Alignment alignment = {});
    // Each column at least as wide as its header; the lock column without
    // width when hidden.
    void SetLockColumnVisible(bool bVisible);
    // Each header item exactly as wide as its column.
    void AlignHeader();
    QGridLayout* GetGrid() const;
    // The strips in the grid go before the grid's widgets do.
    void SetOwner(CTrPlDlg* pOwner) { m_pOwner = pOwner; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWidget* HeaderItem(int nColumn) const;

    std::unique_ptr<Ui::QVQtMidiConsoleChannelsWidget> m_pUi;
    int m_nRowCount = 0;
    CTrPlDlg* m_pOwner = nullptr;
};

class CTrPlDlg : public CWnd {
public:
    explicit CTrPlDlg(CMidi* pMidi);
    ~CTrPlDlg() override;

    void SetMidi(CMidi* pMidi) { m_pMidi = pMidi; }
    CMidi* GetMidi() const { return m_pMidi; }
    // Works on the widget from now on (no window of its own is made); null
    // lets go of it.
    void AttachWidget(QVQtMidiConsoleChannelsWidget* pWidget);
    QVQtMidiConsoleChannelsWidget* GetChannelsWidget() const { return m_pChannels; }
    // One strip per instrument of each track, parts and tracks in order,
    // the instruments of a track in instrument order.
    virtual void BuildStrips();
    // Deletes every strip and empties the grid.
    void DestroyStrips();
    const std::vector<CTrPlayCtrls*>& GetStrips() const { return m_strips; }
    // While the model records its transposition boxes wait; 0 enables them.
    void SetRecording(int nRecording);
    // The strips' model is about to go: they let go of it at once.
    void ForgetModel();

private:
    std::vector<CTrPlayCtrls*> m_strips;
    CMidi* m_pMidi;
    QVQtMidiConsoleChannelsWidget* m_pChannels = nullptr;
    int m_nRecording = 0;
};

// Items first..last of every strip on the instrument's port and channel
// (every strip for none).
void RefreshMidiConsoleStrips(const CMidiInstrument* pInstrument, int nFirst, int nLast);
// The same, for the strips of one track.
void RefreshTrackStrips(const CMidiTrack* pTrack, const CMidiInstrument* pInstrument, int nFirst, int nLast);

} // namespace qv
