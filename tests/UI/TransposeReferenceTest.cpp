// The transposition engine's spelling checked against an outside reference:
// LilyPond's \transpose of the same music. Twenty seeded random melodies in
// random keys (with chromatic notes) go through every key-mode interval
// (each target key, up, down and closest) and every pitch-mode interval
// (-12..+12 semitones), note for note. LilyPond runs once for all cases.
//
// LilyPond moves every note by the exact interval; so does the engine with
// the strategy "keep line-space", except where that would need a triple
// accidental (it then takes the neighbouring step). "Link accidentals"
// re-spells some notes on a neighbouring step on purpose: there only the
// sounding pitch must agree, and the spelling differences are counted.
//
// Then twenty transpositions of files of the MusicXML suite as a user makes
// them: the file imported, every measure transposed with the dialog's
// default strategy, the score exported; against musicxml2ly's reading of the
// same file under \transpose by the interval a musician names (key mode:
// "up a major second" from C to D), note for note.
#include "MissingPrerequisite.h"

#include "IO/MusicXmlImportSupport.h"
#include "Ids/StringIds.h"
#include "Shell/Quavermill4Doc.h"
#include "Score/KeySignature.h"
#include "UI/TransposeJob.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int kReferenceMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kReferenceMelodies = 20;
constexpr int kReferenceNotes = 16;

int ReferenceFloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A pitch as step index (0 = a C, 35 = middle C) and alteration.
struct ReferencePitch {
    int nStep = 0;
    int nAlteration = 0;
    int Semitone() const { return 12 * ReferenceFloorDiv(nStep, 7) + kReferenceMajor[nStep - 7 * ReferenceFloorDiv(nStep, 7)] + nAlteration; }
    bool operator==(const ReferencePitch&) const = default;
};

struct ReferenceMelody {
    int nKey = 0;
    std::vector<ReferencePitch> notes;
};

struct ReferenceCase {
    int nMelody = 0;
    int nMode = TRANSPOSE_MODE_KEY;
    int nTargetKey = 0;  // key mode
    int nDirection = 0;  // key mode
    int nSemitones = 0;  // pitch mode
    int nSteps = 0;      // the interval the engine computed
    int nShift = 0;
};

int KeyAlteration(int nKey, int nStep)
{
    static constexpr int sharps[7] = {3, 0, 4, 1, 5, 2, 6};
    static constexpr int flats[7] = {6, 2, 5, 1, 4, 0, 3};
    for (int i = 0; i < std::abs(nKey); ++i) {
        if ((nKey > 0 ? sharps[i] : flats[i]) == nStep % 7)
            return nKey > 0 ? 1 : -1;
    }
    return 0;
}

std::vector<ReferenceMelody> MakeReferenceMelodies()
{
    std::mt19937 random(20261217);
    std::vector<ReferenceMelody> melodies;
    for (int m = 0; m < kReferenceMelodies; ++m) {
        ReferenceMelody melody;
        melody.nKey = int(random() % 15) - 7;
        for (int i = 0; i < kReferenceNotes; ++i) {
            ReferencePitch pitch;
            pitch.nStep = 28 + int(random() % 20); // C3 .. A5
            pitch.nAlteration = KeyAlteration(melody.nKey, pitch.nStep);
            if (random() % 4 == 0) // a chromatic note, within a double accidental
                pitch.nAlteration = std::clamp(pitch.nAlteration + (random() % 2 == 0 ? 1 : -1), -2, 2);
            melody.notes.push_back(pitch);
        }
        melodies.push_back(melody);
    }
    return melodies;
}

std::string LilyPitch(const ReferencePitch& pitch)
{
    std::ostringstream out;
    out << "$(ly:make-pitch " << ReferenceFloorDiv(pitch.nStep, 7) - 5 << " "
        << pitch.nStep - 7 * ReferenceFloorDiv(pitch.nStep, 7) << " " << pitch.nAlteration << "/2)";
    return out.str();
}

