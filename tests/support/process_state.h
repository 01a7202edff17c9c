// One reset of every process-wide record, for the tests and fuzzers that run many cases in one
// process on the in-memory console.
#pragma once

// Puts the process back as it starts: the in-memory console fresh (memcon::Reset), the host
// state empty with no command tail, the display state initial, no failed write on standard
// output, standard input neither prepared nor failed. Each case calls it first, then sets up what
// it needs.
void ResetProcessState();

// ResetProcessState, then standard input and output redirected to files and in the host state,
// as a list run with both redirected finds them.
void ResetWithRedirectedStreams();
