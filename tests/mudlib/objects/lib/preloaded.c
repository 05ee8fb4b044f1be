/* Holds one initialised variable; tests only ask whether it is loaded. */
int loaded = 1;
