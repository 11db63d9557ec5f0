// The kit's test driver: what tests use to drive the program as a user would
// and to observe what it shows.  Only tests link it.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/dm.h"

namespace kittest {

// A kit box the program showed, with its text as the user would read it.
struct Box {
    KitBoxKind kind;
    std::string text;
};

// What a fatal box does in a test instead of ending the process.
struct FatalExit : std::runtime_error {
    explicit FatalExit(const std::string& text) : std::runtime_error(text) {}
};

// Records every kit box while it lives (each is answered at once with OK);
// a fatal box is recorded and then thrown as FatalExit.
class BoxRecorder {
public:
    BoxRecorder();
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<Box>& boxes() const;
    // The texts of the boxes of one kind, in order.
    std::vector<std::string> texts(KitBoxKind kind) const;
    void clear();

private:
    KitBoxPresenter previous_;
};

}  // namespace kittest
