// Expected results kept as files under tests/fixtures: a test compares what
// it made with its file, so that a reviewer reads a change of layout or
// pixels as a diff of that file.  With PELICARTE_REGENERATE set in the
// environment (scripts/regenerate.sh) the test writes the file instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// The key of a dump of the running test: its name and what the dump shows.
inline std::string ExpectedKey(const std::string& what) {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ": " + what;
}

// The dumps a test compares (paragraph and line tables, trees), kept in one
// file under tests/fixtures: each a line "== KEY" and then the dump.  Check
// compares a dump with its key's in the file; when regenerating, the dumps
// checked replace theirs in the file (or join it) when the object goes, and
// the file's other dumps stay as they were.
class ExpectedDumps {
public:
    explicit ExpectedDumps(std::string name) : name_(std::move(name)) { Parse(ExpectedRead(name_)); }
    ~ExpectedDumps() {
        if (!ExpectedRegenerating() || checked_.empty()) return;
        // Another test may have written the file meanwhile: its dumps stay.
        ExpectedDumps now(name_);
        for (const auto& [key, dump] : checked_) now.Put(key, dump);
        ExpectedWrite(name_, now.Text());
    }
    ExpectedDumps(const ExpectedDumps&) = delete;
    ExpectedDumps& operator=(const ExpectedDumps&) = delete;

    void Check(const std::string& key, const std::string& dump) {
        if (ExpectedRegenerating()) {
            checked_.emplace_back(key, dump);
            return;
        }
        auto found = dumps_.find(key);
        if (found == dumps_.end()) {
            ADD_FAILURE() << "no dump \"" << key << "\" in " << ExpectedPath(name_)
                          << " (scripts/regenerate.sh writes it)";
            return;
        }
        EXPECT_EQ(dump, found->second) << key << " (in " << name_ << ")";
    }

private:
    void Parse(const std::string& text) {
        size_t at = 0;
        while ((at = text.find("== ", at)) != std::string::npos) {
            if (at > 0 && text[at - 1] != '\n') {
                at += 3;
                continue;
            }
            size_t line = text.find('\n', at);
            if (line == std::string::npos) break;
            std::string key = text.substr(at + 3, line - at - 3);
            size_t next = text.find("\n== ", line);
            size_t end = next == std::string::npos ? text.size() : next + 1;
            std::string dump = text.substr(line + 1, end - line - 1);
            if (!dump.empty() && dump.back() == '\n') dump.pop_back();
            Put(key, dump);
            at = end;
        }
    }
    void Put(const std::string& key, const std::string& dump) {
        if (!dumps_.count(key)) order_.push_back(key);
        dumps_[key] = dump;
    }
    std::string Text() const {
        std::string out;
        for (const std::string& key : order_) out += "== " + key + "\n" + dumps_.at(key) + "\n";
        return out;
    }

    std::string name_;
    std::map<std::string, std::string> dumps_;
    std::vector<std::string> order_;
    std::vector<std::pair<std::string, std::string>> checked_;
};

}  // namespace testsupport
