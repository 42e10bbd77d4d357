/*
 * Looks up words in a dictionary and parses chord names, printing what became of each argument.
 * Both commands go through all their words even after a failure and remember it in the exit
 * status. The lexicon command first asks for the word as it stands and falls back to the lexicon's
 * matching only when that finds nothing.
 */
#include "TextWords.h"

#include "Recognition/Lexicon.h"
#include "Recognition/ocr/ChordSymbol.h"
#include "Score/GuitarChunkData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace omrdev {

namespace {

int WordsUsage()
{
    std::fprintf(stderr, "usage: omrdev lexicon [--lang en|de] TOKEN...\n"
                         "       omrdev chord WORD...\n");
    return 2;
}

// Note byte 0 means that there is no note, so it is never passed to ChordNoteName.
std::string NoteText(qv::BYTE note)
{
    return note == 0 ? std::string("none") : qv::ChordNoteName(note);
}

} // namespace

int RunLexiconCommand(int argc, char** argv)
{
    const char* path = ":/dictionaries/en.dic";
    int first = 2;
    if (argc >= 4 && std::strcmp(argv[2], "--lang") == 0) {
        if (std::strcmp(argv[3], "de") == 0)
            path = ":/dictionaries/ger.dic";
        else if (std::strcmp(argv[3], "en") != 0)
            return WordsUsage();
        // The words begin after the option and its value.
        first = 4;
    }
    if (first >= argc)
        return WordsUsage();
    qv::Lexicon lexicon;
    lexicon.LoadLexicon(path);
    std::printf("%s: %d words\n", path, lexicon.GetWordCount());
    int status = 0;
    for (int i = first; i < argc; ++i) {
        const std::string token = argv[i];
        std::string plain = token;
        std::erase(plain, '|');
        // A lyric word counts its syllables; a text word takes any.
        const int syllables = plain.size() != token.size() ? int(token.size() - plain.size()) + 1 : 0;
        // A token with one of these signs skips the direct lookup; the -1 fails the range test and
        // leads on to the matching.
        int index = plain.find_first_of("*@^$~") == std::string::npos ? lexicon.FindWord(plain, syllables, false) : -1;
        if (index >= 0 && index < lexicon.GetWordCount()) {
            std::printf("%s: listed, word %d \"%s\"\n", token.c_str(), index, lexicon.GetWord(index).GetString());
            continue;
        }
        // MatchWord gets a copy that it can rewrite, and the copy is printed as the word put in
        // the token's place.
        std::string matched = plain;
        index = lexicon.MatchWord(matched, syllables);
        if (index >= 0 && index < lexicon.GetWordCount()) {
            std::printf("%s: -> %s, word %d \"%s\"\n", token.c_str(), matched.c_str(), index,
                        lexicon.GetWord(index).GetString());
        } else {
            std::printf("%s: no word\n", token.c_str());
            status = 1;
        }
    }
    return status;
}

int RunChordCommand(int argc, char** argv)
{
    if (argc < 3)
        return WordsUsage();
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        // A new chord for each word, so nothing of the word before can remain in it.
        qv::CGuitarChunkData chord;
        if (!qv::ParseChordSymbol(qv::CString(argv[i]), &chord)) {
            std::printf("%s: no chord\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("%s: chord %s, root %s (0x%02X), quality \"%s\", extension \"%s\", alteration \"%s\", bass %s "
                    "(0x%02X)\n",
                    argv[i], qv::GetChordLabel(chord, false).c_str(), NoteText(chord.Root()).c_str(), chord.Root(),
                    chord.Tonality().c_str(), chord.Extension().c_str(), chord.Augmentation().c_str(),
                    NoteText(chord.Bass()).c_str(), chord.Bass());
    }
    return status;
}

} // namespace omrdev
