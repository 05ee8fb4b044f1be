/* Declares one global integer and has no functions of its own. */
int x;
