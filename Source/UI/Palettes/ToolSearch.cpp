/*
 * Turns a fixed table of search phrases into the rows that a tool search lists. Each phrase is
 * paired with a command id, translated once into a shared list, and the model's constructor then
 * walks that list and makes one item per entry, taking its texts, icon and action from the command
 * id. Icons come from the current theme's pictures, one for enabled and one for disabled rows.
 * Afterwards a row changes by itself only through its link to the command's action, which switches
 * it on and off. Translators, the theme and the registered actions therefore have to be in place
 * before the model is built.
 */
#include "UI/Palettes/ToolSearch.h"

#include "Ids/CommandIds.h"
#include "Ids/ToolIds.h"
#include "Mac/MacMFC/Commands/CommandRegistry.h"
#include "Mac/MacMFC/Commands/QVQtAction.h"
#include "Mac/MacMFC/Qt/QtUtilities.h"
#include "Mac/MacMFC/Resources/ResourceMaps.h"
#include "UI/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPixmap>

namespace qv {

namespace {

// Replaces the height the style would work out, so rows stay equal whatever the font or the icon
// size.
constexpr int kToolSearchRowHeight = 40;
// Button states of the theme's command pictures.
constexpr int kToolSearchIconNormal = 0;
// GetToolSearchIcon files this picture under QIcon::Disabled and the other one under
// QIcon::Normal. Both numbers go unchanged to the theme lookup, so they have to match its
// numbering of button states.
constexpr int kToolSearchIconGrey = 3;

// One row of the table below. It holds only a literal's pointer and an int, so the whole table can
// be constexpr and needs no construction at startup.
struct ToolSearchKey {
    // The untranslated source text. QT_TRANSLATE_NOOP leaves the literal as it is and only marks
    // it for the translation tools; the real lookup happens in GetToolSearchEntries. The context
    // in the macro and the one given to translate() must both be "CToolSearchModel", otherwise the
    // phrase is not found and stays in its source wording.
    const char* pszKey;
    // The sole link from a phrase to its tool: texts, icon and action are all looked up by this
    // id. Ids need not be unique in the table; ID_TOOL_SHARP, for example, stands under "palette
    // accidental sharp" and again under "palette note accidental sharp", and gets a row for each.
    int nCommand;
};

// Several tools come twice (a sharp is an accidental and a note
// accidental), and some keys repeat with the same tool.
constexpr ToolSearchKey kToolSearchKeys[] = {
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp"), ID_TOOL_SHARP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp double"), ID_TOOL_DOUBLE_SHARP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat"), ID_TOOL_FLAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat double"), ID_TOOL_DOUBLE_FLAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental natural"), ID_TOOL_NATURAL},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental parethesis modifier"), ID_TOOL_PARENTHESIS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation legato"), ID_TOOL_LEGATO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex gruppetto"), ID_TOOL_TURN},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation fermata"), ID_TOOL_FERMATA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation staccato"), ID_TOOL_STACCATO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation portato"), ID_TOOL_TENUTO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation accent"), ID_TOOL_ACCENT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "articulation accent invert"), ID_TOOL_SOFT_ACCENT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation trill"), ID_TOOL_TRILL},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation mordent"), ID_TOOL_MORDENT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation mordent invert"), ID_TOOL_INVERTED_MORDENT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo1"), ID_TOOL_TREMOLO_1},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo2"), ID_TOOL_TREMOLO_2},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo3"), ID_TOOL_TREMOLO_3},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo4"), ID_TOOL_TREMOLO_4},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo1"), ID_TOOL_TWO_CHORD_TREMOLO_1},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo2"), ID_TOOL_TWO_CHORD_TREMOLO_2},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo3"), ID_TOOL_TWO_CHORD_TREMOLO_3},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo4"), ID_TOOL_TWO_CHORD_TREMOLO_4},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation arpeggio"), ID_TOOL_ARPEGGIO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation glissando"), ID_TOOL_GLISSANDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline simple"), ID_TOOL_BARLINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline double"), ID_TOOL_DOUBLE_BARLINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat left"), ID_TOOL_LEFT_REPEAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat right"), ID_TOOL_RIGHT_REPEAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat double"), ID_TOOL_DOUBLE_REPEAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline ending"), ID_TOOL_ENDING_BARLINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette repeat alt open"), ID_TOOL_ENDING_START},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette repeat alt close"), ID_TOOL_ENDING_END},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex rep measure"), ID_TOOL_REPEAT_LAST_MEASURE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al segno"), ID_TOOL_DA_CAPO_AL_SEGNO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al fine"), ID_TOOL_DA_CAPO_AL_FINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat ds al fine"), ID_TOOL_DAL_SEGNO_AL_FINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al coda"), ID_TOOL_DA_CAPO_AL_CODA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat dal segno al coda"), ID_TOOL_DAL_SEGNO_AL_CODA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat dc"), ID_TOOL_DA_CAPO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat ds"), ID_TOOL_DAL_SEGNO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat segno"), ID_TOOL_SEGNO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat fine"), ID_TOOL_FINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex rep coda"), ID_TOOL_CODA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rep to coda"), ID_TOOL_TO_CODA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble"), ID_TOOL_TREBLE_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble ottava alta"), ID_TOOL_TREBLE_CLEF_8VA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble ottava bassa"), ID_TOOL_TREBLE_CLEF_8VB},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass"), ID_TOOL_BASS_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass ottava alta"), ID_TOOL_BASS_CLEF_8VA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass ottava bassa"), ID_TOOL_BASS_CLEF_8VB},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef soprano"), ID_TOOL_SOPRANO_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef mezzosoprano"), ID_TOOL_MEZZOSOPRANO_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef alto"), ID_TOOL_ALTO_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef tenor"), ID_TOOL_TENOR_CLEF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic harpins left"), ID_TOOL_HAIRPIN_OPENING},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic harpins right"), ID_TOOL_HAIRPIN_CLOSING},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic cresc"), ID_TOOL_CRESCENDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic decresc"), ID_TOOL_DECRESCENDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ffff"), ID_TOOL_FFFF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic fff"), ID_TOOL_FFF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ff"), ID_TOOL_FF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic f"), ID_TOOL_F},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic mf"), ID_TOOL_MF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic fp"), ID_TOOL_FORTEPIANO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic mp"), ID_TOOL_MP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic p"), ID_TOOL_P},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic pp"), ID_TOOL_PP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ppp"), ID_TOOL_PPP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic pppp"), ID_TOOL_PPPP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex dyn sfp"), ID_TOOL_SFORZATO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex dyn sfz"), ID_TOOL_SFORZANDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation expression"), ID_TOOL_EXPRESSION},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal multi v"), ID_TOOL_PEDAL_LINE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal n"), ID_TOOL_PEDAL_BRACKET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal ped"), ID_TOOL_PEDAL_DOWN},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal aster"), ID_TOOL_PEDAL_UP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex bowing up"), ID_TOOL_DOWN_BOW},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex bowing down"), ID_TOOL_UP_BOW},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key"), ID_TOOL_KEY_C_MAJOR},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 1"), ID_TOOL_KEY_1_SHARP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 2"), ID_TOOL_KEY_2_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 3"), ID_TOOL_KEY_3_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 4"), ID_TOOL_KEY_4_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 5"), ID_TOOL_KEY_5_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 6"), ID_TOOL_KEY_6_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 7"), ID_TOOL_KEY_7_SHARPS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 1"), ID_TOOL_KEY_1_FLAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 2"), ID_TOOL_KEY_2_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 3"), ID_TOOL_KEY_3_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 4"), ID_TOOL_KEY_4_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 5"), ID_TOOL_KEY_5_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 6"), ID_TOOL_KEY_6_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 7"), ID_TOOL_KEY_7_FLATS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 2/1"), ID_TOOL_NOTE_BREVE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/1"), ID_TOOL_NOTE_WHOLE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/2"), ID_TOOL_NOTE_HALF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/4"), ID_TOOL_NOTE_QUARTER},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/8"), ID_TOOL_NOTE_8TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/16"), ID_TOOL_NOTE_16TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/32"), ID_TOOL_NOTE_32ND},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/64"), ID_TOOL_NOTE_64TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/128"), ID_TOOL_NOTE_128TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note cluster"), ID_TOOL_CLUSTER},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note tie"), ID_TOOL_TIE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note tie multi"), ID_TOOL_MULTIPLE_TIE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note dot"), ID_TOOL_DOT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note dot double"), ID_TOOL_DOUBLE_DOT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note grace acciaccatura"), ID_TOOL_ACCIACCATURA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note grace appoggiatura"), ID_TOOL_APPOGGIATURA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental sharp"), ID_TOOL_SHARP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp double"), ID_TOOL_DOUBLE_SHARP},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental flat"), ID_TOOL_FLAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat double"), ID_TOOL_DOUBLE_FLAT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental natural"), ID_TOOL_NATURAL},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam right"), ID_TOOL_RIGHT_BEAM},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam left"), ID_TOOL_LEFT_BEAM},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam middle"), ID_TOOL_MIDDLE_BEAM},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental parethesis modifier"), ID_TOOL_PARENTHESIS},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex ottava alto"), ID_TOOL_OTTAVA_ALTA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex ottava basso"), ID_TOOL_OTTAVA_BASSA},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 2/1"), ID_TOOL_REST_BREVE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/1"), ID_TOOL_REST_WHOLE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/2"), ID_TOOL_REST_HALF},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/4"), ID_TOOL_REST_QUARTER},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/8"), ID_TOOL_REST_8TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/16"), ID_TOOL_REST_16TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/32"), ID_TOOL_REST_32ND},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/64"), ID_TOOL_REST_64TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/128"), ID_TOOL_REST_128TH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest r/n"), ID_TOOL_MULTI_MEASURE_REST},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "ex tempo mark"), ID_TOOL_METRONOME_MARK},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo lento"), ID_TOOL_LENTO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo largo"), ID_TOOL_LARGO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo adagio"), ID_TOOL_ADAGIO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo andante"), ID_TOOL_ANDANTE},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo allegro"), ID_TOOL_ALLEGRO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo allegretto"), ID_TOOL_ALLEGRETTO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo presto"), ID_TOOL_PRESTO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo prestissimo"), ID_TOOL_PRESTISSIMO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo atempo"), ID_TOOL_A_TEMPO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo accel"), ID_TOOL_ACCELERANDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo decel"), ID_TOOL_DECELERANDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo rit"), ID_TOOL_RITARDANDO},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex text"), ID_TOOL_TEXT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex lyric"), ID_TOOL_LYRIC},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "ex guitar chord"), ID_TOOL_GUITAR_CHORD},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rehearsal text"), ID_TOOL_REHEARSAL_MARK},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex breath"), ID_TOOL_BREATH},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature c"), ID_TOOL_TIME_COMMON},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature c/x"), ID_TOOL_TIME_CUT},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 2/2"), ID_TOOL_TIME_2_2},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 2/4"), ID_TOOL_TIME_2_4},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 3/4"), ID_TOOL_TIME_3_4},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 4/4"), ID_TOOL_TIME_4_4},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 3/8"), ID_TOOL_TIME_3_8},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 6/8"), ID_TOOL_TIME_6_8},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature custom"), ID_TOOL_CUSTOM_TIME},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group duplet 2/3"), ID_TOOL_DUPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group triplet 3/2"), ID_TOOL_TRIPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group quartuplet 4/3"), ID_TOOL_QUADRUPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group quintuplet 5/4"), ID_TOOL_QUINTUPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group sextuplet 6/4"), ID_TOOL_SEXTUPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group septuplet 7/4"), ID_TOOL_SEPTUPLET},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group custom n/m"), ID_TOOL_CUSTOM_TUPLET},
    // Of the document commands only the one a MIDI file's user looks for
    // to make it a score.
    {QT_TRANSLATE_NOOP("CToolSearchModel", "convert midi to roz score"), ID_CONVERT_MIDI_TO_ROZ},
};

