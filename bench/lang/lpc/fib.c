// Recursive Fibonacci: calls, returns and integer arithmetic.
int fib(int n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

mixed run(int n, object helper) { return fib(n); }
