// String building with +=: one string grown by 200 pieces, then its
// length and one of its characters read.  The string outgrows the
// harness's default length limit, so it runs in the driver's world.
// needs: world
mixed run(int n, object helper) {
    int check = 0;
    for (int k = 0; k < n; k++) {
        string s = "";
        for (int i = 0; i < 200; i++)
            s += "item" + i + ";";
        check = (check + strlen(s) + s[k % 100]) % 1000003;
    }
    return check;
}
