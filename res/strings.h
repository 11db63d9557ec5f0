// The program's string table, registered with the kit at start-up, and the
// ids by which the program asks for its texts.
#pragma once

void ResRegisterStrings();

// Buttons, status texts and notes.
constexpr long STR_CANCEL = 11;             // "Cancel"
constexpr long STR_DONE = 21;               // "done: "
constexpr long STR_SAVE_NAME_AS = 23;       // "Save %.50s as..."
constexpr long STR_NEW_NAME = 25;           // "NewName"
constexpr long STR_SAVE = 27;               // "Save"
constexpr long STR_FILE_EXISTS_SAVE = 29;   // "This file %.20s already exists, save anyway?"
constexpr long STR_TRY_AGAIN = 37;          // "Try Again"
constexpr long STR_NO_WRITE_TRY_AGAIN = 39; // "You do not have write access to %.30s, try again?"
constexpr long STR_CANNOT_WRITE = 41;       // "Cannot write to %.50s."
constexpr long STR_HTTP_NO_RESPONSE = 43;   // "HTTP 204 No Response"
constexpr long STR_SAVED = 47;              // "Saved"
constexpr long STR_SAVE_FAILED = 49;        // "Save failed"
constexpr long STR_LOADING_SITEBOX = 69;    // "Loading Sitebox..."
constexpr long STR_FIND = 99;               // "Find"
constexpr long STR_FIND_WRAP = 101;         // "Wrap & Find"
constexpr long STR_FIND_SEARCHING = 103;    // "Search: "
constexpr long STR_FIND_NOT_FOUND = 105;    // "Not Found: "
constexpr long STR_NO_ERRORS = 129;         // "No errors noticed."
constexpr long STR_UNKNOWN_OPTION = 131;    // "Unknown option (ignored): %s"
constexpr long STR_PREFS_READ_ONLY = 195;   // "No write access to preferences."
constexpr long STR_RUN_TOO_BIG = 471;       // "This selection is too big, try only the last paragraph."

// The display names of the style sheet's paragraph styles, type styles and
// emphasis codes.
constexpr long STR_STYLE_NORMAL = 199;
constexpr long STR_STYLE_BOLD = 201;
constexpr long STR_STYLE_ITALIC = 203;
constexpr long STR_STYLE_UNDERLINE = 205;
constexpr long STR_STYLE_UNDER_DASH = 207;
constexpr long STR_STYLE_BOLD_ITALIC = 209;
constexpr long STR_STYLE_BOLD_UNDER = 211;
constexpr long STR_STYLE_BOLD_DASH = 213;
constexpr long STR_STYLE_ITALIC_UNDER = 215;
constexpr long STR_STYLE_ITALIC_DASH = 217;
constexpr long STR_STYLE_BOLD_ITALIC_UNDER = 219;
constexpr long STR_STYLE_BOLD_ITALIC_DASH = 221;
constexpr long STR_STYLE_SUBSCRIPT = 223;
constexpr long STR_STYLE_SUPERSCRIPT = 225;
constexpr long STR_STYLE_HEADING_1 = 227;  // "Hdg 1"; the next headings every second id to 237
constexpr long STR_STYLE_HEADING_2 = 229;
constexpr long STR_STYLE_HEADING_3 = 231;
constexpr long STR_STYLE_HEADING_4 = 233;
constexpr long STR_STYLE_HEADING_5 = 235;
constexpr long STR_STYLE_HEADING_6 = 237;
constexpr long STR_STYLE_LISTING = 239;
constexpr long STR_STYLE_BLOCKQUOTE = 241;
constexpr long STR_STYLE_PREFORMATTED = 243;
constexpr long STR_STYLE_FIXED = 245;
constexpr long STR_STYLE_ANCHOR = 247;         // "Link Anchor"
constexpr long STR_STYLE_CACHED_ANCHOR = 249;  // "Link Cached Anchor"
constexpr long STR_STYLE_ADDRESS = 251;
constexpr long STR_STYLE_CITATION = 253;
constexpr long STR_STYLE_CODE = 255;
constexpr long STR_STYLE_DEFINITION = 257;
constexpr long STR_STYLE_EMPHASIS = 259;
constexpr long STR_STYLE_KEYBOARD = 261;
constexpr long STR_STYLE_SAMPLE = 263;
constexpr long STR_STYLE_STRONG = 265;
constexpr long STR_STYLE_VARIABLE = 267;
constexpr long STR_STYLE_ANCHOR_POINT = 569;   // "Anchor"

