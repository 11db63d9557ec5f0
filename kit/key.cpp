/*
 * Turns one Qt key press into kit keys by trying rules in a fixed order, where the first that
 * matches ends the search: Alt gives nothing, then come the key table, Enter, Control with a
 * letter, and Control with another printable key. What is left goes by its text through
 * KitKeysFromText, which knows no modifiers, so the caller puts shift back into each key.
 */
#include "kit/key.h"

#include "kit/event.h"
#include "kit/text.h"

namespace {

struct Named {
    int qt_key;
    int ch;
};

// Keys that stand for a kit code whatever the modifiers: with Control, Left and
// Right stay 304 and 303 (there are no word codes from the keyboard).
const Named NAMED_KEYS[] = {
    {Qt::Key_Up, K_UP},         {Qt::Key_Down, K_DOWN},     {Qt::Key_Right, K_RIGHT},
    {Qt::Key_Left, K_LEFT},     {Qt::Key_PageUp, K_PGUP},   {Qt::Key_PageDown, K_PGDN},
    {Qt::Key_Home, K_HOME},     {Qt::Key_End, K_END},       {Qt::Key_Insert, K_INS},
    {Qt::Key_Delete, K_DEL},    {Qt::Key_Backspace, K_BS},  {Qt::Key_Tab, K_TAB},
    {Qt::Key_Backtab, K_TAB},   {Qt::Key_Escape, K_ESC},    {Qt::Key_Copy, K_COPY},
    {Qt::Key_Cut, K_CUT},       {Qt::Key_Paste, K_PASTE},   {Qt::Key_Undo, K_UNDO},
    {Qt::Key_Redo, K_REDO},     {Qt::Key_Find, K_FIND},     {Qt::Key_Open, K_OPEN},
    {Qt::Key_Stop, K_STOP},
};

}  // namespace

std::vector<KitKey> KitKeysFromQt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text) {
    bool shift = modifiers & Qt::ShiftModifier;
    bool control = modifiers & Qt::ControlModifier;
    if (modifiers & Qt::AltModifier) return {};
    // Qt reports Shift+Tab as Key_Backtab; shift is forced on so that the K_TAB it becomes still
    // differs from a plain Tab.
    if (qt_key == Qt::Key_Backtab) shift = true;
    for (const Named& n : NAMED_KEYS)
        if (n.qt_key == qt_key) return {KitKey{n.ch, shift, control}};
    if (qt_key == Qt::Key_Return || qt_key == Qt::Key_Enter) return {KitKey{control ? 10 : K_ENTER, shift, control}};
    // Ctrl+A gives 1 and Ctrl+Z gives 26; Ctrl+J gives 10, the same ch as Control with Enter
    // above.
    if (control && qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return {KitKey{qt_key - Qt::Key_A + 1, shift, control}};
    std::vector<KitKey> out;
    if (control) {
        // Control with a key that is no letter (Ctrl+1): the key's own character.
        if (qt_key >= 0x20 && qt_key <= 0x7E) out.push_back(KitKey{qt_key, shift, control});
        return out;
    }
    for (KitKey k : KitKeysFromText(text)) {
        k.shift = shift;
        out.push_back(k);
    }
    return out;
}

std::vector<KitKey> KitKeysFromText(const QString& text) {
    std::vector<KitKey> out;
    for (QChar c : text) {
        unsigned char byte;
        // The byte is unsigned, so characters from 0x80 up pass as 128 to 255, not as negative
        // codes.
        if (!KitTextByteFromQt(c, &byte) || byte < 0x20 || byte == 0x7F) continue;
        out.push_back(KitKey{byte, false, false});
    }
    return out;
}
