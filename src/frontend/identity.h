// The engine's name, author and version: the banner, the UCI "id" lines and
// the console's greeting and prompt all print these.
#pragma once

constexpr const char* ENGINE_NAME = "corvanite";
constexpr const char* ENGINE_AUTHOR = "Quenholt";
constexpr const char* ENGINE_VERSION = "1.0";
