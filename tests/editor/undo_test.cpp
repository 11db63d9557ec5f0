#include <gtest/gtest.h>

#include <cstring>

#include "editor/services.h"
#include "lib/memory.h"
#include "lib/strings.h"

namespace {

UndoRec* Record(int16_t kind, const char* data, UndoRec* next, UndoRec* members = nullptr) {
    auto* rec = static_cast<UndoRec*>(myalloc(sizeof(UndoRec)));
    rec->kind = kind;
    rec->data = data ? StrDup(data) : nullptr;
    rec->next = next;
    rec->members = members;
    return rec;
}

}  // namespace

// What is freed is checked by LeakSanitizer and AddressSanitizer: a record,
// member or text left behind is a leak, one freed twice an error.
TEST(UndoRecords, FreeListFreesTheChainWithItsGroupsAndTexts) {
    UndoFreeList(nullptr);

    UndoRec* inner = Record(UNDO_GROUP, nullptr, nullptr, Record(UNDO_ATTRS, "WIDTH=3", Record(UNDO_REPLACE, "x", nullptr)));
    UndoRec* group = Record(UNDO_GROUP, nullptr, Record(UNDO_TYPING, nullptr, nullptr),
                            Record(UNDO_REPLACE, "old run", inner));
    UndoRec* list = Record(UNDO_HEADER, "Old title", group);
    UndoFreeList(list);
}

TEST(UndoRecords, FreeListTakesGroupsNestedBeyondAnyStack) {
    UndoRec* rec = Record(UNDO_REPLACE, "deepest", nullptr);
    for (int i = 0; i < 200000; ++i) rec = Record(UNDO_GROUP, nullptr, Record(UNDO_TYPING, "t", nullptr), rec);
    UndoFreeList(rec);
}

TEST(UndoRecords, TheRecordersTakeOverTheTextTheyAreHanded) {
    EXPECT_EQ(UndoAddReplace(nullptr, 0, 1, 2, 1, 5, StrDup("replaced")), nullptr);
    EXPECT_EQ(UndoAddAttrs(nullptr, 0, -1, StrDup("BGCOLOR=white")), nullptr);
}
