// The program's debug log for one test: a home of its own whose corvanel.ini
// turns the log on, tracing on (MsgTrace writes), and every text written to
// the log kept, while it lives.  For the tests of the upper folders, which
// link the shell.
#pragma once
#include <string>
#include <vector>

#include "plat/debug.h"
#include "shell/services.h"
#include "tests/support/programhome.h"

namespace testsupport {

class DebugLog {
public:
    DebugLog() : previous_(PlatSetDebugSink(Keep)), tracing_(TraceEnabled) {
        home_.Write("corvanel.ini", "[debug]\naux=1\n");
        PlatDebugLogReset();
        Texts().clear();
        PlatEnableTrace();
    }
    ~DebugLog() {
        TraceEnabled = tracing_;
        PlatSetDebugSink(previous_);
        PlatDebugLogReset();
    }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // What was written, one entry a call, in order.
    const std::vector<std::string>& texts() const { return Texts(); }
    void clear() { Texts().clear(); }

private:
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void Keep(const char* text) { Texts().push_back(text); }

    ProgramHome home_;
    PlatDebugSink previous_;
    int tracing_;
};

}  // namespace testsupport
