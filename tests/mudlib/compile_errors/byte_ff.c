// A 0xFF byte ends the source text: what follows is never read.
int test_before_the_end() { return 1; }
ÿ this is { not LPC "
