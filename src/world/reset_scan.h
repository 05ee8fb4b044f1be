// world/reset_scan.h - the reset and clean-up scan.
#pragma once

// Every 300 seconds of the driver's clock: calls reset() in objects whose
// reset time has come and clean_up() in objects idle longer than "time to
// clean up".  Every 900 seconds it also asks the network to retry the
// address server.  Run after each heart-beat pass.  May run LPC code.
void look_for_objects_to_swap();
