inherit "/objects/lib/chain7";
