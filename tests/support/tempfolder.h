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

    // The folder's canonical path, so tests can compare paths the program works out.
    const std::string& path() const { return path_; }
    // The path of a name inside the folder.
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return Path(name); }
    // Writes the bytes to the named file (made or replaced, folders on its way
    // made too); answers its path.
    std::string Write(const std::string& name, const std::string& bytes, int mode = 0644) const;
    // The bytes of the named file, or "" when it cannot be read.
    std::string Read(const std::string& name) const;
    std::string MakeDir(const std::string& name) const;

private:
    std::string path_;
};

// Makes a folder the working directory for its lifetime.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& dir);
    ~WorkingDir();
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    std::string previous_;
};

}  // namespace testsupport
