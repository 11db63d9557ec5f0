#include "res/menus.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "kit/menu.h"
#include "kit/res.h"

// Item texts are shown as written, blanks included: each shortcut text stands
// where the next 8-column tab stop put it.  A submenu's line may carry an id
// of its own (Element 1106 and Format 1015, short 1368 and 1383), by which
// the page window greys the whole menu.
//
// A full bar and its short twin share the menus they have alike; each menu
// below is a run of lines, and a bar is its menus joined in order.

namespace {

using Line = KIT_MENU_LINE;

template <size_t... N>
constexpr std::array<Line, (N + ...)> Join(const std::array<Line, N>&... menus) {
    std::array<Line, (N + ...)> out{};
    auto at = out.begin();
    ((at = std::copy(menus.begin(), menus.end(), at)), ...);
    return out;
}

constexpr Line SEPARATOR_1 = {1, 0, nullptr, MI_SEPARATOR};
constexpr Line SEPARATOR_2 = {2, 0, nullptr, MI_SEPARATOR};

// The task window's bar, shown while no child window with a bar of its own
// is active.

constexpr auto TASK_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1219, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    SEPARATOR_1,
    {1, 1280, "&Delete..."},
    SEPARATOR_1,
    {1, 1187, "E&xit"},
});

constexpr auto TASK_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1219, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    SEPARATOR_1,
    {1, 1073, "&Delete..."},
    SEPARATOR_1,
    {1, 1187, "E&xit"},
});

constexpr auto TASK_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1193, "Search Ser&ver..."},
    {1, 0, "Server &Administration"},
    {2, 1144, "&General..."},
    SEPARATOR_2,
    {2, 1261, "G&ET Cost..."},
    {2, 1262, "P&UT Cost..."},
    {2, 1263, "P&OST Cost.."},
    SEPARATOR_2,
    {2, 1265, "GET &Permissions..."},
    {2, 1266, "PUT P&ermissions..."},
    {2, 1267, "POST Pe&rmissions..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, 1198, "&General..."},
    SEPARATOR_2,
    {2, 1199, "Ext&ensions/MIME..."},
    {2, 1200, "&MIME/Viewer..."},
    {2, 1225, "Save A&s Filters..."},
    {2, 1226, "&Sitebox Icons..."},
    {2, 1227, "&Merrowgates..."},
});

constexpr auto TASK_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1198, "&Preferences..."},
});

constexpr auto TASK_BROWSE = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1036, "&Global History..."},
    {1, 1174, "&Hot List..."},
});

constexpr auto TASK_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1203, "&SearchForHelp..."},
    {1, 1206, "&Examples..."},
    {1, 1208, "&FAQ..."},
    {1, 1212, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, 1214, "&About Pelicarte..."},
});

constexpr auto TASK_SHORT_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1203, "&Search For Help On..."},
    {1, 1206, "&Examples..."},
    {1, 1208, "&FAQ..."},
    {1, 1212, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, 1214, "&About Pelicarte..."},
});

constexpr auto TASK_BAR = Join(TASK_FILE, TASK_TOOLS, TASK_BROWSE, TASK_HELP);
constexpr auto TASK_SHORT_BAR = Join(TASK_SHORT_FILE, TASK_SHORT_TOOLS, TASK_BROWSE, TASK_SHORT_HELP);

// The page window's bar.

constexpr auto PAGE_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1069, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1082, "&Close"},
    SEPARATOR_1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1085, "Save &As..."},
    {1, 1177, "&Import..."},
    SEPARATOR_1,
    {1, 1041, "&Delete..."},
    SEPARATOR_1,
    {1, 1088, "Print Set&up..."},
    {1, 1089, "&Print...       Ctrl+P"},
    SEPARATOR_1,
    {1, 1091, "E&xit"},
});

