// The console's inspection and test commands.
#pragma once
#include <string>

// The diagnostic words stand before and after "inv" in the dispatch order.
enum DiagGroup { DIAG_BEFORE_INV, DIAG_AFTER_INV };

// Runs the diagnostic command of the group that the line names; false when none does.
bool RunDiagnostic(const std::string& line, DiagGroup group);
