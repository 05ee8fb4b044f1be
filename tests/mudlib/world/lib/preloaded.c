/* Holds one initialised global, and its loading runs no create(). */
int loaded = 1;
