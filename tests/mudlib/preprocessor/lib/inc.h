/* Supplies a macro and a function for the including file to check. */
#define FROM_INCLUDE 17
int included_function() { return 2; }
