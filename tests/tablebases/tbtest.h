// Helpers shared by the tablebase tests: folders of table files and positions.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "tablebases/tablebases.h"

namespace tbtest {

inline const std::string SHARED_TABLES = std::string(CORV_SHARED_DIR) + "/syzygy";
inline const std::string SHARED_CASES = std::string(CORV_SHARED_DIR) + "/syzygy-cases";
inline const std::string DATA = std::string(CORV_SOURCE_DIR) + "/tests/tablebases/data";

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A fresh temporary folder, removed with its files when the object goes.
struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = testing::TempDir() + "corv-tb-XXXXXX";
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::string cmd = "rm -rf '" + path + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
    std::string File(const std::string& name) const { return path + "/" + name; }
    void Copy(const std::string& from, const std::string& name) const {
        WriteFile(File(name), ReadFile(from));
    }
};

// A position stack with the FEN on its first record.
struct Game {
    PositionStack st;
    explicit Game(const char* fen) {
        st.current = NewGame(st);
        ok = ParseFen(st, fen, nullptr) == 1;
    }
    Position* pos() { return st.current; }
    bool ok = false;
};

// Registers the tables of a folder with stdout swallowed; the environment is left out.
inline void InitQuiet(const std::string& dtz, const std::string& wdl) {
    unsetenv("RTBWDIR");
    unsetenv("RTBZDIR");
    testing::internal::CaptureStdout();
    initTablebases(dtz.c_str(), wdl.c_str());
    testing::internal::GetCapturedStdout();
}

}  // namespace tbtest
