#define G(a) a
int y = G("ab  // error-here: Newline in string
cd");
