// eval.c - compiles one LPC expression for the administrator's eval
// command: the expression goes into /data/eval_<name>.c as the body of a
// function, which is loaded, called and destructed, and the file removed.
// The file is written with this object's root rights, and only for the
// eval command run by the administrator (the master's valid_command).
// The code runs with the rights of an ordinary object (uid Backbone).
// It also writes program dumps for the dump command, into /log.

#define PREFIX "/data/eval_"

// ({ error text or 0, value }) for the expression, or 0 when the caller
// may not ask.
mixed *run(string expr) {
    object p = previous_object(), me = this_player(), ob;
    string file, err;
    mixed value;
    if (!p || file_name(p) != "/cmds/admin/eval" || !MASTER_OB->valid_command(file_name(p), me))
        return 0;
    file = PREFIX + me->query_name();
    if ((ob = find_object(file)))
        destruct(ob);
    err = catch (write_file(file + ".c",
                            "// made by the eval command of " + me->query_name() + "\n" +
                            "mixed eval() {\n    return (\n" + expr + "\n    );\n}\n", 1));
    if (err)
        return ({ "cannot write " + file + ".c: " + err, 0 });
    err = catch (value = load_object(file)->eval());
    if ((ob = find_object(file)))
        destruct(ob);
    catch (rm(file + ".c"));
    return ({ err, value });
}

// Writes the program of `ob` to /log/dump_<name>, with the disassembly
// (flag 1) and the line numbers (flag 2) when asked; answers the file
// name and the error text or 0, or 0 when the caller may not ask.
mixed *dump(object ob, int flags) {
    object p = previous_object(), me = this_player();
    string file, err;
    if (!p || file_name(p) != "/cmds/admin/dump" || !MASTER_OB->valid_command(file_name(p), me) || !ob)
        return 0;
    file = "/log/dump_" + me->query_name();
    err = catch (dump_prog(ob, flags & 3, file));
    return ({ file, err });
}
