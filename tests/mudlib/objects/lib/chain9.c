inherit "/objects/lib/chain10";