// Loads one button picture of a command in the given state. The way goes from command and state to
// a picture number, from that to a path and from the path to the pixmap; a miss at any step ends
// in a null pixmap, so callers need to test only isNull().
QPixmap ToolSearchPixmap(int nCommand, int nState)
{
    // Fetched anew on each call, so the picture belongs to the theme in force at that moment;
    // pixmaps handed out earlier do not change with it.
    const CTheme* pTheme = GetTheme();
    // Without a theme object the static lookup of CTheme answers instead, with the same arguments,
    // so icons can be found even when no theme is set.
    const int nPicture = pTheme != nullptr ? pTheme->GetCommandIconForState(nCommand, nState, 0, true)
                                           : CTheme::GetCommandIcon(nCommand, nState, 0, true);
    // Picture number 0 means that the command has no picture in this state; it is not passed on to
    // the path lookup.
    const char* pszPath = nPicture != 0 ? FindIconPath(nPicture) : nullptr;
    // A path whose file cannot be loaded also gives a null QPixmap, so the caller sees the same
    // result as for a missing picture.
    return pszPath != nullptr ? QPixmap(QString::fromUtf8(pszPath)) : QPixmap();
}

} // namespace

// The lambda fills a local vector which then becomes the static, so no caller can see a
// half-filled list. Phrases are translated during the first call and kept: a translator installed
// later, or a change of language, does not alter them.
const std::vector<ToolSearchEntry>& GetToolSearchEntries()
{
    // A function-local static: made once, also when two threads ask first.
    static const std::vector<ToolSearchEntry> s_entries = [] {
        // Filled in table order without sorting or removing repeats. "palette accidental sharp
        // double" stands twice in the table, so it gives two equal entries and later two rows.
        std::vector<ToolSearchEntry> entries;
        // The final size is known from the array, so the vector allocates once and the strings are
        // not moved while it grows.
        entries.reserve(std::size(kToolSearchKeys));
        // The lookup uses the phrase itself as its key; where no translation is found, translate()
        // returns the source text, so an entry is not left without a key for want of a
        // translation.
        for (const ToolSearchKey& key : kToolSearchKeys)
            entries.push_back({QCoreApplication::translate("CToolSearchModel", key.pszKey), key.nCommand});
        // Returned by value and moved or built directly into the static; the strings are not
        // copied.
        return entries;
    }();
    // The reference stays valid until the statics are destroyed at exit, and the vector is const,
    // so callers may keep pointers to its entries.
    return s_entries;
}

