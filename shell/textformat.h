// Texts formatted by the printf rules, whole: no buffer cuts a message.
#pragma once
#include <cstdarg>
#include <string>

// The text of the format and arguments; "" when the format cannot be used.
std::string TextFormatV(const char* fmt, va_list args);
