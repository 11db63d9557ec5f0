// The program's menu bars, registered with the kit at start-up, and the ids
// of the bars and of the commands their items, the accelerators and the
// toolbars give.  Where windows share a command its id has no window in its
// name.
#pragma once

// Gives each menu bar and each command one name, so that the code which builds a menu and the code
// which answers it can agree on a number written down once. Bars and commands draw on the same
// stock of longs, and no value occurs twice among them, a rule a new id has to keep. The same
// action can have several ids, one for each window and sometimes another for a window's short bar,
// so a handler must name each id it means to answer. The numbers follow no general order: compare
// them by name, and do arithmetic just where a run is marked as unbroken.
void ResRegisterMenus();

// The bars: the task, page, Sitebox and source windows' full bars, and the
// short bars the "Menutype" setting selects.
constexpr long MENU_BAR_TASK = 1000;
// No fixed offset leads from a full bar to its short one: 1000 goes with 1239, 1012 with 1291 and
// 1031 with 1313. Code that follows the setting has to choose between two names. The source window
// has a single bar id, so there is nothing to choose for it.
constexpr long MENU_BAR_TASK_SHORT = 1239;
constexpr long MENU_BAR_PAGE = 1012;
constexpr long MENU_BAR_PAGE_SHORT = 1291;
constexpr long MENU_BAR_SITEBOX = 1031;
constexpr long MENU_BAR_SITEBOX_SHORT = 1313;
constexpr long MENU_BAR_SOURCE = 1119;

// Commands of several windows.
constexpr long CMD_NEW_SITEBOX = 1009;
constexpr long CMD_NEW_PAGE = 1069;  // the page window's, and Ctrl+N in every window
constexpr long CMD_OPEN = 1004;
constexpr long CMD_SAVE = 1084;      // the source window's Save As
// The editing ids stand together, well above the others: Cut, Copy, Paste and the word delete take
// 32027 to 32030, and the page window's Undo comes just before them at 32026.
constexpr long CMD_CUT = 32027;
constexpr long CMD_COPY = 32028;
constexpr long CMD_PASTE = 32029;
constexpr long CMD_PASTE_URL = 1003;
constexpr long CMD_COPY_URL = 1149;
constexpr long CMD_DELETE_WORD = 32030;  // Ctrl+Delete: nothing in any window
constexpr long CMD_HELP_CONTENTS = 32452;
constexpr long CMD_HELP_CTRL_F1 = 32457;  // for the help viewer
constexpr long CMD_HELP_ALT_F1 = 32462;   // for the help viewer

// The task window.
constexpr long CMD_TASK_NEW_PAGE = 1219;
constexpr long CMD_TASK_DELETE = 1280;
// Delete has one id for the full bar (1280) and another for the short bar (1073). Code that treats
// Delete alike under both bars has to test for both.
constexpr long CMD_TASK_SHORT_DELETE = 1073;
constexpr long CMD_TASK_EXIT = 1187;
constexpr long CMD_TASK_SEARCH_SERVER = 1193;
constexpr long CMD_TASK_ADMIN_GENERAL = 1144;
constexpr long CMD_TASK_GET_COST = 1261;
constexpr long CMD_TASK_PUT_COST = 1262;
constexpr long CMD_TASK_POST_COST = 1263;
constexpr long CMD_TASK_GET_PERMISSIONS = 1265;
constexpr long CMD_TASK_PUT_PERMISSIONS = 1266;
constexpr long CMD_TASK_POST_PERMISSIONS = 1267;
// The six preference commands fall into two runs, 1198 to 1200 and 1225 to 1227. A preference's
// place in the list therefore can't be had by subtracting the first id: Save Filters would come
// out as 27, not 3.
constexpr long CMD_TASK_PREFS_GENERAL = 1198;
constexpr long CMD_TASK_PREFS_EXTENSIONS = 1199;
constexpr long CMD_TASK_PREFS_VIEWERS = 1200;
constexpr long CMD_TASK_PREFS_SAVE_FILTERS = 1225;
constexpr long CMD_TASK_PREFS_SITEBOX_ICONS = 1226;
constexpr long CMD_TASK_PREFS_SERVERS = 1227;
constexpr long CMD_TASK_HISTORY = 1036;
constexpr long CMD_TASK_HOTLIST = 1174;
constexpr long CMD_TASK_HELP_SEARCH = 1203;
constexpr long CMD_TASK_HELP_EXAMPLES = 1206;
constexpr long CMD_TASK_HELP_FAQ = 1208;
constexpr long CMD_TASK_HELP_SUPPORT = 1212;
constexpr long CMD_TASK_ABOUT = 1214;

