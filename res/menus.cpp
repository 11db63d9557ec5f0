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

constexpr Line kSeparator1 = {1, 0, nullptr, MI_SEPARATOR};
constexpr Line kSeparator2 = {2, 0, nullptr, MI_SEPARATOR};

// The task window's bar, shown while no child window with a bar of its own
// is active.

constexpr auto kTaskFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1219, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    kSeparator1,
    {1, 1280, "&Delete..."},
    kSeparator1,
    {1, 1187, "E&xit"},
});

constexpr auto kTaskShortFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1219, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    kSeparator1,
    {1, 1073, "&Delete..."},
    kSeparator1,
    {1, 1187, "E&xit"},
});

constexpr auto kTaskTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1193, "Search Ser&ver..."},
    {1, 0, "Server &Administration"},
    {2, 1144, "&General..."},
    kSeparator2,
    {2, 1261, "G&ET Cost..."},
    {2, 1262, "P&UT Cost..."},
    {2, 1263, "P&OST Cost.."},
    kSeparator2,
    {2, 1265, "GET &Permissions..."},
    {2, 1266, "PUT P&ermissions..."},
    {2, 1267, "POST Pe&rmissions..."},
    kSeparator1,
    {1, 0, "&Preferences"},
    {2, 1198, "&General..."},
    kSeparator2,
    {2, 1199, "Ext&ensions/MIME..."},
    {2, 1200, "&MIME/Viewer..."},
    {2, 1225, "Save A&s Filters..."},
    {2, 1226, "&Sitebox Icons..."},
    {2, 1227, "&Merrowgates..."},
});

constexpr auto kTaskShortTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1198, "&Preferences..."},
});

constexpr auto kTaskBrowse = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1036, "&Global History..."},
    {1, 1174, "&Hot List..."},
});

constexpr auto kTaskHelp = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1203, "&SearchForHelp..."},
    {1, 1206, "&Examples..."},
    {1, 1208, "&FAQ..."},
    {1, 1212, "Tech Su&pport..."},
    kSeparator1,
    {1, 1214, "&About Pelicarte..."},
});

constexpr auto kTaskShortHelp = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1203, "&Search For Help On..."},
    {1, 1206, "&Examples..."},
    {1, 1208, "&FAQ..."},
    {1, 1212, "Tech Su&pport..."},
    kSeparator1,
    {1, 1214, "&About Pelicarte..."},
});

constexpr auto kTaskBar = Join(kTaskFile, kTaskTools, kTaskBrowse, kTaskHelp);
constexpr auto kTaskShortBar = Join(kTaskShortFile, kTaskShortTools, kTaskBrowse, kTaskShortHelp);

// The page window's bar.

constexpr auto kPageFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1069, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1082, "&Close"},
    kSeparator1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1085, "Save &As..."},
    {1, 1177, "&Import..."},
    kSeparator1,
    {1, 1041, "&Delete..."},
    kSeparator1,
    {1, 1088, "Print Set&up..."},
    {1, 1089, "&Print...       Ctrl+P"},
    kSeparator1,
    {1, 1091, "E&xit"},
});

constexpr auto kPageShortFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1069, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1082, "&Close"},
    kSeparator1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1085, "Save &As..."},
    {1, 1177, "&Import..."},
    kSeparator1,
    {1, 1127, "&Delete..."},
    kSeparator1,
    {1, 1088, "Print Set&up..."},
    {1, 1089, "&Print...       Ctrl+P"},
    kSeparator1,
    {1, 1091, "E&xit"},
});

constexpr auto kPageEdit = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, 32026, "U&ndo   Ctrl+Z"},
    {1, 1134, "&Redo   Ctrl+Y"},
    kSeparator1,
    {1, 32027, "Cu&t    Ctrl+X"},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V"},
    {1, 1003, "Paste U&RL      Shift+Ctrl+V"},
    {1, 1136, "Cle&ar"},
    kSeparator1,
    {1, 1138, "Se&lect All     Ctrl+A"},
    {1, 1149, "Copy &URL       Shift+Ctrl+C"},
    kSeparator1,
    {1, 1140, "&Find / Replace...      Shift+Ctrl+F"},
    {1, 1141, "Find Ne&xt      Ctrl+G"},
});

// The Element menu's items, under a title of each bar's id.
constexpr auto kElementItems = std::to_array<Line>({
    {1, 1237, "&Get Attribute...       Shift+Ctrl+G"},
    kSeparator1,
    {1, 1150, "&Horizontal Rule"},
    {1, 1110, "Forced Line &Break      Shift+Return"},
    kSeparator1,
    {1, 1145, "&Link..."},
    {1, 1170, "&Image..."},
    {1, 1172, "An&chor..."},
    {1, 1241, "I&mage Map..."},
    {1, 1180, "&Unlink"},
    kSeparator1,
    {1, 1194, "Special &Tag..."},
});

