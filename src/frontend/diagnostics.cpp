#include "frontend/diagnostics.h"

bool RunDiagnostic(const std::string& line, DiagGroup group) {
    (void)line;
    (void)group;
    return false;
}
