// Runs on one terminal take turns: a lock on the terminal, held from the cursor query to the last
// drawn cell, so that the modes one run restores are the user's and no run draws over another.
#pragma once

namespace posix {

// Takes the lock on the terminal behind the descriptor, waiting a bounded time for another run
// to finish drawing; false when that run keeps it too long. Where the terminal takes no locks,
// the run goes ahead. True at once while this run holds it.
bool TakeTurn(int fd);

// Gives the lock back, if this run holds it.
void ReleaseTurn();

}  // namespace posix
