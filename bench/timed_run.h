// One run of a program, timed as a whole process, for the whole-process benchmarks.
#pragma once

#include <sys/types.h>

#include <string>
#include <thread>

// Starts the program (argv[0], a path) in a session of its own with the three descriptors as its
// standard input, output and error; gives its process id, or -1 when it could not start.
pid_t StartInSession(char* const* argv, int input, int output, int error);

// Waits for the process; true when it exited with status 0.
bool ExitedWithSuccess(pid_t pid);

// Runs the program as StartInSession starts it, waits for it and gives its wall time in seconds;
// -1 when it could not start or did not exit with status 0.
double TimedRun(char* const* argv, int input, int output, int error);

// A thread that reads the pipe's `read_end` to its end, 64 KiB at a time, appending what it reads
// to `captured` unless that is null; join it once the writer has ended.
std::thread DrainPipe(int read_end, std::string* captured);
