// The program's log: set up once by main from the command line. Lines go to
// the system's debug log (standard error) unless a command of the terminal
// keeps that for its own messages; the switch "log-file" adds a file (its value,
// or Quavermill.log in the application-data folder), made anew at every start.
// Every line reaches the file as it is logged, so that a crash or a kill keeps
// the lines that explain it; the first line names the program and its version.
#pragma once

namespace qv {

void SetUpLogging(int argc, char** argv, bool bToDebugLog = true);

} // namespace qv
