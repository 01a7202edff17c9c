// The file version of an executable, read from its version record, as "major.minor.build.rev".
#pragma once

#include "host/text.h"

// The version text of the named file, the running executable when the name is empty.
Text GetOwnVersionText(const Text& file_name);

// The version text of the named file, or the empty Text when it has no readable record.
Text GetFileVersionText(const Text& file_name);
