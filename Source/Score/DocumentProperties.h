// The score document's properties: the look of text and chord symbols, part
// names, measure and page numbers, clefs, lyrics, triplets, octavas, editing
// aids and playback styles, with the settings pages that edit them. They
// travel with the score file; the persistent ones start from the user's
// stored defaults for new documents.
#pragma once

namespace qv {

class IPropertiesOwner;

// Declares the document properties into the owner's current set.
void DeclareDocumentProperties(IPropertiesOwner& owner);
// Declares only the pages a document shares with the program's preferences
// (Systems, Score symbols, Page numbers), whose stored values start new
// documents.
void DeclareSharedDocumentProperties(IPropertiesOwner& owner);
// The document's own two sets: the declarations above (local set, titled
// "Document Preferences") and the owner set holding the remembered
// measure-number appearance, 8299.
void CreateDocumentPropertySets(IPropertiesOwner& owner);

} // namespace qv
