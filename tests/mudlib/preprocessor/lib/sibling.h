/* Provides a value that inner.h includes from its parent directory. */
int sibling_value = 22;
