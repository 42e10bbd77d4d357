#include "UI/Properties/PropertiesPage.h"

#include "UI/Properties/PropertiesAutosavePage.h"
#include "UI/Properties/PropertiesDisplayPage.h"

namespace qv {

// Adding a page: its header above and one row here, under its title string id.
const std::vector<PropertiesPageEntry>& GetPropertiesPageTable()
{
    static const std::vector<PropertiesPageEntry> s_pages = {
        {50020, &CreatePropertiesPage<QVQtPropertiesAutosavePage>}, // "Autosave"
        {50000, &CreatePropertiesPage<QVQtPropertiesDisplayPage>},  // "Units & zoom"
    };
    return s_pages;
}

} // namespace qv
