/*
 * Formats in two passes, the first measuring the text and the second writing it.
 */
#include "shell/textformat.h"

#include <cstdio>

std::string TextFormatV(const char* fmt, va_list args) {
    if (!fmt) return std::string();
    // Measuring uses up a va_list, so it works on a copy and leaves args for the writing pass.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    return text;
}
