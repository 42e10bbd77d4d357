// A page recognised through the page context, as recognition runs it (staves,
// barlines, the stem passes with the beams and flags at the stems' ends),
// and emitted into a page score: the chords should carry the note values
// the truth gives their heads, beamed and flagged notes as well as the rest.
#include "Recognition/PageContext.h"
#include "LocatedPage.h"
#include "TurnedTruth.h"
#include "TiffPage.h"

#include "Shell/Quavermill4Doc.h"
#include "Recognition/Locators/PageDispatch.h"
#include "Recognition/Locators/PageLocator.h"
#include "Recognition/ScoreBuilder.h"
#include "Score/Barline.h"
#include "Score/Beam.h"
#include "Score/Clef.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Note.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Stem.h"
#include "Score/SystemManager.h"
#include "Score/System.h"
#include "Score/TimeSignature.h"
#include "Score/VerticalEvent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace qv;

namespace {

enum class Kind { Plain, Beamed, Flagged };

// A head of the truth with the duration code of its note (2 whole, 3 half,
// 4 quarter, 5 eighth ...).
struct ValuedHead {
    IntRect box;
    int code = 0;
    Kind kind = Kind::Plain;
};

IntRect TruthBox(const QJsonObject& symbol)
{
    const QJsonArray box = symbol.value("bbox").toArray();
    return {box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt()};
}

// A truth file's page object.
QJsonObject ReadTruthPage(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(file.readAll()).object();
}

std::vector<ValuedHead> ReadHeads(const std::string& path)
{
    const QJsonArray symbols = ReadTruthPage(path).value("symbols").toArray();
    static const char* const types[] = {"whole", "half", "quarter", "eighth", "16th", "32nd", "64th"};
    QStringList flagged; // the stems (refs) that carry a flag
    for (const QJsonValue& v : symbols)
        if (v.toObject().value("class").toString().startsWith("flag"))
            flagged << v.toObject().value("ref").toString();
    std::vector<ValuedHead> heads;
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        if (!symbol.value("class").toString().startsWith("notehead") || symbol.value("grace").toBool())
            continue;
        const QString type = symbol.value("duration").toObject().value("type").toString();
        for (int i = 0; i < 7; ++i)
            if (type == types[i]) {
                const QString ref = symbol.value("ref").toString().section('-', 0, 0);
                const Kind kind = i < 3 ? Kind::Plain : flagged.contains(ref) ? Kind::Flagged : Kind::Beamed;
                heads.push_back({TruthBox(symbol), i + 2, kind});
            }
    }
    return heads;
}

// Emitted heads: the recognition rectangle of each note with its chord's code.
struct EmittedHead {
    IntRect box;
    int code = 0;
    int accidental = 0; // the note's accidental byte
    int dots = 0;       // its chord's augmentation dots
};

std::vector<EmittedHead> EmittedHeads(const CScoreBuilder& builder)
{
    std::vector<EmittedHead> heads;
    // Every measure column of the page, the printed systems' first ones and
    // those their barlines split off.
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
         pColumn = pColumn->GetNext())
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                    if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                        for (const CNoteChunk* pNote : pStem->GetNotes()) {
                            const CSubRecord& r = pNote->GetRecogRect();
                            heads.push_back({{r.left, r.top, r.right, r.bottom}, pStem->GetDurationCode(),
                                             int(pNote->GetAccidental()), pStem->GetDots()});
                        }
    return heads;
}

struct Counts {
    int found = 0, right = 0;
};

using omrdev_test::EmittedPage;
using omrdev_test::LocatedPage;
using omrdev_test::PageScore;
using omrdev_test::SharedEmittedPage;
using omrdev_test::SharedLocatedPage;
using omrdev_test::TakeEmittedPage;
using omrdev_test::TakeLocatedPage;
using omrdev_test::TurnTruth;

// What a file read back must keep of a page score: its staves, the measures
// of each column, and the chords of each beam, in score order.
struct Outline {
    int staves = 0;
    std::vector<int> measuresPerColumn;
    std::vector<int> beamedChords;
    bool operator==(const Outline&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outline& outline)
{
    out << outline.staves << " staves, measures per column";
    for (int n : outline.measuresPerColumn)
        out << ' ' << n;
    out << ", chords per beam";
    for (int n : outline.beamedChords)
        out << ' ' << n;
    return out;
}

Outline OutlineOf(const CScore* pScore)
{
    Outline outline;
    const CSystemManager* pManager = pScore->GetPart(0)->GetSystemManager();
    outline.staves = pManager->GetStaffCount();
    std::vector<const CBeamChunkData*> beams;
    for (const CSystem* pColumn : pManager->GetSystems()) {
        outline.measuresPerColumn.push_back(pColumn->GetMeasureCount());
        for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
            for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                    if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                        if (auto* pBeam = dynamic_cast<const CBeamChunkData*>(pStem->GetBeam());
                            pBeam != nullptr && std::find(beams.begin(), beams.end(), pBeam) == beams.end()) {
                            beams.push_back(pBeam);
                            outline.beamedChords.push_back(pBeam->GetStemCount());
                        }
    }
    return outline;
}

// The page score saved among the test artefacts, to be laid out and looked
// at; opened again, it must be the score that was saved.
void KeepArtefact(PageScore& page, const char* fileName)
{
    // The builder's open step closes before the score is saved.
    page.pBuilder->Detach();
    page.pBuilder.reset();
    const QString artefacts = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(artefacts);
    const std::string path = (artefacts + "/" + fileName).toStdString();
    ASSERT_TRUE(page.document.OnSaveDocument(path.c_str()));
    CQuavermill4Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path.c_str()));
    ASSERT_EQ(opened.GetScore()->GetPartCount(), 1);
    EXPECT_EQ(OutlineOf(opened.GetScore()), OutlineOf(page.pScore));
}

// Engraved pages with truth by two engravers, clean and as scanned, at
// three resolutions.
const char* const kTruthPages[] = {"s00101-verovio-p1-300dpi", "s00103-verovio-p1-300dpi",
                                   "s00104-verovio-p1-400dpi", "s00105-lilypond-p1-300dpi",
                                   "s00106-lilypond-p1-200dpi"};

// The truth's systems: the middle of each system's first staff and its
// number of bars.
struct TruthSystem {
    double y = 0;
    int bars = 0;
};

