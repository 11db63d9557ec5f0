#include "kit/test_driver.h"

namespace kittest {

namespace {

std::vector<Box>& Log() {
    static std::vector<Box> log;
    return log;
}

void RecordingPresenter(KitBoxKind kind, const char* text) {
    Log().push_back(Box{kind, text ? text : ""});
    if (kind == KIT_BOX_FATAL) throw FatalExit(text ? text : "");
}

}  // namespace

BoxRecorder::BoxRecorder() : previous_(KitSetBoxPresenter(RecordingPresenter)) { Log().clear(); }

BoxRecorder::~BoxRecorder() {
    KitSetBoxPresenter(previous_);
    Log().clear();
}

const std::vector<Box>& BoxRecorder::boxes() const { return Log(); }

std::vector<std::string> BoxRecorder::texts(KitBoxKind kind) const {
    std::vector<std::string> out;
    for (const Box& b : Log())
        if (b.kind == kind) out.push_back(b.text);
    return out;
}

void BoxRecorder::clear() { Log().clear(); }

}  // namespace kittest
