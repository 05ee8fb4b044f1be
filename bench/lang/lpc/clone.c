// Objects made and destructed: clone_object, a call into the new clone,
// destruct.
// needs: world
mixed run(int n, object helper) {
    int s = 0;
    for (int i = 0; i < n; i++) {
        object ob = clone_object("/lang/lib/small");
        s += ob->query_weight() + i % 7;
        destruct(ob);
    }
    return s;
}
