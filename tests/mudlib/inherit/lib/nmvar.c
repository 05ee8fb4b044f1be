/* Pairs a nomask global with a plain one that inheritors may redeclare. */
nomask int locked_var = 1;
int plain_var = 2;