constexpr auto kElement = std::to_array<Line>({{0, 1106, "E&lement"}});
constexpr auto kShortElement = std::to_array<Line>({{0, 1368, "E&lement"}});

// The head of the Format menu and of its Type Style submenu, the Heading and
// Paragraph submenus and the head of the List submenu, in both bars.
constexpr auto kFormatHead = std::to_array<Line>({
    {1, 1234, "E&xit Format    Ctrl+M"},
    {1, 1162, "Re&move Format"},
    kSeparator1,
    {1, 0, "&Type Style"},
    {2, 1068, "&Plain  Shift+Ctrl+T"},
    kSeparator2,
    {2, 1161, "&Bold   Shift+Ctrl+B"},
    {2, 1169, "&Italic Shift+Ctrl+I"},
    {2, 1171, "&Underline      Shift+Ctrl+U"},
    {2, 1173, "Fi&xed Pitch    Shift+Ctrl+J"},
});

constexpr auto kMoreTypeStyles = std::to_array<Line>({
    kSeparator2,
    {2, 1005, "Subsc&ript"},
    {2, 1017, "Superscrip&t"},
    kSeparator2,
    {2, 1192, "&Citation"},
    {2, 1216, "C&ode"},
    {2, 1217, "&Definition"},
    {2, 1218, "&Emphasis"},
    {2, 1220, "&Keyboard"},
    {2, 1221, "&Sample"},
    {2, 1222, "S&trong"},
    {2, 1223, "&Variable"},
});

constexpr auto kFormatBlocks = std::to_array<Line>({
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

constexpr auto kFormatTail = std::to_array<Line>({
    kSeparator2,
    {2, 1230, "&Term"},
    {2, 1231, "D&efinition"},
    kSeparator1,
    {1, 1156, "&Form..."},
    kSeparator1,
    {1, 1157, "Show &Border"},
    {1, 1075, "&Style Sheet... Ctrl+T"},
});

constexpr auto kFormat = std::to_array<Line>({{0, 1015, "F&ormat"}});
constexpr auto kShortFormat = std::to_array<Line>({{0, 1383, "F&ormat"}});

constexpr auto kPageTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1111, "S&how HTML..."},
    {1, 1007, "Peli&Links..."},
    {1, 1132, "Che&ck Links..."},
    kSeparator1,
    {1, 1168, "&Search Server..."},
    {1, 1057, "Administer Ser&ver..."},
    {1, 0, "&Administer Page..."},
    {2, 1256, "&Permissions..."},
    {2, 1254, "Pri&cing..."},
    {2, 1148, "&Versions..."},
    {2, 1059, "&Describe..."},
    kSeparator1,
    {1, 0, "&Preferences"},
    {2, 1016, "&General..."},
    kSeparator2,
    {2, 1034, "&Extensions/MIME..."},
    {2, 1048, "&MIME/Viewer..."},
    {2, 1053, "&Save As Filters..."},
    {2, 1137, "&Sitebox Icons..."},
    {2, 1142, "&Merrowgates..."},
});

constexpr auto kPageShortTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1111, "S&how HTML..."},
    {1, 1132, "Che&ck Links..."},
    kSeparator1,
    {1, 1016, "&Preferences..."},
});

constexpr auto kPageBrowse = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1113, "&Backward       Ctrl+B"},
    {1, 1114, "&Forward        Ctrl+F"},
    kSeparator1,
    {1, 1232, "&Stop   Shift+Ctrl+S"},
    {1, 1081, "&Reload Page    Shift+Ctrl+R"},
    kSeparator1,
    {1, 1079, "&Global History..."},
    {1, 1124, "&Hot List..."},
    {1, 1125, "&Add To Hot List"},
});

constexpr auto kPageHelp = std::to_array<Line>({
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1094, "Search &For Help On..."},
    {1, 1097, "&Examples..."},
    {1, 1099, "FA&Q..."},
    {1, 1103, "Tech Su&pport..."},
    kSeparator1,
    {1, 1105, "&About Pelicarte..."},
});

constexpr auto kPageBar = Join(kPageFile, kPageEdit, kElement, kElementItems, kFormat, kFormatHead,
                               kMoreTypeStyles, kFormatBlocks, kFormatTail, kPageTools, kPageBrowse, kPageHelp);
constexpr auto kPageShortBar = Join(kPageShortFile, kPageEdit, kShortElement, kElementItems, kShortFormat,
                                    kFormatHead, kFormatBlocks, kPageShortTools, kPageBrowse, kPageHelp);

// The Sitebox window's bar.

constexpr auto kSiteboxFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1009, "New &Sitebox    Shift+Ctrl+N"},
    {1, 1008, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1038, "&Close"},
    kSeparator1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1042, "Save &As..."},
    {1, 1146, "&Import..."},
    kSeparator1,
    {1, 1072, "&Delete..."},
    kSeparator1,
    {1, 1047, "E&xit"},
});

