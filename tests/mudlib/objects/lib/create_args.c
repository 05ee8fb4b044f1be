mixed *got;
void create(mixed a, mixed b) { got = ({ a, b }); }
mixed *query_got() { return got; }
