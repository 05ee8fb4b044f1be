/* Declares a one-member class whose int clashes with other definitions of its name. */
class c {
    int a;
}
