// Inherited by child.c.
#pragma save_binary

int counter = 5;

int base() { return 100 + counter; }