std::vector<TruthSystem> ReadSystems(const std::string& path)
{
    const QJsonObject page = ReadTruthPage(path);
    const QJsonArray staves = page.value("staves").toArray();
    std::vector<TruthSystem> systems;
    for (const QJsonValue& v : page.value("systems").toArray()) {
        const QJsonObject system = v.toObject();
        const QJsonArray measures = system.value("measures").toArray();
        const QJsonArray lines = staves[system.value("staves").toArray()[0].toInt()].toObject().value("line_y").toArray();
        systems.push_back({(lines.first().toDouble() + lines.last().toDouble()) / 2,
                           measures[1].toInt() - measures[0].toInt() + 1});
    }
    return systems;
}

// The measure columns of each printed system the builder made.
std::vector<int> BarsPerSystem(const CScoreBuilder& builder)
{
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    std::vector<int> bars;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        int n = 0;
        for (const CSystem* p = printed[i]; p != nullptr && (i + 1 == printed.size() || p != printed[i + 1]);
             p = p->GetNext())
            ++n;
        bars.push_back(n);
    }
    return bars;
}

} // namespace

TEST(EmitPage, EveryPrintedBarBecomesAMeasure)
{
    int systems = 0, exact = 0, truthBars = 0, foundBars = 0;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            const EmittedPage& shared = SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            const LocatedPage& page = shared.page;
            const CScoreBuilder& builder = *shared.score.pBuilder;
            const std::vector<int> bars = BarsPerSystem(builder);
            const std::vector<TruthSystem> truth = ReadSystems(base + ".json");
            std::printf("%s%s bars per system:", name, variant);
            // Each found system (as the builder groups the staff table's
            // staves) against the truth's system at its first staff's height.
            const StaffTable& table = *page.ctx.staffTable;
            std::size_t s = 0;
            for (int i = 0; i < table.staffCount && s < bars.size(); ++s) {
                const StaveBreakpoint& b = table.entries[i].breakpoints[0];
                while ((table.entries[i].systemFlags & kSystemJoinsBelow) != 0 && i + 1 < table.staffCount)
                    ++i;
                ++i;
                for (const TruthSystem& t : truth)
                    if (b.lineCount > 0 && t.y >= b.lineY[0] && t.y <= b.lineY[b.lineCount - 1]) {
                        std::printf(" %d/%d", bars[s], t.bars);
                        ++systems;
                        exact += bars[s] == t.bars;
                        truthBars += t.bars;
                        foundBars += std::min(bars[s], t.bars);
                    }
            }
            std::printf("\n");
            if (std::string(name) == "s00104-verovio-p1-400dpi" && *variant == 0) {
                KeepArtefact(TakeEmittedPage(base + "-g4.tif")->score, "recognised-s00104.roz");
            }
        }
    }
    std::printf("systems with every bar: %d of %d; bars %d of %d\n", exact, systems, foundBars, truthBars);
    EXPECT_GE(systems, 20);
    EXPECT_GE(10 * exact, 9 * systems);
}