// Reading a style sheet file.
constexpr long STR_STYLE_CANNOT_OPEN = 273;  // "Cannot open %.100s for reading a style."
constexpr long STR_STYLE_NONE = 275;         // "%.60s does not contain a style."
constexpr long STR_STYLE_BAD_FORMAT = 277;   // "%.60s is in an invalid format; it may not be correct."
constexpr long STR_STYLE_NUMBERED_LIST = 281;    // "Numbered List"
constexpr long STR_STYLE_UNNUMBERED_LIST = 283;  // "Unnumbered List"
constexpr long STR_BAD_COLOR = 285;              // "Bad color %s"
constexpr long STR_STYLE_LOADED = 289;           // "Style %.100s is already loaded."
constexpr long STR_STYLE_FILE_TO_CREATE = 295;   // "Style file to create..."
constexpr long STR_STYLE_DUPLICATE_NAME = 297;   // "Duplicate style name %.100s"

// The colour names, in the table's order.
constexpr long STR_COLOR_RED = 299;
constexpr long STR_COLOR_GREEN = 301;
constexpr long STR_COLOR_BLUE = 303;
constexpr long STR_COLOR_CYAN = 305;
constexpr long STR_COLOR_MAGENTA = 307;
constexpr long STR_COLOR_YELLOW = 309;
constexpr long STR_COLOR_BLACK = 311;
constexpr long STR_COLOR_GREY = 313;
constexpr long STR_COLOR_GRAY = 315;
constexpr long STR_COLOR_DARKGREY = 317;
constexpr long STR_COLOR_DARKGRAY = 319;
constexpr long STR_COLOR_LIGHTGREY = 321;
constexpr long STR_COLOR_LIGHTGRAY = 323;
constexpr long STR_COLOR_WHITE = 325;

// Pages, links and their windows.
constexpr long STR_FOLLOW_LINK = 327;        // "Follow Link..."
constexpr long STR_TEMPORARILY_LOCKED = 335; // "This is temporarily locked."
constexpr long STR_NOT_NORMAL_PAGE = 337;    // "This is not a normal page."
constexpr long STR_READ_ONLY_PAGE = 347;     // "This is a read only page."
constexpr long STR_PAGE_LOCKED = 349;        // "This page is temporarily locked, you may not change it now."
constexpr long STR_SAVE_MODIFIED = 359;      // "%.100s has been modified, save it?"
constexpr long STR_OPEN = 361;               // "Open"
constexpr long STR_PRINTER_NOT_SET_UP = 369; // "This is not set up for the current printer."
constexpr long STR_ABORTED = 371;            // "Aborted"
constexpr long STR_NO_WRITE_ACCESS = 425;   // "No write access to %.100s"
constexpr long STR_PROCEED = 393;            // "Proceed"
constexpr long STR_CANNOT_UNDO = 395;        // "Warning: This operation cannot be undone.  Proceed anyway?"
constexpr long STR_TITLE_EXISTS = 521;       // "This title already exists, (%.100s)."
constexpr long STR_CANNOT_READ = 547;        // "Cannot read %.60s."
constexpr long STR_NO_SITEBOX_COPY = 545;    // "Cannot copy this into a Sitebox."
constexpr long STR_NOT_VALID_NAME = 557;     // "%.60s is not a valid name, replace it with"
constexpr long STR_CANNOT_DELETE = 585;      // "Cannot Delete"
constexpr long STR_UNSAVED_PAGE = 595;       // "This page has not been saved to a user defined name. ..."
constexpr long STR_HISTORY = 621;            // "History"
constexpr long STR_HOTLIST = 623;            // "Hotlist"
constexpr long STR_SHOW_BORDER = 627;        // "Show &Border"
constexpr long STR_HIDE_BORDER = 629;        // "Hide &Border"
constexpr long STR_CREATED = 631;            // "Created"
constexpr long STR_SAVE_AS_SITEBOX = 647;    // "Save As Sitebox"
constexpr long STR_CREATE_DIRECTORY = 663;   // "Create Directory"
constexpr long STR_INSERT_TEXT_FORMAT = 653; // "Insert Text Format"

