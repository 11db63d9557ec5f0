// Response pages: the small documents a back-end answers with when it has
// nothing to deliver but a status (an error, a confirmation, a redirect, no
// content).  Every such page has one shape, so that the page view shows them
// alike: a page whose title and first heading are the message.
#pragma once

#include "lib/store.h"

// Writes "<HEAD><TITLE>", the title, "</TITLE></HEAD><BODY><H1>", the title
// again and "</H1>".  The title is escaped ('&', '<', '>', '"'), since it
// may quote a server or a file name.
void StorePutHead(StoreWriter* writer, const char* title);
// Writes the text with '&', '<', '>' and '"' as their entities: what any page
// built from outside text (names, addresses, server replies) writes it through.
void StorePutEscaped(StoreWriter* writer, const char* text);
// Writes "</BODY>".
void StorePutTail(StoreWriter* writer);

// A status-500 "text/html" page with the message as its title.
StoreId StoreErrorPage(const char* message);
// A status-500 "text/html" page of a server's refusal: the reply line as its
// title, then, unless text is null, the reply's lines as preformatted text.
StoreId StoreReplyErrorPage(const char* line, const char* text);
// A status-200 "text/html" page whose title is the formatted message, cut to
// 255 characters.
StoreId StoreOkPage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A status-302 document without a body; the URL stands in its type, where a
// reader of a redirect finds the target.
StoreId StoreRedirect(const char* url);
// A status-204 document without a body, whose type is the empty text (so it
// is not typed by its bytes).
StoreId StoreNoContent();
