// An INI file: the settings read from any text stay inside their ranges and their buffers, and the
// reader never reads or writes outside a buffer of any size.
#include <cstring>
#include <string>

#include "config/config.h"
#include "config/minIni.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteScratch("corvanite.ini", data, size);
    LoadSettings(path.c_str());
    FUZZ_CHECK(MaxDepth >= 2 && MaxDepth <= 63);
    FUZZ_CHECK(Thread >= 1 && Thread <= 24);
    FUZZ_CHECK(HashSize >= 1 && HashSize <= 8192 && HashPawnSize >= 1 && HashPawnSize <= 24);
    FUZZ_CHECK(HashSizeEntries && (HashSizeEntries & (HashSizeEntries - 1)) == 0);
    FUZZ_CHECK(HashPawnEntries && (HashPawnEntries & (HashPawnEntries - 1)) == 0);
    FUZZ_CHECK(memchr(BookFile, 0, sizeof BookFile) && memchr(dtzPath, 0, sizeof dtzPath) &&
               memchr(wdlPath, 0, sizeof wdlPath));
    FUZZ_CHECK(SyzygyMen >= 3 && SyzygyMen <= 7);
    FUZZ_CHECK(Book == 0 || Book == 1);
    FUZZ_CHECK(timeControl.suddenDeath >= 10 && timeControl.suddenDeath <= 40);

    // Present and absent keys, read into buffers of every small size.
    for (const char* key : {"BookFile", "x", "", "HashSize"}) {
        for (int n = 1; n <= 4; n++) {
            char* buffer = new char[size_t(n)];  // exact size, so a byte past it is caught
            int len = iniGetString("BOOK", key, "default", buffer, n, path.c_str());
            FUZZ_CHECK(len >= 0 && len < n && buffer[len] == '\0');
            delete[] buffer;
        }
    }
    iniGetLong("", "", 0, path.c_str());
    iniGetBool("ENGINE", "PostThinking", 0, path.c_str());
    return 0;
}