constexpr auto PAGE_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1069, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1082, "&Close"},
    SEPARATOR_1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1085, "Save &As..."},
    {1, 1177, "&Import..."},
    SEPARATOR_1,
    {1, 1127, "&Delete..."},
    SEPARATOR_1,
    {1, 1088, "Print Set&up..."},
    {1, 1089, "&Print...       Ctrl+P"},
    SEPARATOR_1,
    {1, 1091, "E&xit"},
});

constexpr auto PAGE_EDIT = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, 32026, "U&ndo   Ctrl+Z"},
    {1, 1134, "&Redo   Ctrl+Y"},
    SEPARATOR_1,
    {1, 32027, "Cu&t    Ctrl+X"},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V"},
    {1, 1003, "Paste U&RL      Shift+Ctrl+V"},
    {1, 1136, "Cle&ar"},
    SEPARATOR_1,
    {1, 1138, "Se&lect All     Ctrl+A"},
    {1, 1149, "Copy &URL       Shift+Ctrl+C"},
    SEPARATOR_1,
    {1, 1140, "&Find / Replace...      Shift+Ctrl+F"},
    {1, 1141, "Find Ne&xt      Ctrl+G"},
});

// The Element menu's items, under a title of each bar's id.
constexpr auto ELEMENT_ITEMS = std::to_array<Line>({
    {1, 1237, "&Get Attribute...       Shift+Ctrl+G"},
    SEPARATOR_1,
    {1, 1150, "&Horizontal Rule"},
    {1, 1110, "Forced Line &Break      Shift+Return"},
    SEPARATOR_1,
    {1, 1145, "&Link..."},
    {1, 1170, "&Image..."},
    {1, 1172, "An&chor..."},
    {1, 1241, "I&mage Map..."},
    {1, 1180, "&Unlink"},
    SEPARATOR_1,
    {1, 1194, "Special &Tag..."},
});

constexpr auto ELEMENT = std::to_array<Line>({{0, 1106, "E&lement"}});
constexpr auto SHORT_ELEMENT = std::to_array<Line>({{0, 1368, "E&lement"}});

// The head of the Format menu and of its Type Style submenu, the Heading and
// Paragraph submenus and the head of the List submenu, in both bars.
constexpr auto FORMAT_HEAD = std::to_array<Line>({
    {1, 1234, "E&xit Format    Ctrl+M"},
    {1, 1162, "Re&move Format"},
    SEPARATOR_1,
    {1, 0, "&Type Style"},
    {2, 1068, "&Plain  Shift+Ctrl+T"},
    SEPARATOR_2,
    {2, 1161, "&Bold   Shift+Ctrl+B"},
    {2, 1169, "&Italic Shift+Ctrl+I"},
    {2, 1171, "&Underline      Shift+Ctrl+U"},
    {2, 1173, "Fi&xed Pitch    Shift+Ctrl+J"},
});

constexpr auto MORE_TYPE_STYLES = std::to_array<Line>({
    SEPARATOR_2,
    {2, 1005, "Subsc&ript"},
    {2, 1017, "Superscrip&t"},
    SEPARATOR_2,
    {2, 1192, "&Citation"},
    {2, 1216, "C&ode"},
    {2, 1217, "&Definition"},
    {2, 1218, "&Emphasis"},
    {2, 1220, "&Keyboard"},
    {2, 1221, "&Sample"},
    {2, 1222, "S&trong"},
    {2, 1223, "&Variable"},
});

constexpr auto FORMAT_BLOCKS = std::to_array<Line>({
    {1, 0, "&Heading"},
    {2, 1025, "Hdg &1"},
    {2, 1026, "Hdg &2"},
    {2, 1027, "Hdg &3"},
    {2, 1028, "Hdg &4"},
    {2, 1029, "Hdg &5"},
    {2, 1030, "Hdg &6"},
    {1, 0, "&Paragraph"},
    {2, 1167, "&BlockQuote"},
    {2, 1166, "&Preformatted"},
    {2, 1115, "&Address"},
    {1, 0, "&List"},
    {2, 1182, "&Unnumbered List"},
    {2, 1185, "&Numbered List"},
    {2, 1188, "&Definition List"},
});

