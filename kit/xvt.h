// The GUI kit as the program sees it: every kit call the program makes.
#pragma once

#include "kit/dm.h"
#include "kit/fsys.h"
#include "kit/mem.h"
#include "kit/res.h"
#include "kit/types.h"
