/* Holds one int member, a, and defines no functions. */
class c {
    int a;
}