constexpr auto FORMAT_TAIL = std::to_array<Line>({
    SEPARATOR_2,
    {2, 1230, "&Term"},
    {2, 1231, "D&efinition"},
    SEPARATOR_1,
    {1, 1156, "&Form..."},
    SEPARATOR_1,
    {1, 1157, "Show &Border"},
    {1, 1075, "&Style Sheet... Ctrl+T"},
});

constexpr auto FORMAT = std::to_array<Line>({{0, 1015, "F&ormat"}});
constexpr auto SHORT_FORMAT = std::to_array<Line>({{0, 1383, "F&ormat"}});

constexpr auto PAGE_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1111, "S&how HTML..."},
    {1, 1112, "HTML E&rrors..."},
    {1, 1007, "Peli&Links..."},
    {1, 1132, "Che&ck Links..."},
    SEPARATOR_1,
    {1, 1168, "&Search Server..."},
    {1, 1057, "Administer Ser&ver..."},
    {1, 0, "&Administer Page..."},
    {2, 1256, "&Permissions..."},
    {2, 1254, "Pri&cing..."},
    {2, 1148, "&Versions..."},
    {2, 1059, "&Describe..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, 1016, "&General..."},
    SEPARATOR_2,
    {2, 1034, "&Extensions/MIME..."},
    {2, 1048, "&MIME/Viewer..."},
    {2, 1053, "&Save As Filters..."},
    {2, 1137, "&Sitebox Icons..."},
    {2, 1142, "&Merrowgates..."},
});

constexpr auto PAGE_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1111, "S&how HTML..."},
    {1, 1112, "HTML E&rrors..."},
    {1, 1132, "Che&ck Links..."},
    SEPARATOR_1,
    {1, 1016, "&Preferences..."},
});

constexpr auto PAGE_BROWSE = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1113, "&Backward       Ctrl+B"},
    {1, 1114, "&Forward        Ctrl+F"},
    SEPARATOR_1,
    {1, 1232, "&Stop   Shift+Ctrl+S"},
    {1, 1081, "&Reload Page    Shift+Ctrl+R"},
    SEPARATOR_1,
    {1, 1079, "&Global History..."},
    {1, 1124, "&Hot List..."},
    {1, 1125, "&Add To Hot List"},
});

constexpr auto PAGE_HELP = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1094, "Search &For Help On..."},
    {1, 1097, "&Examples..."},
    {1, 1099, "FA&Q..."},
    {1, 1103, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, 1105, "&About Pelicarte..."},
});

constexpr auto PAGE_BAR = Join(PAGE_FILE, PAGE_EDIT, ELEMENT, ELEMENT_ITEMS, FORMAT, FORMAT_HEAD,
                               MORE_TYPE_STYLES, FORMAT_BLOCKS, FORMAT_TAIL, PAGE_TOOLS, PAGE_BROWSE, PAGE_HELP);
constexpr auto PAGE_SHORT_BAR = Join(PAGE_SHORT_FILE, PAGE_EDIT, SHORT_ELEMENT, ELEMENT_ITEMS, SHORT_FORMAT,
                                    FORMAT_HEAD, FORMAT_BLOCKS, PAGE_SHORT_TOOLS, PAGE_BROWSE, PAGE_HELP);

// The Sitebox window's bar.

constexpr auto SITEBOX_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1008, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1038, "&Close"},
    SEPARATOR_1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1042, "Save &As..."},
    {1, 1146, "&Import..."},
    SEPARATOR_1,
    {1, 1072, "&Delete..."},
    SEPARATOR_1,
    {1, 1047, "E&xit"},
});

constexpr auto SITEBOX_SHORT_FILE = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1008, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1318, "&Close"},
    SEPARATOR_1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1146, "&Import..."},
    SEPARATOR_1,
    {1, 1143, "&Delete..."},
    SEPARATOR_1,
    {1, 1047, "E&xit"},
});

