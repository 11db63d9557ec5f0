#include "view/stylefile.h"

StyleSheet* StyleLoad(const char*, WINDOW, StyleSheet*, const char*) { return nullptr; }
