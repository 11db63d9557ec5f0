// Attribute text for the start records that the editor's tag builders write.
//
// The page reader ends a bare value at white space, a quoted one at the next
// '"' and the whole tag at its first '>', and decodes no reference inside a
// tag.  A value is written so that it reads back as given wherever one form
// can: bare when it is not empty, holds no white space or '>' and does not
// begin with '"' (an inner '"' reads back whole), else in double quotes.  In
// a URL ('"' and '>' may be escaped there) they become %22 and %3E.  Any
// other value holding '>', or white space and '"', or beginning with '"' has
// no form that reads back: its '"' is written "&#34;" and '>' "&gt;", as the
// page writer does.
#pragma once
#include <string>

// Appends a blank, the name, '=' and the value (none writes "") to out;
// answers out, so that calls chain.
std::string& TagAppendAttr(std::string& out, const char* name, const char* value);
// Whether the attribute's value is a URL (HREF, SRC, ACTION, BACKGROUND).
bool TagAttrIsURL(const char* name);
