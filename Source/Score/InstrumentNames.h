// Names of MIDI programs and percussion keys in the thirteen instrument bank
// kinds: General MIDI, MT-32, Roland GS and Yamaha XG names from the string
// table, a built-in table of sound-font preset names, plain numbering, and
// two custom tables (instruments, drums) filled once at start-up from the
// user's names file or, without one, from the General MIDI names.
#pragma once

#include "Mac/MacMFC/Strings/CString.h"

#include <vector>

class QComboBox;

namespace qv {

// Kinds 0..6 are melodic banks, 7..12 drum banks.
enum InstrumentBankKind : int {
    BANK_GENERAL_MIDI = 0,
    BANK_MT32 = 1,
    BANK_ROLAND_GS = 2,
    BANK_YAMAHA_XG = 3,
    BANK_NUMERIC = 4,
    BANK_GENERALUSER_GS = 5,
    BANK_CUSTOM = 6,
    BANK_NO_DRUMS = 7,
    BANK_GENERAL_MIDI_DRUMS = 8,
    BANK_ROLAND_GS_DRUMS = 9,
    BANK_YAMAHA_XG_DRUMS = 10,
    BANK_NUMERIC_DRUMS = 11,
    BANK_CUSTOM_DRUMS = 12,
    BANK_KIND_COUNT = 13,
};

// The name of program n (0..127) in the bank kind; a program the bank does
// not name gets the numbered form " - n+1 - ".
CString GetInstrumentName(int nProgram, int nKind);
// The name of percussion key n: kind 12 from the custom drum names, every
// other kind as GetInstrumentName.
CString GetDrumName(int nKey, int nKind);
// The bank's display name.
CString GetBankName(int nKind);
// The 128 preset names of kind 5, translated when first asked for.
const std::vector<CString>& GetBuiltInPresetNames();

// Fills a list for choosing a MIDI key: keys 127 down to 0, each item's
// data its key (so key k is item 127 - k), named by the bank kind's drum
// names when bNames is set, else by note names ("C-5" for 60); the first
// item is selected. The list's own signals stay silent.
void FillKeyNameCombo(QComboBox* pCombo, bool bNames, int nKind);

// Fills the custom tables from the names file of the application property,
// or from the General MIDI names when there is no readable file.
void InitInstrumentNameTables();
// Reads a names file ("[InstrumentNames]" and "[DrumNames]" sections of
// "number=name" lines) into the custom tables and stores the path in the
// application property. False, changing nothing, when it cannot be opened.
bool LoadInstrumentNamesFile(const CString& strPath);

} // namespace qv
