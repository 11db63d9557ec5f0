// The program's menu bars: the task, page, Sitebox and source windows' full
// bars (1000, 1012, 1031, 1119) and the short bars the "Menutype" setting
// selects (1239, 1291, 1313).
#pragma once

void ResRegisterMenus();
