// Inherited by both sides of the diamond.
int base;