namespace {

// The clefs the truth prints at the start of a staff (within four spaces of
// its left end), with the clef type they stand for.
struct TruthClef {
    IntRect box;
    int type = 0;
};

std::vector<TruthClef> ReadStartClefs(const std::string& path)
{
    const QJsonObject page = ReadTruthPage(path);
    const QJsonArray staves = page.value("staves").toArray();
    std::vector<TruthClef> clefs;
    for (const QJsonValue& v : page.value("symbols").toArray()) {
        const QJsonObject symbol = v.toObject();
        const QString name = symbol.value("class").toString();
        if (!name.startsWith("clef_"))
            continue;
        const QJsonObject staff = staves[symbol.value("staff").toInt()].toObject();
        const IntRect box = TruthBox(symbol);
        if (box.left - staff.value("x_left").toDouble() > 4 * staff.value("staff_space").toDouble())
            continue;
        int type = 0;
        if (name == "clef_G")
            type = 1;
        else if (name == "clef_G8vb")
            type = 7; // the treble clef an octave down
        else if (name == "clef_F")
            type = 2;
        else if (name == "clef_percussion")
            type = 10;
        else if (name == "clef_tab")
            type = 11;
        else if (name == "clef_C") {
            // The line at the clef's middle, counted from the top.
            const QJsonArray lines = staff.value("line_y").toArray();
            const double middle = (box.top + box.bottom) / 2.0;
            int nearest = 0;
            for (int j = 1; j < lines.size(); ++j)
                if (std::abs(lines[j].toDouble() - middle) < std::abs(lines[nearest].toDouble() - middle))
                    nearest = j;
            static constexpr int kTypeOfLine[] = {0, 5, 4, 3, 12};
            type = kTypeOfLine[std::min(nearest, 4)];
        }
        clefs.push_back({box, type});
    }
    return clefs;
}

// The key and time signatures the truth prints at the start of each staff
// (within twelve spaces of its left end), by the middle of its staff:
// sharps (128) or flats (32) and their count, numerator and denominator.
struct TruthStart {
    double y = 0;
    int keyKind = 0, keyCount = 0;
    int numerator = 0, denominator = 0;
};

std::vector<TruthStart> ReadStaffStarts(const std::string& path)
{
    const QJsonObject page = ReadTruthPage(path);
    const QJsonArray staves = page.value("staves").toArray();
    std::vector<TruthStart> starts;
    std::vector<std::vector<std::pair<int, QString>>> upper(std::size_t(staves.size())), lower(upper);
    for (const QJsonValue& v : staves) {
        const QJsonArray lines = v.toObject().value("line_y").toArray();
        starts.push_back({(lines.first().toDouble() + lines.last().toDouble()) / 2});
    }
    for (const QJsonValue& v : page.value("symbols").toArray()) {
        const QJsonObject symbol = v.toObject();
        const int i = symbol.value("staff").toInt(-1);
        if (i < 0 || i >= staves.size())
            continue;
        const QJsonObject staff = staves[i].toObject();
        const IntRect box = TruthBox(symbol);
        if (box.left - staff.value("x_left").toDouble() > 12 * staff.value("staff_space").toDouble())
            continue;
        const QString name = symbol.value("class").toString();
        TruthStart& start = starts[std::size_t(i)];
        if (symbol.value("role").toString() == "key_signature" && (name == "sharp" || name == "flat")) {
            start.keyKind = name == "sharp" ? 128 : 32;
            ++start.keyCount;
        } else if (symbol.value("role").toString() == "time_signature" && name.mid(8).toInt() > 0) {
            auto& half = (box.top + box.bottom) / 2.0 < start.y ? upper[std::size_t(i)] : lower[std::size_t(i)];
            half.emplace_back(box.left, name.mid(8));
        }
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        auto number = [](std::vector<std::pair<int, QString>>& digits) {
            std::sort(digits.begin(), digits.end());
            QString text;
            for (const auto& d : digits)
                text += d.second;
            return text.toInt();
        };
        starts[i].numerator = number(upper[i]);
        starts[i].denominator = number(lower[i]);
    }
    return starts;
}

struct TruthRest {
    IntRect box;
    int type = 0;
    int dots = 0;
};

// The rests of the truth with their duration codes (2 whole ... 7
// thirty-second; shorter ones 8 and on) and their dots: the truth's
// augmentation dots that follow a rest on its staff within a staff space.
std::vector<TruthRest> ReadRests(const std::string& path)
{
    static const char* const names[] = {"rest_whole", "rest_half", "rest_quarter", "rest_8th",
                                        "rest_16th",  "rest_32nd", "rest_64th",    "rest_128th"};
    const QJsonObject page = ReadTruthPage(path);
    const QJsonArray symbols = page.value("symbols").toArray();
    const QJsonArray staves = page.value("staves").toArray();
    std::vector<TruthRest> rests;
    for (const QJsonValue& v : symbols)
        for (int i = 0; i < 8; ++i)
            if (v.toObject().value("class").toString() == names[i]) {
                TruthRest rest{TruthBox(v.toObject()), i + 2, 0};
                const int staff = v.toObject().value("staff").toInt(-1);
                const double space =
                    staff >= 0 && staff < staves.size() ? staves[staff].toObject().value("staff_space").toDouble() : 0;
                for (bool more = true; more && rest.dots < 2;) {
                    more = false;
                    for (const QJsonValue& d : symbols) {
                        const IntRect dot = TruthBox(d.toObject());
                        if (d.toObject().value("class").toString() == "augmentation_dot" &&
                            d.toObject().value("staff").toInt(-2) == staff && dot.left >= rest.box.right &&
                            dot.left - rest.box.right <= space && dot.top < rest.box.bottom + space &&
                            dot.bottom > rest.box.top - space) {
                            rest.box.right = dot.right;
                            ++rest.dots;
                            more = true;
                            break;
                        }
                    }
                }
                rests.push_back(rest);
            }
    return rests;
}

// What the truth changes inside a line: clefs past the first four spaces
// of a staff and key and time signatures past its first twelve, each with
// a note or rest after it on its staff (a sign after the line's last note
// is the next line's courtesy one). Signs of one key or time stand within
// a space and a half of each other and make one box.
struct TruthChanges {
    std::vector<IntRect> clefs, signatures;
};

TruthChanges ReadLineChanges(const std::string& path)
{
    const QJsonObject page = ReadTruthPage(path);
    const QJsonArray staves = page.value("staves").toArray();
    const QJsonArray symbols = page.value("symbols").toArray();
    TruthChanges changes;
    auto followed = [&](int staff, const IntRect& box) {
        return std::any_of(symbols.begin(), symbols.end(), [&](const QJsonValue& v) {
            const QString name = v.toObject().value("class").toString();
            return v.toObject().value("staff").toInt(-1) == staff && TruthBox(v.toObject()).left > box.right &&
                   (name.startsWith("notehead") || name.startsWith("rest"));
        });
    };
    std::vector<std::pair<int, IntRect>> signs;
    for (const QJsonValue& v : symbols) {
        const QJsonObject symbol = v.toObject();
        const int i = symbol.value("staff").toInt(-1);
        if (i < 0 || i >= staves.size())
            continue;
        const double left = staves[i].toObject().value("x_left").toDouble();
        const double space = staves[i].toObject().value("staff_space").toDouble();
        const IntRect box = TruthBox(symbol);
        const QString role = symbol.value("role").toString();
        if (symbol.value("class").toString().startsWith("clef_") && box.left - left > 4 * space &&
            followed(i, box))
            changes.clefs.push_back(box);
        else if ((role == "key_signature" || role == "time_signature") && box.left - left > 12 * space &&
                 followed(i, box))
            signs.emplace_back(i, box);
    }
    std::sort(signs.begin(), signs.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.left < b.second.left;
    });
    for (std::size_t k = 0; k < signs.size(); ++k) {
        const double space = staves[signs[k].first].toObject().value("staff_space").toDouble();
        IntRect& last = changes.signatures.empty() ? signs[k].second : changes.signatures.back();
        if (k > 0 && signs[k - 1].first == signs[k].first && signs[k].second.left - last.right < 1.5 * space)
            last = IntRect{last.left, std::min(last.top, signs[k].second.top), std::max(last.right, signs[k].second.right),
                           std::max(last.bottom, signs[k].second.bottom)};
        else
            changes.signatures.push_back(signs[k].second);
    }
    return changes;
}

