// Link suggestions: a Merrowgate server's proposals of links for a page,
// which come back as the reply of the page's store.  For now its least form.
#pragma once
#include "lib/store.h"

struct PageView;

// Opens the suggestions of the reply for the view's page.  For now the view
// is no longer busy, its page is unlocked and the note "PeliLinks is not
// available yet." is shown: nothing reads the reply yet.
void LinkSuggestOpen(StoreReader* reader, PageView* view);
