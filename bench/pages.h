// The pages the bench programs read: every .html and .htm file under the
// folders given, in path order.  A folder that is missing is skipped with a
// message, so that a corpus absent from a machine fails no run.  Given no
// folder, they read the HTML corpus of Debian's packages that
// "scripts/packages.sh bench" installs: the Rust book, reference and
// standard library (rust-doc) and the Python documentation (python3-doc).
#pragma once
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline const std::vector<std::string> BENCH_DEFAULT_FOLDERS = {"/usr/share/doc/rust-doc/html",
                                                               "/usr/share/doc/python3/html"};

// The folders given, or the default corpus when there are none.
inline std::vector<std::string> BenchFolders(const std::vector<std::string>& given) {
    return given.empty() ? BENCH_DEFAULT_FOLDERS : given;
}

inline std::vector<std::string> BenchPagePaths(const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            std::printf("skipped: %s is not a folder\n", folder.c_str());
            continue;
        }
        for (fs::recursive_directory_iterator it(folder, ec), end; it != end; it.increment(ec)) {
            if (ec) break;
            std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".html" || ext == ".htm")) paths.push_back(it->path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The bytes of one page; empty when it cannot be read.
inline std::string BenchReadPage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
