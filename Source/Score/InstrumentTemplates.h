// Instrument templates: what a staff plays and how it is labelled (name,
// abbreviation, MIDI program, transposition, colour, percussion). Every score
// carries a set of up to 256 of them; staves refer to a template by index.
// The set travels whole: in the score, in the templates dialog, in the undo
// atom that changes it, and as the text file "instemp.def".
#pragma once

#include "Mac/MacMFC/Strings/CString.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>
#include <iosfwd>

namespace qv {

class CRozReader;
class CRozWriter;

inline constexpr int INSTRUMENT_TEMPLATE_MAX = 256;
inline constexpr int INSTRUMENT_NAME_SIZE = 26;
inline constexpr int INSTRUMENT_ABBREVIATION_SIZE = 12;
inline constexpr int INSTRUMENT_DEFAULT_COUNT = 69;

struct InstrumentTemplate {
    short index = 0;                           // the template's own position in the set
    char name[INSTRUMENT_NAME_SIZE] = {};      // UTF-8, NUL-terminated, at most 25 bytes
    char abbreviation[INSTRUMENT_ABBREVIATION_SIZE] = {}; // at most 11 bytes
    short program = 0;                         // MIDI program 0..127
    short transposition = 0;                   // semitones from written to sounding pitch
    int colour = 0;                            // COLORREF
    BYTE percussion = 0;                       // plays on the percussion channel

    void SetName(const char* pszName);
    void SetAbbreviation(const char* pszAbbreviation);
    // Same name, abbreviation, program, transposition, colour and percussion.
    bool IsSameTemplate(const InstrumentTemplate& other) const;
};

class CInstrumentTemplateSet {
public:
    // No templates; melodic bank 0, drum bank 7.
    CInstrumentTemplateSet() = default;

    int GetCount() const { return m_nCount; }
    int GetMelodicBank() const { return m_nMelodicBank; }
    int GetDrumBank() const { return m_nDrumBank; }
    void SetMelodicBank(int nKind) { m_nMelodicBank = short(nKind); }
    void SetDrumBank(int nKind) { m_nDrumBank = short(nKind); }
    // Count 0; the entries keep what they held.
    void RemoveAll() { m_nCount = 0; }
    // The template at the index (0..255); entries past the count keep what they last held.
    InstrumentTemplate& GetTemplate(int nIndex) { return m_templates[size_t(Clamped(nIndex))]; }
    const InstrumentTemplate& GetTemplate(int nIndex) const { return m_templates[size_t(Clamped(nIndex))]; }

    // Parses the built-in text over the set: entries 0..68 are overwritten
    // (keeping their percussion flags) and the count becomes 69.
    bool ResetToDefaults();
    // The text-form reader: true when the text was taken. A rejected text
    // leaves the entries read before the rejection changed.
    bool Parse(std::istream& input);
    bool Parse(const std::string& text);
    // Opens and parses the file; false (set unchanged) when it cannot be
    // opened, false (partly changed) when the text is rejected.
    bool Load(const CString& strPath);
    // The text form, as Save writes it.
    std::string ToText() const;
    // Replaces the file by the text form; false when it cannot be written.
    bool Save(const CString& strPath) const;

    // Appends a "Piano" template and returns its index; -1 when 256 exist.
    int AddTemplate();
    // The first template with that program and exactly that name, else -1.
    int FindByNameAndProgram(const CString& strName, int nProgram) const;
    // The index here of a template equal to the other set's template i,
    // appended when missing; -1 when the set is full.
    int FindOrAddTemplate(const CInstrumentTemplateSet& other, int i);
    // FindOrAddTemplate for every template of the other set; element i of
    // pMap (room for the other set's count) receives the index.
    void MergeTemplates(const CInstrumentTemplateSet& other, int* pMap);

    void ReadRoz(CRozReader* pReader);
    void WriteRoz(CRozWriter* pWriter) const;

private:
    static int Clamped(int nIndex) { return nIndex < 0 ? 0 : (nIndex >= INSTRUMENT_TEMPLATE_MAX ? INSTRUMENT_TEMPLATE_MAX - 1 : nIndex); }

    short m_nCount = 0;
    short m_nMelodicBank = 0;
    short m_nDrumBank = 7;
    std::array<InstrumentTemplate, INSTRUMENT_TEMPLATE_MAX> m_templates;
};

// The built-in template list of the interface language (German or English).
const std::string& GetDefaultInstrumentTemplateText();
// The built-in list of one language, whatever the interface language.
const std::string& GetDefaultInstrumentTemplateText(bool bGerman);
// Empties the set, then parses the built-in text: exactly the 69 defaults
// with melodic bank 0 and drum bank 7.
void LoadDefaultInstrumentTemplates(CInstrumentTemplateSet* pSet);

} // namespace qv
