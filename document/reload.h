// Reloads, deletes and the waits of the transfer layer: a URL loaded past
// the cache, a Doc loaded into its view with or without waiting, a Doc
// fetched again, a URL or file deleted, and the two waits on one request.
#pragma once
#include <cstdint>

#include "lib/store.h"

struct Crud;
struct Doc;
struct ImageCacheEntry;
struct PageView;

// Loads the URL again in the view, asking the server whether a stored copy
// is still current; with an image entry the reply is decoded into it as it
// arrives.  Answers the request; none when the URL is loading already.
Crud* LoadReloadURL(const char* url, void* view, ImageCacheEntry* image);
// Starts the load of the Doc (in a new page window when asked and it has no
// view to load into) and answers its request, or null.
Crud* LoadDocAsync(Doc* doc, int16_t openWindow);
// Loads the Doc (unless a load of it was started before) and waits for it;
// answers the Doc when it is still registered after the load, else null.
Doc* LoadDocSync(Doc* doc);
// Runs passes over the task tree, with the busy cursor and no kit events,
// until the request has left the run queue.  Answers 1.
int _SyncCrud(Crud* request);
// Waits until the request has left the run queue: a pass over the task
// tree, then the kit's pending events, so that dialogs such as the
// credential prompt keep working; after a pass in which nothing moved it
// sleeps until a socket is ready or the next tick is due, so the wait never
// spins.  Inside a pass it reports "Recursive call to LoadWaitRequest" and
// returns.  The request is followed by its id, never read after the start.
// Answers 0.
int LoadWaitRequest(Crud* request);

// The completion of a Doc fetched again; its context is the Doc.  For now
// it lets the reply go: no reload is started yet.
int LoadReloadDocDone(void* context, StoreId reply);
// Deletes the resource at the URL or local path (a file, a folder, a server
// document) through the request layer; answers the request.
Crud* LoadDeleteURL(const char* url);
// The delete of a copy of the name (taken over), with LoadDeleteDone.
Crud* LoadDeleteStart(char* name);
// The completion of a delete; its context is a copy of the name deleted
// (MemFree).  For now it lets the reply go and frees the name.
int LoadDeleteDone(void* context, StoreId reply);
// The release routine of a delete: frees the name.
void LoadDeleteRelease(void* context);