// The engine's result for one case: every note moved through the two
// contexts of one measure, with the accidental codes a writer would have
// put on the source notes.
std::vector<ReferencePitch> EngineTranspose(const ReferenceMelody& melody, ReferenceCase* pCase, int nStrategy)
{
    CTransposeInterval source;
    CTransposeInterval target;
    source.m_nMode = target.m_nMode = pCase->nMode;
    source.m_nFromKey = target.m_nFromKey = melody.nKey;
    const int nValue = pCase->nMode == TRANSPOSE_MODE_KEY ? pCase->nTargetKey - melody.nKey : pCase->nSemitones;
    target.m_nToKey = pCase->nMode == TRANSPOSE_MODE_KEY ? melody.nKey + nValue : melody.nKey;
    source.m_nToKey = target.m_nToKey;
    CTransposeInterval::Compute(&target, &source, pCase->nMode == TRANSPOSE_MODE_KEY ? pCase->nDirection : 0,
                                nValue);
    pCase->nSteps = target.m_nSteps;
    pCase->nShift = target.m_nSemitones;
    source.ResetAlterations(melody.nKey);
    target.ResetAlterations(target.m_nToKey);

    std::map<int, int> written; // running alterations of the source as written
    std::vector<ReferencePitch> result;
    for (const ReferencePitch& note : melody.notes) {
        auto it = written.find(note.nStep);
        const int nRunning = it != written.end() ? it->second : KeyAlteration(melody.nKey, note.nStep);
        int nCode = 0;
        if (nRunning != note.nAlteration) {
            nCode = AlterationToAccidental(note.nAlteration);
            written[note.nStep] = note.nAlteration;
        }
        const int r = CTransposeInterval::TransposeNote(&target, note.nStep + 91, nCode, &source, nStrategy);
        const int h = target.StepIndex(r & 0xFF);
        result.push_back({h, target.GetAlteration(h)});
    }
    return result;
}

// Runs LilyPond once on the body after a prelude that defines
// dump-pitches: "#(dump-pitches \"N\" music)" prints case N's notes, which
// come back as pitches by case number.
void RunLilyPond(const QString& lilypond, const QTemporaryDir& dir, const std::string& strBody,
                 std::map<size_t, std::vector<ReferencePitch>>* pCases)
{
    const std::string path = dir.filePath("reference.ly").toStdString();
    {
        std::ofstream ly(path);
        ly << "\\version \"2.24.0\"\n"
              "#(define (dump-pitches tag music)\n"
              "   (display tag)\n"
              "   (for-each (lambda (m) (let ((p (ly:music-property m 'pitch)))\n"
              "       (format #t \" ~a:~a:~a\" (ly:pitch-octave p) (ly:pitch-notename p)\n"
              "               (* 2 (ly:pitch-alteration p)))))\n"
              "     (extract-named-music music 'NoteEvent))\n"
              "   (newline))\n"
           << strBody;
    }
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(lilypond, {"--loglevel=ERROR", QString::fromStdString(path)});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    std::istringstream output(process.readAllStandardOutput().toStdString());
    std::string line;
    while (std::getline(output, line)) {
        std::istringstream fields(line);
        size_t nCase = 0;
        if (!(fields >> nCase))
            continue;
        std::vector<ReferencePitch>& lily = (*pCases)[nCase];
        std::string field;
        while (fields >> field) {
            int nOctave = 0;
            int nNote = 0;
            int nAlteration = 0;
            ASSERT_EQ(std::sscanf(field.c_str(), "%d:%d:%d", &nOctave, &nNote, &nAlteration), 3) << field;
            lily.push_back({(nOctave + 5) * 7 + nNote, nAlteration});
        }
    }
}

