/*
 * Starts real child programs and checks what they receive, how a failed start is reported and what
 * a child inherits. The tests write small shell scripts into a temporary folder; a script records
 * its arguments or its descriptors in a file, and the test waits for this file to appear. Scripts
 * write under another name and then rename, so a file that exists is complete. WinExec and
 * PlatExecWithFile answer with Windows-style codes, PlatSpawn with a process id or 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "plat/spawn.h"
#include "tests/support/tempfolder.h"

namespace {

using testsupport::TempFolder;

// Waits for something a child does; a child that never does it fails the
// test after ten seconds instead of hanging it.
bool WaitFor(const std::function<bool()>& done) {
    // 1000 rounds of 10 milliseconds make the ten seconds.
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look after the final sleep, which the loop itself does not check.
    return done();
}

// A program that writes its arguments ($0 first, each ending with a NUL) to
// the file "argv" of the folder, whole or not at all.
std::string WriteRecorder(const TempFolder& dir, const std::string& name) {
    return dir.Write(name,
                     "#!/bin/sh\n"
                     "printf '%s\\0' \"$0\" \"$@\" > '" + dir.Path("argv.part") + "' && mv '" +
                         dir.Path("argv.part") + "' '" + dir.Path("argv") + "'\n",
                     0755);
}

std::vector<std::string> RecordedArgs(const TempFolder& dir) {
    std::vector<std::string> args;
    // Returns an empty list when the file never comes, so the caller's comparison fails and names
    // the command.
    if (!WaitFor([&] { return access(dir.Path("argv").c_str(), F_OK) == 0; })) return args;
    std::string bytes = dir.Read("argv");
    // Every argument ends with a NUL, so an empty argument is kept as an empty string and needs no
    // special case.
    for (size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        args.push_back(bytes.substr(start, end - start));
    // Removes the record; otherwise the next case would find it at once and read the wrong
    // arguments.
    unlink(dir.Path("argv").c_str());
    return args;
}

}  // namespace

TEST(StartingPrograms, EachArgumentArrivesExactlyAsMeant) {
    TempFolder dir;
    std::filesystem::create_directory(dir.Path("my viewers"));
    std::string viewer = WriteRecorder(dir, "my viewers/show");
    std::string onPath = WriteRecorder(dir, "pelicarte-recorder");
    // Holds a single quote, double quotes and blanks, so a path pasted into a command line and
    // split again would come apart.
    std::string clip = dir.Path("it's a \"clip\" of 2 words.mpg");
    std::string oldPath = std::getenv("PATH");
    // Puts the folder first on the search path, so the recorder is found by its bare name.
    setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);

    struct Case {
        std::string command;
        const char* path;  // null: the command line alone, through WinExec
        std::vector<std::string> expect;
    } cases[] = {
        {"\"" + viewer + "\" --fs -t 'two words'", clip.c_str(), {viewer, "--fs", "-t", "two words", clip}},
        {"pelicarte-recorder", "-not an option.gif", {onPath, "-not an option.gif"}},
        {"pelicarte-recorder", "", {onPath, ""}},
        {"  pelicarte-recorder\ta \"b c\" 'd \"e\"' f\"g h\"i \"\" back\\slash ", nullptr,
         {onPath, "a", "b c", "d \"e\"", "fg hi", "", "back\\slash"}},
        {"pelicarte-recorder \"unclosed quote", nullptr, {onPath, "unclosed quote"}},
    };
    // The file is expected as one last argument, even when empty or beginning with "-". In the
    // command line, quotes may start inside a word, so f"g h"i becomes "fg hi"; a backslash is an
    // ordinary character, and an unclosed quote runs to the end.
    for (const Case& c : cases) {
        uint32_t answer = c.path ? PlatExecWithFile(c.command.c_str(), c.path) : WinExec(c.command.c_str(), 1);
        // Answers from 32 up mean that the program was started.
        EXPECT_GE(answer, 32u) << c.command;
        EXPECT_EQ(RecordedArgs(dir), c.expect) << c.command;
    }
    setenv("PATH", oldPath.c_str(), 1);
}

// The answers tell the reasons apart: 2 for a program that is not found or a blank command, 3 for
// a path that leads through a plain file, 5 for a folder or a file without execute permission, 11
// for an executable file the system cannot load.
TEST(StartingPrograms, WhatCannotStartIsReportedAsNotStarted) {
    TempFolder dir;
    std::string plain = dir.Write("plain.txt", "not a program\n", 0644);
    // Without "#!" only a shell would run it: it must not run.
    std::string noShebang = dir.Write("script", "touch '" + dir.Path("ran") + "'\n", 0755);
    struct Case {
        std::string command;
        uint32_t answer;
    } cases[] = {
        {"pelicarte-no-such-program", 2},
        {dir.Path("missing") + " arg", 2},
        {plain + "/below", 3},
        {plain, 5},  // not executable, even for root
        {dir.path(), 5},
        {noShebang, 11},
        {"", 2},
        {" \t ", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WinExec(c.command.c_str(), 1), c.answer) << c.command;
        EXPECT_EQ(PlatExecWithFile(c.command.c_str(), "/tmp/x.mpg"), c.answer) << c.command;
        // The lower call has no codes and answers 0 for each of these failures.
        EXPECT_EQ(PlatSpawn(PlatSplitCommand(c.command.c_str())), 0) << c.command;
    }
    EXPECT_EQ(access(dir.Path("ran").c_str(), F_OK), -1);
}

TEST(StartingPrograms, ChildrenHoldOnlyTheStandardDescriptorsAndAreReaped) {
    TempFolder dir;
    // The probe looks up its own open descriptors in /proc and reports whether number 50 is open
    // and where its standard input leads.
    std::string probe = dir.Write("probe",
                                  "#!/bin/sh\n"
                                  "if [ -e /proc/$$/fd/50 ]; then fd=open; else fd=closed; fi\n"
                                  "echo \"$fd $(readlink /proc/$$/fd/0)\" > '" + dir.Path("out.part") + "'\n"
                                  "mv '" + dir.Path("out.part") + "' '" + dir.Path("out") + "'\n",
                                  0755);
    int held = open(dir.Write("held", "").c_str(), O_RDONLY);  // inheritable, as a socket may be
    ASSERT_GE(held, 0);
    // A fixed high number lets the script ask for it by name. The copy made by dup2 has no
    // close-on-exec flag, so it would reach the child unless the spawn code closes it.
    ASSERT_EQ(dup2(held, 50), 50);

    pid_t pid = PlatSpawn({probe});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return access(dir.Path("out").c_str(), F_OK) == 0; }));
    EXPECT_EQ(dir.Read("out"), "closed /dev/null\n");
    // A child nobody waits for stays a zombie, and its /proc entry with it.
    std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_TRUE(WaitFor([&] { return access(proc.c_str(), F_OK) != 0; })) << "not reaped";
    close(50);
    close(held);
}
