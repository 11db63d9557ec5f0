// Starting another program: the stand-in for WinExec.  Programs start from an
// argument vector through posix_spawnp, found on PATH when the name has no
// '/', and never through a shell, so no character of a command or a file
// name is ever read as shell syntax.  The child gets standard input from
// /dev/null, the program's standard output and error, no other descriptor,
// default signal handling and an empty signal mask; it is reaped when it
// ends, so it never stays behind as a zombie.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// WinExec's answer for a program that started; any answer below 32 means it
// did not: 2 no such program, 3 a folder on its path is not one, 5 not
// allowed to run it, 11 not a program, 0 anything else (an empty command,
// no memory).
constexpr uint32_t SPAWN_STARTED = 33;

// Splits a command at blanks (space, tab, CR, LF).  A part in double or single
// quotes keeps its blanks and the other kind of quote, and loses its quotes;
// quoted and plain parts that touch make one argument ("a"'b' is ab, "" an
// empty one).  An unclosed quote runs to the end.  No other character is
// special: a backslash is a backslash.
std::vector<std::string> PlatSplitCommand(const char* command);

// Starts args[0] with the arguments args.  Answers the child's process id, or
// 0 when it did not start (errno then says why).
pid_t PlatSpawn(const std::vector<std::string>& args);

// The command line split as above and started.  The show mode of the
// Windows call is ignored.
uint32_t WinExec(const char* commandLine, uint32_t show);

// The configured command split as above, with the file's path added as one
// more argument exactly as it is (blanks, quotes and all); a null path adds
// none.  Answers as WinExec.  This is how a viewer is given the file to show.
uint32_t PlatExecWithFile(const char* command, const char* path);
