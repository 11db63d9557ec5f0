// The inline image cache: the pictures pages show, and the two placeholders
// a picture is shown as until it has arrived or when it cannot be shown.
#pragma once
#include "kit/types.h"

// An inline image by resolved URL, with its local file and kit image.  Style
// sheets and page views hold pointers to entries, which the cache owns.
struct ImageCacheEntry;

// The placeholders: 32 by 32 two-colour images made on first use, then the
// same image every time.  They are never destroyed: whoever would destroy an
// entry's picture checks first that it is neither of them.  For now both are
// blank (all page background colour).
IMAGE ImageBrokenIcon();
IMAGE ImagePendingIcon();
