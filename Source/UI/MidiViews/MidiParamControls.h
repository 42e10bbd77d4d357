// The controls that edit one parameter of one MIDI event: a one-line edit
// (numbers, times, texts, data bytes) and a drop-down list (pitches,
// channels, instruments). The parameter decides which it gets and what the
// list holds; the control refuses the characters the parameter does not
// take (with a beep) and hands its value to the parameter when read. The
// parameter outlives its control. GUI thread only.
#pragma once

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Edit.h"
#include "Mac/MacMFC/Windows/WndHandles.h"

#include <vector>

class QObject;
class QWidget;

namespace qv {

class CMidiParam;
class CMidiTrackEvent;
class CTransaction;

class CMidiParamEdit : public CEdit {
public:
    explicit CMidiParamEdit(CMidiParam* pParam) : m_pParam(pParam) {}
    CMidiParam* GetParam() const { return m_pParam; }

private:
    CMidiParam* m_pParam; // not owned
};

class CMidiParamCombo : public CComboBox {
public:
    explicit CMidiParamCombo(CMidiParam* pParam) : m_pParam(pParam) {}
    CMidiParam* GetParam() const { return m_pParam; }

private:
    CMidiParam* m_pParam; // not owned
};

// The owner of a row of editors, told when a list committed its value (a
// choice, Enter, or leaving it with a value it takes). The notice comes
// after the control's own handler has returned, since the owner may close
// the row and destroy the control, and only while the owner's context
// object lives. It names the editor's control id, not its parameter: the
// owner looks up the parameter it holds under that id, as the row may have
// been closed and its parameters freed before the notice arrives.
class IMidiParamOwner {
public:
    virtual ~IMidiParamOwner() = default;
    virtual QObject* GetParamOwnerContext() = 0;
    virtual void OnParamChanged(UINT nEditorId) = 0;
};

// The editor of the parameter as a child of the parent widget with the
// control id: a list for pitches (127 down to 0, named "C-5" for 60),
// channels or voices (" 1" ...), instruments (their names) and the other
// bounded choices of key and metre, an edit for everything else; it shows
// the parameter's value. The caller owns it and destroys it before the
// parameter. A list with an owner commits to it; Escape in a list gives
// the parameter the event's value again. Leaving an editor that holds a
// value the parameter refuses beeps and keeps the focus in it.
CWnd* CreateMidiParamEditor(CMidiParam* pParam, QWidget* pParent, UINT nID, IMidiParamOwner* pOwner = nullptr);
// Destroys an editor made by CreateMidiParamEditor (null does nothing).
// An editor that has the focus loses it as it goes: it neither reads nor
// refuses its value then, as its parameter may be going too.
void DestroyMidiParamEditor(CWnd* pEditor);
// Reads the editor into its parameter; false (the parameter unchanged)
// when the editor holds a value the parameter refuses.
bool ReadMidiParamEditor(CMidiParam* pParam, CWnd* pEditor);
// Reads every editor into its parameter and applies the changed ones to the
// event in the open transaction; false, and nothing applied, when an
// editor holds a refused value (*pnRefused is then its index). *pbChanged
// tells whether anything was applied.
bool ApplyParamEditors(CMidiTrackEvent* pEvent, const std::vector<CMidiParam*>& params,
                       const std::vector<CWnd*>& editors, CTransaction* pTransaction, bool* pbChanged,
                       int* pnRefused = nullptr);

} // namespace qv
