/* A plain integer; load.c expects valid_object() to refuse this object. */
int x;
