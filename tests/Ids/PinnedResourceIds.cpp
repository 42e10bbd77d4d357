// The ids as the code had them when they became names. Settings, files and
// outside callers store these numbers, so a table edit that changes one
// breaks the build here; a new entry needs no line here.
#include "Ids/ResourceIds.h"

namespace qv {

static_assert(IDR_MENU_NO_DOCUMENT == 128);
static_assert(IDR_MENU_SCORE == 129);
static_assert(IDR_MENU_IMAGE == 130);
static_assert(IDR_MENU_MIDI == 20753);
static_assert(IDR_MENU_KARAOKE == 271);
static_assert(IDR_POPUP_SCORE_CONTEXT == 22502);
static_assert(IDR_POPUP_ZOOM == 63577);
static_assert(IDR_POPUP_SET_VOICE == 64754);
static_assert(IDR_POPUP_LINE_WIDTH == 847);
static_assert(IDR_POPUP_SCAN_VIEW == 380);

} // namespace qv
