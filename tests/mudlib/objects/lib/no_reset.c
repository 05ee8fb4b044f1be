// Has neither reset nor clean_up.
int x;
void touch() { x++; }
