// Matching the command word at the start of an input line, for every command loop.
#pragma once
#include <cstring>
#include <string>

// True when line begins with word.
inline bool Prefix(const std::string& line, const char* word) {
    return line.compare(0, strlen(word), word) == 0;
}
