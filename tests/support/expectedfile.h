// Expected results kept as files under tests/fixtures: a test compares what
// it made with its file, so that a reviewer reads a change of layout or
// pixels as a diff of that file.  With PELICARTE_REGENERATE set in the
// environment (scripts/regenerate.sh) the test writes the file instead.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// The path of tests/fixtures/NAME in the source tree.
inline std::string ExpectedPath(const std::string& name) {
    const char* root = std::getenv("PELICARTE_SOURCE_DIR");
    return std::string(root && *root ? root : ".") + "/tests/fixtures/" + name;
}

inline bool ExpectedRegenerating() {
    const char* on = std::getenv("PELICARTE_REGENERATE");
    return on && *on && std::string(on) != "0";
}

// The file's bytes, or "" when it cannot be read.
inline std::string ExpectedRead(const std::string& name) {
    std::ifstream in(ExpectedPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the file (its folder made when missing); false when it cannot.
inline bool ExpectedWrite(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = ExpectedPath(name);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

}  // namespace testsupport
