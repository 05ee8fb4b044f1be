inherit "/objects/lib/no_such_parent";
