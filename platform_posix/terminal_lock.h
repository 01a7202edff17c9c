// Runs on one terminal take turns: a lock on the terminal device, held from the cursor query to
// the last drawn cell and around a number written to that terminal, so that the modes one run
// restores are the user's and nothing one run writes is drawn over by another.
#pragma once

namespace posix {

// Takes the lock on the terminal device behind the descriptor, whatever path reached it
// (/dev/tty and the terminal's own name alike), waiting a bounded time for another run to
// finish; false when that run keeps it too long. Where the device takes no locks, the run goes
// ahead. True at once while this run holds it. While it is held, the signals that would stop the
// process are held too: a run stopped with the lock would keep every other run waiting.
bool TakeTurn(int fd);

// Gives the lock back, if this run holds it, and with it the signals that stop the process.
void ReleaseTurn();

}  // namespace posix
