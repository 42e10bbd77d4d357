/*
 * Builds the table that pairs each page's title id with a function that makes the page. A row
 * stores the address of a CreatePropertiesPage instantiation, so filling the table constructs no
 * widget. The template chooses at compile time between a constructor that takes the dialog and one
 * that takes only a parent, which lets both kinds of page share one function type. Pages are made
 * with a null parent, so whoever calls a row's function has to give the new widget an owner.
 */
#include "UI/Properties/PropertiesPage.h"

#include "UI/Properties/PropertiesAutosavePage.h"
#include "UI/Properties/PropertiesChordSymbolsPage.h"
#include "UI/Properties/PropertiesColorPage.h"
#include "UI/Properties/PropertiesDisplayPage.h"
#include "UI/Properties/PropertiesDynamicsPage.h"
#include "UI/Properties/PropertiesKaraokePage.h"
#include "UI/Properties/PropertiesMP3ExportPage.h"
#include "UI/Properties/PropertiesMidiPage.h"
#include "UI/Properties/PropertiesNotificationsPage.h"
#include "UI/Properties/PropertiesPageNumPage.h"
#include "UI/Properties/PropertiesPageTypePage.h"
#include "UI/Properties/PropertiesPlaybackPage.h"
#include "UI/Properties/PropertiesScanningPage.h"
#include "UI/Properties/PropertiesScorePage.h"
#include "UI/Properties/PropertiesSystemPage.h"
#include "UI/Properties/PropertiesTabulaturePage.h"
#include "UI/Properties/PropertiesTextSymbolsPage.h"
#include "UI/Properties/PropertiesUIPage.h"

namespace qv {

// Adding a page: its header above and one row here, under its title string id.
const std::vector<PropertiesPageEntry>& GetPropertiesPageTable()
{
    // Filled on the first call and kept until the program exits, so later calls return the same
    // vector and references to its rows stay valid. The title ids are written as numbers here and
    // again as kTitle in the page classes, as with 54008 for the dynamics page; a change to one
    // has to be made in the other too.
    static const std::vector<PropertiesPageEntry> s_pages = {
        {50020, &CreatePropertiesPage<QVQtPropertiesAutosavePage>}, // "Autosave"
        {50000, &CreatePropertiesPage<QVQtPropertiesDisplayPage>},  // "Units & zoom"
        {50001, &CreatePropertiesPage<QVQtPropertiesColorPage>},         // "Color settings"
        {53000, &CreatePropertiesPage<QVQtPropertiesChordSymbolsPage>},  // "Chord symbols"
        {54008, &CreatePropertiesPage<QVQtPropertiesDynamicsPage>},      // "Dynamics"
        {51007, &CreatePropertiesPage<QVQtPropertiesKaraokePage>},       // "Karaoke settings"
        {50005, &CreatePropertiesPage<QVQtPropertiesMidiPage>},          // "Midi"
        {50004, &CreatePropertiesPage<QVQtPropertiesNotificationsPage>}, // "Notifications"
        {54019, &CreatePropertiesPage<QVQtPropertiesPageNumPage>},       // "Page numbers"
        {50028, &CreatePropertiesPage<QVQtPropertiesPageTypePage>},      // "Page Type & Printing"
        {64778, &CreatePropertiesPage<QVQtPropertiesMP3ExportPage>},     // "MP3 Export"
        {53017, &CreatePropertiesPage<QVQtPropertiesPlaybackPage>}, // "Playback"
        {50037, &CreatePropertiesPage<QVQtPropertiesScanningPage>}, // "Scanning"
        {53001, &CreatePropertiesPage<QVQtPropertiesScorePage>}, // "Score symbols"
        {53002, &CreatePropertiesPage<QVQtPropertiesSystemPage>}, // "Systems"
        {52046, &CreatePropertiesPage<QVQtPropertiesTabulaturePage>}, // "Tablature"
        {54005, &CreatePropertiesPage<QVQtPropertiesTextSymbolsPage>}, // "Text symbols"
        {50002, &CreatePropertiesPage<QVQtPropertiesUIPage>}, // "User Interface"
    };
    return s_pages;
}

} // namespace qv
