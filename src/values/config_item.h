// values/config_item.h - a configuration slot as an LPC value.
#pragma once

struct svalue;

// The body of the efun get_config: index 0 to 14 gives that string slot as
// a constant string (not to be freed), 15 to 38 the number slot index-15.
// Returns 1 with *res filled, or 0 for any other index.
int get_config_item(svalue* res, const svalue* index);
