#include "config/minIni.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// Control characters, the blank and every byte from 128 up count as white space.
static bool IsWhite(char c) { return static_cast<signed char>(c) <= 32; }

static const char* SkipLeading(const char* s) {
    while (*s && IsWhite(*s)) s++;
    return s;
}

static void TrimTrailing(std::string& s) {
    while (!s.empty() && IsWhite(s.back())) s.pop_back();
}

static bool SameName(const char* a, size_t aLen, const char* b) {
    size_t bLen = strlen(b);
    if (aLen != bLen) return false;
    for (size_t i = 0; i < aLen; i++) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Reads one whole line, of any length, without its line end. A long line is
// never split: a key-like tail of a long comment must not become a setting.
static bool ReadIniLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    return any;
}

// Ends the raw value at an inline comment outside quotes, trims it and strips
// enclosing quotes, undoing the doubled and escaped quotes inside.
static std::string CleanValue(const char* raw) {
    std::string v;
    bool inQuotes = false;
    for (const char* s = raw; *s; s++) {
        if ((s[0] == '"' && s[1] == '"') || (s[0] == '\\' && s[1] == '"')) {
            v.push_back(s[0]);
            v.push_back(s[1]);
            s++;
            continue;
        }
        if (*s == '"') inQuotes = !inQuotes;
        if (!inQuotes && (*s == ';' || *s == '#')) break;
        v.push_back(*s);
    }
    TrimTrailing(v);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        for (size_t i = 1; i + 1 < v.size(); i++) {
            if ((v[i] == '"' || v[i] == '\\') && i + 1 < v.size() - 1 && v[i + 1] == '"') {
                out.push_back('"');
                i++;
            } else {
                out.push_back(v[i]);
            }
        }
        return out;
    }
    return v;
}

// Finds the value of key in the first section of the given name.
static bool IniFindValue(const char* section, const char* key, const char* fileName, std::string& value) {
    // Only a regular file: a FIFO or a device of that name would block the read.
    std::error_code error;
    if (!fileName || !std::filesystem::is_regular_file(fileName, error)) return false;
    FILE* f = fopen(fileName, "rb");
    if (!f) return false;
    std::string line;
    bool inSection = false, found = false;
    while (ReadIniLine(f, line)) {
        const char* s = SkipLeading(line.c_str());
        if (!inSection) {
            if (*s != '[') continue;
            const char* close = strchr(s + 1, ']');
            if (close && SameName(s + 1, size_t(close - s - 1), section)) inSection = true;
            continue;
        }
        if (*s == '[') break;
        if (*s == ';' || *s == '#') continue;
        const char* sep = strchr(s, '=');
        if (!sep) sep = strchr(s, ':');
        if (!sep) continue;
        std::string name(s, size_t(sep - s));
        TrimTrailing(name);
        if (!SameName(name.c_str(), name.size(), key)) continue;
        value = CleanValue(SkipLeading(sep + 1));
        found = true;
        break;
    }
    fclose(f);
    return found;
}

int iniGetString(const char* section, const char* key, const char* defValue, char* buffer, int bufferSize,
                 const char* fileName) {
    if (bufferSize < 1 || !key || !buffer) return 0;
    std::string value;
    if (!section || !IniFindValue(section, key, fileName, value)) value = defValue ? defValue : "";
    size_t n = value.size() < size_t(bufferSize - 1) ? value.size() : size_t(bufferSize - 1);
    memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return int(n);
}

int32_t iniGetLong(const char* section, const char* key, int32_t defValue, const char* fileName) {
    char buffer[64];
    int len = iniGetString(section, key, "", buffer, sizeof buffer, fileName);
    if (len == 0) return defValue;
    int base = (len >= 2 && (buffer[1] == 'x' || buffer[1] == 'X')) ? 16 : 10;
    long v = strtol(buffer, nullptr, base);
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return int32_t(v);
}

int iniGetBool(const char* section, const char* key, int defValue, const char* fileName) {
    char buffer[2];
    iniGetString(section, key, "", buffer, sizeof buffer, fileName);
    char c = buffer[0];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (c == '1' || c == 'Y' || c == 'T') return 1;
    if (c == '0' || c == 'N' || c == 'F') return 0;
    return defValue;
}
