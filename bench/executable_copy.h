// Copies of the executables that a benchmark compares, all made the same way: a file that the
// linker wrote starts slower than a copy of it, so the build's own outputs are never timed.
#pragma once

#include <string>

// The folder of the given name beside the benchmark's own executable (on the same disk as the
// build), made if need be.
std::string CopyFolder(const char* self, const char* name);

// Copies the file byte for byte into the folder, flushes the copy to disk and drops it from the
// page cache; gives the copy's path. Ends the benchmark with a message when it cannot.
std::string CopyAndEvict(const std::string& from, const std::string& folder, const char* name);
