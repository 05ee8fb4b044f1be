inherit "/objects/lib/chain6";
