/* Exactly seven bytes with its newline, the size path_tricks.c checks. */
int x;
