// A clone whose method changes and reads its own state.
int pos;

int move(int d) {
    pos = (pos + d) % 1000;
    return pos;
}
