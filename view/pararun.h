// Paragraph runs: the y of laid-out paragraphs (and of their objects) held
// relative to a base shared by a run of them, so that an edit moves what lies
// below it by a few bases instead of every paragraph.
#pragma once
#include <cstdint>

#include "view/geometry.h"

// A run of VParas, consecutive in document order, whose y values are held
// relative to one base.  A paragraph that changes height moves what follows
// it by the bases of the later runs (and the y of the few later members of
// its own run): an edit costs the same wherever it lies on a long page.  The
// view owns its runs (PageView::paraRuns, in document order).
// How many VParas a whole layout puts in a run.  A run that edits have grown
// past twice as many is split where an edit walks it.
constexpr int32_t VIEW_RUN_MEMBERS = 64;

struct VParaRun {
    int32_t base;
    VParaRun* next;  // the run after it in document order
};

// A VPara's document y, read and written as an int32_t: held relative to the
// base of the VPara's run (as it stands without one).  Every read of a
// paragraph's y goes through the conversion, so a run's base moves all its
// members at once.  A form control or image of a paragraph keeps its y the
// same way, in its paragraph's run.  Not copy-constructed: take the value
// (int32_t), not the holder.
class VParaY {
public:
    VParaY() = default;
    VParaY(const VParaY&) = delete;
    VParaY& operator=(const VParaY&) = default;
    operator int32_t() const { return run_ ? ViewAddClamped(run_->base, rel_) : rel_; }
    VParaY& operator=(int32_t y) {
        rel_ = run_ ? ViewClamp32(int64_t(y) - run_->base) : y;
        return *this;
    }
    VParaY& operator+=(int64_t d) { return *this = ViewAddClamped(*this, d); }
    VParaY& operator-=(int64_t d) { return *this = ViewAddClamped(*this, -d); }
    VParaRun* Run() const { return run_; }
    // Joins the run (or none), keeping the y.
    void SetRun(VParaRun* run) {
        int32_t y = *this;
        run_ = run;
        *this = y;
    }

private:
    int32_t rel_;
    VParaRun* run_;
};