TEST(TransposeReference, SpellingAgreesWithLilyPondTransposeNoteForNote)
{
    const QString lilypond = QStandardPaths::findExecutable("lilypond");
    if (lilypond.isEmpty())
        QV_MISSING_PREREQUISITE("LilyPond is not installed");

    const std::vector<ReferenceMelody> melodies = MakeReferenceMelodies();
    std::vector<ReferenceCase> cases;
    for (int m = 0; m < kReferenceMelodies; ++m) {
        for (int nKey = -7; nKey <= 7; ++nKey) {
            for (int nDirection : {int(TRANSPOSE_UP), int(TRANSPOSE_DOWN), int(TRANSPOSE_CLOSEST)})
                cases.push_back({m, TRANSPOSE_MODE_KEY, nKey, nDirection, 0});
        }
        for (int nSemitones = -12; nSemitones <= 12; ++nSemitones)
            cases.push_back({m, TRANSPOSE_MODE_PITCH, 0, 0, nSemitones});
    }
    std::vector<std::vector<ReferencePitch>> keepLineSpace;
    std::vector<std::vector<ReferencePitch>> linkAccidentals;
    for (ReferenceCase& c : cases) {
        keepLineSpace.push_back(EngineTranspose(melodies[size_t(c.nMelody)], &c, TRANSPOSE_KEEP_LINE_SPACE));
        linkAccidentals.push_back(EngineTranspose(melodies[size_t(c.nMelody)], &c, TRANSPOSE_LINK_ACCIDENTALS));
    }

    // One LilyPond file: each case transposes its melody from middle C to
    // middle C plus the engine's interval and prints the pitches.
    std::ostringstream ly;
    for (size_t i = 0; i < cases.size(); ++i) {
        const ReferenceCase& c = cases[i];
        const int nOctave = ReferenceFloorDiv(c.nSteps, 7);
        const int nNote = c.nSteps - 7 * nOctave;
        const int nAlteration = c.nShift - (12 * nOctave + kReferenceMajor[nNote]);
        ly << "#(dump-pitches \"" << i << "\" #{ \\transpose c' $(ly:make-pitch " << nOctave << " " << nNote << " "
           << nAlteration << "/2) {";
        for (const ReferencePitch& note : melodies[size_t(c.nMelody)].notes)
            ly << " " << LilyPitch(note);
        ly << " } #})\n";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::map<size_t, std::vector<ReferencePitch>> lilyCases;
    ASSERT_NO_FATAL_FAILURE(RunLilyPond(lilypond, dir, ly.str(), &lilyCases));

    int nNotes = 0;
    int nTripleAccidentals = 0;
    int nKeepDifferences = 0;
    int nLinkRespelled = 0;
    int nSoundingDifferences = 0;
    int nCases = 0;
    for (const auto& [nCase, lily] : lilyCases) {
        if (nCase >= cases.size())
            continue;
        ++nCases;
        ASSERT_EQ(lily.size(), size_t(kReferenceNotes)) << nCase;
        for (size_t n = 0; n < lily.size(); ++n) {
            ++nNotes;
            const ReferencePitch& keep = keepLineSpace[nCase][n];
            const ReferencePitch& link = linkAccidentals[nCase][n];
            if (std::abs(lily[n].nAlteration) > 2) {
                ++nTripleAccidentals;
            } else if (!(keep == lily[n])) {
                ++nKeepDifferences;
                ADD_FAILURE() << "case " << nCase << " note " << n << ": keep line-space " << keep.nStep << "/"
                              << keep.nAlteration << ", LilyPond " << lily[n].nStep << "/" << lily[n].nAlteration;
            }
            if (keep.Semitone() != lily[n].Semitone() || link.Semitone() != lily[n].Semitone())
                ++nSoundingDifferences;
            if (!(link == lily[n]))
                ++nLinkRespelled;
        }
    }
    EXPECT_EQ(nCases, int(cases.size()));
    EXPECT_EQ(nSoundingDifferences, 0);
    EXPECT_EQ(nKeepDifferences, 0);
    std::printf("[ reference ] %d cases, %d notes: sounding pitch differs %d times; keep line-space "
                "spells %d notes otherwise (%d need a triple accidental in LilyPond); link accidentals "
                "re-spells %d\n",
                nCases, nNotes, nSoundingDifferences, nKeepDifferences, nTripleAccidentals, nLinkRespelled);
}

// The pitches of the notes of a MusicXML text in document order.
std::vector<ReferencePitch> ExportedPitches(const std::string& strXml)
{
    static const QRegularExpression pitch("<pitch>\\s*<step>([A-G])</step>\\s*(?:<alter>(-?[0-9]+)</alter>\\s*)?"
                                          "<octave>([0-9])</octave>\\s*</pitch>");
    std::vector<ReferencePitch> pitches;
    QRegularExpressionMatchIterator it = pitch.globalMatch(QString::fromStdString(strXml));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const int nLetter = int(QString("CDEFGAB").indexOf(match.captured(1)));
        pitches.push_back({(match.captured(3).toInt() + 1) * 7 + nLetter, match.captured(2).toInt()});
    }
    return pitches;
}