// Builds the icon from up to two pictures, both read again on each call. A view draws a disabled
// item with the icon's disabled mode, so the grey picture appears without the item having to
// change its icon.
QIcon GetToolSearchIcon(int nCommand)
{
    // Stays a null icon if neither picture is found; the row then shows its text alone.
    QIcon icon;
    // Both pictures are loaded before the loop, so each is read once although it is added for two
    // states.
    const QPixmap normal = ToolSearchPixmap(nCommand, kToolSearchIconNormal);
    const QPixmap grey = ToolSearchPixmap(nCommand, kToolSearchIconGrey);
    // Registers the same picture for On and Off, so a checked or selected look does not fall back
    // to another pixmap. With both pictures present this makes four additions: normal and grey for
    // On, then normal and grey for Off.
    for (const QIcon::State state : {QIcon::On, QIcon::Off}) {
        // A null pixmap is left out so that the icon holds only modes that have a real picture.
        if (!normal.isNull())
            icon.addPixmap(normal, QIcon::Normal, state);
        // Without a grey picture Qt derives the disabled look from the normal one, so a command
        // that lacks it is still drawn greyed.
        if (!grey.isNull())
            icon.addPixmap(grey, QIcon::Disabled, state);
    }
    // QIcon shares its data implicitly, so returning it and storing it in an item is cheap.
    return icon;
}

