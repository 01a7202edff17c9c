// The POSIX process starts here and goes straight to the tool's own entry.
#include "host/program_entry.h"

int main() { ProgramEntry(); }
