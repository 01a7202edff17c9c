// The one fatal way out of the process.
#pragma once

namespace tavrix {

// Ends the process at once with the fatal status, writing nothing and releasing nothing: the end
// of a run that met memory exhaustion, a text too long for a string or a fatal write error.
[[noreturn]] void FatalFailure();

}  // namespace tavrix