// The page window.
constexpr long CMD_PAGE_CLOSE = 1082;
constexpr long CMD_PAGE_SAVE_AS = 1085;
constexpr long CMD_PAGE_IMPORT = 1177;
constexpr long CMD_PAGE_DELETE = 1041;
constexpr long CMD_PAGE_SHORT_DELETE = 1127;
constexpr long CMD_PAGE_PRINT_SETUP = 1088;
constexpr long CMD_PAGE_PRINT = 1089;
constexpr long CMD_PAGE_EXIT = 1091;
constexpr long CMD_PAGE_UNDO = 32026;
constexpr long CMD_PAGE_REDO = 1134;
constexpr long CMD_PAGE_CLEAR = 1136;
constexpr long CMD_PAGE_SELECT_ALL = 1138;
constexpr long CMD_PAGE_FIND = 1140;
constexpr long CMD_PAGE_FIND_NEXT = 1141;
// The Element and Format menus' own lines, by which the whole menu greys.
constexpr long CMD_PAGE_ELEMENT_MENU = 1106;
// The short bar's two menu lines have ids of their own, 1368 against 1106 and 1383 against 1015.
// Code that greys a menu has to use the id belonging to the bar in use.
constexpr long CMD_PAGE_SHORT_ELEMENT_MENU = 1368;
constexpr long CMD_PAGE_FORMAT_MENU = 1015;
constexpr long CMD_PAGE_SHORT_FORMAT_MENU = 1383;
constexpr long CMD_PAGE_GET_ATTRIBUTE = 1237;
constexpr long CMD_PAGE_RULE = 1150;
constexpr long CMD_PAGE_LINE_BREAK = 1110;
constexpr long CMD_PAGE_LINK = 1145;
constexpr long CMD_PAGE_IMAGE = 1170;
constexpr long CMD_PAGE_ANCHOR = 1172;
constexpr long CMD_PAGE_IMAGE_MAP = 1241;
constexpr long CMD_PAGE_UNLINK = 1180;
constexpr long CMD_PAGE_SPECIAL_TAG = 1194;
constexpr long CMD_PAGE_SPECIAL_CHARS = 1201;
constexpr long CMD_PAGE_EXIT_FORMAT = 1234;
constexpr long CMD_PAGE_REMOVE_FORMAT = 1162;
constexpr long CMD_PAGE_PLAIN = 1068;
constexpr long CMD_PAGE_BOLD = 1161;
constexpr long CMD_PAGE_ITALIC = 1169;
constexpr long CMD_PAGE_UNDERLINE = 1171;
constexpr long CMD_PAGE_FIXED_PITCH = 1173;
constexpr long CMD_PAGE_SUBSCRIPT = 1005;
constexpr long CMD_PAGE_SUPERSCRIPT = 1017;
constexpr long CMD_PAGE_CITATION = 1192;
constexpr long CMD_PAGE_CODE = 1216;
constexpr long CMD_PAGE_DEFINITION = 1217;
constexpr long CMD_PAGE_EMPHASIS = 1218;
constexpr long CMD_PAGE_KEYBOARD = 1220;
constexpr long CMD_PAGE_SAMPLE = 1221;
constexpr long CMD_PAGE_STRONG = 1222;
constexpr long CMD_PAGE_VARIABLE = 1223;
// Level n has id 1024 + n, so level 4 is 1028 and the level can be had by subtraction. The run
// can't grow past six, because 1031 is already the Sitebox window's bar.
constexpr long CMD_PAGE_HEADING_1 = 1025;  // the next headings one id on, to 1030
constexpr long CMD_PAGE_HEADING_2 = 1026;
constexpr long CMD_PAGE_HEADING_3 = 1027;
constexpr long CMD_PAGE_HEADING_4 = 1028;
constexpr long CMD_PAGE_HEADING_5 = 1029;
constexpr long CMD_PAGE_HEADING_6 = 1030;
constexpr long CMD_PAGE_BLOCKQUOTE = 1167;
constexpr long CMD_PAGE_PREFORMATTED = 1166;
constexpr long CMD_PAGE_ADDRESS = 1115;
constexpr long CMD_PAGE_UNNUMBERED_LIST = 1182;
constexpr long CMD_PAGE_NUMBERED_LIST = 1185;
constexpr long CMD_PAGE_DEFINITION_LIST = 1188;
constexpr long CMD_PAGE_TERM = 1230;
// Three ids have much the same name: this one is 1231, CMD_PAGE_DEFINITION is 1217 and
// CMD_PAGE_DEFINITION_LIST is 1188.
constexpr long CMD_PAGE_LIST_DEFINITION = 1231;
constexpr long CMD_PAGE_FORM = 1156;
constexpr long CMD_PAGE_BORDER = 1157;
constexpr long CMD_PAGE_STYLE_SHEET = 1075;
constexpr long CMD_PAGE_SHOW_HTML = 1111;
constexpr long CMD_PAGE_HTML_ERRORS = 1112;
constexpr long CMD_PAGE_PELILINKS = 1007;
constexpr long CMD_PAGE_CHECK_LINKS = 1132;
constexpr long CMD_PAGE_SEARCH_SERVER = 1168;
constexpr long CMD_PAGE_ADMIN_SERVER = 1057;
constexpr long CMD_PAGE_PERMISSIONS = 1256;
constexpr long CMD_PAGE_PRICING = 1254;
constexpr long CMD_PAGE_VERSIONS = 1148;
constexpr long CMD_PAGE_DESCRIBE = 1059;
// The page window's six preference ids rise but are scattered from 1016 to 1142, with other
// commands in between, so a range test would catch far more than the preferences.
constexpr long CMD_PAGE_PREFS_GENERAL = 1016;
constexpr long CMD_PAGE_PREFS_EXTENSIONS = 1034;
constexpr long CMD_PAGE_PREFS_VIEWERS = 1048;
constexpr long CMD_PAGE_PREFS_SAVE_FILTERS = 1053;
constexpr long CMD_PAGE_PREFS_SITEBOX_ICONS = 1137;
constexpr long CMD_PAGE_PREFS_SERVERS = 1142;
constexpr long CMD_PAGE_BACK = 1113;
constexpr long CMD_PAGE_FORWARD = 1114;
constexpr long CMD_PAGE_STOP = 1232;
constexpr long CMD_PAGE_RELOAD = 1081;
constexpr long CMD_PAGE_HISTORY = 1079;
constexpr long CMD_PAGE_HOTLIST = 1124;
constexpr long CMD_PAGE_ADD_TO_HOTLIST = 1125;
constexpr long CMD_PAGE_HELP_SEARCH = 1094;
constexpr long CMD_PAGE_HELP_EXAMPLES = 1097;
constexpr long CMD_PAGE_HELP_FAQ = 1099;
constexpr long CMD_PAGE_HELP_SUPPORT = 1103;
constexpr long CMD_PAGE_ABOUT = 1105;

