// What the Sitebox manager serves the other upper folders: the open
// Siteboxes with their pages and links, their manifests, and the Sitebox
// windows with their graphs.  Nothing of it is built yet.
#pragma once
