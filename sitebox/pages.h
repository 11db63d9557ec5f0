// Pages entering and leaving a Sitebox: a Doc registered as a member page, a
// page removed with its links (a ghost staying while others still name it),
// the home page kept an HTML page, and a closed Doc forgotten by its page.
#pragma once
#include "sitebox/sitebox.h"

struct Doc;

// Registers the Doc (or, with none, only the name) as the member page of that
// name and answers it.  A member page of the name gives up its links and
// Up and Style pages and takes the Doc; a ghost of it becomes the member; an
// external page stays outside.  The page takes the Doc's title, and a Doc's
// Up, Style and links are recorded.
SiteboxPage* SiteboxAddDoc(Sitebox* box, const char* name, Doc* doc);
// Drops the page's links out and its Up and Style entries; it is no longer
// a member.  With free set it goes from the Sitebox when nothing refers to it
// any more, else it stays as a ghost.
void SiteboxRemovePage(Sitebox* box, SiteboxPage* page, int free);
// Moves the page to the front of the list, where the home page stands.
void SiteboxSetHome(Sitebox* box, SiteboxPage* page);
// A home page that is external or not an HTML page gives way to the first
// page that is neither.
void SiteboxCheckHome(Sitebox* box);
// The Doc is closing: no page of an open Sitebox keeps it, and it forgets its
// Sitebox.
void SiteboxForgetDoc(Doc* doc);
