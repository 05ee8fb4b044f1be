/* Label 4 lies inside 1..5, so these cases overlap on purpose. */
int overlapping(int x) {
    switch (x) {
    case 1..5: return 1;
    case 4: return 2;
    }
    return 0;
}
