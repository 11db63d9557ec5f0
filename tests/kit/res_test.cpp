/*
 * Checks string lookup by number across registered tables, with a later table winning for the same
 * number. The registry outlives a test, so it is emptied before and after.
 */
#include <gtest/gtest.h>

#include "kit/res.h"

TEST(KitStrings, RegisteredTextsAreAnsweredAndCutToTheBuffer) {
    static const KitStringRes table[] = {{129, "No errors noticed."}, {445, "Save as file..."}};
    static const KitStringRes newer[] = {{445, "Save as..."}};
    KitResClearStrings();
    KitResRegisterStrings(table, 2);
    char buf[64];
    EXPECT_STREQ(xvt_res_get_str(129, buf, sizeof buf), "No errors noticed.");
    // Six bytes hold five characters and the terminating null.
    EXPECT_STREQ(xvt_res_get_str(129, buf, 6), "No er");
    EXPECT_EQ(xvt_res_get_str(130, buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "");
    KitResRegisterStrings(newer, 1);
    EXPECT_STREQ(xvt_res_get_str(445, buf, sizeof buf), "Save as...");
    KitResClearStrings();
}
