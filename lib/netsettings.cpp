/*
 * Gives the shared settings record its storage; it starts out empty.
 */
#include "lib/netsettings.h"

NetSettings LibNetSettings;
