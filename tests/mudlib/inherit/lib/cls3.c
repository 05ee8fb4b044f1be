/* Gives the class two members, so its size differs from one-member definitions. */
class c {
    int a;
    int b;
}