// ---------------------------------------------------------------- item

CToolSearchItem::CToolSearchItem(const QIcon& icon, const QString& strText) : QStandardItem(icon, strText) {}

// A QStandardItem is not a QObject, so Qt cannot drop the connection when the item goes. The
// lambda made in FollowAction holds a plain pointer to this item and would run on freed memory at
// the action's next change if the link were not cut here.
CToolSearchItem::~CToolSearchItem()
{
    // Harmless when there is nothing to cut: a default-made connection, or one that Qt already
    // removed because the action was destroyed first, is simply not disconnected.
    QObject::disconnect(m_connection);
}

// Links the item to one action at a time. The action is not owned and may be destroyed before the
// item, since the connection then ends with it.
void CToolSearchItem::FollowAction(QAction* pAction)
{
    // Drops the earlier link first. Otherwise two actions would both set the enabled state, and
    // only the newer connection could still be cut in the destructor, because m_connection holds
    // just one.
    QObject::disconnect(m_connection);
    // The action is sender and context alike, so the lambda cannot outlive the pointer it
    // captures. The direct connection runs it inside the signal, which leaves no queued call that
    // could arrive after the item is gone. QAction::changed is also sent for other properties such
    // as text or icon, so the lambda reads isEnabled() again instead of toggling: disabling the
    // action gives setEnabled(false), while a new text sets the same state once more.
    m_connection = QObject::connect(
        pAction, &QAction::changed, pAction, [this, pAction] { setEnabled(pAction->isEnabled()); },
        Qt::DirectConnection);
}

