#include "editor/undo.h"

#include <vector>

#include "lib/memory.h"

void UndoFreeList(UndoRec* first) {
    std::vector<UndoRec*> chains;
    if (first) chains.push_back(first);
    while (!chains.empty()) {
        UndoRec* rec = chains.back();
        chains.pop_back();
        while (rec) {
            UndoRec* next = rec->next;
            if (rec->members) chains.push_back(rec->members);
            MemFree(rec->data);
            MemFree(rec);
            rec = next;
        }
    }
}
