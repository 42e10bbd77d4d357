// A generated lead sheet recognised by the recognition job comes back with
// its text: the title, composer and tempo word as texts, the chord symbols
// over the stave as chord symbols, the lyrics as the syllables of the notes
// above them. The page's truth (its text symbols, from the ground-truth
// tool) says what is printed.
#include "Recognition/RecogList.h"
#include "Recognition/RecogThread.h"

#include "Shell/Quavermill4Doc.h"
#include "Shell/Quavermill4DocRecognition.h"
#include "Score/GuitarChord.h"
#include "Score/LyricSyllable.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/Text.h"
#include "Score/VerticalEvent.h"
#include "UI/ProgressDlg.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace qv {
namespace {

const std::string kPage = std::string(TEXT_PAGES_DIR) + "/s03306-lilypond-p1-300dpi-g4.tif";
const std::string kTruth = std::string(TEXT_PAGES_DIR) + "/s03306-lilypond-p1-300dpi-text.json";

// Syllables without their punctuation, chord names as the score writes
// them (the short major form, plain ASCII signs).
std::string Plain(std::string s)
{
    for (const auto& [sign, ascii] : {std::pair{"\u266F", "#"}, std::pair{"\u266D", "b"}, std::pair{"maj", "M"}})
        for (size_t at; (at = s.find(sign)) != std::string::npos;)
            s.replace(at, std::string(sign).size(), ascii);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ',' || c == '.' || c == '!' || c == '?'; }),
            s.end());
    return s;
}

// A chord name without the flats and sharps of its root and bass: the music
// font's accidental set beside a letter is not read as part of the word.
std::string Letters(const std::string& chord)
{
    std::string out;
    for (size_t i = 0; i < chord.size(); ++i)
        if (!((chord[i] == 'b' || chord[i] == '#') && i > 0 && chord[i - 1] >= 'A' && chord[i - 1] <= 'G'))
            out += chord[i];
    return out;
}

struct PageText {
    std::vector<std::string> texts;
    std::vector<std::string> chords;    // left to right, system by system
    std::vector<std::string> syllables; // of the first lyric line
};

PageText Truth()
{
    QFile file(QString::fromStdString(kTruth));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject truth = QJsonDocument::fromJson(file.readAll()).object();
    // Staff by staff (the sheet has one a system), then left to right.
    std::map<std::string, std::vector<std::tuple<int, int, std::string>>> byClass;
    for (const QJsonValue& value : truth["symbols"].toArray()) {
        const QJsonObject symbol = value.toObject();
        const QJsonArray box = symbol["bbox"].toArray();
        byClass[symbol["class"].toString().toStdString()].emplace_back(
            symbol["staff"].toInt(), box[0].toInt(), Plain(symbol["text"].toString().toStdString()));
    }
    PageText page;
    for (auto& [name, symbols] : byClass) {
        std::sort(symbols.begin(), symbols.end());
        for (const auto& symbol : symbols) {
            const std::string& text = std::get<2>(symbol);
            if (name == "chord_symbol")
                page.chords.push_back(text);
            else if (name == "lyric")
                page.syllables.push_back(text);
            else if (name == "title" || name == "composer" || name == "tempo_text")
                page.texts.push_back(text);
        }
    }
    return page;
}

PageText ReadBack(const CScore* pScore)
{
    PageText page;
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        for (int j = 0; j < pManager->GetSystemCount(); ++j)
            for (int i = 0; i < pManager->GetSystem(j)->GetMeasureCount(); ++i)
                for (CMeasureChunk* pChunk : pManager->GetSystem(j)->GetMeasure(i)->GetChunks()) {
                    if (auto* pChord = dynamic_cast<CGuitarChordChunk*>(pChunk))
                        page.chords.push_back(Plain(GetChordLabel(pChord->GetChordData(), false)));
                    if (auto* pText = dynamic_cast<CTextChunk*>(pChunk))
                        page.texts.push_back(QString::fromStdU32String(pText->GetText().GetLine(0)).toStdString());
                    if (auto* pEvent = dynamic_cast<CVerticalEventChunk*>(pChunk)) {
                        const LyricSyllable syllable = pEvent->GetLyricLine(0);
                        if (!syllable.Text.IsEmpty())
                            page.syllables.push_back(Plain(syllable.Text.GetString()));
                    }
                }
    }
    return page;
}

