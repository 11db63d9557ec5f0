// Name utilities: local paths and URLs.
#pragma once

// The system separator of local paths.  URLs always use '/'.
constexpr char NAME_SEPARATOR = '/';
