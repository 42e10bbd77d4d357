// omrdev's word commands: what the word lists and the chord-name reader make
// of words as text recognition reads them.
#pragma once

namespace omrdev {

// omrdev lexicon [--lang en|de] TOKEN...: for each token, the list word it
// is, or the word the lexicon puts in its place (class signs filled, a
// confused letter group replaced), or that there is none. A token with '|'
// marks is a lyric word: only a list word of as many syllables answers.
// Exit status 0, 1 when a token found no word, 2 usage.
int RunLexiconCommand(int argc, char** argv);

// omrdev chord WORD...: whether each word is a chord name, with its root,
// quality, extension, alteration and bass. Exit status 0, 1 when a word is
// no chord, 2 usage.
int RunChordCommand(int argc, char** argv);

} // namespace omrdev
