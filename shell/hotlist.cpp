#include "shell/hotlist.h"

StoreId HotlistPage() {
    StoreWriter* page = StoreCreate(200, "text/html");
    StorePuts(page, "<HTML><HEAD><TITLE>Pelicarte Hotlist</TITLE></HEAD><BODY>");
    StorePuts(page, "</BODY></HTML>");
    return StoreFinish(page);
}
