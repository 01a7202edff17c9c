/*
 * Defines the shared console records; the initial colours give attribute 0 * 16 + 7 = 7.
 */
#include "console/host_state.h"

namespace tavrix {

HostState host_state = {};
DisplayState display_state = kInitialDisplayState;

WORD DisplayAttribute() {
  return static_cast<WORD>(display_state.background * 16 + display_state.foreground);
}

}  // namespace tavrix
