// The control for the planted-DLL test: loads "version.dll" by the default DLL search, as an
// unguarded program does, so that the stand-in beside it is found first and marks itself loaded.
#include <windows.h>

int main() { return LoadLibraryA("version.dll") != nullptr ? 0 : 1; }
