/*
 * Calls InternalError under a BoxRecorder and expects exactly one error box, its text prefixed
 * with "Internal Error: ".
 */
#include <gtest/gtest.h>

#include "kit/test_driver.h"
#include "lib/error.h"

TEST(InternalError, ShowsAnErrorBoxAndReturns) {
    kittest::BoxRecorder boxes;
    InternalError("Nesting screwed up");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].kind, KIT_BOX_ERROR);
    EXPECT_EQ(boxes.boxes()[0].text, "Internal Error: Nesting screwed up");
}
