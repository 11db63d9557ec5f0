// Inside the kit: Qt key presses as the kit's key codes (event.h).
#pragma once
#include <QString>
#include <Qt>
#include <vector>

struct KitKey {
    int ch;
    bool shift;
    bool control;
};

// The E_CHAR keys a key press stands for; none for keys the kit does not pass
// on (modifiers alone, function keys, Alt combinations, characters the host
// set lacks).
std::vector<KitKey> KitKeysFromQt(int qt_key, Qt::KeyboardModifiers modifiers, const QString& text);
// Committed input-method text: one key per character the host set has.
std::vector<KitKey> KitKeysFromText(const QString& text);
