/* Pairs a class with a function that builds it, filling members by name. */
class shape {
    string name;
    int sides;
}

class shape make_shape(string n, int s) {
    return new(class shape, name : n, sides : s);
}
