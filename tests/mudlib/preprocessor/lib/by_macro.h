/* Provides a value proving that an include named through a macro worked. */
int by_macro_value = 25;
