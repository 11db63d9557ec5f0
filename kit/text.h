// Text crosses between the program and Qt only here.  The program's text is
// 8-bit in the host set, Windows-1252; its five undefined bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value and back.
#pragma once
#include <QString>
#include <string>
#include <string_view>

// The character of one host byte.
char16_t KitTextUnicode(unsigned char byte);
QString KitTextToQt(const char* text);
QString KitTextToQt(const char* text, size_t len);
// Characters the host set lacks become '?'.
std::string KitTextFromQt(const QString& text);
// The host byte of one character; false when the host set lacks it.
bool KitTextByteFromQt(QChar c, unsigned char* byte);

// The text into the caller's buffer of size bytes, cut to fit and ended with
// a NUL; nothing is written for a null buffer or a size below 1.  Answers buf.
char* KitTextCopyOut(std::string_view text, char* buf, long size);
