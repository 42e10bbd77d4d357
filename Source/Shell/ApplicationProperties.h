// The application's properties: every program-wide setting with its id, type,
// default and persistence, and the settings pages through which the user
// edits them. Start-up runs both, in this order, before any window exists.
#pragma once

class QLocale;

namespace qv {

class IPropertiesOwner;

// The properties that have controls on the settings pages, page by page, then
// the pages shared with documents (Systems, Score symbols, Page numbers;
// their application-wide values start new documents). A fresh auto-saving
// set: the owner's local set.
void DeclareApplicationProperties(IPropertiesOwner& owner);
// The properties without controls. A fresh auto-saving set: the owner set.
void RegisterApplicationDefaults(IPropertiesOwner& owner);
// The unit lengths and paper sizes are shown in until the user picks one
// (property 48): 1, centimetres and millimetres, where the locale measures in
// metric; 0, inches, elsewhere.
int DefaultDisplayUnit(const QLocale& locale);

} // namespace qv
