// The start-up sequence the task window's creation runs, and the command
// line it ends with.
#pragma once

// What a Sitebox manifest's loading opens (the command line's "-load="):
// 0 its window; 1 its window and its home page; 2 its home page, and its
// window only when it has no pages or its first page is not "text/html".
extern int StartupLoadChoice;

// The task window's start, each step relying on those before it: the kit's
// error hook, the background colour and display kind, the 3-D control
// library, the preferences (which start the style sheets), the graphs'
// icons, the window registry, the toolbar button colours, the help hook,
// one tick, short menus when the preferences ask for them, the command line.
void AppStartup();
// Opens what the command line names.  A word beginning with "-" is an
// option, compared with case: "-page", "-sbox" (or "-sitebox", "-web") and
// "-help" (or "-h") choose the start view; "-load=home", "-load=sbox" and
// "-load=both" set StartupLoadChoice to 2, 0 and 1; any other is named in
// the error box "Unknown option (ignored): %s" and skipped.  Every other
// word is a page: a URL as typed, a local path made absolute against the
// working folder, its case kept, loaded into a page window without waiting.
// An empty word names nothing.  When no page was named, the start view
// (else the "Startup type" preference: 0 a blank page, 1 a Sitebox, 2 the
// tutorial) opens: the help page "carte.htm", a new Sitebox with its first
// page, or a new untitled page.
void AppProcessCommandLine();
// The picture buttons' face colour in all six states: light grey (224, 224, 224).
void ImageSetButtonColors();
