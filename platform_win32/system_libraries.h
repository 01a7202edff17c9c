// What the Win32 provider does for the process beyond the operations of platform.h.
#pragma once

// The process's first step, before anything can load a DLL: restricts the DLL search to the
// system folder, then loads ole32 and version.dll from there, so that a planted copy lying
// beside Tavrix.exe (or in the current folder) is never loaded. Until it has run, the COM and
// version-record operations fail as they do when their DLL cannot be loaded.
void LoadSystemLibraries();
