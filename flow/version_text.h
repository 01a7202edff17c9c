// The file version of an executable, read from its version record, as "major.minor.build.rev".
#pragma once

#include "base/text.h"

namespace tavrix {

// The version text of the named file, or of the running executable when the name is empty (its
// path read in wide characters, whatever its length).
Text GetOwnVersionText(const Text& file_name);

// The version text of the named file, or the empty Text when it has no readable record.
Text GetFileVersionText(const Text& file_name);

}  // namespace tavrix
