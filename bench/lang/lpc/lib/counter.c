// The callee of the call_other program.
int calls;

int step(int x) {
    calls++;
    return x * 2 + 1;
}

int count() { return calls; }

void clear() { calls = 0; }
