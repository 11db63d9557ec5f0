// Painting a laid-out page into its window: the background, and over it
// the lines of the paragraphs a rectangle reaches.
//
// Of it the background's page colour stands so far; its least body says
// what it does now.
#pragma once

struct PageView;

// Clears the view's drawing window, within its clip, with the page's
// background colour (SysBackColor for a view without a Doc).  For now that
// is all: no background picture is tiled over it.
void ViewPaintBackground(PageView* view);