bool Touches(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST(EmitPage, ClefsSignaturesAndRestsReachTheScore)
{
    // Treble, treble 8vb, bass, alto and tenor clefs and the tablature
    // clef, engraved by two engravers, clean and as scanned.
    int truthCount = 0, found = 0, right = 0, stray = 0, emitted = 0, located = 0;
    int keysTruth = 0, keysRight = 0, keysStray = 0, timesTruth = 0, timesRight = 0, timesStray = 0;
    int restsTruth = 0, restsRight = 0, restsStray = 0, dottedTruth = 0, dottedRight = 0, dotsStray = 0;
    int changesTruth = 0, changesFound = 0, changesStray = 0;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            const LocatedPage& page = SharedLocatedPage(base + "-g4.tif");
            std::vector<TruthClef> truth = ReadStartClefs(base + ".json");
            TurnTruth(page.ctx, truth, &TruthClef::box);
            CLocMgrClef& clefs = page.locator->Clefs();
            std::printf("%s%s clefs:", name, variant);
            for (const TruthClef& t : truth) {
                ++truthCount;
                for (int i = 0; i < clefs.GetCount(); ++i) {
                    const auto& item = static_cast<const CLocMgr::TValueData&>(clefs.GetAt(i));
                    if (CPageLocator::RectsOverlapHalf(item.rect, t.box)) {
                        ++found;
                        right += item.value == t.type;
                        std::printf(" %d/%d", item.value, t.type);
                        break;
                    }
                }
            }
            const TruthChanges changes = ReadLineChanges(base + ".json");
            changesTruth += int(changes.clefs.size() + changes.signatures.size());
            for (int i = 0; i < clefs.GetCount(); ++i) {
                const IntRect& r = clefs.GetAt(i).rect;
                if ((clefs.CodeAt(i) & kClefPlaced) != 0) {
                    const bool real = std::any_of(changes.clefs.begin(), changes.clefs.end(),
                                                  [&](const IntRect& t) { return Touches(r, t); });
                    changesFound += real;
                    changesStray += !real;
                    continue;
                }
                stray += std::none_of(truth.begin(), truth.end(),
                                      [&](const TruthClef& t) { return CPageLocator::RectsOverlapHalf(r, t.box); });
            }
            for (const std::vector<PageContext::LocatedSymbol>* list :
                 {&page.ctx.keySignatures, &page.ctx.timeSignatures})
                for (const PageContext::LocatedSymbol& change : *list)
                    if (change.change) {
                        const bool real = std::any_of(changes.signatures.begin(), changes.signatures.end(),
                                                      [&](const IntRect& t) { return Touches(change.rect, t); });
                        changesFound += real;
                        changesStray += !real;
                    }
            std::printf("\n");
            // Key and time signatures at the staves' starts.
            const StaffTable& table = *page.ctx.staffTable;
            for (const TruthStart& t : ReadStaffStarts(base + ".json")) {
                int staff = -1;
                for (int i = 0; i < table.staffCount; ++i) {
                    const StaveBreakpoint& b = table.entries[i].breakpoints[0];
                    if (b.lineCount > 0 && t.y >= b.lineY[0] && t.y <= b.lineY[b.lineCount - 1])
                        staff = i;
                }
                if (staff < 0)
                    continue;
                keysTruth += t.keyCount > 0;
                timesTruth += t.numerator > 0;
                for (const PageContext::LocatedSymbol& key : page.ctx.keySignatures)
                    if (key.staff == staff && !key.change) {
                        keysRight += key.first == t.keyKind && key.count == t.keyCount;
                        keysStray += t.keyCount == 0;
                        if (t.keyCount == 0)
                            std::printf("%s%s staff %d: a key of %d where the truth has none\n", name, variant, staff,
                                        key.count);
                    }
                for (const PageContext::LocatedSymbol& time : page.ctx.timeSignatures)
                    if (time.staff == staff && !time.change) {
                        timesRight += time.first == t.numerator && time.count == t.denominator;
                        timesStray += t.numerator == 0;
                    }
            }
            // Rests.
            std::vector<TruthRest> truthRests = ReadRests(base + ".json");
            TurnTruth(page.ctx, truthRests, &TruthRest::box);
            restsTruth += int(truthRests.size());
            for (const PageContext::LocatedSymbol& rest : page.ctx.rests) {
                const auto t = std::find_if(truthRests.begin(), truthRests.end(), [&](const TruthRest& t) {
                    return CPageLocator::RectsOverlapHalf(rest.rect, t.box);
                });
                if (t == truthRests.end()) {
                    ++restsStray;
                    continue;
                }
                restsRight += t->type == rest.first;
                dottedTruth += t->dots > 0;
                dottedRight += t->dots > 0 && t->dots == rest.count;
                dotsStray += t->dots == 0 && rest.count > 0;
            }
            // Each located clef reaches the score, in its staff's first bar.
            located += clefs.GetCount();
            const EmittedPage& shared = SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            const CScoreBuilder& builder = *shared.score.pBuilder;
            for (const CSystem* pColumn : builder.GetPageSystems())
                for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
                    for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                        emitted += dynamic_cast<CClefChunk*>(pChunk) != nullptr;
        }
    }
    std::printf("start clefs located %d of %d, %d with their type; %d stray; %d of %d in the score\n", found,
                truthCount, right, stray, emitted, located);
    std::printf("key signatures %d of %d, %d stray; time signatures %d of %d, %d stray; rests %d of %d, %d stray\n",
                keysRight, keysTruth, keysStray, timesRight, timesTruth, timesStray, restsRight, restsTruth,
                restsStray);
    std::printf("dotted rests located %d, their dots right %d; dots on %d undotted rests\n", dottedTruth, dottedRight,
                dotsStray);
    std::printf("clef, key and time changes inside lines %d of %d located, %d stray\n", changesFound, changesTruth,
                changesStray);
    // Found on this set: clefs 58 of 60, none stray; keys 34 of 36; times
    // 48 of 52; rests 38 of 44 with 1 that misses its truth box (repeat
    // dots taken in); changes inside lines 2 of 2, none stray. The clefs in more than one run (bass clefs with their
    // dots, C clefs), a treble clef whose upright passes for a stem, the
    // keys and times after them and the flats whose stroke stands off the
    // bowl are what a reader that took only the clef's first run, ended the
    // clef at a stem and read one run a symbol missed.
    EXPECT_GE(20 * right, 19 * truthCount);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(emitted, located);
    EXPECT_GE(17 * keysRight, 16 * keysTruth);
    EXPECT_EQ(keysStray, 0);
    EXPECT_GE(10 * timesRight, 9 * timesTruth);
    EXPECT_EQ(timesStray, 0);
    EXPECT_GE(4 * restsRight, 3 * restsTruth);
    EXPECT_LE(10 * restsStray, restsTruth);
    // A dotted rest keeps its dot: read alone it would lose a third of its
    // length and shift everything after it in its bar.
    EXPECT_GT(dottedTruth, 0);
    EXPECT_EQ(dottedRight, dottedTruth);
    EXPECT_EQ(dotsStray, 0);
    // A clef, key or time inside a line is read; a stray one would change
    // every pitch or bar after it.
    EXPECT_EQ(changesFound, changesTruth);
    EXPECT_EQ(changesStray, 0);
}

