// What documents and transfer serve the other upper folders: the open
// documents and their registry, and every load, save, copy, delete and
// publish between the windows and the library, with the dialogs of those
// transfers.  Nothing of it is built yet.
#pragma once
