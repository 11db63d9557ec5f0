// What the page editor serves the other upper folders: changing a page's
// element tree at a view's selection, undo and redo, the clipboard, and the
// editing dialogs and palettes.  Nothing of it is built yet.
#pragma once
