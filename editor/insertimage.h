// The image tag builder the Image and Image Field dialogs, Import and the
// image map editor share: an IMG or image INPUT at the selection, its image
// copied beside the page first when asked, and the advice on that copy.
#pragma once

struct PageView;

// Whether the image of the source name should be copied beside the page (1)
// or not (0); *userMayChoose tells whether the user may override that.  No
// view or Doc: 0, no choice.
int ImageImportAdvice(PageView* view, const char* source, int* userMayChoose);
// Writes an IMG (isImg 1) or an image field (0) of the source in place of the
// selection, one undo step: fieldName is the field's NAME (image field
// only), alt may be null.  With doImport the image is first copied into the
// page's folder (never over another file: a target holding other bytes
// makes the copy take a numbered name) and the tag names the copy.  1 when
// inserted, 0 when the user cancelled or a message said why not.
int InsertImageTag(PageView* view, int isImg, const char* source, const char* fieldName, int isMap,
                   const char* align, int doImport, const char* alt);