// The preferences dialogs: their buttons, list titles, field labels and notes.
constexpr long STR_ADD = 7;                      // "Add"
constexpr long STR_PREF_EXTENSION = 163;         // "Extension:"
constexpr long STR_PREF_MIME_TYPE = 165;         // "MIME Type:"
constexpr long STR_PREF_VIEWER = 167;            // "External Viewer:"
constexpr long STR_PREF_SAVE_FILTER = 169;       // "Filter:"
constexpr long STR_PREF_INPUT_FILTER = 171;      // "Filter:"
constexpr long STR_PREF_ICON_LOCATION = 173;     // "Icon Location:"
constexpr long STR_PREF_SERVER_LOCATION = 177;   // "Server Location:"
constexpr long STR_PREF_BAD_ICON = 189;          // "The icon name must refer to an image file on  your local system."
constexpr long STR_CHANGE = 353;                 // "Change"
constexpr long STR_PREF_LIST_VIEWERS = 459;      // "Pref (MIME / Viewer)"
constexpr long STR_PREF_LIST_EXTENSIONS = 461;   // "Pref (Extensions / MIME)"
constexpr long STR_PREF_LIST_SAVE_FILTERS = 463; // "Pref (Save As Filters)"
constexpr long STR_PREF_LIST_INPUT_FILTERS = 465; // "Pref (Input Filters)"
constexpr long STR_PREF_LIST_ICONS = 467;        // "Pref (Sitebox Icons)"
constexpr long STR_PREF_LIST_SERVERS = 469;      // "Pref (Merrowgates)"
constexpr long STR_PREF_FORMAT_NAME = 487;       // "File Format Name"
constexpr long STR_YES = 489;                    // "Yes"
constexpr long STR_NO = 491;                     // "No"
constexpr long STR_BAD_NAME_SERVER = 527;        // "Bad Name Server:  Must be 4 numbers between 0 and 255"
constexpr long STR_NO_NAME_SERVER = 529;         // "A Name Server was not specified. The external references may not work.  Proceed?"
constexpr long STR_PREF_ADD_TYPED = 533;         // "Add the new items you typed in?"
constexpr long STR_DELETE = 551;                 // "Delete"

// The form guard's messages and questions.
constexpr long STR_FIELD_NAME_TAKEN = 107;    // "There is already a field with that name in the form."
constexpr long STR_NO_FORM_HERE = 111;        // "Cannot create a form here."
constexpr long STR_FIELD_TAKEN_PAIR = 537;    // "This form already has a field with this name (%.20s,%.20s).  Change it?"
constexpr long STR_FIELD_TAKEN = 539;         // "This form already has a field with this name (%.30s).  Change it?"
constexpr long STR_BUTTON_TAKEN = 541;        // "There is already a submit/reset button in the form."
constexpr long STR_FIELD_OUTSIDE_FORM = 543;  // "Fields may only be inserted into forms."

// The field palettes' messages and questions.
constexpr long STR_BAD_DISPLAY_SIZE = 117;  // "There is an illegal digit in Display Size field."
constexpr long STR_BAD_MAX_INPUT = 119;     // "There is an illegal digit in Max Input field."
constexpr long STR_BAD_ROWS = 121;          // "There is an illegal digit in Row field."
constexpr long STR_BAD_COLUMNS = 123;       // "There is an illegal digit in Column field."
constexpr long STR_LIST_NONE_SELECTED = 617;  // "Nothing is selected. Select the first element?"
constexpr long STR_LIST_TOO_MANY = 619;       // "Too many items selected. Deselect all but the first?"

// The titles of Remove Format (1162) and Exit Format (1234) by what holds
// the selection's paragraph: a heading, a list, a form, a paragraph.
constexpr long STR_REMOVE_FORMAT = 599;            // "Remove For&mat"
constexpr long STR_REMOVE_HEADING_FORMAT = 601;    // "Remove Heading For&mat"
constexpr long STR_REMOVE_LIST_FORMAT = 603;       // "Remove List For&mat"
constexpr long STR_REMOVE_FORM_FORMAT = 605;       // "Remove Form For&mat"
constexpr long STR_REMOVE_PARAGRAPH_FORMAT = 607;  // "Remove Paragraph For&mat"
constexpr long STR_EXIT_HEADING_FORMAT = 609;      // "E&xit Heading Format"
constexpr long STR_EXIT_LIST_FORMAT = 611;         // "E&xit List Format"
constexpr long STR_EXIT_FORM_FORMAT = 613;         // "E&xit Form Format"
constexpr long STR_EXIT_PARAGRAPH_FORMAT = 615;    // "E&xit Paragraph Format"
constexpr long STR_EXIT_FORMAT = 671;              // "E&xit Format"