TEST(EmitPage, RecognisedChordsCarryTheNoteValuesOfTheirBeamsAndFlags)
{
    struct Page {
        std::string dir;
        const char* name;
        int minPlain, minBeamed, minFlagged; // per cent of the found heads with their value
    };
    const Page pages[] = {
        // Half the flagged notes of s00101 are thirty-seconds (see
        // LocateStems.FlagsOnStemsWithoutBeamsAreCounted), as are a third of
        // the flags page's.
        {GOLDEN_PAGES_DIR, "s00101-verovio-p1-300dpi", 100, 100, 50},
        {GOLDEN_PAGES_DIR, "s00103-verovio-p1-300dpi", 100, 100, 85},
        {GOLDEN_PAGES_DIR, "s00104-verovio-p1-400dpi", 100, 100, 100},
        {GOLDEN_PAGES_DIR, "s00105-lilypond-p1-300dpi", 100, 90, 80},
        {OMRDEV_PAGES_DIR, "flags-verovio-300dpi", 0, 0, 60},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        TiffPage tiff;
        std::string error;
        ASSERT_TRUE(ReadTiffPage(page.dir + "/" + page.name + "-g4.tif", 0, tiff, error)) << error;
        PageContext ctx;
        ASSERT_TRUE(ctx.SetPage(tiff.width, tiff.height, tiff.xPixelsPerMetre, tiff.yPixelsPerMetre,
                                std::move(tiff.bits)));
        ASSERT_EQ(ctx.FindStavesDeskewed(), PageContext::StaveResult::Found);
        ASSERT_TRUE(ctx.GetBarlines());
        ASSERT_TRUE(ctx.AllocateWorkBuffers());
        ASSERT_TRUE(ctx.StartEngine());
        CPageLocator locator(&ctx.runImage, &ctx.staffTable);
        locator.SetEngine(ctx.engine);
        ctx.LocateStems(locator);

        PageScore pageScore;
        CScoreBuilder& builder = *pageScore.pBuilder;
        ASSERT_TRUE(ctx.EmitPage(locator, builder, 1));
        const std::vector<EmittedHead> emitted = EmittedHeads(builder);

        Counts counts[3];
        for (const ValuedHead& head : ReadHeads(page.dir + "/" + page.name + ".json")) {
            const int x = (head.box.left + head.box.right) / 2, y = (head.box.top + head.box.bottom) / 2;
            for (const EmittedHead& e : emitted)
                if (x >= e.box.left && x < e.box.right && y >= e.box.top && y < e.box.bottom) {
                    Counts& c = counts[int(head.kind)];
                    ++c.found;
                    c.right += e.code == head.code;
                    break;
                }
        }
        std::printf("%s: heads emitted with their note value: plain %d of %d, beamed %d of %d, flagged %d of %d\n",
                    page.name, counts[0].right, counts[0].found, counts[1].right, counts[1].found, counts[2].right,
                    counts[2].found);
        const int minimum[3] = {page.minPlain, page.minBeamed, page.minFlagged};
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(counts[k].found + (minimum[k] == 0), 0) << "kind " << k;
            EXPECT_GE(100 * counts[k].right, minimum[k] * counts[k].found) << "kind " << k;
        }
        locator.ClearPage();
    }
}

namespace {

// The truth's beamed groups: the chords (truth refs) each beam's box lies
// across, beams that share a chord joined into one group.
std::vector<QSet<QString>> ReadBeamGroups(const std::string& path)
{
    const QJsonArray symbols = ReadTruthPage(path).value("symbols").toArray();
    std::vector<std::pair<IntRect, QString>> stems;
    for (const QJsonValue& v : symbols)
        if (v.toObject().value("class").toString() == "stem")
            stems.emplace_back(TruthBox(v.toObject()), v.toObject().value("ref").toString());
    std::vector<QSet<QString>> groups;
    for (const QJsonValue& v : symbols) {
        if (v.toObject().value("class").toString() != "beam")
            continue;
        const IntRect beam = TruthBox(v.toObject());
        QSet<QString> group;
        for (const auto& [stem, ref] : stems)
            if (stem.right >= beam.left && stem.left <= beam.right && stem.bottom >= beam.top - 2 &&
                stem.top <= beam.bottom + 2)
                group.insert(ref);
        for (auto g = groups.begin(); g != groups.end();)
            if (g->intersects(group)) {
                group.unite(*g);
                g = groups.erase(g);
            } else {
                ++g;
            }
        if (group.size() >= 2)
            groups.push_back(group);
    }
    return groups;
}

} // namespace

TEST(EmitPage, BeamedGroupsBecomeBeamsOfTheirChords)
{
    int truthGroups = 0, right = 0, emitted = 0, stray = 0, acrossBars = 0, acrossStaves = 0;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            const EmittedPage& shared = SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            const LocatedPage& page = shared.page;
            const CScoreBuilder& builder = *shared.score.pBuilder;

            // The truth chord of every emitted note, by the head its
            // recognition rectangle holds.
            QJsonArray symbols = ReadTruthPage(base + ".json").value("symbols").toArray();
            auto truthRef = [&](const CNoteChunk* pNote) {
                const CSubRecord& r = pNote->GetRecogRect();
                for (const QJsonValue& v : symbols) {
                    const QJsonObject symbol = v.toObject();
                    if (!symbol.value("class").toString().startsWith("notehead"))
                        continue;
                    const IntRect box = omrdev_test::TurnedBox(page.ctx, TruthBox(symbol));
                    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        return symbol.value("ref").toString().section('-', 0, 0);
                }
                return QString();
            };
            std::map<const CLongChunkData*, std::vector<const CStemChunk*>> beams;
            const std::vector<CSystem*>& printed = builder.GetPageSystems();
            for (const CSystem* pColumn = printed.empty() ? nullptr : printed.front(); pColumn != nullptr;
                 pColumn = pColumn->GetNext())
                for (int i = 0; i < pColumn->GetMeasureCount(); ++i)
                    for (CMeasureChunk* pChunk : pColumn->GetMeasure(i)->GetChunks())
                        if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk))
                            if (auto* pStem = dynamic_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)))
                                if (pStem->GetBeam() != nullptr)
                                    beams[pStem->GetBeam()].push_back(pStem);
            std::vector<QSet<QString>> found;
            for (const auto& [pBeam, chords] : beams) {
                ++emitted;
                QSet<QString> refs;
                for (const CStemChunk* pChord : chords) {
                    acrossBars += pChord->GetMeasure() != chords.front()->GetMeasure();
                    acrossStaves += pChord->GetMeasure()->GetStaff() != chords.front()->GetMeasure()->GetStaff();
                    for (const CNoteChunk* pNote : pChord->GetNotes())
                        refs.insert(truthRef(pNote));
                }
                found.push_back(refs);
            }
            const std::vector<QSet<QString>> truth = ReadBeamGroups(base + ".json");
            int pageRight = 0;
            for (const QSet<QString>& group : truth)
                pageRight += std::find(found.begin(), found.end(), group) != found.end();
            // A beam is stray when it joins chords of two groups, or a chord
            // the truth does not beam (heads the truth lacks are left out).
            for (QSet<QString> refs : found) {
                refs.remove(QString());
                stray += std::none_of(truth.begin(), truth.end(),
                                      [&](const QSet<QString>& group) { return group.contains(refs); });
            }
            std::printf("%s%s beamed groups: %d of %d as one beam each; %d beams\n", name, variant, pageRight,
                        int(truth.size()), int(found.size()));
            truthGroups += int(truth.size());
            right += pageRight;
            if (std::string(name) == "s00101-verovio-p1-300dpi" && *variant == 0) {
                KeepArtefact(TakeEmittedPage(base + "-g4.tif")->score, "recognised-s00101.roz");
            }
        }
    }
    std::printf("beamed groups %d of %d; %d beams, %d stray; chords across a barline %d, across staves %d\n", right,
                truthGroups, emitted, stray, acrossBars, acrossStaves);
    // Found on this set: 152 of 154, none stray. (The truth's heads are moved
    // where the page's turn put them: on the turned scan of s00101 they stood
    // a dozen pixels from the heads read, and 6 of its 14 groups matched.)
    EXPECT_GT(truthGroups, 150);
    EXPECT_GE(10 * right, 8 * truthGroups);
    EXPECT_LE(20 * stray, emitted);
    EXPECT_EQ(acrossBars, 0);
    EXPECT_EQ(acrossStaves, 0);
}

