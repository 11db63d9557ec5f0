// Debug output: the stand-in for the system debugger output is standard error.
#pragma once

void OutputDebugString(const char* text);

// Tests capture the debug output; a null sink restores standard error.
using PlatDebugSink = void (*)(const char* text);
PlatDebugSink PlatSetDebugSink(PlatDebugSink sink);
