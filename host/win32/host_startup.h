#pragma once

// The Windows host's start-up, from the console to the exit code.

#include <string>
#include <vector>

namespace selvane::host {

// Attaches to the console of the parent process; under a debugger without one, creates a console and
// points the standard streams at it.
void SetUpConsole();
// The command-line arguments in UTF-8, program path dropped; an argument that is not valid UTF-16
// becomes an empty text. Empty when the command line cannot be split.
std::vector<std::string> CommandLineArguments();
// The folder of the running executable in UTF-8, without a trailing separator.
std::string ExecutableFolder();
// Runs the host: the window "halvora" with the engine, the message loop, and the exit code (0 after the
// window closed, 1 when the window or the engine's view could not be created).
int RunWindowsHost();

} // namespace selvane::host
