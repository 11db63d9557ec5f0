// The whole text of a control or a window's title, however long.
#pragma once
#include <string>

#include "kit/types.h"

// Read into a buffer that grows until the text fits; "" for no object.
std::string ControlTextGet(WINDOW obj);
