/* Keeps a counter that bump() raises before returning it. */
int counter;
string which() { return "base2"; }
int bump() { return ++counter; }
