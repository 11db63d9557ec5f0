// A fresh folder under $TMPDIR for one test, removed with its contents when
// the test ends, with small helpers for the files in it.
#pragma once
#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes to the named file (made or replaced); answers its path.
    std::string Write(const std::string& name, const std::string& bytes, int mode = 0644) const;
    // The bytes of the named file, or "" when it cannot be read.
    std::string Read(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace testsupport
