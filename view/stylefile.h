// The style sheet file: the text form of a sheet (.stl, type
// "application/x-pelistyle"), read into a sheet and written from one.
#pragma once
#include "kit/types.h"
#include "view/stylesheet.h"

// Reads the sheet named by a local path, or starts the fetch of a remote one,
// into the sheet given or, when none is given, into a new copy of the
// built-in sheet appended to the list (and to the Styles Sheet dialog's
// list when one is given); answers that sheet, or null after telling the
// user why.  For now it reads nothing and answers null: a page keeps the
// default sheet.
StyleSheet* StyleLoad(const char* name, WINDOW dialog, StyleSheet* sheet, const char* referrer);