constexpr auto SITEBOX_EDIT_AND_VIEW = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, 32027, "Cu&t    Ctrl+X"},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V"},
    {1, 1003, "Paste U&RL      Shift+Ctrl+V"},
    {1, 1071, "Cle&ar"},
    SEPARATOR_1,
    {1, 1149, "Copy &URL       Shift+Ctrl+C"},
    SEPARATOR_1,
    {1, 1269, "Set St&ationery"},
    {0, 0, "&View"},
    {1, 1076, "Clean Up        Ctrl+W"},
    SEPARATOR_1,
    {1, 1251, "Zoom &In"},
    {1, 1129, "Zoom &Out"},
});

constexpr auto SITEBOX_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1118, "Desc&ribe Sitebox..."},
    {1, 1080, "&Search Server..."},
    {1, 1062, "Administer Ser&ver..."},
    {1, 0, "&Administer Sitebox"},
    {2, 1258, "&Permissions..."},
    {2, 1228, "Pri&cing..."},
    {2, 1061, "&Describe..."},
    SEPARATOR_1,
    {1, 0, "&Preferences"},
    {2, 1191, "&General..."},
    SEPARATOR_2,
    {2, 1189, "Ext&ensions/MIME..."},
    {2, 1190, "&MIME/Viewer..."},
    {2, 1195, "Save A&s Filters..."},
    {2, 1196, "&Sitebox Icons..."},
    {2, 1197, "&Merrowgates..."},
});

constexpr auto SITEBOX_SHORT_TOOLS = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1278, "&Preferences..."},
});

// Browse and the head of Help; Tech Support's id differs between the bars.
constexpr auto SITEBOX_BROWSE_AND_HELP = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1130, "&Global History..."},
    {1, 1159, "&Hot List..."},
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1055, "Search &For Help On..."},
    {1, 1058, "Exampl&es..."},
    {1, 1060, "FA&Q..."},
});

constexpr auto SITEBOX_HELP_TAIL = std::to_array<Line>({
    {1, 1064, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, 1066, "&About Pelicarte..."},
});

constexpr auto SITEBOX_SHORT_HELP_TAIL = std::to_array<Line>({
    {1, 1526, "Tech Su&pport..."},
    SEPARATOR_1,
    {1, 1066, "&About Pelicarte..."},
});

constexpr auto SITEBOX_BAR =
    Join(SITEBOX_FILE, SITEBOX_EDIT_AND_VIEW, SITEBOX_TOOLS, SITEBOX_BROWSE_AND_HELP, SITEBOX_HELP_TAIL);
constexpr auto SITEBOX_SHORT_BAR = Join(SITEBOX_SHORT_FILE, SITEBOX_EDIT_AND_VIEW, SITEBOX_SHORT_TOOLS,
                                       SITEBOX_BROWSE_AND_HELP, SITEBOX_SHORT_HELP_TAIL);

// The HTML source window reads but never edits: Cut, Paste and Clear stay
// greyed for good.
constexpr auto SOURCE_BAR = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1084, "&Save As..."},
    {1, 1049, "&Close"},
    {0, 0, "&Edit"},
    {1, 32027, "Cu&t    Ctrl+X", MI_DISABLED},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V", MI_DISABLED},
    {1, 1120, "Cle&ar", MI_DISABLED},
});

const KitMenuRes MENUS[] = {
    {1000, TASK_BAR.data(), TASK_BAR.size()},
    {1239, TASK_SHORT_BAR.data(), TASK_SHORT_BAR.size()},
    {1012, PAGE_BAR.data(), PAGE_BAR.size()},
    {1291, PAGE_SHORT_BAR.data(), PAGE_SHORT_BAR.size()},
    {1031, SITEBOX_BAR.data(), SITEBOX_BAR.size()},
    {1313, SITEBOX_SHORT_BAR.data(), SITEBOX_SHORT_BAR.size()},
    {1119, SOURCE_BAR.data(), SOURCE_BAR.size()},
};

}  // namespace

void ResRegisterMenus() { KitResRegisterMenus(MENUS, std::size(MENUS)); }
