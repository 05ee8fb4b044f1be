// Method calls across many clones: 100 clones of one object, each called
// in turn n times; every call changes and reads the clone's own global.
// needs: world
mixed run(int n, object helper) {
    object *obs = ({});
    int s = 0;
    for (int i = 0; i < 100; i++)
        obs += ({ clone_object("/lang/lib/mover") });
    for (int k = 0; k < n; k++)
        for (int i = 0; i < 100; i++)
            s = (s + obs[i]->move(k + i)) % 1000003;
    foreach (object ob in obs)
        destruct(ob);
    return s;
}
