// The icons of a Sitebox graph's nodes: a built-in table by MIME type pattern
// and page kind, with document-state variants for member HTML pages, and the
// user's table of patterns and image files, which comes first.
#pragma once
#include "kit/types.h"
#include "lib/prefpair.h"

// The rows of the built-in table in search order.
constexpr int GRAPH_ICON_ROWS = 27;
// The pattern of a built-in row.
const char* GraphIconPattern(int row);
// The image of a built-in row, null for the rows without one (ghost and
// external manifests).
IMAGE GraphIconOfRow(int row);

// Builds the built-in images, in colour or in two colours by MonoDisplay;
// again when MonoDisplay changed since.  At start-up, and on first use.
void GraphLoadIcons();
// Destroys them (at exit), each once.
void GraphFreeIcons();
// The icon of a page: kind 0 member, 1 ghost, 2 external; state 0 plain, 1
// modified, 2 new, plus 4 for the home page.  The user's first row whose
// pattern begins the key ("ghost/" or "external/" before the type of the
// other kinds) and whose image could be read wins; else the built-in table.
IMAGE GraphIconForType(const char* mimeType, int kind, int state);
// The page-state icon of a page window header: 0 a plain page, 1 a modified
// one, any other a new one.
IMAGE GraphDocStateIcon(int state);

// The user's node icons: rows of a MIME type pattern and an image file,
// ended by a row whose first text is null; an empty built-in table at first.
// The setter takes over the rows with their texts, frees the rows and images
// it replaces and reads each row's image; null empties the table.
const PrefPair* GraphGetUserIcons();
void GraphSetUserIcons(PrefPair* rows);
