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

// Fetches the Doc again (a GET of its URL, the request kept in the Doc's
// request field) with LoadReloadDocDone; answers the request.
Crud* LoadReloadDocFetch(Doc* doc);
// The completion of a Doc fetched again; its context is the Doc's id
// (LoadReloadDocContext), so a Doc gone meanwhile leaves the reply unread.
// A redirect moves the Doc's URL and fetches again, a 401 waits for the
// user's credentials; any other text reply refills the Doc.  A Doc fetched
// to discard its changes leaves its Sitebox page, and goes when no window
// shows it.
int LoadReloadDocDone(void* context, StoreId reply);
// The context of a Doc's re-fetch, and the Doc it names while registered.
void* LoadReloadDocContext(const Doc* doc);
Doc* LoadReloadDocOf(const void* context);
// True while a re-fetch of the Doc is on the run queue.
bool LoadReloadDocPending(const Doc* doc);
// The MIME type of the URL's reply, by a HEAD request waited for (at most
// 39 characters; "" when it did not answer).
const char* LoadURLType(const char* url);
// Deletes the resource at the URL or local path (a file, a folder, a server
// document) through the request layer; answers the request.
Crud* LoadDeleteURL(const char* url);
// The delete of a copy of the name (taken over), with LoadDeleteDone.
Crud* LoadDeleteStart(char* name);
// The completion of a delete; its context is a copy of the name deleted
// (MemFree).  Any 2xx closes the page and the Sitebox of that name, unloads
// its style sheet and takes a member page out of its Sitebox; a failure
// says "Cannot Delete" (a Sitebox whose delete was asked offers to close
// anyway); a 401 waits for the user's credentials.
int LoadDeleteDone(void* context, StoreId reply);
// The release routine of a delete: frees the name.
void LoadDeleteRelease(void* context);
