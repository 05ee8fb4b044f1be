/* Holds a single global integer, with no functions to call. */
int x;
