/* Counts calls in a global, so each inherited block of it counts separately. */
int counter;

int bump() { return ++counter; }
int base_value() { return 5; }
