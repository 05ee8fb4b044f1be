// Errors in function pointers.
int g;
void f() {
    function p;
    int local;
    p = (: local :);  // error-here: Illegal to use local variable in a functional.
    p = (: $0 :);  // error-here: In function parameter $num, num must be >= 1.
    p = (: $256 :);  // error-here: only 255 parameters allowed.
    p = (: local + $1 :);  // error-here: Illegal to use local variable in functional.
    p = (: g, 1 :);      // a global followed by "," is a comma expression
    p = $1;  // error-here: $var illegal outside of function pointer.
}