constexpr auto kSiteboxShortFile = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1008, "&New Page       Ctrl+N"},
    {1, 1004, "&Open...        Ctrl+O"},
    {1, 1318, "&Close"},
    kSeparator1,
    {1, 1084, "&Save   Ctrl+S"},
    {1, 1146, "&Import..."},
    kSeparator1,
    {1, 1143, "&Delete..."},
    kSeparator1,
    {1, 1047, "E&xit"},
});

constexpr auto kSiteboxEditAndView = std::to_array<Line>({
    {0, 0, "&Edit"},
    {1, 32027, "Cu&t    Ctrl+X"},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V"},
    {1, 1003, "Paste U&RL      Shift+Ctrl+V"},
    {1, 1071, "Cle&ar"},
    kSeparator1,
    {1, 1149, "Copy &URL       Shift+Ctrl+C"},
    kSeparator1,
    {1, 1269, "Set St&ationery"},
    {0, 0, "&View"},
    {1, 1076, "Clean Up        Ctrl+W"},
    kSeparator1,
    {1, 1251, "Zoom &In"},
    {1, 1129, "Zoom &Out"},
});

constexpr auto kSiteboxTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1118, "Desc&ribe Sitebox..."},
    {1, 1080, "&Search Server..."},
    {1, 1062, "Administer Ser&ver..."},
    {1, 0, "&Administer Sitebox"},
    {2, 1258, "&Permissions..."},
    {2, 1228, "Pri&cing..."},
    {2, 1061, "&Describe..."},
    kSeparator1,
    {1, 0, "&Preferences"},
    {2, 1191, "&General..."},
    kSeparator2,
    {2, 1189, "Ext&ensions/MIME..."},
    {2, 1190, "&MIME/Viewer..."},
    {2, 1195, "Save A&s Filters..."},
    {2, 1196, "&Sitebox Icons..."},
    {2, 1197, "&Merrowgates..."},
});

constexpr auto kSiteboxShortTools = std::to_array<Line>({
    {0, 0, "&Tools"},
    {1, 1278, "&Preferences..."},
});

// Browse and the head of Help; Tech Support's id differs between the bars.
constexpr auto kSiteboxBrowseAndHelp = std::to_array<Line>({
    {0, 0, "&Browse"},
    {1, 1130, "&Global History..."},
    {1, 1159, "&Hot List..."},
    {0, 0, "&Help"},
    {1, 32452, "&Contents..."},
    {1, 1055, "Search &For Help On..."},
    {1, 1058, "Exampl&es..."},
    {1, 1060, "FA&Q..."},
});

constexpr auto kSiteboxHelpTail = std::to_array<Line>({
    {1, 1064, "Tech Su&pport..."},
    kSeparator1,
    {1, 1066, "&About Pelicarte..."},
});

constexpr auto kSiteboxShortHelpTail = std::to_array<Line>({
    {1, 1526, "Tech Su&pport..."},
    kSeparator1,
    {1, 1066, "&About Pelicarte..."},
});

constexpr auto kSiteboxBar =
    Join(kSiteboxFile, kSiteboxEditAndView, kSiteboxTools, kSiteboxBrowseAndHelp, kSiteboxHelpTail);
constexpr auto kSiteboxShortBar = Join(kSiteboxShortFile, kSiteboxEditAndView, kSiteboxShortTools,
                                       kSiteboxBrowseAndHelp, kSiteboxShortHelpTail);

// The HTML source window reads but never edits: Cut, Paste and Clear stay
// greyed for good.
constexpr auto kSourceBar = std::to_array<Line>({
    {0, 0, "&File"},
    {1, 1084, "&Save As..."},
    {1, 1049, "&Close"},
    {0, 0, "&Edit"},
    {1, 32027, "Cu&t    Ctrl+X", MI_DISABLED},
    {1, 32028, "&Copy   Ctrl+C"},
    {1, 32029, "&Paste  Ctrl+V", MI_DISABLED},
    {1, 1120, "Cle&ar", MI_DISABLED},
});

const KitMenuRes kMenus[] = {
    {1000, kTaskBar.data(), kTaskBar.size()},
    {1239, kTaskShortBar.data(), kTaskShortBar.size()},
    {1012, kPageBar.data(), kPageBar.size()},
    {1291, kPageShortBar.data(), kPageShortBar.size()},
    {1031, kSiteboxBar.data(), kSiteboxBar.size()},
    {1313, kSiteboxShortBar.data(), kSiteboxShortBar.size()},
    {1119, kSourceBar.data(), kSourceBar.size()},
};

}  // namespace

void ResRegisterMenus() { KitResRegisterMenus(kMenus, std::size(kMenus)); }