// The Sitebox window.
constexpr long CMD_SITEBOX_NEW_PAGE = 1008;
constexpr long CMD_SITEBOX_CLOSE = 1038;
constexpr long CMD_SITEBOX_SHORT_CLOSE = 1318;
constexpr long CMD_SITEBOX_SAVE_AS = 1042;
constexpr long CMD_SITEBOX_IMPORT = 1146;
constexpr long CMD_SITEBOX_DELETE = 1072;
constexpr long CMD_SITEBOX_SHORT_DELETE = 1143;
constexpr long CMD_SITEBOX_EXIT = 1047;
constexpr long CMD_SITEBOX_CLEAR = 1071;
constexpr long CMD_SITEBOX_SET_STATIONERY = 1269;
constexpr long CMD_SITEBOX_CLEAN_UP = 1076;  // Ctrl+W, which the page window takes too
constexpr long CMD_SITEBOX_ZOOM_IN = 1251;
constexpr long CMD_SITEBOX_ZOOM_OUT = 1129;
constexpr long CMD_SITEBOX_DESCRIBE_SITEBOX = 1118;
constexpr long CMD_SITEBOX_SEARCH_SERVER = 1080;
constexpr long CMD_SITEBOX_ADMIN_SERVER = 1062;
constexpr long CMD_SITEBOX_PERMISSIONS = 1258;
constexpr long CMD_SITEBOX_PRICING = 1228;
constexpr long CMD_SITEBOX_DESCRIBE = 1061;
constexpr long CMD_SITEBOX_PREFS_GENERAL = 1191;
// The short form has this single preferences id, where the full set has six.
constexpr long CMD_SITEBOX_SHORT_PREFS = 1278;
// Extensions (1189) and Viewers (1190) come before General (1191), the reverse of the task
// window's order, so no offset turns one window's preference ids into another's.
constexpr long CMD_SITEBOX_PREFS_EXTENSIONS = 1189;
constexpr long CMD_SITEBOX_PREFS_VIEWERS = 1190;
constexpr long CMD_SITEBOX_PREFS_SAVE_FILTERS = 1195;
constexpr long CMD_SITEBOX_PREFS_SITEBOX_ICONS = 1196;
constexpr long CMD_SITEBOX_PREFS_SERVERS = 1197;
constexpr long CMD_SITEBOX_HISTORY = 1130;
constexpr long CMD_SITEBOX_HOTLIST = 1159;
constexpr long CMD_SITEBOX_HELP_SEARCH = 1055;
constexpr long CMD_SITEBOX_HELP_EXAMPLES = 1058;
constexpr long CMD_SITEBOX_HELP_FAQ = 1060;
constexpr long CMD_SITEBOX_HELP_SUPPORT = 1064;
constexpr long CMD_SITEBOX_SHORT_HELP_SUPPORT = 1526;
constexpr long CMD_SITEBOX_ABOUT = 1066;

// The HTML source window.
constexpr long CMD_SOURCE_CLOSE = 1049;
// The source window adds just Close and Clear of its own; ids such as Cut, Copy and Paste come
// from the shared group above.
constexpr long CMD_SOURCE_CLEAR = 1120;
