// Bytes from 0x80 up are no letters: outside strings and comments they
// are a syntax error (and never crash the character tests). é  in a comment
string ok = "café";
int café = 1;  // error-here: syntax error
