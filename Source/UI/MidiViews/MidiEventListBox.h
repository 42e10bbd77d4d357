// The list of the event list view: one owner-drawn row per event of one
// MIDI track in the track's order, its columns under the view's column
// labels (kind, channel or voice, time, duration, pitch, then the event's
// own values). A filter hides kinds of events. Selecting exactly one row
// opens it: each value the event lets the user change gets an editor over
// its column, and applying the row writes the changed values as one undo
// step (on a track that plays a staff the score takes the change over).
// The selection is the model's range marks, for the view's delete, cut and
// copy. GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/GDI/Font.h"
#include "Mac/MacMFC/GDI/GdiObjects.h"
#include "UI/MidiViews/MidiParamControls.h"

#include <array>
#include <functional>
#include <memory>
#include <utility>

class QObject;
class QWidget;

namespace qv {

class CMidiParam;
class CMidiTrack;
class CMidiTrackEvent;

// Filter bits of the event kinds, by status.
enum MidiEventFilter : WORD {
    kMidiFilterNoteOn = 0x001,
    kMidiFilterNoteOff = 0x002,
    kMidiFilterControl = 0x004,
    kMidiFilterMeta = 0x008,
    kMidiFilterSysEx = 0x010,
    kMidiFilterProgram = 0x020,
    kMidiFilterKeyPressure = 0x040,
    kMidiFilterChannelPressure = 0x080,
    kMidiFilterPitchBend = 0x100,
    kMidiFilterOther = 0x200,
    // The "Control" check box: every channel message but notes.
    kMidiFilterControlGroup = 0x1E4,
    // Everything but note-offs.
    kMidiFilterDefault = 0x7FFD,
};

// Whether the event's kind is let through by the filter.
bool MidiEventPassesFilter(const CMidiTrackEvent* pEvent, WORD wMask);

class CMidiEventListBox : public CListBox, public IMidiParamOwner {
    DECLARE_DYNAMIC(CMidiEventListBox)
public:
    static constexpr int kColumns = 10;
    static constexpr UINT kFirstEditorId = 20800;
    static constexpr COLORREF kNormalBackground = 0xFFFFDC;
    static constexpr COLORREF kSelectedBackground = 0x9B9B78;
    static constexpr COLORREF kColumnLine = 0x102010;
    static constexpr COLORREF kRowLine = 0x201010;

    CMidiEventListBox();
    ~CMidiEventListBox() override;

    // Once the list's widget is attached: font, row height, pens; the
    // column labels the rows are laid out under (exactly kColumns, any
    // may be null).
    void Initialize(const std::array<QWidget*, kColumns>& labels);
    bool IsInitialized() const { return m_bInitialized; }

    // 1 notated times and values, 0 performed; editing only in 1.
    void SetTimeMode(int nMode) { m_nTimeMode = nMode; }
    int GetTimeMode() const { return m_nTimeMode; }
    // Closes the open row without applying and shows the track (not
    // refilled: the caller refills).
    void SetTrack(CMidiTrack* pTrack);
    CMidiTrack* GetTrack() const { return m_pTrack; }
    WORD GetFilter() const { return m_wFilter; }
    void SetFilter(WORD wFilter) { m_wFilter = wFilter; }

    // The rows again from the track, the open row kept open where its
    // event is still listed, the selection from the range marks.
    void Refill();
    CMidiTrackEvent* GetRowEvent(int nRow) const;
    // The row of the event, searched outwards from the start row; -1.
    int FindRow(const CMidiTrackEvent* pEvent, int nStart = 0) const;

    // Opens the row for editing; false outside notated mode, on a track
    // that cannot be edited, or for a row without event.
    bool BeginEdit(int nRow);
    // Closes the open row, applying its values first when asked: one undo
    // step for all that changed. A value an editor refuses beeps, keeps
    // the row open with the focus in that editor and answers false.
    bool EndEdit(bool bApply);
    CMidiTrackEvent* GetEditedEvent() const { return m_pEditedEvent; }
    int GetEditedRow() const;
    // The editor over the column of the open row, null where none.
    CWnd* GetEditor(int nColumn) const;
    // The open row's event, else the caret row's, else null.
    CMidiTrackEvent* GetCurrentEvent() const;

    // Every row's selection from the event's range mark.
    void SelectFromModel();
    // The selected rows' events become the model's range marks (a note's
    // whole tie chain).
    void MarkSelection();
    void SelectAllRows();
    // Before the view deletes, cuts or copies the marked events: the open
    // row applied, the selection marked, the initial tempo left out.
    bool PrepareDelete();
    // The first row at or after the time (the last row for a time below -1
    // or past the end) scrolls to the top.
    void GoToTime(int nTime);
    // Told the time of the new top row whenever the user scrolls the list
    // (not when the list itself goes to a time).
    void SetScrolledHandler(std::function<void(int)> scrolled) { m_scrolled = std::move(scrolled); }

    // The New button: the kind chosen in the new-event dialog (among the
    // kinds the filter lists and the track may hold) is made at the caret
    // row's time as one step; the open row is applied first. False when
    // nothing was made.
    bool OnNewEvent();
    // The Apply and Cancel buttons.
    void OnApply();
    void OnCancel();
    // The list's selection changed: a note's off row follows it while both
    // are listed; the rows become range marks; exactly one selected row is
    // opened, another choice closes the open one with its values.
    void OnSelChange();

    // IMidiParamOwner: a list editor committed its value, which is applied
    // at once; a time or duration closes and reopens the row, as the
    // event may have moved.
    QObject* GetParamOwnerContext() override;
    void OnParamChanged(UINT nEditorId) override;

    void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct) override;
    void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct) override;
    int GetRowHeight() const { return m_nRowHeight; }
    // The column's rectangle in the list's client coordinates for a row
    // (its left and right from the column label; the event's last column
    // reaches the row's right end).
    CRect GetColumnRect(int nColumn, const RECT& row, int nParamCount) const;
    // The editors follow their row after a scroll or resize.
    void PositionEditors();

private:
    bool CanEdit() const;
    void DiscardEdit();
    bool ApplyEdit(bool* pbChanged, int* pnRefused);

    CFont m_font;
    CPen m_penColumn;
    CPen m_penRow;
    std::array<QWidget*, kColumns> m_labels{};
    std::array<CMidiParam*, kColumns> m_params{};
    std::array<CWnd*, kColumns> m_editors{};
    std::unique_ptr<QObject> m_pContext; // cancels posted notices with the list
    int m_nTimeMode = 1;
    CMidiTrack* m_pTrack = nullptr;
    int m_nRowHeight = 16;
    int m_nMargin = 4;
    bool m_bInitialized = false;
    CMidiTrackEvent* m_pEditedEvent = nullptr;
    bool m_bBusy = false;
    WORD m_wFilter = kMidiFilterDefault;
    bool m_bScrollGuard = false;
    std::function<void(int)> m_scrolled;
};

} // namespace qv
