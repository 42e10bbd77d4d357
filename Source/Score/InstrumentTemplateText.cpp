// The built-in list of 69 instrument templates, in English and German. Both
// texts have the same numbers on every row and differ only in names; each is
// the text form that the template set's writer produces, except that the
// German text counts the fill dots by characters, so a name with a two-byte
// letter gets one dot more than the writer would give it.
#include "Score/InstrumentTemplates.h"

#include "Mac/MacMFC/App/LanguageManager.h"

namespace qv {

namespace {

// One template in both languages. The numbers are shared, so the two lists can differ only in
// their texts. Names are cut to 25 bytes and abbreviations to 11 when they are copied into a set.
struct DefaultTemplate {
    const char* name;
    const char* abbreviation;
    const char* germanName;
    const char* germanAbbreviation;
    int program;
    // Semitones from written to sounding pitch: -2 for the Bb trumpet means that a written C
    // sounds as the B flat below it.
    int transposition;
    // A COLORREF with red in the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure
    // blue.
    int colour;
};

// The row number becomes the template index, so moving a row changes what an index means. The
// array size is fixed by INSTRUMENT_DEFAULT_COUNT: with too few rows the last ones would hold null
// names, which SetName cannot take. Letters outside ASCII are written as UTF-8 bytes in hex
// escapes; such an escape swallows any hex digit that follows, so a letter from a to f or a digit
// right after one needs a split string literal.
const DefaultTemplate kDefaults[INSTRUMENT_DEFAULT_COUNT] = {
    {"PianoR", "PiaR", "PianoR", "PnoR", 0, 0, 0},
    {"PianoL", "PiaL", "PianoL", "PnoL", 0, 0, 0},
    {"Electric Piano", "ElPiano", "Electric Piano", "ElPiano", 4, 0, 4210752},
    {"Harpsichord", "Harpsi", "Cembalo", "Cemb", 6, 0, 6250335},
    {"OrganR", "OrgR", "OrgelR", "OrgR", 19, 0, 8421504},
    {"OrganL", "OrgL", "OrgelL", "OrgL", 19, 0, 8421504},
    {"Pedal", "Ped", "Pedal", "Ped", 19, 0, 8421504},
    {"Accordion", "Acdn", "Akkordeon", "Akdn", 21, 0, 11184810},
    {"Bandanion", "Bndn", "Bandonion", "Bndn", 23, 0, 11184810},
    {"Nylon Guitar", "GuitNyl", "Nylon-Gitarre", "GitNyl", 24, -12, 6291456},
    {"Jazz Guitar", "GuitJaz", "Jazz-Gitarre", "GitJazz", 26, -12, 8388608},
    {"Rock Guitar", "GuitRck", "Rock-Gitarre", "GitRck", 30, -12, 10485760},
    {"Acoustic Bass", "BassAc", "Akustischer Bass", "BassAk", 32, 0, 12582912},
    {"Fingered Bass", "BassFng", "Gezupfter Bass", "BassGez", 33, 0, 14680064},
    {"Fretless Bass", "BassFtl", "Fretless-Bass", "BassFtl", 33, 0, 16711680},
    {"Banjo", "Bnjo", "Banjo", "Bnjo", 105, -12, 16728128},
    {"Sop Sax (Bb)", "SopSax", "Sopran-Sax (B)", "SopSax", 64, -2, 96},
    {"Alto Sax (Eb)", "AltSax", "Alt-Sax (Es)", "AltSax", 65, -9, 128},
    {"Tenor Sax (Bb)", "TenSax", "Tenor-Sax (B)", "TenSax", 66, -14, 160},
    {"Bari Sax (Eb)", "BariSax", "Bariton-Sax (Es)", "BariSax", 67, -21, 192},
    {"Bass Sax (Bb)", "BsSax", "Bass-Sax (B)", "BsSax", 67, -14, 224},
    {"Flute", "Flu", "Fl\xC3\xB6te", "Fl", 73, 0, 24576},
    {"Alto Flute (G)", "AltFlu", "Alt-Fl\xC3\xB6te (G)", "AltFl", 73, -5, 32768},
    {"Piccolo", "Piclo", "Piccolo", "Picc", 72, 0, 38144},
    {"Oboe", "Obo", "Oboe", "Ob", 68, 0, 43520},
    {"English Horn (F)", "EngHrn", "Englischhorn (F)", "EngHrn", 69, -7, 48896},
    {"Sop. Clarinet (Eb)", "SopCla", "Sop.-Klarinette (Es)", "SopKl", 71, 15, 54528},
    {"Clarinet (A)", "ClaA", "Klarinette (A)", "KlA", 71, -3, 57344},
    {"Clarinet (Bb)", "Cla", "Klarinette (B)", "Kl", 71, -2, 59904},
    {"Alto Clarinet (Eb)", "AltCla", "Alt-Klarinette (Es)", "AltKl", 71, 3, 65280},
    {"Bass Clarinet (Bb)", "BsCla", "Bass-Klarinette (B)", "BsKl", 71, -14, 2883371},
    {"Bassoon", "Bassn", "Fagott", "Fag", 70, -12, 5635925},
    {"Contrabassoon", "CntBsn", "Kontrofagott", "KFag", 70, -24, 8454016},
    {"Horn (G)", "Hrn", "Horn (G)", "HrnG", 60, -5, 96},
    {"Horn (F)", "HrnF", "Horn (F)", "HrnF", 60, -7, 96},
    {"Horn (A)", "HrnA", "Horn (A)", "HrnA", 60, -3, 96},
    {"Trumpet (Eb)", "TrpEfl", "Trompete (Es)", "TrpEs", 56, 3, 128},
    {"Trumpet in D", "TrpD", "Trompete (D)", "TrpD", 56, 2, 160},
    {"Trumpet C", "TrpC", "Trompete (C)", "TrpC", 56, 0, 192},
    {"Trumpet (Bb)", "TrpBfl", "Trompete (B)", "TrpB", 56, -2, 224},
    {"Trumpet (A)", "TrpA", "Trompete (A)", "TrpA", 56, -3, 233},
    {"Bass Trumpet (Bb)", "BsTrp", "Bass-Trompete (B)", "BsTrp", 56, -14, 255},
    {"Trombone", "Trbn", "Posaune", "Pos", 57, 0, 2105599},
    {"Contrabass Trombone", "CntTrbn", "Bass-Posaune", "BsPos", 57, -12, 4210943},
    {"Flugelhorn (Bb)", "Flug", "Fl\xC3\xBCgelhorn (B)", "Fl\xC3\xBCg", 58, -2, 5592575},
    {"Alto Horn (Eb)", "AltHrn", "Alt-Horn (Es)", "AltHrn", 58, -9, 6974207},
    {"Baritone Horn C", "BarHrn", "Bariton-Horn", "BarHrn", 58, -12, 8421631},
    {"Bass Tuba", "BsTub", "Bass-Tuba", "Tuba", 58, -12, 9803263},
    {"Cntra Bass Tuba", "CntTub", "Kontrabass-Tuba", "KbsTuba", 58, -24, 11184895},
    {"Violin I", "Vio1", "Violine I", "Vln1", 40, 0, 6291456},
    {"Violin II", "Vio2", "Violine II", "Vln2", 40, 0, 8388608},
    {"Viola", "Vla", "Viola", "Vla", 41, 0, 10485760},
    {"Cello", "Cel", "Cello", "Vcl", 42, 0, 12582912},
    {"Contrabass", "CntBass", "Kontrabass", "KntBass", 43, 0, 14680064},
    {"String Bass", "StBass", "Streichbass", "StBass", 43, -12, 16711680},
    {"Harp", "Hrp", "Harfe", "Hrfe", 46, 0, 16728128},
    {"Timpani", "Tim", "Pauke", "Pk", 47, 0, 16512},
    {"Marimbas", "Mrmb", "Marimbas", "Mrmb", 12, 0, 24768},
    {"Xylophone", "Xylo", "Xylophon", "Xyl", 13, 0, 33023},
    {"Triangle", "Tri", "Triangel", "Tri", 121, 0, 4235519},
    {"Soprano", "Sop", "Sopran", "S", 53, 0, 6291552},
    {"Alto", "Alt", "Alt", "A", 52, 0, 8388736},
    {"Tenor", "Ten", "Tenor", "T", 53, 0, 10485920},
    {"Bass", "Bass", "Bass", "B", 52, 0, 12583104},
    {"Mezzo-Soprano", "MezSop", "Mezzo-Sopran", "MezSop", 53, -12, 14680288},
    {"Countertenor", "CtrTen", "Countertenor", "CtrTen", 52, 0, 16711935},
    {"Womens Voices", "Wmn", "Frauenstimmen", "Frau", 53, 0, 0},
    {"Mens Voices", "Men", "M\xC3\xA4nnerstimmen", "M\xC3\xA4n", 52, 0, 0},
    {"Drum", "Drum", "Drum", "Drum", 118, 0, 0},
};

// Fills a temporary set and lets its own writer produce the text, so the layout cannot drift from
// what ToText writes and Parse reads.
std::string BuildDefaultText(bool bGerman)
{
    CInstrumentTemplateSet set;
    for (int i = 0; i < INSTRUMENT_DEFAULT_COUNT; ++i) {
        const DefaultTemplate& row = kDefaults[i];
        // The set starts empty and 69 rows fit into its 256 places, so the new template is at
        // index i. Its placeholder name and values are all replaced below.
        set.AddTemplate();
        InstrumentTemplate& entry = set.GetTemplate(i);
        entry.SetName(bGerman ? row.germanName : row.name);
        entry.SetAbbreviation(bGerman ? row.germanAbbreviation : row.abbreviation);
        entry.program = short(row.program);
        entry.transposition = short(row.transposition);
        entry.colour = row.colour;
    }
    // A new set has melodic bank 0 and drum bank 7, which makes the first line "69, 0, 7,".
    std::string text = set.ToText();
    if (!bGerman)
        return text;
    // The German list fills its fields by characters: one dot more after
    // every name or abbreviation that holds a two-byte letter.
    std::string padded;
    // Six German fields hold a two-byte letter, so the 16 spare bytes cover the added dots without
    // a reallocation.
    padded.reserve(text.size() + 16);
    bool twoByteLetter = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only the lead byte of a UTF-8 letter is 0xC0 or above. The second byte lies in
        // 0x80..0xBF, so in C3 B6 the C3 alone sets the flag.
        if (c >= 0xC0)
            twoByteLetter = true;
        // A quote after a dot closes a filled field. "Fl\xC3\xB6te" is 6 bytes but 5 characters:
        // the writer gives it 19 dots and this adds the twentieth. A field gets one extra dot
        // however many such letters it holds, which suits rows that have at most one per field.
        if (c == '"' && twoByteLetter && i > 0 && text[i - 1] == '.') {
            padded += '.';
            twoByteLetter = false;
        } else if (c == '"') {
            // A quote with no dot before it opens a field or closes one without fill; clearing the
            // flag there keeps a letter from affecting the next field.
            twoByteLetter = false;
        }
        // The quote itself is copied after the added dot, which therefore lands inside the field.
        padded += char(c);
    }
    return padded;
}

} // namespace

const std::string& GetDefaultInstrumentTemplateText(bool bGerman)
{
    // Both texts are built on the first call, whichever is asked for, and live until the program
    // ends, so callers may keep the returned reference. Building them loads a string-table text
    // through AddTemplate, so the string table should be ready by then.
    static const std::string english = BuildDefaultText(false);
    static const std::string german = BuildDefaultText(true);
    return bGerman ? german : english;
}

const std::string& GetDefaultInstrumentTemplateText()
{
    // The language is asked for on each call, so a switch takes effect the next time the defaults
    // are fetched. Any language other than German gets the English list.
    return GetDefaultInstrumentTemplateText(LanguageManager().GetLanguage() == QLocale::German);
}

} // namespace qv
