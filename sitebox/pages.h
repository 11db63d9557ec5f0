// Pages entering and leaving a Sitebox: a Doc registered as a member page, a
// page removed with its links (a ghost staying while others still name it),
// the home page kept an HTML page, and a closed Doc forgotten by its page.
#pragma once
#include <string>

#include "sitebox/sitebox.h"

struct ChooserState;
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
// A new page Doc made inside the Sitebox: it takes the Sitebox and the base
// joined with the name as its address, becomes editable and a member page,
// and the manifest is marked changed.
void SiteboxNewPageDoc(Sitebox* box, Doc* doc, const char* name);
// The member page of that name removed with freeing (a ghost of it staying
// while others still name it); nothing for another page.
void SiteboxRemovePageByName(Sitebox* box, const char* name);
// The name a page copied in from the source takes in the Sitebox: the
// source's last component, made valid for the Sitebox's name type when it
// is not; "" when no valid plain name comes of it (the user is told 523).
std::string SiteboxIncomingName(const Sitebox* box, const char* source);
// Before a page copied in replaces the member page of that name: the
// question 419 ("File ... already exists, save anyway?").  True to go on
// (no such member, or Save).
bool SiteboxMayReplace(Sitebox* box, const char* name);
// Imports a file into the Sitebox's folder under its last component (made
// valid for the name type), asking before it replaces a member page; the
// image choice and link option (-1: ask) are kept for the copy of a page
// with its pictures.  For now a local file's bytes are copied as they are,
// and a URL gives the note that it is not available yet.
void SiteboxImport(Sitebox* box, const char* source, int32_t imageChoice, int32_t linkOption);
// The Import command of the window: asks for a file, then imports it.
void SiteboxWinImport(WINDOW win);
int SiteboxImportChosen(void* owner, const char* location, ChooserState* state);
// The Doc is closing: no page of an open Sitebox keeps it, and it forgets its
// Sitebox.
void SiteboxForgetDoc(Doc* doc);
