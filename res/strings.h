// The program's resource tables, registered with the kit at start-up.
#pragma once

void ResRegisterStrings();