// Every measure of the score, system by system.
std::vector<CMeasure*> EveryMeasure(CScore* pScore)
{
    std::vector<CMeasure*> measures;
    for (int nPart = 0; nPart < pScore->GetPartCount(); ++nPart) {
        const CSystemManager* pManager = pScore->GetPart(nPart)->GetSystemManager();
        for (int i = 0; i < pManager->GetSystemCount(); ++i) {
            for (int nStaff = 0; nStaff < pManager->GetStaffCount(); ++nStaff)
                measures.push_back(pManager->GetSystem(i)->GetMeasure(nStaff));
        }
    }
    return measures;
}

struct SuiteCase {
    const char* pszFile;
    int nMode;
    int nValue; // key mode: the target key; pitch mode: semitones
    int nDirection;
    // Where LilyPond takes middle C: the interval a musician names.
    const char* pszLilyTo;
};

TEST(TransposeReference, TheSuitesPitchesTransposeAsLilyPondTransposesThem)
{
    const QString lilypond = QStandardPaths::findExecutable("lilypond");
    const QString musicxml2ly = QStandardPaths::findExecutable("musicxml2ly");
    if (lilypond.isEmpty() || musicxml2ly.isEmpty())
        QV_MISSING_PREREQUISITE("LilyPond is not installed");
    constexpr int K = TRANSPOSE_MODE_KEY;
    constexpr int P = TRANSPOSE_MODE_PITCH;
    constexpr int kUp = TRANSPOSE_UP;
    constexpr int kDown = TRANSPOSE_DOWN;
    constexpr int kClosest = TRANSPOSE_CLOSEST;
    // Key mode from C major names the interval by its tonics; pitch mode
    // takes the interval its semitones give in the table of keys (one
    // semitone a chromatic step on the same letter, three a minor third).
    // Every measure of 13a has its own key, each moved as far.
    const SuiteCase cases[] = {
        {"01a-Pitches-Pitches", K, 2, kUp, "d'"},       {"01a-Pitches-Pitches", K, -2, kDown, "bes"},
        {"01a-Pitches-Pitches", K, 6, kUp, "fis'"},     {"01a-Pitches-Pitches", K, -6, kUp, "ges'"},
        {"01a-Pitches-Pitches", K, -3, kUp, "es'"},     {"01a-Pitches-Pitches", K, 3, kDown, "a"},
        {"01a-Pitches-Pitches", K, -5, kUp, "des'"},    {"01a-Pitches-Pitches", K, 5, kDown, "b"},
        {"01a-Pitches-Pitches", K, 4, kClosest, "e'"},  {"01a-Pitches-Pitches", K, -4, kClosest, "as"},
        {"01a-Pitches-Pitches", P, 2, 0, "d'"},         {"01a-Pitches-Pitches", P, 3, 0, "es'"},
        {"01a-Pitches-Pitches", P, -1, 0, "ces'"},      {"01b-Pitches-Intervals", K, 1, kUp, "g'"},
        {"01b-Pitches-Intervals", K, -1, kDown, "f"},   {"01b-Pitches-Intervals", P, 6, 0, "fis'"},
        {"01b-Pitches-Intervals", P, -4, 0, "as"},      {"13a-KeySignatures", K, -7, kUp, "c''"},
        {"13a-KeySignatures", P, 1, 0, "cis'"},         {"13a-KeySignatures", P, -2, 0, "bes"},
    };

    // musicxml2ly reads each file once; its music, without the score that
    // would engrave it, comes before the cases that transpose it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::ostringstream ly;
    std::map<std::string, std::string> variables;
    std::vector<std::vector<ReferencePitch>> ours;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const SuiteCase& c = cases[i];
        const std::string strPath = std::string(QV_SHARED_DATA_DIR) + "/musicxml-suite/" + c.pszFile + ".xml";
        if (variables.count(c.pszFile) == 0) {
            const QString strLy = dir.filePath(QString(c.pszFile) + ".ly");
            QProcess convert;
            convert.start(musicxml2ly, {"--no-beaming", "-o", strLy, QString::fromStdString(strPath)});
            ASSERT_TRUE(convert.waitForFinished(60000));
            ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
            QFile file(strLy);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString strText = QString::fromUtf8(file.readAll());
            strText.truncate(strText.indexOf("\\score"));
            strText.remove(QRegularExpression("\\\\version \"[^\"]*\""));
            const QRegularExpressionMatch name = QRegularExpression("(Part\\w+Voice\\w+) =").match(strText);
            ASSERT_TRUE(name.hasMatch()) << c.pszFile;
            variables[c.pszFile] = name.captured(1).toStdString();
            ly << strText.toStdString() << "\n";
        }
        ly << "#(dump-pitches \"" << i << "\" #{ \\transpose c' " << c.pszLilyTo << " \\" << variables[c.pszFile]
           << " #})\n";

        // Ours: the file opened, every measure transposed as the dialog's
        // default strategy spells, the score exported.
        CQuavermill4Doc document;
        ASSERT_TRUE(document.OnOpenDocument(strPath.c_str())) << c.pszFile;
        const std::vector<CMeasure*> measures = EveryMeasure(document.GetScore());
        ASSERT_FALSE(measures.empty());
        const CKeySignatureChunk* pKey = measures.front()->GetKeySignature();
        const int nFirstKey = pKey != nullptr ? pKey->GetFifths() : 0;
        TransposeJob job(nullptr, nullptr, 1, 1, nFirstKey, c.nMode == K ? c.nValue : nFirstKey, -1, -1, TRUE, TRUE,
                         c.nMode, TRANSPOSE_KEEP_LINE_SPACE, FALSE);
        job.m_measures = measures;
        CTransaction* pTransaction = document.CreateTransaction();
        pTransaction->Begin(IDS_UNDO_TRANSPOSE);
        job.SetInterval(pTransaction, c.nMode == K ? c.nValue - nFirstKey : c.nValue, c.nDirection, 0);
        ASSERT_EQ(TransposeSelection(&job, nullptr), 1);
        pTransaction->End();
        EXPECT_FALSE(job.m_bFailed) << i;
        ours.push_back(ExportedPitches(test::ExportedText(document.GetScore())));
    }
    std::map<size_t, std::vector<ReferencePitch>> lily;
    ASSERT_NO_FATAL_FAILURE(RunLilyPond(lilypond, dir, ly.str(), &lily));

    int nNotes = 0;
    int nTriple = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].pszFile) + " case " + std::to_string(i) + " to " + cases[i].pszLilyTo);
        ASSERT_EQ(ours[i].size(), lily[i].size());
        for (size_t n = 0; n < ours[i].size(); ++n) {
            ++nNotes;
            const ReferencePitch& reference = lily[i][n];
            EXPECT_EQ(ours[i][n].Semitone(), reference.Semitone()) << "note " << n;
            // Where LilyPond writes a triple accidental the engine takes
            // the neighbouring step.
            if (std::abs(reference.nAlteration) > 2)
                ++nTriple;
            else
                EXPECT_EQ(ours[i][n], reference) << "note " << n << ": ours " << ours[i][n].nStep << "/"
                                                 << ours[i][n].nAlteration << ", LilyPond " << reference.nStep << "/"
                                                 << reference.nAlteration;
        }
    }
    std::printf("[ reference ] %zu transpositions of the suite, %d notes, %d of them a triple accidental in "
                "LilyPond\n",
                std::size(cases), nNotes, nTriple);
}

} // namespace
} // namespace qv
