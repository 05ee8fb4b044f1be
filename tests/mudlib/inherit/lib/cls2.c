/* Gives the class member a string type, where another definition has int. */
class c {
    string a;
}
