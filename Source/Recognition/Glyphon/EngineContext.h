// The engine's process-wide context: the data folder that the networks'
// path names are formed in. Written once while the application starts.
#pragma once

#include <string>

namespace glyphon {

struct EngineContext {
    std::string dataFolder; // ends with "/"
};

// Installs a new process-wide context whose data folder is folder + "/",
// freeing a previous one, and seeds the C library's random generator.
void CreateEngineContext(const std::string& folder);
// The process-wide context, null before CreateEngineContext.
const EngineContext* GetEngineContext();

} // namespace glyphon
