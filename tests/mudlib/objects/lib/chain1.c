inherit "/objects/lib/chain2";
