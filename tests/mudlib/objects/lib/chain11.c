inherit "/objects/lib/chain12";
