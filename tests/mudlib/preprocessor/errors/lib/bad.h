// a header with an error on its third line
int h() {
    return in_header;
}
