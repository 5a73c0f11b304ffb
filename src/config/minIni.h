// Reads single values from an INI file; each lookup is one pass over the file.
#pragma once
#include <cstdint>

// Stores the value (or the default) cut to size - 1 characters; returns its length.
int iniGetString(const char* section, const char* key, const char* defValue, char* buffer, int bufferSize,
                 const char* fileName);

// The value as a decimal or 0x-hexadecimal number clamped to 32 bits; the default when missing or empty.
int32_t iniGetLong(const char* section, const char* key, int32_t defValue, const char* fileName);

// 1 for a value starting with 1/Y/T, 0 for 0/N/F (any case), else the default.
int iniGetBool(const char* section, const char* key, int defValue, const char* fileName);
