// driver/main.cpp - process entry.
int main() { return 0; }