// How many of the truth's items come back in their order (the longest
// common subsequence): one read twice or out of place counts once.
size_t InOrder(const std::vector<std::string>& truth, const std::vector<std::string>& found)
{
    std::vector<size_t> row(found.size() + 1, 0);
    for (const std::string& t : truth) {
        size_t diagonal = 0;
        for (size_t j = 1; j <= found.size(); ++j) {
            const size_t above = row[j];
            row[j] = t == found[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row.back();
}

TEST(RecognizedText, ALeadSheetsTitleTempoChordsAndLyricsReachTheScore)
{
    CQuavermill4Doc document;
    document.SetScore(new CScore);
    CRecogList list;
    list.AddTail(new CRecogPage("Heimattanz", 0, new CRecogList));
    list.AddTail(new CRecogPage(CString(kPage.c_str()), 1));
    ASSERT_TRUE(PreloadPages(&document, &list, nullptr));
    CMultithreadProgressDlg dialog(1, 1, nullptr, nullptr);
    CRecognitionJob job(document.GetScore(), &list, nullptr);
    job.SetQuestion([](const CString&, const CString&, UINT) { return IDOK; });
    ASSERT_TRUE(job.StartRecognitionThreads(&dialog));

    const PageText truth = Truth();
    const PageText found = ReadBack(document.GetScore());
    ASSERT_EQ(truth.texts.size(), 3u);
    for (const std::string& text : truth.texts)
        EXPECT_NE(std::find(found.texts.begin(), found.texts.end(), text), found.texts.end()) << text;
    // Most chord symbols arrive, in their order, and hardly any arrive that
    // the page does not show (34 of the 43 do; the diminished ones, whose
    // flat touches the d, are lost).
    ASSERT_EQ(truth.chords.size(), 43u);
    std::vector<std::string> truthLetters, foundLetters;
    for (const std::string& chord : truth.chords)
        truthLetters.push_back(Letters(chord));
    for (const std::string& chord : found.chords)
        foundLetters.push_back(Letters(chord));
    const size_t nChords = InOrder(truthLetters, foundLetters);
    EXPECT_GE(nChords * 4, truth.chords.size() * 3) << nChords << " of " << truth.chords.size();
    EXPECT_LE(found.chords.size(), truth.chords.size() + 2);
    // The lyrics' letters, line after line: the engraver sets syllables
    // without a hyphen where they stand close, and the reader then has one
    // word for two syllables, so letters are counted, not syllables. The
    // umlauts and the sharp s arrive as UTF-8, as the score keeps lyrics.
    ASSERT_EQ(truth.syllables.size(), 154u);
    std::string truthLyrics, foundLyrics;
    for (const std::string& syllable : truth.syllables)
        truthLyrics += syllable;
    for (const std::string& syllable : found.syllables)
        foundLyrics += syllable;
    const auto letters = [](const std::string& s) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.size();) {
            const size_t n = (s[i] & 0xE0) == 0xC0 ? 2 : 1;
            out.push_back(s.substr(i, n));
            i += n;
        }
        return out;
    };
    const std::vector<std::string> truthChars = letters(truthLyrics), foundChars = letters(foundLyrics);
    const size_t nLetters = InOrder(truthChars, foundChars);
    EXPECT_GE(nLetters * 100, truthChars.size() * 95) << nLetters << " of " << truthChars.size();
    EXPECT_LE(foundChars.size() * 100, truthChars.size() * 103);
    EXPECT_NE(std::find(found.syllables.begin(), found.syllables.end(), "K\u00E4t"), found.syllables.end());
}

} // namespace
} // namespace qv
