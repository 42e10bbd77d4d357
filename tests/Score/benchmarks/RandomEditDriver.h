// Random edits through the score's editing API, checked by the ROZ bytes
// the score saves: after undoing every edit the score must save as it did
// before them, after redoing every edit as it did after them; in the
// step-by-step mode each single edit's undo and redo must give back the
// bytes from before and after it. Everything is drawn from one seed, so a
// failure found by a long run can be run again by its seed and step count.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {

class CQuavermill4Doc;

struct RandomEditOptions {
    uint32_t seed = 1;
    int steps = 100;
    // Undo and redo after every edit instead of all of them at the end.
    bool stepByStep = false;
    // Called after every edit that made a step and after every undo and
    // redo, before anything else looks at the score; a text it returns is
    // the run's failure.
    std::function<std::string(CQuavermill4Doc*)> afterEach;
};

struct RandomEditResult {
    bool passed = false;
    // What failed, at which step, with the edit that caused it.
    std::string failure;
    // Edits tried, and those that made an undo step.
    int edits = 0;
    int recorded = 0;
    // Undo steps recorded by kind of edit.
    std::map<std::string, int> kinds;
};

// Fills a new document (its score, transaction and ids); false when it
// cannot.
using ScoreBuilder = std::function<bool(CQuavermill4Doc*)>;

// Opens a whole score file into the document as the program opens it.
bool OpenScoreFile(CQuavermill4Doc* pDocument, const std::string& path);

// The score as the program saves it, laid out first as the view lays it out
// after every undo and redo.
std::vector<unsigned char> SaveScoreBytes(CQuavermill4Doc* pDocument);

// Builds a score and runs the edits on it. When undoing or redoing all of
// them fails, the same edits are run again step by step on a new score to
// name the first edit whose own undo or redo fails.
RandomEditResult RunRandomEdits(const ScoreBuilder& build, const RandomEditOptions& options);

} // namespace qv
