// What the page view engine serves the other upper folders: laying a page
// out in a window, painting and printing it, positions, caret and
// selection, style sheets, inline images and the form controls of a page.
// Nothing of it is built yet.
#pragma once