// The insert commands and dialogs.
constexpr long STR_ANCHOR_PART = 383;  // "The selection contains part of an anchor or link."
constexpr long STR_ANCHOR_DESTROYS_LINK = 385;  // "The selection includes a link; inserting an anc..."
constexpr long STR_DESTROY = 387;  // "Destroy"
constexpr long STR_ANCHOR_NAME_PROMPT = 389;  // "Please specify an anchor name."
constexpr long STR_LINE_BREAKS = 399;  // "Line Breaks"
constexpr long STR_PARA_BREAKS = 401;  // "Para Breaks"
constexpr long STR_TEXT_FORMAT_QUESTION = 403;  // "Text file format?"
constexpr long STR_FILENAME_TOO_LONG = 405;  // "Filename is too long."
constexpr long STR_INSERT_IMAGE = 411;  // "Insert Image"
constexpr long STR_LINK_DESTROYS_ANCHOR = 413;  // "The selection includes an anchor, inserting a l..."
constexpr long STR_LINK_SPANS_PARAGRAPHS = 415;  // "The link anchor spans multiple paragraphs. This..."
constexpr long STR_LOCAL_FILE_TO_LINK = 417;  // "Local file to link to..."
constexpr long STR_MAP_CANNOT_INSERT_IMAGE = 447;  // "Cannot insert image."
constexpr long STR_MAP_BAD_NUMBER = 449;  // "Bad numeric value."
constexpr long STR_MAP_OUT_OF_RANGE = 451;  // "Numeric value of out range."
constexpr long STR_MAP_REMOVE = 453;  // "Remove"
constexpr long STR_MAP_IMAGE_IN_LINK = 455;  // "This image is already in a link.  Remove it?"
constexpr long STR_MAP_FEATURES_IGNORED = 457;  // "%.80s features, not supported by Pelicarte, ..."
constexpr long STR_SITEBOX_LINK_NOT_URL = 513;  // "An url linked to from a Sitebox must be either ..."
constexpr long STR_SITEBOX_LINK_OUTSIDE = 515;  // "Warning: This link is not an URL and is not in ..."
constexpr long STR_INSERT = 517;  // "Insert"
constexpr long STR_RETRY = 519;  // "Retry"
constexpr long STR_IMPORT_BUTTON = 571;  // "Import"
constexpr long STR_UNFORMATTED = 655;  // "Unformatted"
constexpr long STR_NAME_ILLEGAL = 523;  // "This name contains illegal characters or is too long."
constexpr long STR_IMPORT_TITLE = 549;  // "Import"
constexpr long STR_REMOVE_FIELDS_FIRST = 597;  // "Please remove the field elements before deleting the form."
constexpr long STR_LINK_SEARCHING_FOR = 133;  // "Searching for %.60s"
constexpr long STR_LINK_NOT_FULLY_SPECIFIED = 135;  // "Link not fully specified: %.50s"
constexpr long STR_LINK_FOUND_SEARCHING = 137;  // "Found %.40s.  Searching for more links..."
constexpr long STR_LINK_COULD_NOT_FIND = 139;  // "Could not find %.60s"
constexpr long STR_LINK_SEARCHING_LINKS = 141;  // "Searching for links..."
constexpr long STR_LINK_NO_MORE_LINKS = 143;  // "No more links found."
constexpr long STR_LINK_NO_BAD_LINKS = 145;  // "No bad links found."
constexpr long STR_LINK_NO_LINKS = 147;  // "No links found."
constexpr long STR_LINK_TOO_MANY_CHANGES = 151;  // "Too many changes made to page; link can not be ..."
constexpr long STR_PELILINK_LOADING = 153;  // "Loading %s ..."
constexpr long STR_PELILINK_CANNOT_PARSE = 155;  // "Could not parse PeliLink data"
constexpr long STR_PELILINK_NONE = 157;  // "No potential links were found."
constexpr long STR_PELILINK_BAD_INPUT = 159;  // "Errors were found in the PeliLink input."