namespace {

// The types of the truth's barlines on the first staff of every system:
// lines a staff space and a half apart are one barline; two thin lines a
// double barline, thin then thick a final one (a repeat end with dots before
// it), thick then thin with dots after it a repeat start.
std::map<int, int> ReadBarlineTypes(const std::string& path)
{
    const QJsonObject page = ReadTruthPage(path);
    QSet<int> firsts;
    for (const QJsonValue& v : page.value("systems").toArray())
        firsts.insert(v.toObject().value("staves").toArray()[0].toInt());
    std::map<int, double> space;
    for (const QJsonValue& v : page.value("staves").toArray())
        space[v.toObject().value("index").toInt()] = v.toObject().value("staff_space").toDouble();
    struct Line {
        int staff, x;
        char what; // 't' thin, 'T' thick, '.' dot
        bool operator<(const Line& o) const { return staff != o.staff ? staff < o.staff : x < o.x; }
        // A line the truth lists twice (once for each staff it spans, a
        // pixel apart on a scanned page) is one line.
        bool operator==(const Line& o) const { return staff == o.staff && std::abs(x - o.x) <= 3 && what == o.what; }
    };
    std::vector<Line> lines;
    for (const QJsonValue& v : page.value("symbols").toArray()) {
        const QJsonObject s = v.toObject();
        const QString c = s.value("class").toString();
        const int staff = s.value("staff").toInt(-1);
        if (!firsts.contains(staff))
            continue;
        const char what = c == "barline_thin" ? 't' : c == "barline_thick" ? 'T' : c == "repeat_dot" ? '.' : 0;
        if (what != 0)
            lines.push_back({staff, s.value("bbox").toArray()[0].toInt(), what});
    }
    std::sort(lines.begin(), lines.end());
    std::vector<Line> kept;
    for (const Line& l : lines)
        if (std::none_of(kept.begin(), kept.end(), [&](const Line& k) { return k == l; }))
            kept.push_back(l);
    lines = kept;
    std::map<int, int> types;
    for (std::size_t a = 0; a < lines.size();) {
        std::size_t b = a + 1;
        while (b < lines.size() && lines[b].staff == lines[a].staff &&
               lines[b].x - lines[b - 1].x < 1.5 * space[lines[a].staff])
            ++b;
        std::string shape;
        for (std::size_t c = a; c < b; ++c)
            shape += lines[c].what;
        int type = CBarlineChunk::TYPE_SINGLE;
        if (shape == "tt")
            type = CBarlineChunk::TYPE_DOUBLE;
        else if (shape == "tT")
            type = CBarlineChunk::TYPE_FINAL;
        else if (shape == ".tT")
            type = CBarlineChunk::TYPE_REPEAT_END;
        else if (shape == "Tt.")
            type = CBarlineChunk::TYPE_REPEAT_START;
        ++types[type];
        a = b;
    }
    return types;
}

// The types of the barlines of the page's measure columns: each column's
// right barline, and the first column's left one.
std::map<int, int> EmittedBarlineTypes(const CScoreBuilder& builder)
{
    std::map<int, int> types;
    const std::vector<CSystem*>& printed = builder.GetPageSystems();
    if (printed.empty())
        return types;
    if (const CBarlineChunk* p = printed.front()->GetLeftBarline())
        ++types[p->GetType()];
    for (const CSystem* p = printed.front(); p != nullptr; p = p->GetNext())
        if (const CBarlineChunk* pRight = p->GetRightBarline())
            ++types[pRight->GetType()];
    return types;
}

} // namespace

TEST(EmitPage, BarlinesComeOutAsTheDoubleFinalAndRepeatBarlinesPrinted)
{
    int truthMarked = 0, right = 0, stray = 0;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            const EmittedPage& shared = SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            std::map<int, int> truth = ReadBarlineTypes(base + ".json");
            std::map<int, int> found = EmittedBarlineTypes(*shared.score.pBuilder);
            std::printf("%s%s barline types (type: found/truth):", name, variant);
            for (int type = CBarlineChunk::TYPE_DOUBLE; type <= CBarlineChunk::TYPE_FINAL_REPEAT_START; ++type) {
                if (truth[type] == 0 && found[type] == 0)
                    continue;
                std::printf(" %d: %d/%d", type, found[type], truth[type]);
                truthMarked += truth[type];
                right += std::min(found[type], truth[type]);
                stray += std::max(0, found[type] - truth[type]);
            }
            std::printf("\n");
        }
    }
    std::printf("double, final and repeat barlines: %d of %d, %d stray\n", right, truthMarked, stray);
    EXPECT_GE(truthMarked, 16);
    EXPECT_GE(right, truthMarked - 1);
    EXPECT_LE(stray, 1);
}

TEST(EmitPage, EachTimeSignatureComesOutOncePerSystemAndTheCourtesyOnesNotAtAll)
{
    // A piano part (pages/time-signatures-piano.musicxml) whose time changes
    // every second bar through 2/4 ... 12/8, common and cut time, 5/4 and
    // 3/8, in three systems of two staves; the first two lines end in the
    // courtesy 9/8 and cut time of the next line. Each change is one time
    // signature of its column, read once for the system's two staves.
    const std::vector<std::pair<int, int>> expected = {{2, 4}, {3, 4},  {4, 4}, {6, 8}, {9, 8},
                                                       {12, 8}, {4, 0}, {2, 0}, {5, 4}, {3, 8}};
    for (const char* variant : {"", "-scan"}) {
        const std::string base = std::string(OMRDEV_PAGES_DIR) + "/time-signatures-piano-verovio-300dpi" + variant;
        SCOPED_TRACE(base);
        LocatedPage page(base + "-g4.tif");
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        const std::vector<std::pair<int, int>> found = omrdev_test::PageTimeSignatures(*pageScore.pBuilder);
        std::printf("time-signatures-piano%s:", variant);
        for (const auto& [n, d] : found)
            std::printf(" %d/%d", n, d);
        std::printf("\n");
        ASSERT_EQ(found.size(), expected.size());
        int right = 0;
        for (std::size_t k = 0; k < found.size(); ++k)
            right += found[k] == expected[k];
        // The scanned page's last 3/8, which the reading after its barline
        // takes for 6/8, is read right by the staves' scan.
        EXPECT_EQ(right, 10);
    }
}

