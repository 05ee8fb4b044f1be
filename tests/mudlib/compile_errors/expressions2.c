// More expression errors.
mixed h() { return 0; }
int f(int i, string s, object o) {
    mixed r;
    r = ({ 1, 2 })[5];  // error-here: Illegal index to array constant.
    r = 1 / 0;  // error-here: Divide by zero in constant
    r = 1 % 0;  // error-here: Modulo by zero constant
    h() = 2;  // error-here: Illegal lvalue
    ++s;  // error-here: Bad argument 1 to ++x
    r = o[1];  // error-here: Value indexed has a bad type
    return 0;
}