// ---------------------------------------------------------------- model

CToolSearchModel::CToolSearchModel(QObject* pParent) : QStandardItemModel(pParent)
{
    // Each entry gives one row, appended in order, so after construction row n belongs to entry n.
    // Repeated entries get items of their own, and each of these follows the same action.
    for (const ToolSearchEntry& entry : GetToolSearchEntries()) {
        // Of the two strings the prompt becomes the visible text and the name the tooltip. The
        // lookup takes an unsigned id, hence the conversion.
        const auto [strPrompt, strName] = GetCommandStrings(UINT(entry.nCommand));
        // Made with plain new because the model takes ownership in appendRow; until then nothing
        // else holds the item.
        auto* pItem = new CToolSearchItem(GetToolSearchIcon(entry.nCommand), strPrompt.ToQString());
        pItem->setToolTip(strName.ToQString());
        // The phrase is kept apart from the display text, so a search can match the key while the
        // row shows the prompt. For "palette note 1/4" this role holds the translated phrase and
        // the visible text is the prompt of ID_TOOL_NOTE_QUARTER.
        pItem->setData(entry.strKey, CToolSearchItem::kKeyRole);
        // Lets whoever picks a row get the command id from its index, without going back to the
        // table or comparing texts, which may repeat.
        pItem->setData(entry.nCommand, CToolSearchItem::kCommandRole);
        // A command without a registered action is left unlinked and keeps the enabled state that
        // a new item starts with. The search is made once, here, so an action registered after the
        // model was built is not followed by this row.
        if (QVQtAction* pAction = GetCommandRegistry().FindAction(entry.nCommand))
            pItem->FollowAction(pAction);
        // Added last, when texts, icon and roles are set, so views see a finished row in one
        // insertion and no separate change signals for its parts. From here on the model deletes
        // the item, which runs the destructor that cuts the link to the action.
        appendRow(pItem);
    }
}

// ---------------------------------------------------------------- delegate

QSize QVQtActionItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class measures text and icon with the given style options; only its width is used
    // in the end.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Overrides the height both ways: a measured 180 x 22 becomes 180 x 40, and a measured 180 x
    // 50 becomes 180 x 40 as well. A larger font or icon therefore needs a larger constant.
    size.setHeight(kToolSearchRowHeight);
    return size;
}

} // namespace qv
