/* Provides a value that sys.h pulls in with an angle-bracket include. */
int more_value = 24;
