/*
 * Decides from the event code alone whether an event is claimed.
 */
#include "console/control_handler.h"

namespace tavrix {

BOOL WINAPI ControlHandler(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

}  // namespace tavrix
