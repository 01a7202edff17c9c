// One run of a program, timed as a whole process, for the whole-process benchmarks.
#pragma once

// Starts the program (argv[0], a path) in a session of its own with the three descriptors as its
// standard input, output and error, waits for it and gives its wall time in seconds; -1 when it
// could not start or did not exit with status 0.
double TimedRun(char* const* argv, int input, int output, int error);
