/* Two constant initialisers whose values show that inherited initialisation has run. */
int iv = 5;
int order = 1;
