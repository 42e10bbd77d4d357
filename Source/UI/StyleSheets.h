// Style sheets made of pictures: one rule a widget state, each picture an
// image resource id turned into its path in the resource bundle through the
// icon map (an id without a path gives an empty url). An id of 0 leaves its
// state without a rule, except where a builder says otherwise. The MIDI
// console's buttons, check boxes and sliders and the task window's close
// button use them. GUI thread only.
#pragma once

#include <QtCore/QString>

namespace qv {

// A tool button drawn by its pictures: the normal one always, then ":hover",
// ":checked" and ":pressed" (both the checked picture) and ":disabled".
QString BuildToolButtonStyleSheet(int nNormal, int nChecked, int nHover, int nDisabled);
// A check box's indicator: ":unchecked" always, then ":hover", ":checked", ":disabled".
QString BuildCheckBoxStyleSheet(int nUnchecked, int nChecked, int nHover, int nDisabled);
// A slider's groove (always), its handle at the picture's own size, and its
// add and sub pages (a page without picture gets no extent).
QString BuildSliderStyleSheet(int nGroove, int nHandle, int nAddPage, int nSubPage, bool bHorizontal);
// The handle's ":hover", ":checked" and ":pressed" (the checked picture) and ":disabled" rules.
QString BuildSliderHandleStyleSheet(int nChecked, int nHover, int nDisabled, bool bHorizontal);
// A horizontal slider without page pictures and its handle's states.
QString BuildHorizontalSliderStyleSheet(int nGroove, int nHandle, int nHandleChecked, int nHandleHover,
                                        int nHandleDisabled);

} // namespace qv
