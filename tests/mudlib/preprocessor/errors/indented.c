// A directive must start in the first column.
 #define X 1  // error-here: syntax error
