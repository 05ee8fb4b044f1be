/* Provides a value reached through a path with dots and doubled slashes. */
int dotted_value = 26;
