/* Gives class c a string member a, where cls1.c has int. */
class c {
    string a;
}
