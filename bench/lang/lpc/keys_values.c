// The efuns keys and values over mappings with string and number keys.
mixed run(int n, object helper) {
    mapping words = ([ ]), nums = ([ ]);
    int check = 0;
    for (int i = 0; i < 1000; i++) {
        words["key" + i] = i;
        nums[i * 13] = i;
    }
    for (int k = 0; k < n; k++) {
        string *wk = keys(words);
        int *wv = values(words);
        int *nk = keys(nums);
        int *nv = values(nums);
        int j = k % 1000;
        // Order-free: keys and values are parallel.
        check = (check + sizeof(wk) + sizeof(nv) + words[wk[j]] - wv[j] + nk[j] % 13 +
                 nums[nk[j]] - nv[j] + 1) % 1000003;
    }
    return check;
}
