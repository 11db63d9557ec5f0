// Requests to the maker's Merrowgate servers: the version archive of a page,
// the search form, the description forms of a page or a Sitebox, the
// administration page, the cost and permission forms and the link
// suggestions for a page, each under "/MG/"
// at the server's root, with the Destination dialog that asks which server.
#pragma once
#include <cstdint>

#include "kit/types.h"

struct Crud;

constexpr long DESTINATION_DIALOG = 142;
constexpr long DESTINATION_OK = 1;
constexpr long DESTINATION_CANCEL = 2;
constexpr long DESTINATION_SERVER = 4;
constexpr long DESTINATION_PROMPT = 5;

// Purposes of the Destination dialog: the string ids of their prompts.
constexpr int16_t SERVER_PURPOSE_PUBLISH = 85;
constexpr int16_t SERVER_PURPOSE_SEARCH = 363;
constexpr int16_t SERVER_PURPOSE_LINKS = 365;
constexpr int16_t SERVER_PURPOSE_DESCRIBE_PAGE = 573;
constexpr int16_t SERVER_PURPOSE_ADMIN = 633;
constexpr int16_t SERVER_PURPOSE_DESCRIBE_SITEBOX = 645;

// The method code of the cost and permission forms that sends no method.
constexpr int16_t SERVER_METHOD_NONE = -2;

// Runs the modal Destination dialog: 1 with the chosen server in the buffer
// (cut to its size; a choice holding "(url)" leaves the url alone), 0 when
// cancelled or when the dialog cannot be made ("Can't open dialog").  A
// server typed that the list lacks is added to it.
int ServerPickDestination(int16_t purpose, char* buffer, int32_t size);
// The dialog's steps: its filling at creation, OK enabled exactly while the
// server's text is not empty, and OK.
void ServerDestFill(WINDOW dlg);
void ServerDestTextChanged(WINDOW dlg);
void ServerDestOk(WINDOW dlg);
// Cancel (and the close box): the answer is 0.
void ServerDestCancel(WINDOW dlg);
// The archive of the window's page (a page window's Doc, a Sitebox window's
// base) in a new window; a window without one beeps.
void ServerArchiveVersions(WINDOW win);
// The search form of a chosen server, titled "Pelicarte: Search".
Crud* ServerSearch(WINDOW win);
// The description forms of a page (sitebox 0) or a Sitebox (1) at the URL.
Crud* ServerDescribe(const char* url, int16_t sitebox);
// The administration page of a chosen server.
Crud* ServerAdmin(WINDOW win);
// The permission (form 1) or price (form 0) form of the window's page on its
// own server; method code -1 "POST", 0 "PUT", -2 no method, any other "GET".
Crud* ServerPermPriceForm(WINDOW win, int16_t form, int16_t method);
Crud* ServerPermissions(WINDOW win, int16_t method);
Crud* ServerPricing(WINDOW win, int16_t method);
// Link suggestions for the page window's page: after the chosen server, the
// page goes there as a store with the field "Url"; the page stays locked and
// the window busy (Stop aborts it) until the reply is handled.  A page
// locked already shows "Wait for operation to finish" with a beep.
void ServerRequestLinks(WINDOW win);
// The page URL of a page or Sitebox window ("" for none).
const char* ServerWindowPage(WINDOW win);
// The remembered choice back at the first server (tests).
void ServerReset();
