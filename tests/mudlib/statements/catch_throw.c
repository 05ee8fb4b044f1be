// catch and throw: error texts with their leading "*", thrown values of
// every type, nesting, returns out of catches, and the machine afterwards.
#include "/include/test.h"

int zero() { return 0; }
int divide(int a, int b) { return a / b; }
int *short_array() { return ({ 1 }); }
int index_far() { return short_array()[3]; }
void toss(mixed v) { throw(v); }

mixed test_error_texts() {
    CHECK(catch(index_far()) == "*Array index out of bounds.\n");
    CHECK(catch(divide(1, 0)) == "*Division by zero\n");
    CHECK(catch(1) == 0);
    CHECK(catch { int x = 1; x++; } == 0);
    return 1;
}

mixed test_thrown_values() {
    mapping m = ([ "k" : 1 ]);
    int *a = ({ 1, 2 });
    CHECK(catch(toss(42)) == 42);
    CHECK(catch(toss("text")) == "text");
    CHECK(catch(toss(m)) == m);
    CHECK(catch(toss(a)) == a);
    CHECK(catch(toss(1.5)) == 1.5);
    CHECK(catch(throw(0)) == 0);
    return 1;
}

mixed test_nested() {
    mixed inner, outer;
    outer = catch {
        inner = catch(toss("in"));
        toss("out");
    };
    CHECK(inner == "in" && outer == "out");
    // An error inside an inner catch does not reach the outer one.
    outer = catch {
        inner = catch(divide(1, 0));
    };
    CHECK(inner == "*Division by zero\n" && outer == 0);
    return 1;
}

int return_from_inner() {
    catch {
        catch {
            return 5;
        };
        return 6;
    };
    return 7;
}

int return_then_error() {
    int r = return_from_inner();
    // The outer catch of the returned function is gone: this error
    // must reach the caller's catch, not a stale context.
    divide(r, 0);
    return r;
}

mixed test_return_from_nested_catches() {
    CHECK(return_from_inner() == 5);
    CHECK(catch(return_then_error()) == "*Division by zero\n");
    for (int i = 0; i < 60; i++)
        return_from_inner();   // leaves no frames behind
    CHECK(catch(toss(3)) == 3);
    return 1;
}

mixed test_catch_in_loop() {
    int n;
    for (int i = 0; i < 100; i++)
        if (catch(toss(i)) == i)
            n++;
    CHECK(n == 100);
    return 1;
}

mixed test_error_in_expression_keeps_stack() {
    // The operands already pushed when the error comes are dropped.
    int *a = ({ 1, 2, 3 });
    mixed e = catch(a[0] + a[1] + divide(a[2], 0));
    CHECK(e == "*Division by zero\n");
    CHECK(a[0] + a[1] + a[2] == 6);
    return 1;
}

mixed test_guarded_expression_runs_whole() {
    // The value of catch(e) is dropped, but every operation in e that can
    // raise an error still runs.
    mixed *a = ({ 1, 2, 3 });
    mixed s = "abc", min = -2147483648, half = 0.5;
    CHECK(catch(1 / zero()) == "*Division by zero\n");
    CHECK(catch(1 % zero()) == "*Modulus by zero.\n");
    CHECK(catch(divide(1, zero())) == "*Division by zero\n");
    CHECK(catch(a[5]) == "*Array index out of bounds.\n");
    CHECK(catch(a[<min]) == "*Array index out of bounds.\n");
    CHECK(catch(s[min]) == "*String index out of bounds.\n");
    CHECK(catch(s[<min]) == "*String index out of bounds.\n");
    CHECK(catch(-s) == "*Bad argument to unary minus\n");
    CHECK(catch(s - 1) == "*Bad left type to -.\n");
    CHECK(catch(s[half..1]) == "*Start of range [ .. ] interval must be a number.\n");
    CHECK(catch(a[1] = 5) == 0 && a[1] == 5);
    CHECK(catch(a[0]++) == 0 && a[0] == 2);
    return 1;
}

mixed test_discarded_division_still_runs() {
    // As a statement, a division that may fail is kept too.
    CHECK(catch { 1 / zero(); } == "*Division by zero\n");
    return 1;
}

mixed test_errors_through_pointers_and_calls() {
    // Errors unwind the fake frames of pointer calls and the frames of
    // calls by name; the caller's object is in place afterwards.
    object me = this_object();
    function f = (: divide(1, $1) :);
    CHECK(catch(evaluate(f, 0)) == "*Division by zero\n" && this_object() == me);
    CHECK(catch(call_other(me, "divide", 1, 0)) == "*Division by zero\n" && this_object() == me);
    CHECK(catch(evaluate((: call_other, me, "divide", 1 :), 0)) == "*Division by zero\n");
    CHECK(catch(evaluate(function(int a) { return evaluate((: divide :), 1, a); }, 0)) ==
          "*Division by zero\n");
    CHECK(evaluate(f, 1) == 1);
    return 1;
}
