/*
 * Builds a list by position and by element, then walks it to check order, texts and data together.
 * A null element means append, and the null list given at the end counts as empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/slist.h"

TEST(KitStringLists, KeepOrderTextsAndData) {
    SLIST list = xvt_slist_create();
    EXPECT_TRUE(xvt_slist_add_at_elt(list, nullptr, "b", 2));
    EXPECT_TRUE(xvt_slist_add_at_elt(list, nullptr, "d", 4));
    EXPECT_TRUE(xvt_slist_add_at_pos(list, 0, "a", 1));
    // The list is a, b, d here; the element passed is b, and the new one goes after it.
    EXPECT_TRUE(xvt_slist_add_at_elt(list, xvt_slist_get_next(list, xvt_slist_get_first(list)), "c", 3));
    EXPECT_TRUE(xvt_slist_add_at_pos(list, -1, "e", 5));
    // A null text is refused and adds no element.
    EXPECT_FALSE(xvt_slist_add_at_elt(list, nullptr, nullptr, 0));
    std::string order;
    long sum = 0;
    for (SLIST_ELT e = xvt_slist_get_first(list); e; e = xvt_slist_get_next(list, e)) {
        long data = 0;
        order += xvt_slist_get(list, e, &data);
        // Data are read as digits, so 12345 proves their order too.
        sum = sum * 10 + data;
    }
    EXPECT_EQ(order, "abcde");
    EXPECT_EQ(sum, 12345);
    EXPECT_EQ(xvt_slist_count(list), 5);
    // Removing the last keeps appending right.
    SLIST_ELT last = xvt_slist_get_first(list);
    while (xvt_slist_get_next(list, last)) last = xvt_slist_get_next(list, last);
    EXPECT_TRUE(xvt_slist_rem(list, last));
    xvt_slist_add_at_elt(list, nullptr, "f", 6);
    order.clear();
    for (SLIST_ELT e = xvt_slist_get_first(list); e; e = xvt_slist_get_next(list, e)) order += xvt_slist_get(list, e, nullptr);
    EXPECT_EQ(order, "abcdf");
    xvt_slist_destroy(list);
    EXPECT_EQ(xvt_slist_count(nullptr), 0);
    EXPECT_EQ(xvt_slist_get_first(nullptr), nullptr);
}
