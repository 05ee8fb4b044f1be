inherit "/objects/lib/chain5";
