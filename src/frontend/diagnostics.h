// The console's inspection and test commands.
#pragma once
#include <string>

// Runs the diagnostic command the line names; false when none does. The
// console tries it after "help" and "inv" and before its other commands, so a
// diagnostic word wins over a core command that would take it as a prefix.
bool RunDiagnostic(const std::string& line);