namespace {

// The whole-note heads of a truth page with their stave positions.
struct TruthWhole {
    IntRect box;
    int staff = 0;
    int position = 0;
    int dots = 0;
};

std::vector<TruthWhole> ReadWholeHeads(const std::string& path)
{
    std::vector<TruthWhole> heads;
    std::vector<IntRect> dots;
    for (const QJsonValue& v : ReadTruthPage(path).value("symbols").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("class").toString() == "notehead_whole")
            heads.push_back({TruthBox(s), s.value("staff").toInt(), s.value("staff_position").toInt(-100),
                             s.value("duration").toObject().value("dots").toInt()});
        else if (s.value("class").toString() == "augmentation_dot")
            dots.push_back(TruthBox(s));
    }
    // A chord's heads carry no duration: a chord head is dotted when a dot
    // stands right of it, level with it or in the space above.
    for (TruthWhole& head : heads)
        if (head.dots == 0)
            head.dots = int(std::count_if(dots.begin(), dots.end(), [&](const IntRect& d) {
                return d.left >= head.box.right && d.left < head.box.right + head.box.Width() &&
                       d.bottom > head.box.top - head.box.Height() / 2 && d.top < head.box.bottom;
            }) > 0);
    return heads;
}

// Whole notes found on truth pages against their heads: found at the right
// stave position, found twice, found where the truth has none.
struct WholeFigures {
    int truth = 0, right = 0, twice = 0, stray = 0;
};

void ScoreWholeNotes(const PageContext& ctx, const std::vector<TruthWhole>& truth, WholeFigures& f)
{
    std::vector<int> matched(truth.size(), 0);
    for (const std::vector<WholeNoteHit>& chord : ctx.wholeNoteChords)
        for (const WholeNoteHit& h : chord) {
            bool real = false;
            for (std::size_t t = 0; t < truth.size(); ++t)
                if (Touches(h.box, truth[t].box) && h.staff == truth[t].staff) {
                    real = true;
                    if (136 - h.notePos == truth[t].position)
                        ++matched[t];
                }
            f.stray += !real;
            if (!real && std::getenv("QV_PRINT_STRAY"))
                std::printf("stray whole note staff %d pos %d at (%d,%d)-(%d,%d)\n", h.staff, h.notePos, h.box.left,
                            h.box.top, h.box.right, h.box.bottom);
        }
    f.truth += int(truth.size());
    for (int m : matched) {
        f.right += m > 0;
        f.twice += m > 1;
    }
}

} // namespace

TEST(EmitPage, WholeNotesComeOutOnceAsWholeNoteChords)
{
    WholeFigures figures;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            // The page as located: the tests before only looked at it.
            const std::unique_ptr<LocatedPage> taken = TakeLocatedPage(base + "-g4.tif");
            LocatedPage& page = *taken;
            // The page's leftovers as recognition offers them: the head
            // outlines read whole notes there too.
            DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
            std::vector<TruthWhole> truth = ReadWholeHeads(base + ".json");
            TurnTruth(page.ctx, truth, &TruthWhole::box);
            WholeFigures f;
            ScoreWholeNotes(page.ctx, truth, f);
            // In the score, each is a note of a whole-note chord.
            PageScore pageScore;
            ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
            int inScore = 0;
            for (const EmittedHead& e : EmittedHeads(*pageScore.pBuilder))
                inScore += e.code == 2 && std::any_of(truth.begin(), truth.end(),
                                                      [&](const TruthWhole& t) { return Touches(e.box, t.box); });
            std::printf("%s%s whole notes: %d of %d at their position, %d twice, %d stray; %d in the score\n", name,
                        variant, f.right, f.truth, f.twice, f.stray, inScore);
            EXPECT_EQ(inScore, f.right);
            figures.truth += f.truth;
            figures.right += f.right;
            figures.twice += f.twice;
            figures.stray += f.stray;
        }
    }
    std::printf("whole notes: %d of %d, %d twice, %d stray\n", figures.right, figures.truth, figures.twice,
                figures.stray);
    // The probes alone read 17 and let one stray through; the head outlines
    // read the heads the probes' windows cut badly and drop the probes'
    // strays. What is left stray is the C clef at the start of a scanned
    // line whose clef the page did not read: its bowls pass for heads.
    EXPECT_GE(figures.truth, 24);
    EXPECT_GE(figures.right, 20);
    EXPECT_EQ(figures.twice, 0);
    EXPECT_LE(figures.stray, 2);

    // The pages of one fixture by both engravers, clean and scanned, summed;
    // the whole-note chords they give counted on.
    const auto scoreFixture = [](const char* fixture, WholeFigures& sum, int& chordsFound) {
        for (const char* engraver : {"verovio", "lilypond"}) {
            for (const char* variant : {"", "-scan"}) {
                const std::string base =
                    std::string(OMRDEV_PAGES_DIR) + "/" + fixture + "-" + engraver + "-300dpi" + variant;
                SCOPED_TRACE(base);
                LocatedPage page(base + "-g4.tif");
                DispatchPageLeftovers(page.ctx, *page.locator, nullptr);
                WholeFigures f;
                std::vector<TruthWhole> truth = ReadWholeHeads(base + ".json");
                TurnTruth(page.ctx, truth, &TruthWhole::box);
                ScoreWholeNotes(page.ctx, truth, f);
                std::printf("%s-%s%s: %d of %d notes, %d twice, %d stray, %zu chords\n", fixture, engraver, variant,
                            f.right, f.truth, f.twice, f.stray, page.ctx.wholeNoteChords.size());
                sum.truth += f.truth;
                sum.right += f.right;
                sum.twice += f.twice;
                sum.stray += f.stray;
                chordsFound += int(page.ctx.wholeNoteChords.size());
            }
        }
    };

    // Twelve whole-note chords of two and three notes in and around a treble
    // staff, on and between one and two ledger lines above and below it
    // (pages/whole-note-chords.musicxml): each chord is one chord of the
    // score.
    WholeFigures chords;
    int chordsFound = 0;
    const int chordsTruth = 4 * 12;
    scoreFixture("whole-note-chords", chords, chordsFound);
    std::printf("whole-note chords: notes %d of %d, %d twice, %d stray; chords %d of %d\n", chords.right, chords.truth,
                chords.twice, chords.stray, chordsFound, chordsTruth);
    EXPECT_GE(chords.right, 85);
    EXPECT_EQ(chords.twice, 0);
    EXPECT_LE(chords.stray, 1);
    EXPECT_LE(chordsFound, chordsTruth); // no chord split in two

    // A second voice's whole notes under and over the first voice's
    // quarters and halves, in their columns (pages/whole-notes-beside-
    // voices.musicxml): before, the pass kept out of every note group's
    // columns and found none of 40.
    WholeFigures beside;
    int besideChords = 0;
    scoreFixture("whole-notes-beside-voices", beside, besideChords);
    std::printf("whole notes beside another voice: %d of %d, %d twice, %d stray\n", beside.right, beside.truth,
                beside.twice, beside.stray);
    EXPECT_GE(beside.right, 30);
    EXPECT_EQ(beside.twice, 0);
    // Two beside a barline the scan broke, on the Verovio page, before the
    // head outlines confirmed the probes' hits.
    EXPECT_LE(beside.stray, 1);
}

TEST(EmitPage, DottedWholeNotesComeOutDotted)
{
    // Dotted whole notes on lines and in spaces, one of them a chord, in
    // every other bar of 3/2, the bars between holding a plain whole note
    // and a half (pages/dotted-whole-notes.musicxml). Each whole note read
    // keeps the dots printed beside it, and a plain one gets none.
    for (const char* variant : {"", "-scan"}) {
        const std::string base = std::string(OMRDEV_PAGES_DIR) + "/dotted-whole-notes-verovio-300dpi" + variant;
        SCOPED_TRACE(base);
        LocatedPage page(base + "-g4.tif");
        std::vector<TruthWhole> truth = ReadWholeHeads(base + ".json");
        TurnTruth(page.ctx, truth, &TruthWhole::box);
        PageScore pageScore;
        ASSERT_TRUE(page.ctx.EmitPage(*page.locator, *pageScore.pBuilder, 1));
        int dotted = 0, plain = 0, wrong = 0;
        for (const EmittedHead& e : EmittedHeads(*pageScore.pBuilder)) {
            const auto t = std::find_if(truth.begin(), truth.end(),
                                        [&](const TruthWhole& w) { return e.code == 2 && Touches(e.box, w.box); });
            if (t == truth.end())
                continue;
            if (e.dots != t->dots)
                ++wrong;
            else
                ++(t->dots > 0 ? dotted : plain);
        }
        EXPECT_GE(dotted, 3);
        EXPECT_GE(plain, 3);
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

// The truth's accidentals before notes, each with the head it stands
// before (the head of its chord level with it) and its byte in a note.
struct TruthAccidental {
    IntRect head;
    int accidental = 0;
};

std::vector<TruthAccidental> ReadNoteAccidentals(const std::string& path)
{
    const QJsonArray symbols = ReadTruthPage(path).value("symbols").toArray();
    static const std::map<QString, int> bytes = {{"sharp", ACCIDENTAL_SHARP},
                                                 {"flat", ACCIDENTAL_FLAT},
                                                 {"natural", ACCIDENTAL_NATURAL},
                                                 {"double_sharp", ACCIDENTAL_DOUBLE_SHARP},
                                                 {"double_flat", ACCIDENTAL_DOUBLE_FLAT}};
    std::vector<TruthAccidental> accidentals;
    for (const QJsonValue& v : symbols) {
        const QJsonObject sign = v.toObject();
        const auto byte = bytes.find(sign.value("class").toString());
        if (sign.value("role").toString() != "accidental" || byte == bytes.end())
            continue;
        const IntRect box = TruthBox(sign);
        // A flat's note is level with its bowl, low on the sign.
        const int level = byte->second == ACCIDENTAL_FLAT || byte->second == ACCIDENTAL_DOUBLE_FLAT
                              ? box.top + 2 * box.Height() / 3
                              : (box.top + box.bottom) / 2;
        IntRect head;
        for (const QJsonValue& h : symbols) {
            const QJsonObject note = h.toObject();
            if (!note.value("class").toString().startsWith("notehead") ||
                note.value("ref").toString() != sign.value("ref").toString())
                continue;
            const IntRect r = TruthBox(note);
            if (head.IsEmpty() || std::abs((r.top + r.bottom) / 2 - level) < std::abs((head.top + head.bottom) / 2 - level))
                head = r;
        }
        if (!head.IsEmpty())
            accidentals.push_back({head, byte->second});
    }
    return accidentals;
}

} // namespace

TEST(EmitPage, AccidentalsBeforeNotesComeOutOnTheirNotes)
{
    // The truth pages' sharps, flats and naturals before notes (not those
    // of the keys), clean and as scanned: each should reach the note it
    // stands before, and no other note should get one.
    int truth = 0, right = 0, wrong = 0, stray = 0;
    for (const char* name : kTruthPages) {
        for (const char* variant : {"", "-scan"}) {
            const std::string base = std::string(GOLDEN_PAGES_DIR) + "/" + name + variant;
            SCOPED_TRACE(base);
            const EmittedPage& shared = SharedEmittedPage(base + "-g4.tif");
            ASSERT_TRUE(shared.emitted);
            const LocatedPage& page = shared.page;
            const std::vector<EmittedHead> emitted = EmittedHeads(*shared.score.pBuilder);
            std::vector<TruthAccidental> signs = ReadNoteAccidentals(base + ".json");
            TurnTruth(page.ctx, signs, &TruthAccidental::head);
            int pageRight = 0;
            for (const TruthAccidental& t : signs) {
                const auto e = std::find_if(emitted.begin(), emitted.end(), [&](const EmittedHead& h) {
                    return CPageLocator::RectsOverlapHalf(h.box, t.head);
                });
                if (e != emitted.end() && e->accidental == t.accidental)
                    ++pageRight;
                else if (e != emitted.end() && e->accidental != 0)
                    ++wrong;
            }
            int pageStray = 0;
            for (const EmittedHead& e : emitted)
                pageStray += e.accidental != 0 && std::none_of(signs.begin(), signs.end(), [&](const TruthAccidental& t) {
                                 return CPageLocator::RectsOverlapHalf(e.box, t.head);
                             });
            std::printf("%s%s accidentals: %d of %d on their notes, %d stray\n", name, variant, pageRight,
                        int(signs.size()), pageStray);
            truth += int(signs.size());
            right += pageRight;
            stray += pageStray;
        }
    }
    std::printf("accidentals before notes: %d of %d, %d another sign, %d stray\n", right, truth, wrong, stray);
    // Found on this set: 48 of 50, none another sign, none stray (the
    // truth's heads moved where the turn of the scan-like s00101 put them). The
    // first notes of bars lost theirs (33 of 50) while the search for a
    // sign ran on past the barline.
    EXPECT_EQ(truth, 50);
    EXPECT_GE(right, 36);
    EXPECT_LE(stray, 5);
}
